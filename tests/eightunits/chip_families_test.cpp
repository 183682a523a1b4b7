// Every chip family through the window end to end: the chip chosen from the
// catalogue, a file loaded, Auto and Verify on simulated units whose chips
// are then compared with the image. The DataFlash with 528-byte pages gets
// its own cases: its image holds the spare bytes of every page behind the
// page data, the paced stream carries them, and a master's read keeps them.
#include <QCheckBox>

#include <cctype>
#include <map>
#include <random>

#include "EightUnits.h"
#include "catalogue/ChipCatalogue.h"
#include "protocol/ChipFamilies.h"
#include "support/SlotPrefix.h"
#include "ui/Gauge.h"

namespace {

using Strings = std::vector<std::string>;
using unitsim::UnitConfig;

std::string Unit(int slot) { return SlotPrefix(slot); }

constexpr size_t kPages = 4096;
constexpr size_t kPageData = 512;
constexpr size_t kPageSpare = 16;
constexpr size_t kPageSize = kPageData + kPageSpare;
constexpr size_t kSpareWindow = 0x200000;  // the image's spare bytes, page p at p × 16

// A DataFlash chip's contents: the data bytes and the spare bytes of its pages.
struct PagedChip {
  std::vector<uint8_t> data = std::vector<uint8_t>(kPages * kPageData);
  std::vector<uint8_t> spare = std::vector<uint8_t>(kPages * kPageSpare);

  // As a data file holds it: page after page, data then spare bytes.
  static PagedChip FromFile(const std::vector<uint8_t>& file) {
    PagedChip c;
    for (size_t p = 0; p < kPages; ++p) {
      std::copy_n(file.begin() + static_cast<long>(p * kPageSize), kPageData, c.data.begin() + static_cast<long>(p * kPageData));
      std::copy_n(file.begin() + static_cast<long>(p * kPageSize + kPageData), kPageSpare,
                  c.spare.begin() + static_cast<long>(p * kPageSpare));
    }
    return c;
  }
  static PagedChip Random(uint32_t seed) {
    PagedChip c;
    std::mt19937 random(seed);
    for (auto& b : c.data) b = static_cast<uint8_t>(random());
    for (auto& b : c.spare) b = static_cast<uint8_t>(random());
    return c;
  }
  bool operator==(const PagedChip&) const = default;
};

class ChipFamilies : public EightUnits {
 protected:
  // `bytes` as a binary file loaded through the window's Load command.
  void LoadFile(const std::vector<uint8_t>& bytes) {
    const std::string path = (dir_ / "image.bin").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Window().FileDialogHook = [path](const TFileDialogSpec&, bool) { return path; };
    Window().FileOpenBtnClick();
    EXPECT_EQ(Js().DataLoaded, 1);
  }

  PagedChip PagedChipOf(int unit) {
    PagedChip c;
    units[unit]->Inspect([&](const unitsim::SimUnit& u) {
      c.data = u.Chip().Read(0, c.data.size());
      c.spare = u.ChipSpare().Read(0, c.spare.size());
    });
    return c;
  }

  // The chip as the host lays out its image, over the image's range.
  std::vector<uint8_t> ImageOnChip(int unit, size_t length) {
    std::vector<uint8_t> bytes;
    const bool paged = IsPagedFlash(Js().ChipFamily);
    units[unit]->Inspect([&](const unitsim::SimUnit& u) { bytes = u.ReadImage(0, length, paged); });
    return bytes;
  }

  // Runs a command on every ready unit until all are idle again.
  void Run(void (TQZProgrammer::*command)(), int ms) {
    boxes.clear();
    MarkLog();
    (Window().*command)();
    ASSERT_TRUE(WaitIdle(ms));
  }
};

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  std::mt19937 random(seed);
  for (auto& b : bytes) b = static_cast<uint8_t>(random() % 255);  // never 0xFF: nothing trimmed
  return bytes;
}

// Auto by the paced stream (without erase, so the stream's start carries only
// its block count) with data in every page's spare bytes, on two good units
// and a weak one; then Verify.
TEST_F(ChipFamilies, DataFlashAutoByTheStreamKeepsTheSpareBytesAndVerifies) {
  std::vector<UnitConfig> configs(3);
  configs[2].WeakChip = true;
  TQZProgrammer& w = StartUnits(configs);
  ChooseChip("AT45DB16E");
  const std::vector<uint8_t> file = RandomBytes(kPages * kPageSize, 21);
  LoadFile(file);
  ASSERT_EQ(Js().LargeImage, 1);
  const PagedChip expected = PagedChip::FromFile(file);
  w.EnEraseChk->setChecked(false);

  Run(&TQZProgrammer::SpdBtnAutoPClick, 60000);
  EXPECT_EQ(boxes, Strings{"Data verify error!"});
  EXPECT_EQ(Js().OkCount, 2);
  EXPECT_EQ(Js().NgCount, 1);
  for (int s : {0, 1}) {
    SCOPED_TRACE(s + 1);
    EXPECT_EQ(CountLogged(Unit(s) + "Operation Success!"), 1);
    EXPECT_FALSE(Logged(Unit(s) + "Data verify error!"));
    EXPECT_TRUE(PagedChipOf(s) == expected);
    EXPECT_EQ(w.Gauge(s).Color(), GaugeColor::Blue);
  }
  EXPECT_TRUE(Logged(Unit(2) + "Data verify error!"));
  EXPECT_TRUE(Logged(Unit(2) + "Operation Failed!"));
  EXPECT_EQ(w.Gauge(2).Color(), GaugeColor::Red);

  Run(&TQZProgrammer::SpdBtnVerifyClick, 20000);
  EXPECT_EQ(boxes, Strings{"Data verify error!"});
  for (int s : {0, 1}) EXPECT_EQ(CountLogged(Unit(s) + "Operation Success!"), 1) << s + 1;
  EXPECT_TRUE(Logged(Unit(2) + "Data verify error!"));
}

