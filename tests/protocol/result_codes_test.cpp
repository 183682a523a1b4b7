#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "SlotFixture.h"
#include "protocol/ResultCodes.h"

namespace {

struct CodeCase {
  int code;
  const char* text;
};
void PrintTo(const CodeCase& c, std::ostream* os) { *os << "code " << c.code; }

class ResultCodeTextTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ResultCodeTextTest, GivesTheCodesText) {
  EXPECT_EQ(ResultCodeText(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Named, ResultCodeTextTest,
    ::testing::Values(CodeCase{0x20, "Packet Data error"}, CodeCase{0x23, "Packet error!"},
                      CodeCase{0x25, "Unknow Command!"}, CodeCase{0x2C, "Flash Memory Error!"},
                      CodeCase{0x2D, "Write Flash Memory Error!"}, CodeCase{0x31, "Data verify error!"},
                      CodeCase{0x34, "Check sum error!"}, CodeCase{0x36, "Chip unmatched!"},
                      CodeCase{0x38, "Manufacturer unmatched!"}, CodeCase{0x40, "Command Time Out!"},
                      CodeCase{0x43, "Communication Waiting Time Out!"}, CodeCase{0x45, "Command error!"},
                      CodeCase{0x60, "Initialize interface error!"}));

// Any other code: its decimal value behind the text's own leading 0.
INSTANTIATE_TEST_SUITE_P(
    Others, ResultCodeTextTest,
    ::testing::Values(CodeCase{0x15, "Operation Failed,Error Code: 021"},
                      CodeCase{7, "Operation Failed,Error Code: 07"},
                      CodeCase{0x2A, "Operation Failed,Error Code: 042"},
                      CodeCase{0xFF, "Operation Failed,Error Code: 0255"}));

using ShowResultCodeTest = SlotFixture;

TEST_F(ShowResultCodeTest, LogsTheTextForTheSlotThenShowsTheBox) {
  std::vector<std::vector<std::string>> logWhileOpen;
  view.whileBoxOpen = [&](const std::string&) { logWhileOpen.push_back(view.LogTexts()); };

  ShowResultCode(*js, 0x31, 5);

  EXPECT_EQ(view.boxes, std::vector<std::string>{"Data verify error!"});
  EXPECT_EQ(view.errorBoxes, view.boxes);
  // The line stands in the log while the box is open, and only once after.
  const std::vector<std::string> line{SlotText(5, "Data verify error!")};
  EXPECT_EQ(logWhileOpen, std::vector<std::vector<std::string>>{line});
  EXPECT_EQ(view.LogTexts(), line);
  EXPECT_TRUE(js->SlotResultBoxes[5].empty());
}

// Eight failed units: every line is in the log when it happens, while the
// boxes still wait for the event loop (and may never be closed).
TEST_F(ShowResultCodeTest, EveryResultIsLoggedAtOnceWhileItsBoxWaits) {
  view.deferPosts = true;
  std::vector<std::string> expected;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    ShowResultCode(*js, 0x31, slot);
    expected.push_back(SlotText(slot, "Data verify error!"));
  }
  ShowResultCode(*js, 0x15, 0);
  expected.push_back(SlotText(0, "Operation Failed,Error Code: 021"));
  EXPECT_TRUE(view.boxes.empty());
  EXPECT_EQ(view.LogTexts(), expected);

  view.RunPosted();
  std::vector<std::string> boxes(kSlotCount, "Data verify error!");
  boxes.insert(boxes.begin() + 1, "Operation Failed,Error Code: 021");
  EXPECT_EQ(view.boxes, boxes);
  EXPECT_EQ(view.LogTexts(), expected);  // the boxes log nothing more
}

// While a box is open its own loop runs further events: a second code of the
// same slot must wait for the first box, another slot's box may open.
TEST_F(ShowResultCodeTest, NoSecondBoxOfTheSameSlotWhileItsBoxIsOpen) {
  view.deferPosts = true;
  struct Opened {
    std::string text;
    int boxesOpen;  // this one included
    std::vector<std::string> log;
  };
  std::vector<Opened> opened;
  int boxesOpen = 0;
  bool firstBox = true;
  view.whileBoxOpen = [&](const std::string& text) {
    ++boxesOpen;
    opened.push_back({text, boxesOpen, view.LogTexts()});
    if (firstBox) {
      firstBox = false;
      ShowResultCode(*js, 0x40, 0);
      ShowResultCode(*js, 0x20, 1);
      view.RunPosted();
    }
    --boxesOpen;
  };

  ShowResultCode(*js, 0x31, 0);
  view.RunPosted();

  const std::vector<std::string> all{SlotText(0, "Data verify error!"), SlotText(0, "Command Time Out!"),
                                     SlotText(1, "Packet Data error")};
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].text, "Data verify error!");
  EXPECT_EQ(opened[0].log, std::vector<std::string>{all[0]});
  EXPECT_EQ(opened[1].text, "Packet Data error");  // slot 2, inside slot 1's box
  EXPECT_EQ(opened[1].boxesOpen, 2);
  EXPECT_EQ(opened[1].log, all);
  // Slot 1's second box opened only after its first was closed; its line was
  // logged when the code came, inside the first box.
  EXPECT_EQ(opened[2].text, "Command Time Out!");
  EXPECT_EQ(opened[2].boxesOpen, 1);
  EXPECT_EQ(view.LogTexts(), all);
  EXPECT_TRUE(view.posted.empty());
}

TEST_F(ShowResultCodeTest, CodesOfOneHandlerShowInTheirOrder) {
  view.deferPosts = true;
  ShowResultCode(*js, 0x23, 3);
  ShowResultCode(*js, 0x45, 3);
  EXPECT_EQ(view.posted.size(), 1u);
  view.RunPosted();
  EXPECT_EQ(view.boxes, (std::vector<std::string>{"Packet error!", "Command error!"}));
  EXPECT_EQ(view.LogTexts(),
            (std::vector<std::string>{SlotText(3, "Packet error!"), SlotText(3, "Command error!")}));
}

TEST_F(ShowResultCodeTest, SlotIndexOutsideTheEightShowsNothing) {
  ShowResultCode(*js, 0x31, 8);
  ShowResultCode(*js, 0x31, -1);
  EXPECT_TRUE(view.boxes.empty());
  EXPECT_TRUE(view.log.empty());
}

}  // namespace
