// The operation commands: each hands the states of the controls to the
// engine, which checks the preconditions, collects the settings and starts
// the slots (protocol/CommandStart).
#include "protocol/CommandStart.h"
#include "protocol/FirmwareFile.h"
#include "ui/MainWindow.h"
#include "ui/RdSetForm.h"
#include "ui/SetAdrForm.h"

// Only the SlotCommand value differs among these six handlers, and each passes the controls'
// states as they are at the click.
void TQZProgrammer::SpdBtnDownLoadClick() { RunSlotCommand(js, SlotCommand::Download, ReadControlStates()); }
void TQZProgrammer::SpdBtnAutoPClick() { RunSlotCommand(js, SlotCommand::Auto, ReadControlStates()); }
void TQZProgrammer::BlankCheck1Click() { RunSlotCommand(js, SlotCommand::BlankCheck, ReadControlStates()); }
void TQZProgrammer::SpdBtnEraseClick() { RunSlotCommand(js, SlotCommand::Erase, ReadControlStates()); }
void TQZProgrammer::SpdBtnProgClick() { RunSlotCommand(js, SlotCommand::Program, ReadControlStates()); }
void TQZProgrammer::SpdBtnVerifyClick() { RunSlotCommand(js, SlotCommand::Verify, ReadControlStates()); }

void TQZProgrammer::SpeedButtonRDClick() {
  // The callback shows the read setting dialog modally; when or whether it is shown is left to
  // RunChipRead.
  RunChipRead(js, ReadControlStates(), [this] { RdSetForm().exec(); });
}

// This handler and the next differ only in the last argument, which is true only for BtnRdDID.
void TQZProgrammer::ReadChipIDandStatus1Click() { RunReadId(js, ReadControlStates(), false); }
void TQZProgrammer::BtnRdDIDClick() { RunReadId(js, ReadControlStates(), true); }
// Reading the downloaded data takes only the job, no control states.
void TQZProgrammer::ReadIntMemClick() { RunReadDownloaded(js); }

void TQZProgrammer::AddressWrite1Click() {
  // The address form's Execute result is handed back to RunAddressWrite through the callback.
  RunAddressWrite(js, ReadControlStates(), [this] { return SetAdrForm().Execute(); });
}

// This handler and the firmware upgrade below take only the job.
void TQZProgrammer::DoOffLineMonitor1Click() { SendOffLineMonitorToAll(js); }

void TQZProgrammer::DoFirmwareUpgrade1Click() { RunFirmwareUpgrade(js); }
