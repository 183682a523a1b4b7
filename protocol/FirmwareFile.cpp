#include "protocol/FirmwareFile.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "messages/Messages.h"
#include "protocol/Firmware.h"
#include "protocol/JobState.h"
#include "protocol/Log.h"
#include "protocol/OperationStart.h"

namespace fs = std::filesystem;

namespace {

void ShowMessage(JobState& js, const std::string& text) {
  if (js.LogMemo) js.LogMemo->ShowMessage(text);
}

// Without its file no image is taken as loaded, also one loaded before.
void ForgetMissingImage(JobState& js) {
  js.FirmwareLoaded = 0;
  ShowMessage(js, msg::Tr("File \"VOzOZEdud.ZQM\" not found, please confirm!"));
}

}  // namespace

void LoadFirmwareImageAtStart(JobState& js) {
  std::error_code ec;
  if (fs::exists(kFirmwareFileName, ec) && !fs::is_directory(kFirmwareFileName, ec)) {
    // An image that is there but unusable is said so; upgrades then refuse
    // to start as without an image.
    if (LoadFirmwareImage(js, js.AppDir + "/" + kFirmwareFileName) != FirmwareLoadResult::Loaded)
      AddInfoLine(js, "File of \"VOzOZEdud.ZQM\" is not a valid firmware image!");
    return;
  }
  AddInfoLine(js, "File of \"VOzOZEdud.ZQM\" not Found!");
  ForgetMissingImage(js);
}

void RunFirmwareUpgrade(JobState& js) {
  std::error_code ec;
  if (!fs::exists(fs::path(js.AppDir) / kFirmwareFileName, ec)) {
    ForgetMissingImage(js);
    return;
  }
  if (!js.FirmwareLoaded || js.DeviceCount == 0) {
    ShowMessage(js, msg::Tr("No Device is Connected!"));
    return;
  }
  UpgradeReadySlots(js);
}
