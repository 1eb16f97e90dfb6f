// How opening turns the module's pin descriptions and the host's pin count
// into audio-side pins.
#include <gtest/gtest.h>

#include "case_name.h"
#include "module_fixture.h"

namespace {

// The bound variables that the cases point pins at. Opening is checked by their addresses alone,
// so no test here reads or sets their values.
float g_float_a;
float g_float_b;
int16_t g_choice;
float* g_samples_a;
float* g_samples_b;

// Expected value pointer of a pin: null, a bound variable, or the pin's own word.
const void* const kOwnWord = &kOwnWord;

// What one pin should look like after opening. value_ptr is compared as an address, except that
// kOwnWord stands for whatever address lies inside the pin itself.
struct PinExpect {
  bool attached;
  int datatype;
  const void* value_ptr;
};
// A pin that got no description still exists and counts towards pinCount(); it just has datatype 0
// and no value pointer.
constexpr PinExpect kUnattached{false, 0, nullptr};

struct PinSetupCase {
  const char* name;
  std::vector<SEPinProperties> descriptions;
  int pin_count;
  // Indices asked of pinProperties, in order. The walk goes up from 0 until an index is refused or
  // no pin is left to take the description, then asks once more for the index before that one, to
  // see whether it repeats. With three descriptions and two pins that gives 0, 1, 2, 1; when the
  // walk ends at 0 the second look is at -1.
  std::vector<int> queried;
  // One entry for each pin that must exist, so its length is also the expected pinCount(). A host
  // count of zero or below expects an empty list.
  std::vector<PinExpect> pins;
  PRINTS_AS_ITS_NAME(PinSetupCase)
};

// Descriptions take pins in order, and one that is for the GUI alone is passed over without using
// up a pin: with two pins, the third description lands on pin 1. Repeating counts only on the last
// description, and only if that one takes an audio pin. The first pin it fills uses the bound
// variable and the further ones their own word, so that several pins don't share one variable.
const PinSetupCase kPinSetupCases[] = {
    {"PinCountZeroCreatesNoPinsButStillQueries",
     {inputPin(DT_FVALUE, &g_float_a)}, 0, {0, -1}, {}},
    {"NegativePinCountCreatesNoPins", {inputPin(DT_FVALUE, &g_float_a)}, -3, {0, -1}, {}},
    {"NoDescriptionsLeaveEveryPinUnattached", {}, 2, {0, -1}, {kUnattached, kUnattached}},
    {"GuiOnlyDescriptionTakesNoDspPin",
     {inputPin(DT_FVALUE, &g_float_a), guiOnlyPin(DT_STRING), outputPin(DT_FVALUE, &g_float_b)},
     2, {0, 1, 2, 3, 2},
     {{true, DT_FVALUE, &g_float_a}, {true, DT_FVALUE, &g_float_b}}},
    {"BothSidesDescriptionTakesADspPin",
     {inputPin(DT_FVALUE, &g_float_a), bothSidesPin(DT_CHOICE, &g_choice)}, 2, {0, 1, 2, 1},
     {{true, DT_FVALUE, &g_float_a}, {true, DT_CHOICE, &g_choice}}},
    {"RepeatingLastPinFillsToHostCount",
     {repeating(inputPin(DT_FSAMPLE, &g_samples_a))}, 8, {0, 1, 0},
     {{true, DT_FSAMPLE, &g_samples_a}, {true, DT_FSAMPLE, kOwnWord},
      {true, DT_FSAMPLE, kOwnWord}, {true, DT_FSAMPLE, kOwnWord}, {true, DT_FSAMPLE, kOwnWord},
      {true, DT_FSAMPLE, kOwnWord}, {true, DT_FSAMPLE, kOwnWord}, {true, DT_FSAMPLE, kOwnWord}}},
    {"RepeatingPinAfterOthersFillsTheRest",
     {inputPin(DT_CHOICE, &g_choice), repeating(outputPin(DT_FSAMPLE, &g_samples_b))}, 4,
     {0, 1, 2, 1},
     {{true, DT_CHOICE, &g_choice}, {true, DT_FSAMPLE, &g_samples_b},
      {true, DT_FSAMPLE, kOwnWord}, {true, DT_FSAMPLE, kOwnWord}}},
    {"RepeatingFlagOnlyCountsOnTheLastDescription",
     {repeating(inputPin(DT_FVALUE, &g_float_a)), inputPin(DT_CHOICE, &g_choice)}, 4,
     {0, 1, 2, 1},
     {{true, DT_FVALUE, &g_float_a}, {true, DT_CHOICE, &g_choice}, kUnattached, kUnattached}},
    {"RepeatingGuiOnlyLastDescriptionDoesNotRepeat",
     {inputPin(DT_FVALUE, &g_float_a), repeating(guiOnlyPin(DT_STRING))}, 3, {0, 1, 2, 1},
     {{true, DT_FVALUE, &g_float_a}, kUnattached, kUnattached}},
    {"RepeatingWithEveryPinTakenAddsNothing",
     {inputPin(DT_FVALUE, &g_float_a), repeating(inputPin(DT_FVALUE, &g_float_b))}, 2,
     {0, 1, 2, 1},
     {{true, DT_FVALUE, &g_float_a}, {true, DT_FVALUE, &g_float_b}}},
    {"SurplusDescriptionsStayUnattached",
     {inputPin(DT_FVALUE, &g_float_a), inputPin(DT_FVALUE, &g_float_b),
      outputPin(DT_CHOICE, &g_choice)},
     2, {0, 1, 2, 1},
     {{true, DT_FVALUE, &g_float_a}, {true, DT_FVALUE, &g_float_b}}},
    {"ShortListLeavesRemainingPinsUnattached", {inputPin(DT_FVALUE, &g_float_a)}, 3, {0, 1, 0},
     {{true, DT_FVALUE, &g_float_a}, kUnattached, kUnattached}},
};

class PinSetup : public ModuleTest, public testing::WithParamInterface<PinSetupCase> {};

TEST_P(PinSetup, Gives) {
  const PinSetupCase& c = GetParam();
  // The host's count has to be in place before MC_OPEN, because opening is what reads it.
  host.answer(HR_PIN_COUNT, c.pin_count);
  ProbeModule& m = newModule(c.descriptions);

  EXPECT_EQ(moduleCommand(m, MC_OPEN), 0);

  EXPECT_EQ(m.queried, c.queried);
  // Stops the test on a mismatch, since the loop below would otherwise ask for pins that don't
  // exist.
  ASSERT_EQ(m.pinCount(), static_cast<int>(c.pins.size()));
  for (size_t i = 0; i < c.pins.size(); ++i) {
    SCOPED_TRACE("pin " + std::to_string(i));
    const PinExpect& want = c.pins[i];
    SEPin* pin = m.pinAt(static_cast<int>(i));
    EXPECT_EQ(pin->isAttached(), want.attached);
    EXPECT_EQ(pin->getDatatype(), want.datatype);
    EXPECT_EQ(pin->getStatus(), PS_STATIC);
    // An unattached pin keeps index 0 wherever it stands, so the index can't be used to locate
    // such a pin.
    EXPECT_EQ(pin->getIndex(), want.attached ? static_cast<int>(i) : 0);
    if (want.value_ptr == kOwnWord)
      EXPECT_TRUE(pointsIntoPin(pin));
    else
      EXPECT_EQ(pin->getValuePtr(), want.value_ptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PinSetup, testing::ValuesIn(kPinSetupCases), CaseName());

using PinAttach = ModuleTest;

// One repeating description without a variable fills all three pins. Each must ask with its own
// pin index, not with the description's index, which is 0 for all of them.
TEST_F(PinAttach, UnboundSamplePinsTakeTheHostsBufferForTheirIndex) {
  float buffers[3][4] = {};
  // The host answers with an int, so each buffer's address travels as one. Three different
  // addresses make a mixed-up index show.
  for (int i = 0; i < 3; ++i) host.answer(HR_PIN_BUFFER, i, addressToInt(buffers[i]));
  host.answer(HR_PIN_COUNT, 3);
  ProbeModule& m = newModule({repeating(inputPin(DT_FSAMPLE))});

  moduleCommand(m, MC_OPEN);

  std::vector<int> asked;
  for (const auto& call : host.callsOf(HR_PIN_BUFFER)) asked.push_back(call.index);
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.pinAt(i)->buffer(), buffers[i]) << "pin " << i;
}

// A bound sample pin keeps its pointer in the module's variable, so opening has no buffer to fetch
// for it.
TEST_F(PinAttach, BoundSamplePinAsksTheHostForNoBuffer) {
  host.answer(HR_PIN_COUNT, 1);
  ProbeModule& m = newModule({inputPin(DT_FSAMPLE, &g_samples_a)});

  moduleCommand(m, MC_OPEN);

  EXPECT_TRUE(host.callsOf(HR_PIN_BUFFER).empty());
}

// Without a bound variable, the value lives in the pin's own word for the
// value datatypes and nowhere for the rest.
struct UnboundCase {
  int datatype;
  // Whether the value pointer must lead into the pin; otherwise it must be null.
  bool own_word;
  int buffer_requests;
};

// DT_FSAMPLE is the one datatype here that also costs a buffer request, as its word holds the
// buffer's address. Datatypes 3 and 7 are attached like the others but get no storage.
const UnboundCase kUnboundCases[] = {
    {DT_CHOICE, true, 0},       {DT_STRING, false, 0}, {DT_MIDI_STREAM, false, 0},
    {3, false, 0},              {DT_SWITCH, true, 0},  {DT_FSAMPLE, true, 1},
    {DT_FVALUE, true, 0},       {7, false, 0},         {DT_IVALUE, true, 0},
};

TEST_F(PinAttach, UnboundValueLivesInThePinsOwnWordForValueDatatypes) {
  for (const UnboundCase& c : kUnboundCases) {
    SCOPED_TRACE("datatype " + std::to_string(c.datatype));
    host.answer(HR_PIN_COUNT, 1);
    ProbeModule& m = newModule({inputPin(c.datatype)});
    // Drops the calls recorded so far, so the buffer count below belongs to this module alone. The
    // pin count answered above must survive this, because opening reads it afterwards.
    host.forget();

    moduleCommand(m, MC_OPEN);

    SEPin* pin = m.pinAt(0);
    EXPECT_TRUE(pin->isAttached());
    EXPECT_EQ(pin->getDatatype(), c.datatype);
    if (c.own_word) {
      ASSERT_TRUE(pointsIntoPin(pin));
      // The word must read zero right after opening. That includes DT_FSAMPLE, for which no buffer
      // answer was set.
      EXPECT_EQ(*static_cast<int32_t*>(pin->getValuePtr()), 0);
    } else {
      EXPECT_EQ(pin->getValuePtr(), nullptr);
    }
    EXPECT_EQ(host.callsOf(HR_PIN_BUFFER).size(), static_cast<size_t>(c.buffer_requests));
  }
}

// No pin count is answered here, as it is the number of requests that matters and not the pins
// that result.
TEST_F(PinAttach, OpeningAsksThePinCountOnce) {
  ProbeModule& m = newModule({inputPin(DT_FVALUE)});

  moduleCommand(m, MC_OPEN);

  EXPECT_EQ(host.callsOf(HR_PIN_COUNT).size(), 1u);
}

}  // namespace
