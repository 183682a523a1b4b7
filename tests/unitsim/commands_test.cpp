// Every command as the host's own senders build it, carried out by the unit
// against its chip memory and stored image.
#include <numeric>

#include "HostFixture.h"
#include "protocol/Checks.h"
#include "protocol/PacketBytes.h"

using namespace unitsim;

namespace {

using Sender = std::function<void(JobState&)>;

// One row of the answer table: the chip family that UseChip is given, the sender to run, and the
// answer that row expects back.
struct AnswerCase {
  // Becomes the suffix of the test's name through the naming lambda at the end of the
  // instantiation, so it must be unique and usable as an identifier.
  const char* name;
  uint8_t family;
  Sender send;
  uint8_t command;       // echoed in the answer's header
  uint16_t payload;      // payload length of the answer
  uint8_t status;        // for short answers
};

// Captures the command and the argument by value, so the returned sender stays valid after Chip
// returns and can be stored in a table row.
Sender Chip(uint8_t command, uint16_t argument) {
  return [=](JobState& js) { SendChipCommand(js, command, argument, 0); };
}

class AnswerTable : public HostFixture, public ::testing::WithParamInterface<AnswerCase> {};

// Every row runs on a 64 KB chip of its family, must give back exactly one frame, and that frame
// must be sound, echo the command byte and have the listed payload length.
TEST_P(AnswerTable, AnswersWithTheSizeTheHostConsumes) {
  const AnswerCase& c = GetParam();
  UseChip(c.family, 64);
  // These address-write fields give the AddressWrite row three bytes to send at 0x10.
  js->AddrWriteAddr = 0x10;
  js->AddrWriteLen = 3;
  js->AddrWriteData = {1, 2, 3};
  auto frames = Send(c.send);
  ASSERT_EQ(frames.size(), 1u);
  const UnitFrame& a = frames[0];
  EXPECT_TRUE(a.Sound());
  EXPECT_EQ(a.bytes[0], c.command);
  EXPECT_EQ(a.PayloadLength(), c.payload);
  // Only a two-byte payload is a short status answer; rows with longer payloads carry data, so
  // their status field is not checked.
  if (c.payload == 2) {
    EXPECT_EQ(a.Status(), c.status);
  }
}

// Payload sizes follow from the chip layout: ReadBlock with argument 4 answers 4096 bytes on
// family 0x10, but on family 0x20 the same 4 KB is 8 pages of 512 data bytes, each sent with its
// 16 spare bytes, so 8 × 528 = 4224 bytes.
INSTANTIATE_TEST_SUITE_P(
    Commands, AnswerTable,
    ::testing::Values(
        AnswerCase{"Erase", 0x10, Chip(147, 3), 147, 2, unitsim::kStatusOk},
        AnswerCase{"BlankCheck", 0x10, Chip(147, 0x35), 147, 2, unitsim::kStatusOk},
        AnswerCase{"VerifyOfAChipWithoutTheImage", 0x10, Chip(147, 0x33), 147, 2, kStatusVerifyError},
        AnswerCase{"ReadId", 0x10, Chip(147, 0x60), 147, 6, 0},
        AnswerCase{"ReadIdSpiEeprom", 0xB0, Chip(147, 0x60), 147, 130, 0},
        AnswerCase{"UnknownSubCode", 0x10, Chip(147, 0x77), 147, 2, kStatusUnknownCommand},
        AnswerCase{"AddressWrite", 0x10, [](JobState& js) { SendAddressWrite(js, 0); }, 147, 2, unitsim::kStatusOk},
        AnswerCase{"ProgramPage", 0x10, [](JobState& js) { SendProgramPages(js, 149, 0, 0, 0); }, 149, 2,
                   unitsim::kStatusOk},
        AnswerCase{"ProgramPage528", 0x20, [](JobState& js) { SendProgramPages(js, 149, 4, 0, 0); }, 149, 2,
                   unitsim::kStatusOk},
        AnswerCase{"ReadBlock", 0x10, Chip(155, 4), 155, 4096, 0},
        AnswerCase{"ReadBlock528", 0x20, Chip(155, 4), 155, 8 * 528, 0},
        AnswerCase{"Config", 0x10, [](JobState& js) { SendChipConfig(js, 83, 0, 0); }, 83, 2, unitsim::kStatusOk},
        AnswerCase{"StorePage", 0x10, [](JobState& js) { SendDataPage(js, 85, 4, 0, 0); }, 85, 2, unitsim::kStatusOk},
        AnswerCase{"StoreRounds", 0x10, [](JobState& js) { SendCommand16(js, 89, 0); }, 89, 2, unitsim::kStatusOk},
        AnswerCase{"ProgramStreamAuto", 0x10, [](JobState& js) { SendCommand16(js, 150, 0); }, 150, 2,
                   unitsim::kStatusOk},
        AnswerCase{"ProgramStream", 0x10, [](JobState& js) { SendCommandWithChipParams(js, 150, 0); }, 150, 2,
                   unitsim::kStatusOk},
        AnswerCase{"ReadStoredWithoutDownload", 0x10, [](JobState& js) { SendCommand2(js, 57, 0, 0); }, 57, 2,
                   kStatusCommandError},
        AnswerCase{"Unknown", 0x10, Chip(0x77, 0), 0x77, 2, kStatusUnknownCommand}),
    [](const auto& info) { return std::string(info.param.name); });

// Neither command gets an answer, yet the unit counts both: one chip done and one command 138
// received.
TEST_F(HostFixture, OffLineMonitorAndChipDoneAnswerNothing) {
  EXPECT_TRUE(Line([](JobState& js) { SendOffLineMonitor(js, 138, 0); }).empty());
  EXPECT_TRUE(Line([](JobState& js) { SendOffLineMonitor(js, 134, 0); }).empty());
  EXPECT_EQ(unit->ChipsDone(), 1);
  EXPECT_EQ(unit->CommandsReceived(138), 1);
}

TEST_F(HostFixture, ProgrammedPagesReadBackByBlocks) {
  UseChip(0x10, 16);
  FillData(16, 3);
  // Four commands at KB 0, 4, 8 and 12 cover the 16 KB job, 4 KB per command.
  for (uint32_t kb = 0; kb < 16; kb += 4) {
    EXPECT_EQ(StatusOf([kb](JobState& js) { SendProgramPages(js, 149, kb, 0, 0); }), unitsim::kStatusOk);
  }
  EXPECT_EQ(unit->Chip().Read(0, 16 * 1024), HostData(0, 16 * 1024));
  // The block-read argument is in kilobytes: 8 reads the 4 KB that begins at 8 KB.
  auto frames = Send(Chip(155, 8));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(frames[0].Payload(), frames[0].Payload() + 4096), HostData(8 * 1024, 4096));
  // Behind the programmed range the chip is still erased.
  auto behind = Send(Chip(155, 16));
  EXPECT_EQ(behind[0].Payload()[0], 0xFF);
}

