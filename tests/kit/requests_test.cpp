// The named requests of both sides: each sends exactly one request with
// the arguments the host reads, and reads back what the host answers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "case_name.h"
#include "fake_host.h"
#include "probe_gui.h"
#include "probe_module.h"

namespace {

// Not const, because RequestCase::ptr is a plain void*; the rows compare this address itself, so
// the host must receive the very pointer that was passed and not a copy of the text.
char g_text[] = "text";

struct RequestCase {
  const char* name;
  std::function<void(SEModule_base&, SEGUI_base&)> call;
  // Chooses whose record the request must carry: the GUI's when true, the module's when false.
  bool gui_side;
  int opcode;
  int index;
  int value;
  void* ptr;  // nullptr: not compared (an address of the callee's own)
  float opt;
  PRINTS_AS_ITS_NAME(RequestCase)
};

// toGui and toDsp take the value before the index, the other way round from the request: toGui(7,
// 3, g_text) must arrive as index 3 and value 7.
const RequestCase kRequestCases[] = {
    {"SleepAsksOnce", [](SEModule_base& m, SEGUI_base&) { m.sleep(); }, false, HR_SLEEP, 0, 0,
     nullptr, 0.0f},
    {"SendTextNamesThePin", [](SEModule_base& m, SEGUI_base&) { m.sendText(2, g_text); }, false,
     HR_TEXT_OUT, 2, 0, g_text, 0.0f},
    {"ToGuiPassesIndexValuePtr", [](SEModule_base& m, SEGUI_base&) { m.toGui(7, 3, g_text); },
     false, HR_TO_GUI, 3, 7, g_text, 0.0f},
    {"TimeInfoAsksForPositionTempoAndSignature",
     [](SEModule_base& m, SEGUI_base&) { m.timeInfo(); }, false, HR_TIME_INFO, 0, 0x2600,
     nullptr, 0.0f},
    {"HostIdAsksOnce", [](SEModule_base& m, SEGUI_base&) { m.hostId(); }, false, HR_HOST_ID, 0,
     0, nullptr, 0.0f},
    {"RepaintAsksOnce", [](SEModule_base&, SEGUI_base& g) { g.repaint(); }, true, GR_REPAINT, 0,
     0, nullptr, 0.0f},
    {"ToDspPassesIndexValuePtr", [](SEModule_base&, SEGUI_base& g) { g.toDsp(-2, 1, g_text); },
     true, GR_TO_DSP, 1, -2, g_text, 0.0f},
    {"SetPinTextPassesTheSize",
     [](SEModule_base&, SEGUI_base& g) { g.setPinText(4, g_text, 136); }, true, GR_SET_PIN_TEXT,
     4, 136, g_text, 0.0f},
    {"SetPinChoicesPassesTheSize",
     [](SEModule_base&, SEGUI_base& g) { g.setPinChoices(3, g_text, 136); }, true,
     GR_SET_PIN_CHOICES, 3, 136, g_text, 0.0f},
};

class NamedRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(NamedRequest, SendsOneRequestWithItsArguments) {
  const RequestCase& c = GetParam();
  FakeHost host;
  CallLog log;
  ProbeModule module(&FakeHost::callback, &log, {});
  ProbeGui gui(&FakeHost::callback, &log);
  host.forget();

  c.call(module, gui);

