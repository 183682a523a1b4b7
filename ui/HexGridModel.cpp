/*
 * A table model over a buffer it does not own, which formats each cell only when the view asks for
 * it. Fill sets the first address and the row count and drops written cell texts; SetBuffer points
 * the model at new bytes. Row 0 is the header, held in header_ and repeated as the horizontal
 * header. SizeHexColumns and FixHeaderRow set up a QTableView for this layout, and FixHeaderRow
 * has to run again after each Fill because Fill resets the rows.
 */
#include "ui/HexGridModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>

#include "messages/Format.h"

namespace {

// The column sits in the low 8 bits, which is room for all 18 columns, so row 2, column 5 gives
// the key 0x205 and no two cells share a key.
quint64 CellKey(int row, int column) { return (quint64(row) << 8) | quint64(column); }

// Gives two uppercase digits, so 0xA7 becomes "A7".
QString ByteText(uint8_t b) {
  static const char kDigits[] = "0123456789ABCDEF";
  const QChar text[2] = {QChar(kDigits[b >> 4]), QChar(kDigits[b & 15])};
  return QString(text, 2);
}

}  // namespace

THexGridModel::THexGridModel(const uint8_t* buffer, uint32_t size, QObject* parent)
    : QAbstractTableModel(parent), buffer_(buffer), size_(size) {}

void THexGridModel::SetBuffer(const uint8_t* buffer, uint32_t size) {
  beginResetModel();
  buffer_ = buffer;
  size_ = size;
  endResetModel();
}

void THexGridModel::Fill(uint32_t first, uint32_t last) {
  beginResetModel();
  written_.clear();
  first_ = first;
  // The length is taken in 64 bits: for 0..0xFFFFFFFF it is 2^32, which 32 bits would wrap to 0.
  // If last is below first there are no rows; 0x100..0x120 is 33 bytes, which gives 3 rows.
  uint64_t length = last >= first ? uint64_t{last} - first + 1 : 0;
  dataRows_ = static_cast<uint32_t>((length + 15) / 16);
  filled_ = true;
  endResetModel();
}

void THexGridModel::Clear() {
  beginResetModel();
  written_.clear();
  dataRows_ = 0;
  // With filled_ set and no data rows, rowCount is 1, so only the header row remains.
  filled_ = true;
  endResetModel();
}

void THexGridModel::Refresh() {
  // Row 0 is left out because only the data rows show buffer bytes.
  if (rowCount() > 1) emit dataChanged(index(1, 0), index(rowCount() - 1, kColumns - 1));
}

int THexGridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Rows past what a view can address are not shown; a 128 MiB range has
  // 8.4 million rows, well inside.
  return static_cast<int>(std::min<uint64_t>(uint64_t{dataRows_} + 1, INT32_MAX));
}

int THexGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QModelIndex THexGridModel::IndexOfAddress(uint32_t address) const {
  if (!filled_ || address < first_) return {};
  // With first_ at 0x100, address 0x123 maps to row 3 and column 4.
  const uint64_t row = (uint64_t{address} - first_) / 16 + 1;
  if (row >= static_cast<uint64_t>(rowCount())) return {};
  return index(static_cast<int>(row), static_cast<int>((address - first_) % 16) + 1);
}

QString THexGridModel::CellText(int row, int column) const {
  if (row < 0 || column < 0 || column >= kColumns) return {};
  if (row == 0) return header_[column];
  // A written text takes precedence over the buffer until Fill clears it.
  auto it = written_.constFind(CellKey(row, column));
  if (it != written_.constEnd()) return *it;
  if (!filled_) return {};
  uint64_t lineStart = first_ + uint64_t{16} * (row - 1);
  if (column == 0) return QString::fromStdString(msg::Fmt("0x%0.8x", static_cast<uint32_t>(lineStart)));
  if (column <= 16) {
    uint64_t at = lineStart + column - 1;
    // Bytes past size_ show as empty cells, and the text column stops at the same point.
    return at < size_ ? ByteText(buffer_[at]) : QString();
  }
  QString chars;
  chars.reserve(16);
  for (uint64_t at = lineStart; at < lineStart + 16 && at < size_; ++at) {
    uint8_t b = buffer_[at];
    chars += (b >= 0x20 && b <= 0x7F) ? QChar(b) : QChar('.');
  }
  return chars;
}

QVariant THexGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return CellText(index.row(), index.column());
}

QVariant THexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
  if (role == Qt::DisplayRole) return header_[section];
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  return {};
}

bool THexGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  // Row 0 also sends headerDataChanged, so the horizontal header that stands in for it shows the
  // new text.
  if (index.row() == 0) {
    header_[index.column()] = value.toString();
    emit headerDataChanged(Qt::Horizontal, index.column(), index.column());
  } else {
    written_.insert(CellKey(index.row(), index.column()), value.toString());
  }
  emit dataChanged(index, index);
  return true;
}

void SizeHexColumns(QTableView* view) {
  const QFontMetrics metrics(view->font());
  // The room a cell gives its text: the style's text margin on either side,
  // and the grid line.
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const auto fit = [&](int column, int textWidth) {
    view->setColumnWidth(column, std::max(view->columnWidth(column), textWidth + 2 * margin + 1));
  };
  int widestDigit = 0, widestChar = 0;
  // Each digit is measured separately because the font may not be fixed-pitch.
  for (char c : QStringLiteral("0123456789ABCDEF").toLatin1()) widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QChar(c)));
  for (int c = 0x20; c <= 0x7F; ++c) widestChar = std::max(widestChar, metrics.horizontalAdvance(QChar(c)));
  fit(0, metrics.horizontalAdvance(QStringLiteral("0x")) + 8 * widestDigit);
  for (int column = 1; column <= 16; ++column) fit(column, 2 * widestDigit);
  fit(THexGridModel::kColumns - 1, 16 * widestChar);
}

void FixHeaderRow(QTableView* view) {
  QHeaderView* header = view->horizontalHeader();
  header->setHighlightSections(false);
  header->setSectionsClickable(false);
  // The header is given the height of a grid row, and row 0 is hidden because the header already
  // shows its text.
  header->setFixedHeight(view->verticalHeader()->defaultSectionSize());
  header->show();
  view->setRowHidden(0, true);
  view->scrollToTop();
}
