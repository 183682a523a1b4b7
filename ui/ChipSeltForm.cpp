/*
 * Implements a small modal form whose QMenu is built from the catalogue's Submenus() and
 * ChipEntries() tables. Each non-spontaneous showing clears the chip flags, hides entries that are
 * never shown, applies English captions in an English build and pops up the menu at the position
 * set beforehand. An action triggers ChooseEntry, which either refuses or applies the entry,
 * records it, passes its caption to the name callback and closes the form. ShowModalForChoice
 * reports the choice from that record.
 */
#include "ui/ChipSeltForm.h"

#include <QAction>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QShowEvent>
#include <utility>

#include "messages/Messages.h"
#include "protocol/JobState.h"
#include "protocol/OperationStart.h"
#include "ui/MainWindow.h"

namespace {

// Passing the size converts views that have no terminating null.
QString Text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

TChipSeltForm::TChipSeltForm(JobState& js, TQZProgrammer& mainWindow, QWidget* parent)
    : TChipSeltForm(
          js, [&mainWindow](const QString& name) { mainWindow.ShowChipName(name); }, parent) {}

TChipSeltForm::TChipSeltForm(JobState& js, std::function<void(const QString&)> showChipName,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      js_(js),
      showChipName_(std::move(showChipName)),
      label1_(new QLabel(QStringLiteral("点击选择芯片....."), this)),
      menu_(new QMenu(this)) {
  setObjectName("ChipSeltForm");
  setWindowTitle("Chip Selection");
  setFixedSize(144, 47);
  label1_->setObjectName("Label1");
  label1_->setGeometry(8, 8, 87, 13);
  // Routes the label's clicks through eventFilter.
  label1_->installEventFilter(this);
  menu_->setObjectName("PopupMenuQZ");
  BuildMenu();
}

void TChipSeltForm::BuildMenu() {
  for (const Submenu& s : Submenus()) {
    // A submenu's parent must come earlier in Submenus(); otherwise at() throws std::out_of_range.
    // Entries need their group built in the same way.
    QMenu* parent = s.parent == MenuGroup::TopLevel ? menu_ : submenus_.at(s.parent);
    QMenu* sub = parent->addMenu(Text(s.caption));
    if (!s.objectName.empty()) sub->setObjectName(Text(s.objectName));
    submenus_[s.group] = sub;
  }
  for (const ChipEntry& e : ChipEntries()) {
    QMenu* parent = e.group == MenuGroup::TopLevel ? menu_ : submenus_.at(e.group);
    if (e.separatorBefore) parent->addSeparator();
    QAction* action = parent->addAction(Text(e.caption));
    // The lambda keeps the entry's address, so the table must stay in place for the form's life.
    connect(action, &QAction::triggered, this, [this, &e] { ChooseEntry(e); });
    // actions_[i] belongs to ChipEntries()[i]; ActionFor and showEvent rely on this index match.
    actions_.push_back(action);
  }
}

QAction* TChipSeltForm::ActionFor(std::string_view caption) const {
  const auto entries = ChipEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    // With duplicate captions, the first entry wins.
    if (entries[i].caption == caption) return actions_[i];
  }
  return nullptr;
}

QMenu* TChipSeltForm::SubmenuFor(MenuGroup group) const {
  auto it = submenus_.find(group);
  return it == submenus_.end() ? nullptr : it->second;
}

void TChipSeltForm::SetChipSelPopupPos(int x, int y) {
  popupX_ = x;
  popupY_ = y;
}

bool TChipSeltForm::ShowModalForChoice() {
  // Reset so that a choice from an earlier showing is not counted.
  chosen_ = nullptr;
  exec();
  return chosen_ != nullptr;
}

void TChipSeltForm::ChooseEntry(const ChipEntry& entry) {
  if (RefuseImageOrChipChange(js_)) {
    menu_->hide();
    // The form closes as Rejected even after a choice; ShowModalForChoice reads chosen_ instead of
    // exec's result.
    done(QDialog::Rejected);
    return;
  }
  ChooseChipEntry(js_, entry);
  chosen_ = &entry;
  // The chip change runs only when the name differs from the one shown.
  if (showChipName_) showChipName_(Text(entry.caption));
  menu_->hide();
  done(QDialog::Rejected);
}

void TChipSeltForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window restored by the system is not opened again: no new clearing,
  // no menu the operator did not ask for.
  if (event->spontaneous()) return;
  ClearChipFlagsOnOpen(js_);
  const auto entries = ChipEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    // Nothing here makes an action visible again, so hidden entries stay hidden on later showings.
    if (entries[i].shown == Shown::Never) actions_[i]->setVisible(false);
  }
  // Other builds keep the captions from BuildMenu and show every submenu.
  if (msg::IsEnglishBuild()) {
    label1_->setText("Click to Select!");
    for (const Submenu& s : Submenus()) {
      QMenu* sub = submenus_.at(s.group);
      sub->menuAction()->setVisible(s.shownInEnglish);
      sub->setTitle(Text(s.englishCaption));
    }
  }
  PopUpMenu();
}

void TChipSeltForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // The menu is a window of its own and would outlive the form; a choice
  // made from it then would come after the modal showing has returned.
  menu_->hide();
}

void TChipSeltForm::PopUpMenu() {
  // The form sits 5 right of and 10 below the menu's point. popup() returns at once.
  move(popupX_ + 5, popupY_ + 10);
  menu_->popup(QPoint(popupX_, popupY_));
}

void TChipSeltForm::mousePressEvent(QMouseEvent* event) {
  QDialog::mousePressEvent(event);
  PopUpMenu();
}

bool TChipSeltForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label1_ && event->type() == QEvent::MouseButtonPress) {
    PopUpMenu();
    // Returning true keeps the press from reaching the label.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
