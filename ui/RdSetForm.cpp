/*
 * Dialog that asks whether a chip read uses the chip's flash size or the size of the loaded file.
 * The constructor builds two radio buttons and an OK button. Each show runs FormShow, which checks
 * and enables the file-size option only when js.DataLoaded is nonzero, and sets both captions
 * through msg::Tr. OK stores the choice through ChooseReadLength and then accepts.
 */
#include "ui/RdSetForm.h"

#include <QPushButton>
#include <QRadioButton>

#include "messages/Messages.h"
#include "protocol/CommandStart.h"
#include "protocol/JobState.h"

TRdSetForm::TRdSetForm(JobState& state, QWidget* parent) : QDialog(parent), js(state) {
  setObjectName("RdSetForm");
  setWindowTitle("Read Chip Setting Dialog");
  setFixedSize(360, 130);
  RadioBtnRCP = new QRadioButton(this);
  RadioBtnRCP->setObjectName("RadioBtnRCP");
  RadioBtnRCP->setGeometry(20, 16, 320, 22);
  RadioBtnRFIL = new QRadioButton(this);
  RadioBtnRFIL->setObjectName("RadioBtnRFIL");
  RadioBtnRFIL->setGeometry(20, 46, 320, 22);
  BitBtn1 = new QPushButton("OK", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(250, 88, 90, 28);
  BitBtn1->setDefault(true);
  // BitBtn1Click runs before accept, so the choice is stored before exec returns.
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    BitBtn1Click();
    accept();
  });
}

void TRdSetForm::FormShow() {
  bool loaded = js.DataLoaded != 0;
  // Radio buttons of one parent exclude each other; both unchecked needs
  // the exclusion off for a moment.
  RadioBtnRCP->setAutoExclusive(false);
  RadioBtnRFIL->setAutoExclusive(false);
  // With DataLoaded 0, RCP is checked and RFIL is unchecked and disabled; with any nonzero value,
  // RFIL is checked and enabled.
  RadioBtnRCP->setChecked(!loaded);
  RadioBtnRFIL->setChecked(loaded);
  RadioBtnRFIL->setEnabled(loaded);
  RadioBtnRCP->setAutoExclusive(true);
  RadioBtnRFIL->setAutoExclusive(true);
  RadioBtnRCP->setText(QString::fromStdString(msg::Tr("Read data using chip flash Size")));
  RadioBtnRFIL->setText(QString::fromStdString(msg::Tr("Read data using loaded file size")));
}

void TRdSetForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// ChooseReadLength gets true only when the file-size button is checked.
void TRdSetForm::BitBtn1Click() { ChooseReadLength(js, RadioBtnRFIL->isChecked()); }
