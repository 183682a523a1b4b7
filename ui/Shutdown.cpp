// Shut-down: the Exit command and the close handling that closes the ports
// and saves the message log.
#include "messages/Messages.h"
#include "protocol/Log.h"
#include "protocol/SlotStop.h"
#include "ui/LogOnClose.h"
#include "ui/MainWindow.h"

void TQZProgrammer::SpdBtnExitClick() {
  if (!ExitMayStopRunningUnits()) return;
  CloseOpenPorts();
  close();
}

bool TQZProgrammer::ExitMayStopRunningUnits() {
  if (!AnySlotRunning(js)) return true;
  if (!AskQuestion(msg::Tr("The units are still running: exiting now stops them and leaves their chips "
                           "unfinished. Exit anyway?")))
    return false;
  // What the box's wait has left running ends now, recorded in the log
  // before it is saved.
  StopRunningSlotsForExit(js);
  return true;
}

bool TQZProgrammer::FormClose() {
  // The worker threads stop before any file is written.
  CloseOpenPorts();
  const LogCloseResult result =
      SaveLogOnClose(LogCfg, js.AppDir, LogLines(), ShortDateText(), LongTimeText());
  if (!result.keepWindowOpen) EndLogJournal(!result.failed);
  if (!result.message.empty()) {
    // A file the operator named that cannot be written is an error like any
    // other the handler does not catch.
    if (result.keepWindowOpen)
      ShowErrorMessage(result.message);
    else
      ShowMessage(result.message);
  }
  return !result.keepWindowOpen;
}
