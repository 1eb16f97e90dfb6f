// The GUI side's command table, called through the record as the host does.
#include <gtest/gtest.h>

#include "case_name.h"
#include "gui_fixture.h"

namespace {

// One request as the host makes it, with the answer and the log it must produce. ptr is a number
// here because fakeAddress turns it into a made-up address just before the call.
struct GuiCommandCase {
  const char* name;
  int opcode;
  int index;
  int value;
  int ptr;
  // Kept as raw bits, not as a float, so that a pattern such as 0xFFFFFFFF, which is a NaN when
  // read as a float, can be written exactly.
  unsigned opt_bits;
  int result;
  CallLog log;
  PRINTS_AS_ITS_NAME(GuiCommandCase)
};

// Arguments a command should ignore often hold values of their own, so reading the wrong one shows
// in the log: GC_DRAW gets value 9, yet only 0x40 and 0x5000 may appear. An empty log means the
// request must reach no logged method.
const GuiCommandCase kGuiCommandCases[] = {
    {"OpenWithIndexOneIsTrue", GC_OPEN, 1, 0, 0, 0, 0, {"guiOpen(true)"}},
    {"OpenWithIndexZeroIsFalse", GC_OPEN, 0, 1, 0, 0, 0, {"guiOpen(false)"}},
    {"OpenWithIndexTwoIsFalse", GC_OPEN, 2, 0, 0, 0, 0, {"guiOpen(false)"}},
    {"OpenWithNegativeIndexIsFalse", GC_OPEN, -1, 0, 0, 0, 0, {"guiOpen(false)"}},
    {"DrawTakesTheContextFromIndex", GC_DRAW, 0x40, 9, 0x5000, 0, 0,
     {"drawGui(dc 0x40, wi 0x5000)"}},
    {"MouseDownTakesFlagsFromTheBitsOfOpt", GC_MOUSE_DOWN, 3, 4, 0x5000, 0x1, 0,
     {"mouseDown(wi 0x5000, flags 0x1, point 3 4)"}},
    {"MouseUpKeepsEveryFlagBit", GC_MOUSE_UP, -7, 12, 0x5000, 0xFFFFFFFF, 0,
     {"mouseUp(wi 0x5000, flags 0xffffffff, point -7 12)"}},
    {"MouseMovePassesThePointAsIndexThenValue", GC_MOUSE_MOVE, 640, -480, 0x5000, 0x9, 0,
     {"mouseMove(wi 0x5000, flags 0x9, point 640 -480)"}},
    {"DspMessagePassesValueIndexPtr", GC_DSP_MESSAGE, 5, 7, 0x1234, 0, 0,
     {"dspMessage(value 7, index 5, ptr 0x1234)"}},
    {"NoticePtrATakesPtr", GC_NOTICE_PTR_A, 1, 2, 0x88, 0, 0, {"guiNoticePtrA(0x88)"}},
    {"NoticePtrBTakesPtr", GC_NOTICE_PTR_B, 1, 2, 0x99, 0, 0, {"guiNoticePtrB(0x99)"}},
    {"NoticeIndexATakesIndex", GC_NOTICE_INDEX_A, 11, 2, 0x99, 0, 0, {"guiNoticeIndexA(11)"}},
    {"NoticeIndexBTakesIndex", GC_NOTICE_INDEX_B, 12, 2, 0x99, 0, 0, {"guiNoticeIndexB(12)"}},
    {"AskFlagAnswersZeroByDefault", GC_ASK_FLAG, 0, 0, 0, 0, 0, {}},
    {"OpcodeThirteenIsNotACommand", 13, 1, 1, 0x10, 0x3F800000, 0, {}},
    {"OpcodeFourteenIsNotACommand", 14, 1, 1, 0x10, 0x3F800000, 0, {}},
    {"LargeOpcodeIsNotACommand", 0x7FFFFFFF, 1, 1, 0x10, 0x3F800000, 0, {}},
    {"NegativeOpcodeIsNotACommand", -1, 1, 1, 0x10, 0x3F800000, 0, {}},
};

class GuiCommands : public GuiTest, public testing::WithParamInterface<GuiCommandCase> {};

TEST_P(GuiCommands, Answer) {
  const GuiCommandCase& c = GetParam();
  ProbeGui& gui = newGui();

  EXPECT_EQ(guiCommand(gui, c.opcode, c.index, c.value, fakeAddress(c.ptr),
                       floatFromBits(c.opt_bits)),
            c.result);

  // Compares the whole log, so an extra or repeated call fails the case as surely as a missing
  // one.
  EXPECT_EQ(log, c.log);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuiCommands, testing::ValuesIn(kGuiCommandCases), CaseName());

using GuiCommandEffects = GuiTest;

TEST_F(GuiCommandEffects, CloseAnswersOneAfterTheObjectIsGone) {
  ProbeGui& gui = newGui();
  GuiRecord* record = gui.record();
  // GC_CLOSE deletes the object, so the fixture has to stop owning it first; otherwise its
  // unique_ptr would delete it a second time.
  giveUpGui();

  EXPECT_EQ(record->command_entry(record, GC_CLOSE, 0, 0, nullptr, 0.0f), 1);

  // The log belongs to the fixture and outlives the object, which is how the destructor's own
  // entry can still be read here.
  EXPECT_EQ(log, (CallLog{"guiClose", "~ProbeGui"}));
}

TEST_F(GuiCommandEffects, PinChangedPassesAHandleOfItsOwn) {
  ProbeGui& gui = newGui();
  GuiPinHandle* shared = gui.guiPinAt(9);

  EXPECT_EQ(guiCommand(gui, GC_PIN_CHANGED, 4), 0);

  EXPECT_EQ(log, CallLog{"guiPinChanged(index 4)"});
  // The handler must get a different handle: were the shared one reused, the command for pin 4
  // would rename what the caller still holds as pin 9.
  EXPECT_NE(gui.changed_handle, shared);
  EXPECT_EQ(gui.changed_copy.index, 4);
  EXPECT_EQ(gui.changed_copy.owner, &gui);
  // The shared handle still names the pin it was last asked for.
  EXPECT_EQ(shared->index, 9);
}

TEST_F(GuiCommandEffects, PinChangedHandleSpeaksForThisObject) {
  struct Reader : ProbeGui {
    using ProbeGui::ProbeGui;
    // Reads from inside the notification, while the handle passed in is in use, and keeps only the
    // number.
    void guiPinChanged(GuiPinHandle* pin) override { value = pin->readInt(); }
    int value = 0;
  };
  // The answer depends on the pin asked for, so 106 can only come from a request naming pin 6.
  host.handle(GR_GET_PIN_VALUE, [](const HostCall& c) {
    *static_cast<int32_t*>(c.ptr) = 100 + c.index;
    return 0;
  });
  Reader gui(&FakeHost::callback, &log);

  guiCommand(gui, GC_PIN_CHANGED, 6);

  EXPECT_EQ(gui.value, 106);
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].record, gui.record());
}

}  // namespace
