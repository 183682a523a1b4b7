#pragma once
// The main window with recording ports and a unit on slot 1: its boxes
// recorded, its file dialogs answered with `answer`, unit 1's answers handed
// in as received bytes.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/ChipCatalogue.h"
#include "support/AnswerPackets.h"
#include "support/RecordingPort.h"
#include "ui/ChipSeltForm.h"
#include "ui/UiTestSupport.h"

struct PortedProgram {
  explicit PortedProgram(const std::filesystem::path& dir) {
    w = RecordingWindow(*js, dir, boxes);
    w->FileDialogHook = [this](const TFileDialogSpec&, bool) { return answer; };
    w->show();
    for (int s = 0; s < kSlotCount; ++s) js->CommSlots[s] = &ports[s];
    js->SlotConnected[0] = 1;
    js->DeviceCount = 1;
  }

  // The chip as the popup chooses it.
  void Chip(std::string_view name) {
    const ChipEntry* entry = FindChipEntry(name);
    ASSERT_NE(entry, nullptr) << name;
    TChipSeltForm form(*js, *w);
    ClearChipFlagsOnOpen(*js);
    form.ChooseEntry(*entry);
  }
  // A data file through the Load command.
  void Load(const std::string& file) {
    answer = file;
    w->FileOpenBtnClick();
  }
  // Unit 1 answers its last command.
  void Answer(const std::vector<uint8_t>& payload) {
    const std::vector<uint8_t> frame = FrameOf(AnswerPacket(0x80, payload));
    w->SPxCommReceiveData(frame.data(), static_cast<uint16_t>(frame.size()), 0);
  }

  std::unique_ptr<JobState> js = std::make_unique<JobState>();
  std::unique_ptr<TQZProgrammer> w;
  std::array<RecordingPort, kSlotCount> ports;
  std::vector<std::string> boxes;
  std::string answer;
};
