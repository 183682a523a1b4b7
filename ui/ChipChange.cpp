// The chip change: a new name shown in MCUNameEdit changes the job's chip
// (ChangeChip), then the window shows the controls of its family and its
// option panel; and the interface voltage choice.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <initializer_list>
#include <string>

#include "catalogue/ChipChange.h"
#include "messages/Format.h"
#include "protocol/ChipFamilies.h"
#include "protocol/Log.h"
#include "protocol/OperationStart.h"
#include "protocol/SettingsCollection.h"
#include "ui/AboutForm.h"
#include "ui/ChipOptionPanels.h"
#include "ui/ConfigSNForm.h"
#include "ui/MainWindow.h"

void TQZProgrammer::ShowChipName(const QString& name) {
  const QString before = MCUNameEdit->text();
  MCUNameEdit->setText(name);
  if (MCUNameEdit->text() != before) MCUNameEditChange();
}

void TQZProgrammer::MCUNameEditChange() {
  const uint8_t family = js.ChipFamily;
  const std::string name = MCUNameEdit->text().toStdString();
  ChangeChip(js, ChipEntryNamed(name));

  ReadChipIDandStatus1->setVisible(IsFlash(family));
  AddInfoLine(msg::Fmt("Chip \"%s\" is selectd.", js.SelChipName.c_str()));
  if (!IsSpd(family)) {
    if (js.ChipSize < 0x400000)
      AddInfoLine(msg::Fmt("Chip Main Flash is %dB/%dKB.", static_cast<int>(js.ChipSize),
                           static_cast<int>(js.ChipSize >> 10)));
    else
      AddInfoLine(msg::Fmt("Chip Main Flash is %dKB/%dMB.", static_cast<int>(js.ChipSize >> 10),
                           static_cast<int>(js.ChipSize >> 20)));
  }

  // The chip change has dropped the image, and its file name with it: the
  // checksums go too.
  ShowNoChecksums();

  SetVoltageChoice(0);

  ChkBoxNotBLK->hide();
  SpdBtnErase->show();
  SpdBtnBlkChk->show();
  SetTabShown(TabSheetFlash, true);
  ChkBoxLSP->setChecked(false);

  const bool flash = IsFlash(family);
  for (QWidget* w : std::initializer_list<QWidget*>{ChkBoxLSP, LabelRD, EditRD, ChkBoxCPES, GroupBoxCtrl})
    w->setVisible(flash);
  EditDevAdrX->setVisible(IsI2cEeprom(family));
  LabelDevAdr->setVisible(IsI2cEeprom(family));
  AddressWrite1->setVisible(IsI2cEeprom(family));
  RadioGroupSpd->setVisible(IsEeprom(family));
  BitBtnFixSN->setEnabled(!IsSpd(family));

  PageControl1->setCurrentIndex(0);

  ShowOptionPanel(js, OptionPanelControls::Of(*this));

  lbFlashSize->setText(js.DataSizeKB == 0
                           ? QString::fromStdString(msg::Fmt("%d Byte", static_cast<int>(js.ChipSize)))
                           : QString::fromStdString(msg::Fmt("%d KByte", static_cast<int>(js.DataSizeKB))));
  AddRawLine(js, "..............................................");

  if (js.Vcc18V) SetVoltageChoice(2);
}

void TQZProgrammer::SetVoltageChoice(int index) {
  const int before = RadioGpVolt->ItemIndex();
  {
    const QSignalBlocker quiet(RadioGpVolt);
    RadioGpVolt->SetItemIndex(index);
  }
  if (RadioGpVolt->ItemIndex() != before) RadioGpVoltClick();
}

void TQZProgrammer::RadioGpVoltClick() {
  // The interface voltage goes into every packet at once, also the next one
  // of a running unit: the choice goes back to the one in force.
  if (RefuseImageOrChipChange(js)) {
    const QSignalBlocker quiet(RadioGpVolt);
    RadioGpVolt->SetItemIndex(voltIndex_);
    return;
  }
  voltIndex_ = RadioGpVolt->ItemIndex();
  switch (voltIndex_) {
    case 0:
      js.CtrlFlags &= static_cast<uint8_t>(~kCtrlVoltageMask);
      AddInfoLine("3.3V Interface is selected!");
      break;
    case 1:
      js.CtrlFlags |= VoltageBitsOf(voltIndex_);
      AddInfoLine("5.0V Interface is selected!");
      break;
    case 2:
      js.CtrlFlags |= VoltageBitsOf(voltIndex_);
      AddInfoLine("1.8V Interface is selected!");
      break;
    default:
      break;
  }
}

void TQZProgrammer::About1Click() { AboutForm().exec(); }

void TQZProgrammer::BitBtnFixSNClick() {
  if (RefuseImageOrChipChange(js)) return;
  ConfigSNForm().exec();
}