// Programming at KB 4 writes 4 KB, that is 8 pages of 512 bytes starting at page 8; each page's 16
// spare bytes go to the separate spare memory, at 8 × 16 = 128 on.
TEST_F(HostFixture, PagesOf528BytesKeepTheirSpareBytes) {
  UseChip(0x20, 16);
  FillData(16, 9);
  EXPECT_EQ(StatusOf([](JobState& js) { SendProgramPages(js, 149, 4, 0, 0); }), unitsim::kStatusOk);
  EXPECT_EQ(unit->Chip().Read(4096, 4096), HostData(4096, 4096));
  // Pages 8..15 hold the spare bytes that the host keeps at 128..255.
  EXPECT_EQ(unit->ChipSpare().Read(128, 128), HostData(kPageSpareOffset + 128, 128));
  auto frames = Send(Chip(155, 4));
  ASSERT_EQ(frames.size(), 1u);
  // Page 3 of the block is chip page 11: its data is at 4096 + 3 × 512 in the image, and its spare
  // bytes are at kPageSpareOffset + 128 + 3 × 16.
  const uint8_t* page3 = frames[0].Payload() + 3 * 528;
  EXPECT_EQ(std::vector<uint8_t>(page3, page3 + 512), HostData(4096 + 3 * 512, 512));
  EXPECT_EQ(std::vector<uint8_t>(page3 + 512, page3 + 528), HostData(kPageSpareOffset + 128 + 3 * 16, 16));
}

TEST_F(HostFixture, AddressWriteLandsInTheChip) {
  js->AddrWriteAddr = 0x1234;
  js->AddrWriteLen = 4;
  js->AddrWriteData = {0xDE, 0xAD, 0xBE, 0xEF};
  EXPECT_EQ(StatusOf([](JobState& js) { SendAddressWrite(js, 0); }), unitsim::kStatusOk);
  // Reading one byte on either side shows that exactly the four bytes were written and their
  // neighbours are still erased.
  EXPECT_EQ(unit->Chip().Read(0x1233, 6), (std::vector<uint8_t>{0xFF, 0xDE, 0xAD, 0xBE, 0xEF, 0xFF}));
}

TEST_F(HostFixture, ReadIdCarriesTheChipsIdentification) {
  auto frames = Send(Chip(147, 0x60));
  ASSERT_EQ(frames.size(), 1u);
  // The host shows payload bytes 1 and 0 as the ID.
  EXPECT_EQ(frames[0].Payload()[1], 0xEF);
  // The default unit's chip answers with these two bytes.
  EXPECT_EQ(frames[0].Payload()[0], 0x40);
}

// Programs the chip's whole size, 4 KB per command.
void ProgramAll(HostFixture& f) {
  // Steps through DataSizeKB in 4 KB commands; the streamed kb marks which command failed.
  for (uint32_t kb = 0; kb < f.js->DataSizeKB; kb += 4) {
    EXPECT_EQ(f.StatusOf([kb](JobState& js) { SendProgramPages(js, 149, kb, 0, 0); }), unitsim::kStatusOk) << kb;
  }
}

// NotBlank starts the unit with a chip that is not blank: the blank check fails until an erase,
// fails again once data is programmed, and an erase after programming makes the verify fail.
TEST_F(HostFixture, BlankCheckEraseAndVerify) {
  UseUnit(Config([](UnitConfig& c) { c.NotBlank = true; }));
  EXPECT_EQ(StatusOf(Chip(147, 0x35)), unitsim::kStatusNotBlank);
  EXPECT_EQ(StatusOf(Chip(147, 3)), unitsim::kStatusOk);
  EXPECT_EQ(StatusOf(Chip(147, 0x35)), unitsim::kStatusOk);
  FillData(64, 1);
  ProgramAll(*this);
  EXPECT_EQ(StatusOf(Chip(147, 0x35)), unitsim::kStatusNotBlank);
  EXPECT_EQ(StatusOf(Chip(147, 0x33)), unitsim::kStatusOk);
  // An erased chip no longer holds the image.
  EXPECT_EQ(StatusOf(Chip(147, 3)), unitsim::kStatusOk);
  EXPECT_EQ(StatusOf(Chip(147, 0x33)), kStatusVerifyError);
}

// A weak chip keeps other bytes than those programmed, so the verify fails, and it still fails
// after an erase.
TEST_F(HostFixture, AWeakChipFailsItsVerify) {
  UseUnit(Config([](UnitConfig& c) { c.WeakChip = true; }));
  FillData(64, 1);
  ProgramAll(*this);
  EXPECT_NE(unit->Chip().Read(0, 4096), HostData(0, 4096));
  EXPECT_EQ(StatusOf(Chip(147, 0x33)), kStatusVerifyError);
  EXPECT_EQ(StatusOf(Chip(147, 3)), unitsim::kStatusOk);
  EXPECT_EQ(StatusOf(Chip(147, 0x33)), kStatusVerifyError);
}

// A programmed chip, then one change to the chip or to what the host sends.
struct VerifyCase {
  // Also the parameter's printed name and the suffix of the test's name.
  const char* name;
  // Applied after the chip has been programmed, to the chip or to the host's values.
  std::function<void(HostFixture&)> change;
  // The verify status that this change must give.
  uint8_t status;
};
// Makes gtest print the case by its name instead of the raw bytes of a struct that holds a
// std::function.
void PrintTo(const VerifyCase& c, std::ostream* os) { *os << c.name; }

