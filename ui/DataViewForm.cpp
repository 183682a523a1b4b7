/*
 * Shows DataBuffer one page at a time as text in a read-only memo. DataViewOffset is the only
 * position kept: the page buttons, the page keys, Home/End and GO each change it and then call
 * ShowDataPage, which rebuilds the whole memo text from that offset. Each time the dialog is shown
 * it starts again at offset 0. Every step is clamped by End, which is DataEnd held inside the
 * buffer. Keys typed in the memo or on the page buttons arrive through the event filter, and keys
 * typed anywhere else arrive through keyPressEvent, so no key is handled twice.
 */
#include "ui/DataViewForm.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyle>
#include <QTextDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <string>

#include "messages/Format.h"
#include "protocol/JobState.h"

TDataViewForm::TDataViewForm(JobState& state, QWidget* parent) : QDialog(parent), js(state) {
  setObjectName("DataViewForm");
  setWindowTitle("View Data Buffer Form");
  // TypedInteger reports through this hook, so its boxes open over this dialog.
  MessageBoxHook = [this](const std::string& text) { ShowInfoBox(this, text); };

  DataViewMemo = new QPlainTextEdit(this);
  DataViewMemo->setObjectName("DataViewMemo");
  DataViewMemo->setReadOnly(true);
  DataViewMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font("SimSun");
  font.setPixelSize(16);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  DataViewMemo->setFont(font);
  DataViewMemo->setStyleSheet("color: blue;");

  // The memo holds a whole page, its widest line and all its lines, in
  // whatever font the platform gives for the one asked for; the window
  // grows with it from its designed 620 x 640.
  const QFontMetrics metrics(DataViewMemo->font());
  const int frame = 2 * DataViewMemo->frameWidth();
  const int margins = 2 * static_cast<int>(DataViewMemo->document()->documentMargin());
  const int scrollBar = DataViewMemo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, DataViewMemo);
  const int cursor = DataViewMemo->cursorWidth() + 2;
  // The text is kPageLineChars (75) zeros wide, plus the frame, the margins, the scroll bar and
  // the cursor, and never narrower than 604.
  const int memoWidth = std::max(604, metrics.horizontalAdvance(QString(kPageLineChars, QChar('0'))) + margins +
                                          frame + scrollBar + cursor);
  // There are 1 + 512/16 = 33 lines: the column header and 32 rows of 16 bytes.
  const int memoHeight = std::max(570, metrics.lineSpacing() * static_cast<int>(1 + kPageBytes / 16) + margins +
                                           frame + scrollBar);
  DataViewMemo->setGeometry(8, 8, memoWidth, memoHeight);
  const int row = 8 + memoHeight + 14;  // the row of controls below the memo
  // The memo has an 8-pixel margin on each side, and the button row with its room below sets the
  // height.
  setFixedSize(memoWidth + 16, row + 48);

  Label1 = new QLabel("GOTO: ", this);
  Label1->setGeometry(8, row + 4, 44, 22);
  EditAddr = new QLineEdit("0x00000000", this);
  EditAddr->setObjectName("EditAddr");
  EditAddr->setGeometry(52, row + 2, 110, 24);
  BitBtnGo = new QPushButton("GO", this);
  BitBtnGo->setObjectName("BitBtnGo");
  BitBtnGo->setGeometry(168, row, 60, 28);
  BitBtnPagUp = new QPushButton("Page Up", this);
  BitBtnPagUp->setObjectName("BitBtnPagUp");
  BitBtnPagUp->setGeometry(260, row, 90, 28);
  BitBtnPagDw = new QPushButton("Page Down", this);
  BitBtnPagDw->setObjectName("BitBtnPagDw");
  BitBtnPagDw->setGeometry(356, row, 90, 28);
  BitBtn3 = new QPushButton("OK", this);
  BitBtn3->setObjectName("BitBtn3");
  // This is placed from width() and so depends on setFixedSize having run first.
  BitBtn3->setGeometry(width() - 100, row, 90, 28);
  BitBtn3->setDefault(true);

  connect(BitBtnGo, &QPushButton::clicked, this, [this] { BitBtnGoClick(); });
  connect(BitBtnPagUp, &QPushButton::clicked, this, [this] { BitBtnPagUpClick(); });
  connect(BitBtnPagDw, &QPushButton::clicked, this, [this] { BitBtnPagDwClick(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  for (QObject* o : {static_cast<QObject*>(DataViewMemo), static_cast<QObject*>(BitBtnPagUp),
                     static_cast<QObject*>(BitBtnPagDw)})
    o->installEventFilter(this);
}

uint32_t TDataViewForm::End() const { return std::min(js.DataEnd, kDataBufferSize - 1); }

// A range shorter than a page starts its last page at 0.
uint32_t TDataViewForm::LastPageStart() const {
  uint32_t e = End();
  // With End 1000 this gives 1000 - 511 = 489, and with End 300 it gives 0.
  return e >= kPageBytes - 1 ? e - (kPageBytes - 1) : 0;
}

void TDataViewForm::ShowDataPage() {
  std::string text = "            0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F";
  const uint8_t* buf = js.DataBuffer.get();
  for (uint32_t i = 0; i < kPageBytes / 16; ++i) {
    // Done in 64 bits so an offset near the top of the 32-bit range does not wrap while adding 16
    // * i; only the printed address is cut back to 32 bits.
    uint64_t line = uint64_t{DataViewOffset} + 16 * i;
    text += '\n';
    text += msg::Fmt("0x%0.8x ", static_cast<uint32_t>(line));
    for (uint32_t k = 0; k < 16; ++k) {
      uint64_t at = line + k;
      // Bytes past the buffer's end are left blank.
      text += at < kDataBufferSize ? msg::Fmt(" %0.2x ", buf[at]) : std::string("    ");
    }
  }
  DataViewMemo->setPlainText(QString::fromStdString(text));
}

void TDataViewForm::FormShow() {
  DataViewOffset = 0;
  ShowDataPage();
}

void TDataViewForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TDataViewForm::BitBtnPagUpClick() {
  // From 600 this goes to 88, and from any offset up to 512 it goes to 0, so the offset never
  // wraps below zero.
  DataViewOffset = DataViewOffset > kPageBytes ? DataViewOffset - kPageBytes : 0;
  ShowDataPage();
}

void TDataViewForm::BitBtnPagDwClick() {
  // Done in signed 64 bits because End may be less than a page: with End 300 the limit is -212, no
  // offset is below it, and the last page start 0 is used.
  int64_t limit = int64_t{End()} - kPageBytes;
  // With End 1000 the limit is 488: offset 0 goes to 512, and offset 512 goes to 489, so the last
  // page ends exactly at End.
  DataViewOffset = int64_t{DataViewOffset} < limit ? DataViewOffset + kPageBytes : LastPageStart();
  ShowDataPage();
}

void TDataViewForm::BitBtnGoClick() {
  auto value = TypedInteger(EditAddr->text(), MessageBoxHook);
  // If no number was read, the page stays where it is.
  if (!value) return;
  uint32_t address = static_cast<uint32_t>(*value);  // a negative number counts as very large
  if (address > End()) address = End();
  // The address is rounded down to a 16-byte line, so 0x1234 starts the page at 0x1230.
  DataViewOffset = address & ~uint32_t{15};
  ShowDataPage();
}

void TDataViewForm::FormKeyDown(int key, Qt::KeyboardModifiers) {
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_Up: BitBtnPagUpClick(); break;
    case Qt::Key_PageDown:
    case Qt::Key_Down: BitBtnPagDwClick(); break;
    case Qt::Key_Home:
      DataViewOffset = 0;
      ShowDataPage();
      break;
    case Qt::Key_End:
      DataViewOffset = LastPageStart();
      ShowDataPage();
      break;
    default: break;
  }
}

void TDataViewForm::BitBtn3Click() { accept(); }

bool TDataViewForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    FormKeyDown(key->key(), key->modifiers());
  }
  // The base result is returned, and KeyPress is never consumed, so the watched control also acts
  // on the key.
  return QDialog::eventFilter(watched, event);  // the key goes on to the control
}

void TDataViewForm::keyPressEvent(QKeyEvent* event) {
  // Keys of the memo and the page buttons were handled by the filter already.
  QWidget* focus = focusWidget();
  if (focus != DataViewMemo && focus != BitBtnPagUp && focus != BitBtnPagDw)
    FormKeyDown(event->key(), event->modifiers());
  QDialog::keyPressEvent(event);
}
