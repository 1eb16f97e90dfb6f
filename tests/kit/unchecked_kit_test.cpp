// The plain kit, as the deliverables use it: where the checked build stops
// on a broken host promise, this one goes on without harm.
#include <gtest/gtest.h>

#include <functional>

#include "fake_host.h"
#include "probe_gui.h"
#include "probe_module.h"

namespace {

#ifdef SE_CONTRACTS
#error "these tests are for the kit without contract checks"
#endif

float g_level;

class UncheckedKit : public testing::Test {
 protected:
  // pin_count is what the host answers and need not match the descriptions, so a test can describe
  // a pin that the host does not have. Whatever opening logged or asked is cleared, so tests see
  // only what follows.
  ProbeModule& open(std::vector<SEPinProperties> descriptions, int pin_count) {
    host.answer(HR_PIN_COUNT, pin_count);
    module = std::make_unique<ProbeModule>(&FakeHost::callback, &log, std::move(descriptions));
    moduleCommand(*module, MC_OPEN);
    log.clear();
    host.forget();
    return *module;
  }
  FakeHost host;
  CallLog log;
  // Declared last, so it is destroyed before the log whose address it was given.
  std::unique_ptr<ProbeModule> module;
};

TEST_F(UncheckedKit, ReservedOpcodesAnswerZeroAndDoNothing) {
  ProbeModule& m = open({inputPin(DT_FVALUE)}, 1);
  for (const int opcode : {MC_RESERVED7, MC_RESERVED10}) {
    EXPECT_EQ(moduleCommand(m, opcode, 1, 1, fakeAddress(0x10), 1.0f), 0) << opcode;
  }
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(host.calls().empty());
}

TEST_F(UncheckedKit, PinAtWithNoPinsAnswersAnInertPin) {
  // The host would call a pin connected, so hasConnection answering false below shows that the
  // inert pin does not ask it.
  host.answer(HR_PIN_CONNECTED, 1);
  ProbeModule& m = open({inputPin(DT_FSAMPLE)}, 0);
  for (const int i : {0, 1, -1}) {
    SCOPED_TRACE("pin " + std::to_string(i));
    SEPin* pin = m.pinAt(i);
    ASSERT_NE(pin, nullptr);

    pin->sendStatus(0, PS_STREAMING);
    pin->sendMidi(0, 0x90);

    EXPECT_FALSE(pin->isAttached());
    EXPECT_FALSE(pin->hasConnection());
    EXPECT_EQ(pin->currentSample(), 0.0f);
    // Covers the status, the MIDI and the queries above: none of them became a request.
    EXPECT_TRUE(host.calls().empty());
  }
}

TEST_F(UncheckedKit, CurrentSampleOfAValuePinAnswersZero) {
  host.answer(HR_SAMPLE_CLOCK, 0);
  ProbeModule& m = open({inputPin(DT_FVALUE, &g_level)}, 1);
  // Not zero, so that a result read from the bound variable would show up as 3.
  g_level = 3.0f;

  EXPECT_EQ(m.pinAt(0)->currentSample(), 0.0f);
}

TEST_F(UncheckedKit, BrokenPromisesStillReachTheHost) {
  struct Case {
    const char* name;
    std::function<void(ProbeModule&)> breach;
    int opcode;
  };
  const Case cases[] = {
      {"midi before the clock", [](ProbeModule& m) { m.pinAt(0)->sendMidi(99, 0x90); },
       HR_MIDI_OUT},
      {"event posted before the clock", [](ProbeModule& m) { m.postEvent(99, EV_MIDI, 0, 0, 0); },
       HR_POST_EVENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.answer(HR_SAMPLE_CLOCK, 100);
    // open builds a new module and clears the recorded calls, so the count of one below belongs to
    // this case alone.
    ProbeModule& m = open({outputPin(DT_MIDI_STREAM)}, 1);

    c.breach(m);

    EXPECT_EQ(host.callsOf(c.opcode).size(), 1u);
  }
}

TEST_F(UncheckedKit, EventAtAnotherClockIsStillDelivered) {
  host.answer(HR_SAMPLE_CLOCK, 100);
  ProbeModule& m = open({}, 0);

  // The clock stands at 100; the event keeps its own 99 on the way to midiInput.
  deliverEvent(m, HostEvent{99, EV_MIDI, 0x90, 0, 0, 0});

  EXPECT_EQ(log, CallLog{"midiInput(clock 99, message 0x90, value2 0)"});
}

TEST_F(UncheckedKit, PatchStoreOnAPlainInputIsStillDescribed) {
  ProbeModule& m = open({inputPin(DT_FVALUE, nullptr, IO_PATCH_STORE)}, 1);
  SEPinProperties p{};

  EXPECT_EQ(moduleCommand(m, MC_PIN_PROPERTIES, 0, 0, &p), 1);
  EXPECT_EQ(p.flags, IO_PATCH_STORE);
}

// With no callback to ask, HostRequest answers 0, and the pin reads and the window lookup give
// zero or empty text.
TEST(UncheckedGui, RequestWithoutACallbackAnswersZero) {
  CallLog log;
  ProbeGui gui(nullptr, &log);

  EXPECT_EQ(gui.HostRequest(GR_MOUSE_CAPTURED), 0);
  EXPECT_EQ(gui.guiPinAt(0)->readText(), "");
  EXPECT_EQ(gui.guiPinAt(0)->readInt(), 0);
  EXPECT_EQ(gui.guiPinAt(0)->readWideText(), u"");
  WindowInfo window{};
  EXPECT_EQ(gui.findOwnerWindow(&window), 0);
}

}  // namespace
