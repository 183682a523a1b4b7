// The program step as each start opens it: the operation it arms and the
// first packet the unit gets. A large image goes as the paced stream, which
// opens with the chip parameters, but with the 16-byte payload in an Auto
// that begins with it; an Auto on an EEPROM goes by pages whatever the
// image's size. Its gauge follows the kilobytes, whatever step came before.
#include <gtest/gtest.h>

#include <vector>

#include "AnswerFixture.h"
#include "protocol/ChipFamilies.h"
#include "protocol/ChipParamBlock.h"
#include "protocol/OperationStart.h"

namespace {

constexpr int kSlot = 5;

struct WriteCase {
  const char* name;
  SlotCommand command;
  bool erase;  // the "Erase" box; an Auto on flash erases first
  uint8_t family;
  bool large;
  SlotOpCode op;           // once the program step has started
  uint8_t sentCommand;     // its first packet
  uint16_t payloadLength;  // 16: the 16-byte payload; 64: the chip parameters
};

class WriteStep : public AnswerFixture, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteStep, OpensAsItsStartAsks) {
  const WriteCase& c = GetParam();
  js->ChipFamily = c.family;
  js->DataSizeKB = c.large ? 4096 : 64;
  js->LargeImage = c.large ? 1 : 0;
  StartSlotCommand(*js, c.command, c.erase, kSlot);
  if (js->SlotOp[kSlot] == kOpErase) AnswerStatus(kSlot, 0);
  EXPECT_EQ(js->SlotOp[kSlot], c.op);
  EXPECT_EQ(js->SlotBusy[kSlot], 1);
  EXPECT_EQ(js->SlotBlockTotal[kSlot], js->DataSizeKB);
  // Its gauge follows the kilobytes sent, not the clock, also behind an erase.
  EXPECT_EQ(js->SlotGaugeTick[kSlot], 0);
  ASSERT_FALSE(ports[kSlot].sent.empty());
  const std::vector<uint8_t> first = SentPacket(kSlot, ports[kSlot].sent.size() - 1);
  ASSERT_GE(first.size(), 8u);
  EXPECT_EQ(first[0], c.sentCommand);
  EXPECT_EQ(GetLE16(first.data() + 6), c.payloadLength);
}

constexpr uint16_t kPage = kChipParamBlockSize + 4096;  // chip parameters and one 4 KB page

INSTANTIATE_TEST_SUITE_P(
    Starts, WriteStep,
    ::testing::Values(
        WriteCase{"ProgramByPages", SlotCommand::Program, false, 0x10, false, kOpProgram149, 149, kPage},
        WriteCase{"ProgramAsStream", SlotCommand::Program, false, 0x10, true, kOpProgram150, 150, 64},
        WriteCase{"AutoByPages", SlotCommand::Auto, false, 0x10, false, kOpProgram149, 149, kPage},
        WriteCase{"AutoAsStream", SlotCommand::Auto, false, 0x10, true, kOpProgram150, 150, 16},
        WriteCase{"AutoAfterEraseByPages", SlotCommand::Auto, true, 0x10, false, kOpProgram149, 149, kPage},
        WriteCase{"AutoAfterEraseAsStream", SlotCommand::Auto, true, 0x10, true, kOpProgram150, 150, 64},
        WriteCase{"AutoOnALargeEepromByPages", SlotCommand::Auto, true, kFamilyI2cEeprom, true, kOpProgram149,
                  149, kPage},
        WriteCase{"ProgramOnALargeEepromAsStream", SlotCommand::Program, false, kFamilyI2cEeprom, true,
                  kOpProgram150, 150, 64}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

}  // namespace
