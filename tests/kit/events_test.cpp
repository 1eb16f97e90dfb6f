// What the host's events do to an open module.
#include <gtest/gtest.h>

#include "case_name.h"
#include "module_fixture.h"

namespace {

float g_level;

constexpr int kClock = 4096;

HostEvent event(int kind, int value1, int value2, int value3) {
  return HostEvent{kClock, kind, value1, value2, value3, 0};
}

class Events : public ModuleTest {
 protected:
  // Pins 0 to 2 described, pin 3 left unattached.
  ProbeModule& openFourPins() {
    host.answer(HR_SAMPLE_CLOCK, kClock);
    return openModule({inputPin(DT_FVALUE, &g_level), inputPin(DT_MIDI_STREAM),
                       outputPin(DT_FVALUE)},
                      4);
  }
};

struct EventCase {
  const char* name;
  HostEvent event;
  CallLog log;
  std::vector<int> statuses;  // of pins 0 to 3 afterwards
  PRINTS_AS_ITS_NAME(EventCase)
};

const std::vector<int> kNoChange = {0, 0, 0, 0};

const EventCase kEventCases[] = {
    {"PinStatusReachesTheNamedPin", event(EV_PIN_STATUS, PS_STREAMING, 0, 1),
     {"pinStatusChanged(pin 1, status 2)"}, {0, 2, 0, 0}},
    {"MidiPassesTheMessageAndTheClock", event(EV_MIDI, packMidi(0x90, 60, 100), 5, 0),
     {"midiInput(clock 4096, message 0x643c90, value2 5)"}, kNoChange},
    {"MidiKeepsOnlyTheLow16BitsOfValue2", event(EV_MIDI, 0xB0, 0x12345678, 0),
     {"midiInput(clock 4096, message 0xb0, value2 22136)"}, kNoChange},
    {"MidiValue2KeepsItsSignedLowHalf", event(EV_MIDI, 0xE0, 0x7FFF8001, 0),
     {"midiInput(clock 4096, message 0xe0, value2 -32767)"}, kNoChange},
    {"KindOneChangesNothing", event(1, PS_STREAMING, 0, 1), {}, kNoChange},
    {"KindSixChangesNothing", event(6, PS_STREAMING, 0, 1), {}, kNoChange},
    {"KindTwentyTwoChangesNothing", event(22, PS_STREAMING, 0, 1), {}, kNoChange},
    {"PinStatusBelowPinZeroIsDropped", event(EV_PIN_STATUS, PS_STREAMING, 0, -1), {}, kNoChange},
    {"PinStatusAtThePinCountIsDropped", event(EV_PIN_STATUS, PS_STREAMING, 0, 4), {}, kNoChange},
    {"PinStatusFarPastThePinsIsDropped", event(EV_PIN_STATUS, PS_STREAMING, 0, 0x40000000),
     {}, kNoChange},
    {"PinStatusForAnUnattachedPinIsDropped", event(EV_PIN_STATUS, PS_STREAMING, 0, 3),
     {}, kNoChange},
    {"DeferredCallNobodyPostedIsIgnored",
     event(EV_DEFERRED_CALL, 0, 0,
           addressToInt(reinterpret_cast<void*>(&ProbeModule::deferredTick))),
     {}, kNoChange},
    {"DeferredCallToAnArbitraryAddressIsIgnored", event(EV_DEFERRED_CALL, 0, 0, 0x1234),
     {}, kNoChange},
    {"DeferredCallToNullIsIgnored", event(EV_DEFERRED_CALL, 0, 0, 0), {}, kNoChange},
};

class EventKinds : public Events, public testing::WithParamInterface<EventCase> {};

TEST_P(EventKinds, Delivered) {
  const EventCase& c = GetParam();
  ProbeModule& m = openFourPins();

  deliverEvent(m, c.event);

  EXPECT_EQ(log, c.log);
  // Besides the clock, an event makes no request of its own.
  EXPECT_EQ(host.opcodes({HR_SAMPLE_CLOCK}), std::vector<int>{});
  EXPECT_EQ(m.currentProcess(), &SEModule_base::defaultProcess);
  std::vector<int> statuses;
  for (int i = 0; i < m.pinCount(); ++i) statuses.push_back(m.pinAt(i)->getStatus());
  EXPECT_EQ(statuses, c.statuses);
}

INSTANTIATE_TEST_SUITE_P(Cases, EventKinds, testing::ValuesIn(kEventCases), CaseName());

// The status pinStatusChanged sees, and what the pin keeps afterwards.
struct StatusCase {
  int sent;
  const char* seen_inside;
  int kept;
};

TEST_F(Events, OneChangeIsSeenOnlyWhilePinStatusChangedRuns) {
  const StatusCase cases[] = {
      {PS_ONE_CHANGE, "pinStatusChanged(pin 0, status 1)", PS_STATIC},
      {PS_STREAMING, "pinStatusChanged(pin 0, status 2)", PS_STREAMING},
      {PS_STATIC, "pinStatusChanged(pin 0, status 0)", PS_STATIC},
  };
  ProbeModule& m = openFourPins();
  for (const StatusCase& c : cases) {
    SCOPED_TRACE("status " + std::to_string(c.sent));
    log.clear();

    deliverEvent(m, event(EV_PIN_STATUS, c.sent, 0, 0));

    EXPECT_EQ(log, CallLog{c.seen_inside});
    EXPECT_EQ(m.pinAt(0)->getStatus(), c.kept);
  }
}

}  // namespace