// Changes chip bytes through an address write and leaves the host's image and check values as they
// were, so only the chip differs; bytes is taken by value and moved into the job state.
void WriteChip(HostFixture& f, uint16_t address, std::vector<uint8_t> bytes) {
  f.js->AddrWriteAddr = address;
  f.js->AddrWriteLen = static_cast<uint16_t>(bytes.size());
  f.js->AddrWriteData = std::move(bytes);
  EXPECT_EQ(f.StatusOf([](JobState& js) { SendAddressWrite(js, 0); }), unitsim::kStatusOk);
}

class VerifyTable : public HostFixture, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyTable, ComparesTheChipWithTheBlocksCheckValues) {
  UseChip(0x10, 16);
  FillData(16, 7);
  ProgramAll(*this);
  // The change runs after ProgramAll and before the verify, so it alters either what the chip
  // holds or what the host compares it with.
  GetParam().change(*this);
  EXPECT_EQ(StatusOf(Chip(147, 0x33)), GetParam().status);
}

// The rows probe each check value: ChipSum32 ^ 0x10000 flips the low bit of the high half, and
// swapping two bytes leaves every byte sum as it was but changes the CRC; a byte at 16 KB lies
// behind ChipSize and is not compared.
INSTANTIATE_TEST_SUITE_P(
    Verify, VerifyTable,
    ::testing::Values(
        VerifyCase{"AsProgrammed", [](HostFixture&) {}, unitsim::kStatusOk},
        VerifyCase{"OtherCrc16", [](HostFixture& f) { f.js->DataCRC16 ^= 1; }, kStatusVerifyError},
        VerifyCase{"OtherSum16", [](HostFixture& f) { f.js->DataSum16 ^= 1; }, kStatusVerifyError},
        VerifyCase{"OtherSum32HighHalf", [](HostFixture& f) { f.js->ChipSum32 ^= 0x10000; }, kStatusVerifyError},
        VerifyCase{"AChipByteChanged", [](HostFixture& f) { WriteChip(f, 0x2345, {0x00}); }, kStatusVerifyError},
        // The byte sum stays; the check value tells.
        VerifyCase{"TwoChipBytesSwapped",
                   [](HostFixture& f) { WriteChip(f, 0x100, {f.js->DataBuffer[0x101], f.js->DataBuffer[0x100]}); },
                   kStatusVerifyError},
        VerifyCase{"AByteBehindTheSizeChanged", [](HostFixture& f) { WriteChip(f, 16 * 1024, {0x00}); },
                   unitsim::kStatusOk},
        VerifyCase{"ASmallerSizeSummedAlike",
                   [](HostFixture& f) {
                     // SumImage recomputes the host's check values over the new size; without it,
                     // the values of the 16 KB image would be compared with only 1000 chip bytes.
                     f.js->ChipSize = 1000;
                     f.SumImage();
                   },
                   unitsim::kStatusOk},
        VerifyCase{"ASizeBeyondTheChip",
                   [](HostFixture& f) {
                     // One byte more than the unit's default capacity, so the verify must fail
                     // even though the values were summed alike.
                     f.js->ChipSize = static_cast<uint32_t>(kDefaultChipCapacity + 1);
                     f.SumImage();
                   },
                   kStatusVerifyError}),
    [](const auto& info) { return std::string(info.param.name); });

// The host's image of a part with 528-byte pages holds the spare bytes
// behind the 2 MB of page data, and its check values cover them.
TEST_F(HostFixture, VerifyOf528BytePagesCoversTheSpareBytes) {
  // ChipSize 0x210000 is 0x200000 data bytes plus 0x10000 spare bytes, 16 for each of 4096 pages.
  UseChip(0x20, 2048);
  js->ChipSize = 0x210000;
  FillData(2048, 3);
  ProgramAll(*this);
  EXPECT_EQ(StatusOf(Chip(147, 0x33)), unitsim::kStatusOk);
  // Index 0xFFFF is the last of the 0x10000 spare bytes; after flipping it and summing again, the
  // chip still holds the old byte, so the verify fails only if its check covers the spare bytes.
  js->PageSpareArea()[0xFFFF] ^= 0x40;
  SumImage();
  EXPECT_EQ(StatusOf(Chip(147, 0x33)), kStatusVerifyError);
}

// The paced stream of a large image: 150, then raw 32 KB blocks.
struct StreamFixture : HostFixture {
  // Starts at KB 0 and calls SendNextDownloadBlock until SlotKbIndex reaches kb, so the loop ends
  // only if the sender advances the index; everything the unit says meanwhile is joined into one
  // line and decoded, and an empty result means the unit stayed silent during the stream.
  std::vector<UnitFrame> StreamImage(uint32_t kb) {
    std::vector<uint8_t> line;
    js->SlotKbIndex[0] = 0;
    while (js->SlotKbIndex[0] < kb) {
      auto a = Line([](JobState& js) { SendNextDownloadBlock(js, 0); });
      line.insert(line.end(), a.begin(), a.end());
    }
    return DecodeFrames(line);
  }
};

TEST_F(StreamFixture, ProgramStreamWritesTheImageThenTakesCommandsAgain) {
  UseChip(0x10, 80);  // not a whole number of blocks: the last one is partly behind the data
  // FillData covers 96 KB, so the part of the last block that lies past 80 KB holds real data, and
  // that data must not reach the chip.
  FillData(96, 5);
  EXPECT_EQ(StatusOf([](JobState& js) { SendCommandWithChipParams(js, 150, 0); }), unitsim::kStatusOk);
  EXPECT_GT(unit->RawBytesExpected(), 0u);
  EXPECT_TRUE(StreamImage(80).empty());
  // The unit expected raw bytes after 150 and expects none once the stream is done, so it takes
  // commands again.
  EXPECT_EQ(unit->RawBytesExpected(), 0u);
  EXPECT_EQ(unit->Chip().Read(0, 80 * 1024), HostData(0, 80 * 1024));
  EXPECT_EQ(unit->Chip().At(80 * 1024), 0xFF);
  EXPECT_EQ(StatusOf(Chip(147, 0x33)), unitsim::kStatusOk);
}

