// Linked with the Chinese message set.
#include <gtest/gtest.h>

#include "protocol/ResultCodes.h"
#include "protocol/SequenceReport.h"
#include "protocol/SlotFixture.h"
#include "protocol/SlotLife.h"
#include "protocol/SlotSearch.h"

namespace {

using ChineseBuild = SlotFixture;

// Codes that have their own text give it in Chinese. Any other code gives a generic text with its
// decimal value behind a leading 0, so 0x15 (21) ends in "021".
TEST_F(ChineseBuild, ResultCodesUseTheChineseTexts) {
  EXPECT_EQ(ResultCodeText(0x31), "数据校验错误！");
  EXPECT_EQ(ResultCodeText(0x60), "接口错误或芯片未连接！");
  EXPECT_EQ(ResultCodeText(0x15), "操作失败！错误代码: 021");
  EXPECT_EQ(ResultCodeText(7), "操作失败！错误代码: 07");
}

TEST_F(ChineseBuild, BoxAndLogLineCarryTheSameChineseText) {
  // One code yields both a message box and a log line tagged with slot 1, and both carry the same
  // text.
  ShowResultCode(*js, 0x23, 1);
  EXPECT_EQ(view.boxes, std::vector<std::string>{"数据包校验错误！"});
  EXPECT_EQ(view.LogTexts(), std::vector<std::string>{SlotText(1, "数据包校验错误！")});
}

TEST_F(ChineseBuild, EndOfOperationIsLoggedInChinese) {
  // The second argument picks the outcome: false logs success and true logs failure.
  EndSlotOperation(*js, false, 0);
  EndSlotOperation(*js, true, 0);
  EXPECT_EQ(view.LogTexts(), (std::vector<std::string>{SlotText(0, "操作成功！"), SlotText(0, "操作失败！")}));
}

TEST_F(ChineseBuild, ALostLineAndARefusedSearchAreToldInChinese) {
  // Slot 2 is made connected, busy and verifying, so the search has a running unit to refuse over.
  js->SlotConnected[2] = 1;
  js->SlotBusy[2] = 1;
  js->SlotOp[2] = kOpVerify;
  EXPECT_TRUE(RefuseSearchWhileRunning(*js));
  EXPECT_EQ(view.boxes, std::vector<std::string>{"编程器正在运行，请等待完成后再刷新或搜索通讯口！"});
  LoseSlotLine(*js, 2);
  EXPECT_EQ(view.LogTexts(),
            (std::vector<std::string>{SlotText(2, "与编程器的连接已断开！"), SlotText(2, "操作失败！")}));
}

// The sequence report lines have no Chinese counterpart.
TEST_F(ChineseBuild, SequenceReportLinesStayAsTheUnitsSteps) {
  auto& p = js->RxPacket[0];
  p[0] = 0xFD;
  p[1] = 0x20;
  for (int i = 2; i < 7; ++i) p[i] = 0;
  // 0xFD + 0x20 is 0x11D, and its negation in a byte is 0xE3. The eight bytes then sum to 0x200,
  // which is zero modulo 256.
  p[7] = static_cast<uint8_t>(-(0xFD + 0x20));
  RunProgrammingSequence(*js, p, 0);
  EXPECT_EQ(view.LogTexts(), std::vector<std::string>{SlotText(0, "Chip Blank Checking....")});
}

}  // namespace