  ASSERT_EQ(host.calls().size(), 1u);
  const HostCall& call = host.calls()[0];
  // The two records have different types, so one is cast to void* to give both branches a common
  // type.
  EXPECT_EQ(call.record, c.gui_side ? static_cast<void*>(gui.record()) : module.record());
  EXPECT_EQ(call.opcode, c.opcode);
  EXPECT_EQ(call.index, c.index);
  EXPECT_EQ(call.value, c.value);
  if (c.ptr) {
    EXPECT_EQ(call.ptr, c.ptr);
  }
  EXPECT_EQ(call.opt, c.opt);
}

INSTANTIATE_TEST_SUITE_P(Requests, NamedRequest, ::testing::ValuesIn(kRequestCases), CaseName());

// host and log are declared before the two sides and so destroyed after them; module and gui were
// given the address of log.
class Requests : public ::testing::Test {
 protected:
  FakeHost host;
  CallLog log;
  ProbeModule module{&FakeHost::callback, &log, {}};
  ProbeGui gui{&FakeHost::callback, &log};
};

TEST_F(Requests, SharedBlockGivesTheAddressAndWhetherThisRequestCreatedIt) {
  static int32_t block[4];
  int answer = 1;
  // Plays the host: the 4 arrives as value, the name as ptr and the address of the caller's
  // variable as index. The handler stores the block through that address, and its answer becomes
  // the result of sharedBlock.
  host.handle(HR_SHARED_BLOCK, [&](const HostCall& c) {
    EXPECT_EQ(c.value, 4);
    EXPECT_STREQ(static_cast<const char*>(c.ptr), "ZQtest 1f");
    EXPECT_EQ(c.opt, -1.0f);
    *intToAddress<int32_t*>(c.index) = block;
    return answer;
  });
  int32_t* variable = nullptr;
  EXPECT_TRUE(module.sharedBlock(variable, 4, "ZQtest 1f"));
  EXPECT_EQ(variable, block);
  // The handler holds answer by reference, so the next request is told the block already existed:
  // false, yet the variable is set all the same.
  answer = 0;
  EXPECT_FALSE(module.sharedBlock(variable, 4, "ZQtest 1f"));
  EXPECT_EQ(variable, block);
}

TEST_F(Requests, SharedBlockTheHostDoesNotGiveLeavesTheVariableNull) {
  // Starts as some non-null address, so the null below shows that sharedBlock itself cleared the
  // variable.
  int32_t* variable = reinterpret_cast<int32_t*>(&host);
  EXPECT_FALSE(module.sharedBlock(variable, 4, "none"));
  EXPECT_EQ(variable, nullptr);
}

TEST_F(Requests, LeadInstanceIsThisObjectWhenTheHostNamesItsRecordOrNone) {
  ProbeModule other(&FakeHost::callback, &log, {});
  ModuleRecord* named = nullptr;
  host.handle(HR_LEAD_INSTANCE, [&](const HostCall& c) {
    *static_cast<ModuleRecord**>(c.ptr) = named;
    return 0;
  });
  EXPECT_TRUE(module.isLeadInstance());  // the host names none: whoever asks
  named = other.record();
  EXPECT_FALSE(module.isLeadInstance());
  named = module.record();
  EXPECT_TRUE(module.isLeadInstance());
}

TEST_F(Requests, TimeInfoIsTheHostsRecordOrNull) {
  EXPECT_EQ(module.timeInfo(), nullptr);
  static TimeInfo info{};
  info.tempo_bpm = 90.0;
  host.answer(HR_TIME_INFO, addressToInt(&info));
  ASSERT_EQ(module.timeInfo(), &info);
  EXPECT_EQ(module.timeInfo()->tempo_bpm, 90.0);
}

TEST_F(Requests, CopyPinTextEndsWithinTheBufferAndIsEmptyWhenTheHostWritesNothing) {
  char buffer[8];
  // No zero byte is left in the buffer, so the empty text below must come from a terminator that
  // copyPinText wrote, as no handler is set yet.
  std::memset(buffer, 'x', sizeof buffer);
  module.copyPinText(1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  host.handle(HR_PIN_TEXT_COPY, [](const HostCall& c) {
    EXPECT_EQ(c.index, 1);
    EXPECT_EQ(c.value, 8);
    std::memset(c.ptr, 'y', c.value);  // a host that fills the buffer to its end
    return 0;
  });
  module.copyPinText(1, buffer, sizeof buffer);
  // The host wrote eight characters and no terminator; seven remain because the last byte ends up
  // as the terminator.
  EXPECT_STREQ(buffer, "yyyyyyy");
}

TEST_F(Requests, TextsThatAreNullGoOutEmpty) {
  module.sendText(0, nullptr);
  gui.setPinText(0, nullptr);
  gui.setPinChoices(0, nullptr, 136);
  ASSERT_EQ(host.calls().size(), 3u);
  // EXPECT_STREQ tells a null pointer from an empty string, so this also proves that the host gets
  // no null here.
  for (const HostCall& c : host.calls()) EXPECT_STREQ(static_cast<const char*>(c.ptr), "");
}

TEST_F(Requests, AreaSendsSizeThenMode) {
  host.forget();
  gui.requestArea(200, 100, 1);
  EXPECT_EQ(host.opcodes(), (std::vector<int>{GR_AREA_SIZE, GR_AREA_MODE}));
  EXPECT_EQ(host.calls()[0].index, 200);
  EXPECT_EQ(host.calls()[0].value, 100);
  EXPECT_EQ(host.calls()[1].index, 1);
}

}  // namespace