TEST_F(StreamFixture, AutoStreamOfAnOddBlockCountEndsAtTheImage) {
  // 96 KB: the 150 of Auto announces two 64 KB blocks, the host sends three
  // 32 KB blocks. With and without a chip command before it.
  for (bool eraseFirst : {true, false}) {
    SCOPED_TRACE(eraseFirst);
    // A fresh unit for each pass, so the erased or programmed chip of the first pass does not
    // carry over.
    UseUnit({});
    UseChip(0x10, 96);
    FillData(96, 7);
    if (eraseFirst) {
      EXPECT_EQ(StatusOf(Chip(147, 3)), unitsim::kStatusOk);
    }
    EXPECT_EQ(StatusOf([](JobState& js) { SendCommand16(js, 150, 0); }), unitsim::kStatusOk);
    EXPECT_TRUE(StreamImage(96).empty());
    EXPECT_EQ(StatusOf(Chip(147, 0x33)), unitsim::kStatusOk);
    EXPECT_EQ(unit->Chip().Read(0, 96 * 1024), HostData(0, 96 * 1024));
  }
}

TEST_F(StreamFixture, AutoStreamIsNotCutByTheSizeOfAnEarlierSmallerJob) {
  UseChip(0x10, 32);
  // This 32 KB job must not fix the size of the later stream at 32 KB.
  EXPECT_EQ(StatusOf(Chip(147, 0x35)), unitsim::kStatusOk);  // a blank check of a 32 KB job
  UseChip(0x10, 256);
  FillData(256, 9);
  EXPECT_EQ(StatusOf([](JobState& js) { SendCommand16(js, 150, 0); }), unitsim::kStatusOk);
  EXPECT_TRUE(StreamImage(256).empty());
  EXPECT_EQ(StatusOf(Chip(147, 0x33)), unitsim::kStatusOk);
  EXPECT_EQ(unit->Chip().Read(0, 256 * 1024), HostData(0, 256 * 1024));
}

TEST_F(StreamFixture, AStreamThatFailsAnswersWithItsStatusOnce) {
  // The unit fails after the second block with the configured status.
  UseUnit(Config([](UnitConfig& c) { c.StreamErrorAfterBlocks = 2; c.StreamErrorStatus = 0x2D; }));
  UseChip(0x10, 128);
  FillData(128, 1);
  EXPECT_EQ(StatusOf([](JobState& js) { SendCommandWithChipParams(js, 150, 0); }), unitsim::kStatusOk);
  // 128 KB is four 32 KB blocks: the stream stops after the second, and the only frame is the 150
  // answer that carries the status.
  auto frames = StreamImage(128);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].bytes[0], 150);
  EXPECT_EQ(frames[0].Status(), 0x2D);
  EXPECT_EQ(unit->Chip().At(64 * 1024), 0xFF);  // nothing stored behind the failure
  EXPECT_EQ(StatusOf(Chip(147, 3)), unitsim::kStatusOk);  // and commands are taken again
}

// The image of a chip with 528-byte pages: 2 MB of page data, then the spare
// bytes of its 4096 pages. Whichever way it reaches the chip, by the paced
// stream or by a download burnt stand-alone, each page's spare bytes land
// behind its data, where the page packets and the block reads have them.
struct PagedImage : StreamFixture {
  // 0x200000 is the 2 MB of page data; 0x10000 is the 16 spare bytes of each of 4096 pages.
  static constexpr uint32_t kData = 0x200000, kSpare = 0x10000;
  void UsePagedChip() {
    UseChip(0x20, 2112);  // 0x210000 bytes: 4096 pages of 528
    FillData(2048, 11);
  }
  void ExpectPagesHoldTheImage() {
    // Data and spare bytes are checked in their own memories, and the chip area behind the 2 MB
    // stays erased, so no spare byte was written straight after the data.
    EXPECT_EQ(unit->Chip().Read(0, kData), HostData(0, kData));
    EXPECT_EQ(unit->ChipSpare().Read(0, kSpare), HostData(kPageSpareOffset, kSpare));
    EXPECT_TRUE(unit->Chip().IsErased(kData, kSpare));
    // Argument 2044 reads the last 4 KB of data, which is pages 4088 to 4095, each answered with
    // 528 bytes.
    auto frames = Send(Chip(155, 2044));  // the last 8 pages
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].PayloadLength(), 8 * 528);
    // The last page's data ends the 2 MB, and its spare bytes end the spare area.
    const uint8_t* last = frames[0].Payload() + 7 * 528;
    EXPECT_EQ(std::vector<uint8_t>(last, last + 512), HostData(kData - 512, 512));
    EXPECT_EQ(std::vector<uint8_t>(last + 512, last + 528), HostData(kPageSpareOffset + kSpare - 16, 16));
    EXPECT_EQ(StatusOf(Chip(147, 0x33)), unitsim::kStatusOk);
  }
};

TEST_F(PagedImage, TheStreamPutsEachPagesSpareBytesInThePage) {
  // Auto's start carries the block count only, Program's the chip parameters.
  for (bool autoStart : {true, false}) {
    SCOPED_TRACE(autoStart ? "Auto" : "Program");
    UseUnit({});
    UsePagedChip();
    EXPECT_EQ(StatusOf([autoStart](JobState& js) {
                autoStart ? SendCommand16(js, 150, 0) : SendCommandWithChipParams(js, 150, 0);
              }),
              unitsim::kStatusOk);
    // The host streams 2112 KB, data and spare bytes together, and the unit must place them page
    // by page.
    EXPECT_TRUE(StreamImage(2112).empty());
    EXPECT_EQ(unit->RawBytesExpected(), 0u);
    ExpectPagesHoldTheImage();
  }
}