// A master read whole, then copied to the gang (with erase: the stream's
// start carries the chip parameters). The read asks for the chip's pages
// only, so the spare bytes read stay as the master holds them, and every
// copy gets them.
TEST_F(ChipFamilies, DataFlashMasterReadWholeIsCopiedWithItsSpareBytes) {
  constexpr int kUnits = 3;
  TQZProgrammer& w = StartUnits(std::vector<UnitConfig>(kUnits));
  ChooseChip("AT45DB16E");
  const PagedChip master = PagedChip::Random(22);
  units[0]->Change([&](unitsim::SimUnit& u) {
    u.Chip().Write(0, master.data.data(), master.data.size());
    u.ChipSpare().Write(0, master.spare.data(), master.spare.size());
  });

  Run(&TQZProgrammer::SpeedButtonRDClick, 30000);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(Logged(Unit(0) + "Chip Data has been read out."));
  units[0]->Inspect([](const unitsim::SimUnit& u) { EXPECT_EQ(u.CommandsReceived(155), int(kPages / 8)); });
  EXPECT_EQ(Buffer(kSpareWindow), master.data);
  const std::vector<uint8_t> all = Buffer(kSpareWindow + master.spare.size());
  EXPECT_TRUE(std::equal(master.spare.begin(), master.spare.end(), all.begin() + kSpareWindow));
  EXPECT_EQ(Js().DataEnd, kPages * kPageSize - 1);

  w.EnEraseChk->setChecked(true);
  Run(&TQZProgrammer::SpdBtnAutoPClick, 60000);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Js().OkCount, kUnits);
  for (int s = 0; s < kUnits; ++s) {
    SCOPED_TRACE(s + 1);
    EXPECT_EQ(CountLogged(Unit(s) + "Operation Success!"), 1);
    EXPECT_TRUE(PagedChipOf(s) == master);
  }
  Run(&TQZProgrammer::SpdBtnVerifyClick, 20000);
  EXPECT_TRUE(boxes.empty());
  for (int s = 0; s < kUnits; ++s) EXPECT_EQ(CountLogged(Unit(s) + "Operation Success!"), 1) << s + 1;
}

// One chip of every family code of the catalogue: the smallest of its
// entries (the first where several are as small).
std::vector<std::string_view> OneChipOfEveryFamily() {
  std::map<uint8_t, const ChipEntry*> smallest;
  for (const ChipEntry& e : ChipEntries()) {
    auto [it, added] = smallest.emplace(e.chipFamily, &e);
    if (!added && e.chipSize < it->second->chipSize) it->second = &e;
  }
  std::vector<std::string_view> chips;
  for (const auto& [family, entry] : smallest) chips.push_back(entry->caption);
  return chips;
}

class EveryFamily : public ChipFamilies, public ::testing::WithParamInterface<std::string_view> {};

// Auto and Verify on a good unit and a weak one: the good chip holds the
// image and verifies, the weak one fails both.
TEST_P(EveryFamily, AutoAndVerifyTellGoodChipsFromBadOnes) {
  std::vector<UnitConfig> configs(2);
  configs[1].WeakChip = true;
  TQZProgrammer& w = StartUnits(configs);
  ChooseChip(GetParam());
  const ChipEntry& entry = *FindChipEntry(GetParam());
  // Plain flash takes a small file (its range is trimmed to it); the others
  // a file of the chip's size.
  const size_t size = IsPlainFlash(entry.chipFamily) ? 8 * 1024 : entry.chipSize;
  LoadFile(RandomBytes(size, 23));
  const size_t range = Js().DataEnd - Js().DataStart + 1;
  ASSERT_EQ(range, size);
  w.EnEraseChk->setChecked(true);

  Run(&TQZProgrammer::SpdBtnAutoPClick, 60000);
  EXPECT_EQ(boxes, Strings{"Data verify error!"});
  EXPECT_EQ(CountLogged(Unit(0) + "Operation Success!"), 1);
  EXPECT_EQ(ImageOnChip(0, range), Buffer(range));
  EXPECT_TRUE(Logged(Unit(1) + "Data verify error!"));
  EXPECT_EQ(Js().OkCount, 1);
  EXPECT_EQ(Js().NgCount, 1);

  Run(&TQZProgrammer::SpdBtnVerifyClick, 20000);
  EXPECT_EQ(boxes, Strings{"Data verify error!"});
  EXPECT_EQ(CountLogged(Unit(0) + "Operation Success!"), 1);
  EXPECT_TRUE(Logged(Unit(1) + "Data verify error!"));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryFamily, ::testing::ValuesIn(OneChipOfEveryFamily()),
                         [](const auto& info) {
                           std::string name;
                           for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
