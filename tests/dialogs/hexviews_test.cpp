// The hex views show their whole texts, in the font the platform gives and
// with either message set: no address, byte or character is cut off, and the
// data buffer viewer needs no scrolling to show a page.
#include <QApplication>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

#include "ui/DataViewForm.h"
#include "ui/HexGridModel.h"
#include "ui/UiTestSupport.h"

namespace {

class HexViews : public ScratchFolderTest {};

TEST_F(HexViews, DataViewColumnsHoldTheirTexts) {
  TQZProgrammer& w = ShownWindow();
  JobState& js = Js();
  js.ChipSelected = 1;
  const uint32_t first = 0x8000000;  // the widest addresses the buffer has
  const char rows[] = "WWWWWWWWWWWWWWWWMMMMMMMMMMMMMMMM@@@@@@@@@@@@@@@@0123456789ABCDEF";
  for (size_t i = 0; i + 1 < sizeof rows; ++i) js.DataBuffer[first + i] = static_cast<uint8_t>(rows[i]);
  w.FillHexViewer(first, first + 0x1FF);
  w.ViewPageCtrl->setCurrentWidget(w.TabSheetFlash);
  QApplication::processEvents();

  QTableView* view = w.HexViewer;
  ASSERT_TRUE(view->isVisible());
  for (int column = 0; column < THexGridModel::kColumns; ++column) {
    SCOPED_TRACE(column);
    // What the view's delegate needs for the texts of the rows in view.
    const int needed = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column);
    EXPECT_GE(view->columnWidth(column), needed);
  }
  const QFontMetrics metrics(view->font());
  EXPECT_GE(view->columnWidth(0), metrics.horizontalAdvance("0x08000000"));
}

TEST_F(HexViews, DataBufferViewerShowsAWholePage) {
  TQZProgrammer& w = ShownWindow();
  Js().ChipSelected = 1;
  Js().DataEnd = 0xFFFF;
  TDataViewForm& form = w.DataViewForm();
  form.show();
  QApplication::processEvents();

  QPlainTextEdit* memo = form.DataViewMemo;
  const QStringList lines = memo->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 33);
  const QFontMetrics metrics(memo->font());
  for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), memo->viewport()->width()) << line.toStdString();
  EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0);
  // The controls below stay inside the window.
  for (QWidget* control : {static_cast<QWidget*>(form.BitBtn3), static_cast<QWidget*>(form.BitBtnPagDw)})
    EXPECT_TRUE(form.rect().contains(control->geometry())) << control->objectName().toStdString();
  form.hide();
}

}  // namespace