TEST_F(PagedImage, AStandAloneRunBurnsTheSpareBytesIntoThePages) {
  UsePagedChip();
  EXPECT_EQ(StatusOf([](JobState& js) { SendChipConfig(js, 83, 0, 0); }), unitsim::kStatusOk);
  // 2112 KB in 4 KB steps is 528 stored pages; the statuses of these stores are not checked here.
  for (uint32_t kb = 0; kb < 2112; kb += 4) StatusOf([kb](JobState& js) { SendDataPage(js, 85, kb, 0, 0); });
  unit->RunStandAlone();
  auto reports = DecodeFrames(unit->Output());
  ASSERT_FALSE(reports.empty());
  const UnitFrame& done = reports.back();
  // The last report is the 0xF0 completion: the done status at byte 2, then the CRC and the 16-bit
  // sum little-endian at bytes 3 and 5.
  EXPECT_EQ(done.bytes[1], 0xF0);
  EXPECT_EQ(done.bytes[2], unitsim::kStatusDone);
  // Its check values are those of the image, spare bytes included.
  EXPECT_EQ(GetLE16(done.bytes.data() + 3), js->DataCRC16);
  EXPECT_EQ(GetLE16(done.bytes.data() + 5), js->DataSum16);
  ExpectPagesHoldTheImage();
}

// The pages of a block lie past the chip's last page: refused, never
// answered with bytes the chip does not hold.
TEST_F(HostFixture, BlocksPastTheLastPageOfA528ByteChipAreRefused) {
  UseChip(0x20, 2112);
  FillData(2048, 5);
  // KB 2044 holds the last 8 pages and is accepted.
  EXPECT_EQ(StatusOf([](JobState& js) { SendProgramPages(js, 149, 2044, 0, 0); }), unitsim::kStatusOk);
  EXPECT_EQ(Send(Chip(155, 2044)).at(0).PayloadLength(), 8 * 528);
  // KB 2048 would begin page 4096, past the last page 4095, so programming and reading there are
  // refused; KB 2108 lies further past the end.
  EXPECT_EQ(StatusOf([](JobState& js) { SendProgramPages(js, 149, 2048, 0, 0); }), kStatusCommandError);
  EXPECT_EQ(StatusOf(Chip(155, 2048)), kStatusCommandError);
  EXPECT_EQ(StatusOf(Chip(155, 2108)), kStatusCommandError);
}

TEST_F(HostFixture, ReadStreamSendsTheChipBytesBehindItsAnswer) {
  UseChip(0x10, 8);
  FillData(8, 2);
  for (uint32_t kb = 0; kb < 8; kb += 4) StatusOf([kb](JobState& js) { SendProgramPages(js, 149, kb, 0, 0); });
  // 154 is answered with one frame, and the chip bytes follow it raw on the same line.
  auto line = Line([](JobState& js) { SendCommandWithChipParams(js, 154, 0); });
  auto frames = DecodeFrames(line);
  ASSERT_GE(frames.size(), 1u);
  EXPECT_EQ(frames[0].Status(), unitsim::kStatusOk);
  // The answer's frame with its padding, then exactly the data.
  size_t answerEnd = 0;
  // Counts bytes up to and including the second 0xC0, the mark that opens the answer frame and the
  // one that closes it; the five bytes after it are the padding.
  for (int marks = 0; answerEnd < line.size() && marks < 2; ++answerEnd) marks += line[answerEnd] == 0xC0;
  answerEnd += 5;
  // Exactly 8 × 1024 = 8192 raw bytes follow, with none missing and none extra.
  ASSERT_EQ(line.size() - answerEnd, 8u * 1024);
  EXPECT_EQ(std::vector<uint8_t>(line.begin() + answerEnd, line.end()), HostData(0, 8 * 1024));
}

TEST_F(HostFixture, ReadStreamIsPulledInPieces) {
  UseChip(0x10, 64);
  // Cleared so that sent[0] is the packet of the 154 command alone.
  port.sent.clear();
  SealSlotSettings(*js, 0);
  SendCommandWithChipParams(*js, 154, 0);
  unit->Take(port.sent[0].data(), port.sent[0].size());
  // Output with a limit takes at most that many stream bytes; the first pull gives the answer plus
  // 1000 stream bytes, below 1100.
  auto first = unit->Output(1000);
  EXPECT_LT(first.size(), 1100u);  // the answer and 1000 stream bytes
  size_t total = first.size();
  while (unit->OutputPending()) total += unit->Output(5000).size();
  // Removing the 1000 stream bytes from the first pull leaves the answer's size; adding 64 KB
  // gives the whole stream, so no byte is lost or repeated across the pulls.
  EXPECT_EQ(total, first.size() - 1000 + 64 * 1024);
}

TEST_F(HostFixture, DownloadByPagesThenReadTheStoredImage) {
  UseChip(0x10, 12);
  FillData(12, 4);
  EXPECT_EQ(StatusOf([](JobState& js) { SendChipConfig(js, 83, 0, 0); }), unitsim::kStatusOk);
  for (uint32_t kb = 0; kb < 12; kb += 4) {
    EXPECT_EQ(StatusOf([kb](JobState& js) { SendDataPage(js, 85, kb, 0, 0); }), unitsim::kStatusOk);
  }
  // 12 KB stored through three 4 KB pages, and the chip left erased: 85 fills the stored image
  // only.
  EXPECT_EQ(unit->StoredImageSize(), 12u * 1024);
  EXPECT_EQ(unit->StoredImage().Read(0, 12 * 1024), HostData(0, 12 * 1024));
  EXPECT_EQ(unit->Chip().At(0), 0xFF);  // the chip itself is not touched
  auto frames = Send([](JobState& js) { SendCommand2(js, 57, 0, 0); });
  // 57 sends the stored image back as one 4096-byte frame per 4 KB, three frames for 12 KB.
  ASSERT_EQ(frames.size(), 3u);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(frames[i].Sound());
    ASSERT_EQ(frames[i].PayloadLength(), 4096);
    EXPECT_EQ(std::vector<uint8_t>(frames[i].Payload(), frames[i].Payload() + 4096), HostData(i * 4096, 4096));
  }
}

