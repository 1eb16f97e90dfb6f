// What the kit relies on the host for: with contract checks on, a broken
// promise stops the program with the condition's text.
#include <gtest/gtest.h>

#include <functional>

#include "case_name.h"
#include "gui_fixture.h"
#include "module_fixture.h"

namespace {

#if GTEST_HAS_DEATH_TEST

// The condition's text as a pattern that matches it literally.
std::string literally(const std::string& text) {
  std::string pattern = "contract failed: ";
  for (const char ch : text) {
    if (std::string("()[]{}.*+?^$|\\").find(ch) != std::string::npos) pattern += '\\';
    pattern += ch;
  }
  return pattern;
}

class ContractDeathTest : public ModuleTest {
 protected:
  ContractDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

struct ContractCase {
  const char* name;
  std::function<void(FakeHost&, CallLog&)> breach;
  const char* condition;
  PRINTS_AS_ITS_NAME(ContractCase)
};

float g_level;

const ContractCase kContractCases[] = {
    {"EventAtAnotherClock",
     [](FakeHost& host, CallLog& log) {
       host.answer(HR_SAMPLE_CLOCK, 100);
       ProbeModule m(&FakeHost::callback, &log);
       deliverEvent(m, HostEvent{99, EV_MIDI, 0x90, 0, 0, 0});
     },
     "e->time_stamp == SampleClock()"},
    {"PinAtBeforeOpen",
     [](FakeHost&, CallLog& log) {
       ProbeModule m(&FakeHost::callback, &log);
       m.pinAt(0);
     },
     "m_pins != 0"},
    {"PinAtWithNoPins",
     [](FakeHost& host, CallLog& log) {
       host.answer(HR_PIN_COUNT, 0);
       ProbeModule m(&FakeHost::callback, &log, {inputPin(DT_FVALUE)});
       moduleCommand(m, MC_OPEN);
       m.pinAt(0);
     },
     "m_pins != 0"},
    {"CurrentSampleOfAValuePin",
     [](FakeHost& host, CallLog& log) {
       host.answer(HR_PIN_COUNT, 1);
       ProbeModule m(&FakeHost::callback, &log, {inputPin(DT_FVALUE, &g_level)});
       moduleCommand(m, MC_OPEN);
       m.pinAt(0)->currentSample();
     },
     "m_datatype == DT_FSAMPLE"},
    {"MidiSentBeforeTheClock",
     [](FakeHost& host, CallLog& log) {
       host.answer(HR_PIN_COUNT, 1);
       host.answer(HR_SAMPLE_CLOCK, 100);
       ProbeModule m(&FakeHost::callback, &log, {outputPin(DT_MIDI_STREAM)});
       moduleCommand(m, MC_OPEN);
       m.pinAt(0)->sendMidi(99, 0x90);
     },
     "sampleclock >= m_module->SampleClock()"},
    {"MidiClockComparedUnsigned",
     [](FakeHost& host, CallLog& log) {
       // As ints 5 is later than -1; as clocks it is long before 0xFFFFFFFF.
       host.answer(HR_PIN_COUNT, 1);
       host.answer(HR_SAMPLE_CLOCK, -1);
       ProbeModule m(&FakeHost::callback, &log, {outputPin(DT_MIDI_STREAM)});
       moduleCommand(m, MC_OPEN);
       m.pinAt(0)->sendMidi(5, 0x90);
     },
     "sampleclock >= m_module->SampleClock()"},
    {"EventPostedBeforeTheClock",
     [](FakeHost& host, CallLog& log) {
       host.answer(HR_SAMPLE_CLOCK, 100);
       ProbeModule m(&FakeHost::callback, &log);
       m.postEvent(99, EV_MIDI, 0, 0, 0);
     },
     "p_time_stamp >= SampleClock()"},
    {"ReservedOpcodeSeven",
     [](FakeHost&, CallLog& log) {
       ProbeModule m(&FakeHost::callback, &log);
       moduleCommand(m, MC_RESERVED7);
     },
     "false"},
    {"ReservedOpcodeTen",
     [](FakeHost&, CallLog& log) {
       ProbeModule m(&FakeHost::callback, &log);
       moduleCommand(m, MC_RESERVED10);
     },
     "false"},
    {"GuiRequestWithoutACallback",
     [](FakeHost&, CallLog& log) {
       ProbeGui gui(nullptr, &log);
       gui.HostRequest(GR_REPAINT);
     },
     "seaudioMaster"},
};

class ContractsDeathTest : public ContractDeathTest,
                           public testing::WithParamInterface<ContractCase> {};

TEST_P(ContractsDeathTest, StopWithTheConditionsText) {
  const ContractCase& c = GetParam();
  EXPECT_DEATH(c.breach(host, log), literally(c.condition));
}

INSTANTIATE_TEST_SUITE_P(Cases, ContractsDeathTest, testing::ValuesIn(kContractCases), CaseName());

// A description with IO_PATCH_STORE must also be private, an output or a
// GUI pin; checked after every MC_PIN_PROPERTIES, whatever the answer.
struct PatchStoreCase {
  const char* name;
  int direction;
  int flags;
  bool described;
  bool stops;
  PRINTS_AS_ITS_NAME(PatchStoreCase)
};

const PatchStoreCase kPatchStoreCases[] = {
    {"InputAloneStops", DR_INPUT, IO_PATCH_STORE, true, true},
    {"SettingAloneStops", DR_SETTING, IO_PATCH_STORE | IO_SETTING_CHOICE, true, true},
    {"UndescribedIndexStillChecked", DR_INPUT, IO_PATCH_STORE, false, true},
    {"PrivateInputPasses", DR_INPUT, IO_PATCH_STORE | IO_PRIVATE, true, false},
    {"OutputPasses", DR_OUT, IO_PATCH_STORE, true, false},
    {"GuiPinPasses", DR_INPUT, IO_PATCH_STORE | IO_UI_COMMUNICATION, true, false},
    {"WithoutPatchStorePasses", DR_INPUT, IO_GUI_WRITES | IO_SETTING_CHOICE, true, false},
};

// Writes the flags it is given, and answers as told.
class PatchStoreModule : public SEModule_base {
 public:
  PatchStoreModule(const PatchStoreCase& c) : SEModule_base(&FakeHost::callback, 0), c_(c) {}
  bool pinProperties(int, SEPinProperties* p) override {
    p->direction = c_.direction;
    p->flags = c_.flags;
    return c_.described;
  }

 private:
  const PatchStoreCase& c_;
};

class PatchStoreDeathTest : public ContractDeathTest,
                            public testing::WithParamInterface<PatchStoreCase> {};

TEST_P(PatchStoreDeathTest, CheckedAfterPinProperties) {
  const PatchStoreCase& c = GetParam();
  auto ask = [&c] {
    PatchStoreModule m(c);
    SEPinProperties p{};
    return moduleCommand(m, MC_PIN_PROPERTIES, 0, 0, &p);
  };
  if (c.stops)
    EXPECT_DEATH(ask(), "contract failed: .*IO_PATCH_STORE");
  else
    EXPECT_EQ(ask(), c.described ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PatchStoreDeathTest, testing::ValuesIn(kPatchStoreCases),
                         CaseName());

#endif  // GTEST_HAS_DEATH_TEST

}  // namespace
