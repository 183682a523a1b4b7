// A project load into the job: the window's part at its places, the catalogue
// size the chip takes, and the image's range.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/ProjectLoad.h"
#include "protocol/FillerRandom.h"
#include "protocol/JobState.h"

namespace {

// An I2C EEPROM, whose range a load keeps as stored.
ProjectChip EepromChip() {
  ProjectChip c;
  c.DataSizeKB = 8;
  c.PageSize = 32;
  c.EraseTime = 100;
  c.DataEnd = 0x1FFF;
  c.ChipSize = 0x2000;
  c.ChipFamily = 0xA0;
  c.ChipOpBytes = {1, 2, 3, 4, 5, 6, 7, 8};
  c.CtrlFlags = 0x91;
  c.ChipAddrMode = 0x04;
  c.I2CDevAddr = 0xA2;
  return c;
}

std::string FileOf(const ProjectChip& c, const std::string& chipName, std::vector<uint8_t>& image) {
  ProjectControls k;
  k.ChipName = chipName;
  k.ProductText = "/data/image.bin";
  image.resize(c.ChipSize);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13 + 1);
  FillerRandom filler;
  return BuildProjectFile(c, k, image.data(), image.size(), filler);
}

// Records what the job holds when the window's parts run.
struct SeenView : IProjectLoadView {
  explicit SeenView(const JobState& job) : js(job) {}
  void ShowProjectChip(const ProjectControls& k) override {
    chipName = k.ChipName;
    atChip = {js.ChipSelected, js.DataLoaded, js.ChipSize, js.ChipAddrMode, js.CtrlFlags};
  }
  void ShowProjectControls(const ProjectControls&) override {
    atControls = {js.ChipSelected, js.DataLoaded, js.ChipSize, js.ChipAddrMode, js.CtrlFlags};
  }
  struct Seen {
    uint8_t chipSelected, dataLoaded;
    uint32_t chipSize;
    uint8_t addrMode, ctrlFlags;
    bool operator==(const Seen&) const = default;
  };
  const JobState& js;
  std::string chipName;
  Seen atChip{}, atControls{};
};

TEST(ApplyProject, TheWindowShowsTheChipBetweenTheFieldsBeforeAndAfterTheName) {
  auto js = std::make_unique<JobState>();
  InitChipParams(*js);
  js->ChipSelected = js->DataLoaded = 1;
  js->ChipAddrMode = 0x10;
  js->CtrlFlags = 0x02;
  const ProjectChip c = EepromChip();
  std::vector<uint8_t> image;
  const std::string file = FileOf(c, "24xx64", image);
  const ParsedProject p = ParseProjectForLoad(file, kDataBufferSize);
  ASSERT_EQ(p.status, ProjectStatus::Ok);

  SeenView view(*js);
  const ProjectSums sums = ApplyProject(*js, p, file, view);
  EXPECT_EQ(view.chipName, "24xx64");
  // The chip change starts from the stored size, and the mode and flags it
  // finds are still the job's own.
  EXPECT_EQ(view.atChip, (SeenView::Seen{0, 0, 0x2000, 0x10, 0x02}));
  // The controls come after the fields after the name.
  EXPECT_EQ(view.atControls, (SeenView::Seen{0, 0, 0x2000, 0x04, 0x91}));

  EXPECT_EQ(js->ChipSelected, 1);
  EXPECT_EQ(js->DataLoaded, 1);
  EXPECT_EQ(js->ChipSizeCopy, 0x2000u);
  EXPECT_EQ(js->FileStartAddr, 0u);
  EXPECT_EQ(js->FileEndAddr, 0x1FFFu);
  EXPECT_EQ(js->ChipOpBytes, c.ChipOpBytes);
  EXPECT_EQ(js->I2CDevAddr, 0xA2);
  for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(js->DataBuffer[i], image[i]) << i;
  EXPECT_EQ(js->DataBuffer[image.size()], 0xFF);
  EXPECT_EQ(sums, ProjectImageSums(c, js->DataBuffer.get(), kDataBufferSize));
}

TEST(ApplyProject, TheChipTakesItsTableSizeOrElseTheStoredOne) {
  struct {
    const char* chipName;
    size_t bufferSize;
    ProjectStatus status;
    uint32_t sizeCopy;
  } cases[] = {
      {"24xx64", 0x2000, ProjectStatus::Ok, 0x2000},
      {"24xx128", 0x2000, ProjectStatus::RangeOutsideBuffer, 0},  // 16 KB does not fit
      {"24xx128", 0x4000, ProjectStatus::Ok, 0x4000},
      {"no such chip", 0x2000, ProjectStatus::Ok, 0x2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chipName);
    std::vector<uint8_t> image;
    const std::string file = FileOf(EepromChip(), c.chipName, image);
    const ParsedProject p = ParseProjectForLoad(file, c.bufferSize);
    EXPECT_EQ(p.status, c.status);
    if (p.status == ProjectStatus::Ok) {
      EXPECT_EQ(ProjectChipSizeCopy(p), c.sizeCopy);
    }
  }
}

}  // namespace