TEST_F(HostFixture, ConfigurationWithABadInnerCheckIsRefused) {
  port.sent.clear();
  SealSlotSettings(*js, 0);
  SendChipConfig(*js, 83, 0, 0);
  // Change a payload byte and mend only the packet check value.
  std::vector<uint8_t> packet(js->TxPacket[0].begin(), js->TxPacket[0].begin() + 268);
  packet[100] ^= 0x55;
  std::vector<uint8_t> line;
  // The packet check is computed over the changed bytes, so only a second, inner check can catch
  // the change.
  uint16_t crc = CheckValue(packet.data(), packet.size());
  // The check value is appended low byte first.
  packet.push_back(uint8_t(crc));
  packet.push_back(uint8_t(crc >> 8));
  AppendFrame(packet, line);
  auto frames = DecodeFrames(unit->Feed(line));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].Status(), kStatusCheckSumError);
}

// Download rounds: 89, then pairs of raw 32 KB blocks answered with their sum.
TEST_F(HostFixture, DownloadRoundsAnswerTheirByteSums) {
  // BadRoundSum 2 makes the second round, index 1 of the loop, answer a sum one too large.
  UseUnit(Config([](UnitConfig& c) { c.BadRoundSum = 2; }));
  UseChip(0x10, 192);
  FillData(192, 6);
  EXPECT_EQ(StatusOf([](JobState& js) { SendChipConfig(js, 83, 0x100, 0); }), unitsim::kStatusOk);
  EXPECT_EQ(StatusOf([](JobState& js) { SendCommand16(js, 89, 0); }), unitsim::kStatusOk);
  // 192 KB is three rounds, each a pair of 32 KB blocks, so round r starts at KB r × 64.
  for (uint32_t round = 0; round < 3; ++round) {
    js->SlotKbIndex[0] = round * 64;
    auto frames = Send([](JobState& js) { SendRawBlockPair(js, 0); });
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(frames[0].Sound());
    ASSERT_EQ(frames[0].PayloadLength(), 4);
    uint32_t sum = GetLE32(frames[0].Payload());
    // The sum the host kept of the pair it has just sent.
    uint32_t host = js->SlotSendSum[0];
    if (round == 1) EXPECT_EQ(sum, host + 1) << "the second round's sum is wrong by the fault";
    else EXPECT_EQ(sum, host);
  }
  EXPECT_EQ(unit->StoredImage().Read(0, 192 * 1024), HostData(0, 192 * 1024));
  EXPECT_EQ(StatusOf(Chip(147, 0x35)), unitsim::kStatusOk);  // frames are taken again
}

TEST_F(HostFixture, ErrorOnTheNthCommandOfAKind) {
  UseUnit(Config([](UnitConfig& c) {
    // The results below show how the rules work: 149 with -1 fails the third 149 command whatever
    // its argument, and 147 with 0x33 and count 0 fails both verifies but not the erase that uses
    // 147 with 3.
    c.ErrorsOn = {{149, -1, 3, 0x41}, {147, 0x33, 0, 0x31}};
  }));
  FillData(64, 1);
  std::vector<uint8_t> got;
  for (uint32_t kb = 0; kb < 16; kb += 4) got.push_back(StatusOf([kb](JobState& js) { SendProgramPages(js, 149, kb, 0, 0); }));
  EXPECT_EQ(got, (std::vector<uint8_t>{0, 0, 0x41, 0}));
  // The third command starts at 8 KB; its failure leaves those bytes erased.
  EXPECT_EQ(unit->Chip().At(8 * 1024), 0xFF);  // the failed page was not written
  EXPECT_EQ(StatusOf(Chip(147, 0x33)), 0x31);
  EXPECT_EQ(StatusOf(Chip(147, 0x33)), 0x31);
  EXPECT_EQ(StatusOf(Chip(147, 3)), unitsim::kStatusOk);
}

TEST_F(HostFixture, SilentAfterSomeCommands) {
  UseUnit(Config([](UnitConfig& c) { c.SilentAfterCommands = 2; }));
  EXPECT_EQ(Send(Chip(147, 3)).size(), 1u);
  EXPECT_EQ(Send(Chip(147, 0x35)).size(), 1u);
  // After two commands the unit goes silent: neither the third command nor a probe gets an answer.
  EXPECT_TRUE(Send(Chip(147, 0x35)).empty());
  EXPECT_TRUE(Line([](JobState& js) { SendProbe(js, 0); }).empty());
}

// A sequence report: 8 bytes that add up to 0.
bool SoundReport(const UnitFrame& f) {
  if (f.bytes.size() != 8) return false;
  // The sum is taken in int and cut to its low byte, so bytes adding up to 0x300 count as sound
  // too.
  return uint8_t(std::accumulate(f.bytes.begin(), f.bytes.end(), 0)) == 0;
}

TEST_F(HostFixture, SequenceReportsWhileProgramming) {
  UseUnit(Config([](UnitConfig& c) { c.SequenceReports = true; }));
  UseChip(0x10, 8);
  FillData(8, 1);
  auto first = Send([](JobState& js) { SendProgramPages(js, 149, 0, 0, 0); });
  // Program's first page brings three frames: a 0x10 report with the 8 KB total, a 0x40 report for
  // page 0 of 2, and then the 149 answer.
  ASSERT_EQ(first.size(), 3u);
  EXPECT_TRUE(SoundReport(first[0]));
  EXPECT_EQ(first[0].bytes[1], 0x10);
  EXPECT_EQ(first[0].bytes[3], 8);  // the total in kilobytes
  EXPECT_EQ(first[1].bytes[1], 0x40);
  EXPECT_EQ(first[1].bytes[3], 0);  // page 0 of 2
  EXPECT_EQ(first[1].bytes[5], 2);
  EXPECT_EQ(first[2].bytes[0], 149);
  auto last = Send([](JobState& js) { SendProgramPages(js, 149, 4, 0, 0); });
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last[1].bytes[1], 0xF0);
  EXPECT_EQ(last[1].bytes[2], unitsim::kStatusDone);
  EXPECT_TRUE(SoundReport(last[1]));
  uint16_t sum16 = 0;
  // The 16-bit sum wraps, as the unit's does, so it is added in uint16_t.
  for (uint32_t i = 0; i < 8 * 1024; ++i) sum16 = uint16_t(sum16 + js->DataBuffer[i]);
  EXPECT_EQ(GetLE16(&last[1].bytes[5]), sum16);
  EXPECT_EQ(GetLE16(&last[1].bytes[3]), CheckValue(js->DataBuffer.get(), 8 * 1024));
  EXPECT_EQ(last[2].bytes[0], 149);
}

TEST_F(HostFixture, BothCompletionReportsEndTheLastPage) {
  UseUnit(Config([](UnitConfig& c) { c.SequenceReports = c.BothCompletions = true; }));
  UseChip(0x10, 8);
  FillData(8, 2);
  Send([](JobState& js) { SendProgramPages(js, 149, 0, 0, 0); });
  auto last = Send([](JobState& js) { SendProgramPages(js, 149, 4, 0, 0); });
  ASSERT_EQ(last.size(), 4u);
  uint32_t sum32 = 0;
  for (uint32_t i = 0; i < 8 * 1024; ++i) sum32 += js->DataBuffer[i];
  EXPECT_EQ(last[1].bytes[1], 0xF0);
  EXPECT_EQ(GetLE16(&last[1].bytes[3]), CheckValue(js->DataBuffer.get(), 8 * 1024));
  EXPECT_EQ(last[2].bytes[1], 0xF2);
  EXPECT_EQ(last[2].bytes[2], unitsim::kStatusDone);
  EXPECT_TRUE(SoundReport(last[2]));
  // The 32-bit sum is split over two little-endian halves: the low half at byte 3, the high half
  // at byte 5.
  EXPECT_EQ(GetLE16(&last[2].bytes[3]) | uint32_t{GetLE16(&last[2].bytes[5])} << 16, sum32);
  EXPECT_EQ(last[3].bytes[0], 149);
}

// A unit that closes each chip behind its verify answer, and its own runs,
// with both completion reports.
TEST_F(HostFixture, CompletionsAfterVerifyCloseTheVerifyAndTheStandAloneRun) {
  UseUnit(Config([](UnitConfig& c) { c.SequenceReports = c.CompletionsAfterVerify = true; }));
  UseChip(0x10, 8);
  FillData(8, 5);
  Send([](JobState& js) { SendProgramPages(js, 149, 0, 0, 0); });
  auto last = Send([](JobState& js) { SendProgramPages(js, 149, 4, 0, 0); });
  // With CompletionsAfterVerify, the last page brings only its page report and its answer.
  ASSERT_EQ(last.size(), 2u);  // no completion while the host programs
  EXPECT_EQ(last[0].bytes[1], 0x40);
  auto verify = Send(Chip(147, 0x33));
  // The verify brings its 0x70 report, its answer, and then both completions.
  ASSERT_EQ(verify.size(), 4u);
  EXPECT_EQ(verify[0].bytes[1], 0x70);
  EXPECT_EQ(verify[1].bytes[0], 147);
  EXPECT_EQ(verify[1].bytes[8], unitsim::kStatusOk);
  for (int i : {2, 3}) {
    EXPECT_TRUE(SoundReport(verify[i]));
    EXPECT_EQ(verify[i].bytes[2], unitsim::kStatusDone);
  }
  EXPECT_EQ(verify[2].bytes[1], 0xF0);
  EXPECT_EQ(verify[3].bytes[1], 0xF2);

  // With nothing stored, the run ends after its first step with both completions.
  unit->RunStandAlone();  // nothing downloaded: the run fails at once
  auto reports = DecodeFrames(unit->Output());
  std::vector<uint8_t> steps;
  for (const auto& r : reports) steps.push_back(r.bytes[1]);
  EXPECT_EQ(steps, (std::vector<uint8_t>{0x10, 0xF0, 0xF2}));

  StatusOf([](JobState& js) { SendChipConfig(js, 83, 0, 0); });
  for (uint32_t kb = 0; kb < 8; kb += 4) StatusOf([kb](JobState& js) { SendDataPage(js, 85, kb, 0, 0); });
  unit->RunStandAlone();
  reports = DecodeFrames(unit->Output());
  steps.clear();
  for (const auto& r : reports) steps.push_back(r.bytes[1]);
  // A run over a stored 8 KB image, with both completions at its end.
  EXPECT_EQ(steps, (std::vector<uint8_t>{0x10, 0x30, 0x40, 0x78, 0x78, 0xF0, 0xF2}));
  EXPECT_EQ(reports.back().bytes[2], unitsim::kStatusDone);
}

TEST_F(StreamFixture, SequenceReportsOfAStreamEndWithTheImageSum) {
  UseUnit(Config([](UnitConfig& c) { c.SequenceReports = true; }));
  UseChip(0x10, 64);
  FillData(64, 8);
  auto start = Send([](JobState& js) { SendCommandWithChipParams(js, 150, 0); });
  ASSERT_EQ(start.size(), 3u);
  auto frames = StreamImage(64);
  ASSERT_EQ(frames.size(), 3u);  // two blocks, the completion
  EXPECT_EQ(frames[2].bytes[1], 0xF2);
  EXPECT_EQ(frames[2].bytes[2], unitsim::kStatusDone);
  // ByteSum32 is called with the last index, 64 × 1024 − 1, so it covers the whole 64 KB image.
  uint32_t sum = ByteSum32(js->DataBuffer.get(), 0, 64 * 1024 - 1);
  EXPECT_EQ(GetLE16(&frames[2].bytes[3]) | uint32_t(GetLE16(&frames[2].bytes[5])) << 16, sum);
}

}  // namespace

namespace {

TEST_F(StreamFixture, ImageBytesThatLookLikeAFrameMarkStayImageBytes) {
  UseChip(0x10, 96);
  FillData(96, 2);
  // The second and third blocks begin with frame marks: an unsound frame,
  // and a mark that never closes within a command's length.
  uint8_t* d = js->DataBuffer.get();
  // The second block starts with a frame mark and has another 20 bytes in, making a short unsound
  // frame; the third block starts with a mark followed by 699 bytes, with 0xC0 itself replaced by
  // 1.
  d[32768] = 0xC0;
  d[32768 + 20] = 0xC0;
  d[65536] = 0xC0;
  for (int i = 1; i < 700; ++i) d[65536 + i] = uint8_t(i == 0xC0 ? 1 : i);
  // The check values are summed again after the edits; without this the verify would compare
  // against the image as it was before them.
  SumImage();
  EXPECT_EQ(StatusOf([](JobState& js) { SendCommandWithChipParams(js, 150, 0); }), unitsim::kStatusOk);
  EXPECT_TRUE(StreamImage(96).empty());
  EXPECT_EQ(unit->Chip().Read(0, 96 * 1024), HostData(0, 96 * 1024));
  // The verify passes only if the marks were stored as image bytes and not read as frames.
  EXPECT_EQ(StatusOf(Chip(147, 0x33)), unitsim::kStatusOk);
}

TEST_F(HostFixture, StandAloneRunBurnsTheStoredImageWithReports) {
  UseChip(0x10, 8);
  FillData(8, 3);
  StatusOf([](JobState& js) { SendChipConfig(js, 83, 0, 0); });
  for (uint32_t kb = 0; kb < 8; kb += 4) StatusOf([kb](JobState& js) { SendDataPage(js, 85, kb, 0, 0); });
  unit->RunStandAlone();
  auto reports = DecodeFrames(unit->Output());
  std::vector<uint8_t> steps;
  for (const auto& r : reports) {
    EXPECT_TRUE(SoundReport(r));
    steps.push_back(r.bytes[1]);
  }
  // The steps of a stand-alone run over a stored 8 KB image, every report sound, ending with 0xF0
  // and the done status.
  EXPECT_EQ(steps, (std::vector<uint8_t>{0x10, 0x30, 0x40, 0x78, 0x78, 0xF0}));
  EXPECT_EQ(reports.back().bytes[2], unitsim::kStatusDone);
  EXPECT_EQ(unit->Chip().Read(0, 8 * 1024), HostData(0, 8 * 1024));

  // A fresh unit has nothing stored, so its run gives two reports and a 0xF0 that does not carry
  // the done status.
  UseUnit({});
  unit->RunStandAlone();  // nothing downloaded: the run fails at once
  reports = DecodeFrames(unit->Output());
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].bytes[1], 0xF0);
  EXPECT_NE(reports[1].bytes[2], unitsim::kStatusDone);
}

}  // namespace

namespace {

// The line as the host sends it arrives in pieces of any size.
TEST_F(StreamFixture, TheSameLineInPiecesOfAnySizeGivesTheSameResult) {
  UseChip(0x10, 64);
  FillData(64, 4);
  std::vector<uint8_t> line;
  SealSlotSettings(*js, 0);
  // Sends one command and appends its packets to the line, so the line ends up holding the whole
  // session in the order sent.
  auto add = [&](const Sender& send) {
    port.sent.clear();
    send(*js);
    for (const auto& b : port.sent) line.insert(line.end(), b.begin(), b.end());
  };
  add([](JobState& js) { SendCommandWithChipParams(js, 150, 0); });
  // The index is reset before the two 32 KB blocks of the 64 KB stream, and again before the
  // download round.
  js->SlotKbIndex[0] = 0;
  add([](JobState& js) { SendNextDownloadBlock(js, 0); });
  add([](JobState& js) { SendNextDownloadBlock(js, 0); });
  add([](JobState& js) { SendChipConfig(js, 83, 0, 0); });
  add([](JobState& js) { SendCommand16(js, 89, 0); });
  js->SlotKbIndex[0] = 0;
  add([](JobState& js) { SendRawBlockPair(js, 0); });
  add(Chip(147, 0x33));
  // These piece sizes cut frames and raw blocks at different points, down to one byte at a time.
  for (size_t piece : {size_t{1}, size_t{7}, size_t{4093}, size_t{32773}}) {
    SCOPED_TRACE(piece);
    UseUnit({});
    std::vector<uint8_t> answers;
    for (size_t at = 0; at < line.size(); at += piece) {
      auto a = unit->Feed(line.data() + at, std::min(piece, line.size() - at));
      answers.insert(answers.end(), a.begin(), a.end());
    }
    auto frames = DecodeFrames(answers);
    ASSERT_EQ(frames.size(), 5u);  // 150, 83, 89, the round's sum, the verify
    EXPECT_EQ(frames[3].PayloadLength(), 4);
    // The round's answer is the byte sum over the whole 64 KB pair, index 0 to 65535.
    EXPECT_EQ(GetLE32(frames[3].Payload()), ByteSum32(js->DataBuffer.get(), 0, 65535));
    EXPECT_EQ(frames[4].bytes[0], 147);
    EXPECT_EQ(frames[4].Status(), unitsim::kStatusOk);
    // The same line fills both memories: the stream writes the chip, and the round writes the
    // stored image.
    EXPECT_EQ(unit->Chip().Read(0, 64 * 1024), HostData(0, 64 * 1024));
    EXPECT_EQ(unit->StoredImage().Read(0, 64 * 1024), HostData(0, 64 * 1024));
  }
}

}  // namespace

namespace {

TEST_F(StreamFixture, AnAbandonedStreamLeavesTheUnitTakingCommands) {
  UseUnit(Config([](UnitConfig& c) { c.SequenceReports = true; }));
  UseChip(0x10, 128);
  FillData(128, 1);
  Send([](JobState& js) { SendCommandWithChipParams(js, 150, 0); });
  port.sent.clear();
  SendNextDownloadBlock(*js, 0);
  // Only the first 1000 bytes of the block arrive, so the unit is left waiting for raw bytes.
  unit->Feed(port.sent[0].data(), 1000);  // the host goes away mid-block
  // Dropping the half-received block brings the unit back to reading frames, as the next checks
  // show.
  unit->AbandonRaw();
  EXPECT_EQ(unit->RawBytesExpected(), 0u);
  auto frames = Send([](JobState& js) { SendProbe(js, 0); });
  ASSERT_EQ(frames.size(), 1u);  // no completion report, the probe's answer
  EXPECT_EQ(frames[0].bytes[0], 0xA3);
}

}  // namespace
