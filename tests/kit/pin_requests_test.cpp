// What a pin asks of the host, and what it reads from the sample buffer.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "case_name.h"
#include "module_fixture.h"

namespace {

// The bound pin's description holds the address of this variable, and the pin finds its buffer
// through it. It outlives each test, so a test that sets it has to clear it again.
float* g_bound_samples;

// The order must match the descriptions in open(), since a pin's number is its place in that list;
// kPins is their count.
enum { kSampleIn, kMidiOut, kLevelOut, kBoundSampleIn, kPins };

class PinRequests : public ModuleTest {
 protected:
  // The buffer's answer is set before the module opens. Opening also clears the log and the
  // recorded requests, so a test sees only what it causes itself.
  ProbeModule& open() {
    host.answer(HR_PIN_BUFFER, kSampleIn, addressToInt(samples));
    return openModule({inputPin(DT_FSAMPLE), outputPin(DT_MIDI_STREAM), outputPin(DT_FVALUE),
                       inputPin(DT_FSAMPLE, &g_bound_samples)},
                      kPins);
  }
  float samples[4] = {0.5f, 1.5f, 2.5f, 3.5f};
};

TEST_F(PinRequests, SendStatusNamesThePinAndPassesTheClockInPtr) {
  ProbeModule& m = open();

  m.pinAt(kLevelOut)->sendStatus(777, PS_ONE_CHANGE);

  ASSERT_EQ(host.calls().size(), 1u);
  const HostCall& c = host.calls()[0];
  EXPECT_EQ(c.opcode, HR_PIN_STATUS);
  EXPECT_EQ(c.record, m.record());
  EXPECT_EQ(c.index, kLevelOut);
  EXPECT_EQ(c.value, PS_ONE_CHANGE);
  EXPECT_EQ(addressToInt(c.ptr), 777);
}

TEST_F(PinRequests, SendMidiNamesThePinAndPassesTheClockInPtr) {
  // Sets the current clock to 100, which makes 120 a time still to come.
  host.answer(HR_SAMPLE_CLOCK, 100);
  ProbeModule& m = open();

  m.pinAt(kMidiOut)->sendMidi(120, packMidi(0x80, 64, 0));

  const auto sent = host.callsOf(HR_MIDI_OUT);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].index, kMidiOut);
  // The packed bytes 0x80, 64 and 0: 64 is 0x40 and sits above the status byte.
  EXPECT_EQ(sent[0].value, 0x4080);
  EXPECT_EQ(addressToInt(sent[0].ptr), 120);
}

TEST_F(PinRequests, SendMidiTakesAClockPastTheWrapAsLater) {
  // Unsigned, 0xFFFFFFFF is later than 5, though as ints it is earlier.
  host.answer(HR_SAMPLE_CLOCK, 5);
  ProbeModule& m = open();

  m.pinAt(kMidiOut)->sendMidi(-1, 0x90);

  ASSERT_EQ(host.callsOf(HR_MIDI_OUT).size(), 1u);
  EXPECT_EQ(addressToInt(host.callsOf(HR_MIDI_OUT)[0].ptr), -1);
}

TEST_F(PinRequests, HasConnectionIsAnyNonzeroAnswerForThePin) {
  struct Case {
    int answer;
    bool connected;
  };
  // 0x100 has a zero low byte, so an answer cut down to one byte would wrongly read as not
  // connected.
  const Case cases[] = {{0, false}, {1, true}, {-1, true}, {0x100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("answer " + std::to_string(c.answer));
    host.answer(HR_PIN_CONNECTED, kLevelOut, c.answer);
    // Opens a new module on every pass, which also forgets the earlier requests and keeps the
    // count below at one.
    ProbeModule& m = open();

    EXPECT_EQ(m.pinAt(kLevelOut)->hasConnection(), c.connected);
    ASSERT_EQ(host.callsOf(HR_PIN_CONNECTED).size(), 1u);
    EXPECT_EQ(host.callsOf(HR_PIN_CONNECTED)[0].index, kLevelOut);
  }
}

// The sample at the current clock: its offset from the buffer's clock, and
// nothing outside the block.
struct SampleCase {
  const char* name;
  int clock;
  int buffer_clock;
  int block_size;
  float sample;
  PRINTS_AS_ITS_NAME(SampleCase)
};

// The offset is the clock minus the buffer's clock, and it must lie from 0 up to but not including
// the block size: 103 - 100 reads samples[3], while 104 - 100 is already outside. The difference
// has to wrap in 32 bits: INT_MIN + 1 less INT_MAX - 1 is 3, which is inside, and INT_MAX less
// INT_MIN is -1, which is not.
const SampleCase kSampleCases[] = {
    {"FirstSampleOfTheBlock", 100, 100, 4, 0.5f},
    {"LastSampleOfTheBlock", 103, 100, 4, 3.5f},
    {"OneSamplePastTheBlockReadsZero", 104, 100, 4, 0.0f},
    {"ClockBeforeTheBufferReadsZero", 99, 100, 4, 0.0f},
    {"FarClockReadsZero", INT_MAX, INT_MIN, 4, 0.0f},
    {"ClockJustWrappedReadsIntoTheBlock", INT_MIN + 1, INT_MAX - 1, 4, 3.5f},
    {"BufferJustWrappedReadsZeroBeforeIt", INT_MAX, INT_MIN + 1, 4, 0.0f},
    {"EmptyBlockReadsZero", 100, 100, 0, 0.0f},
};

class CurrentSample : public PinRequests, public testing::WithParamInterface<SampleCase> {};

TEST_P(CurrentSample, Reads) {
  const SampleCase& c = GetParam();
  host.answer(HR_SAMPLE_CLOCK, c.clock);
  host.answer(HR_BUFFER_CLOCK, kSampleIn, c.buffer_clock);
  ProbeModule& m = open();
  moduleCommand(m, MC_BLOCK_SIZE, 0, c.block_size);
  // Drops whatever setting the block size asked of the host, so the count below covers the read
  // alone.
  host.forget();

  EXPECT_EQ(m.pinAt(kSampleIn)->currentSample(), c.sample);

  ASSERT_EQ(host.callsOf(HR_BUFFER_CLOCK).size(), 1u);
  EXPECT_EQ(host.callsOf(HR_BUFFER_CLOCK)[0].index, kSampleIn);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrentSample, testing::ValuesIn(kSampleCases), CaseName());

TEST_F(PinRequests, CurrentSampleBitsKeepEveryPatternAsItIs) {
  // A sample link carries addresses: a signalling-NaN pattern, negative zero
  // and the lowest subnormal must come back bit for bit.
  const uint32_t patterns[] = {0x7FA00000u, 0x7F800001u, 0x80000000u, 0x00000001u, 0xFFFFFFFFu};
  host.answer(HR_BUFFER_CLOCK, kSampleIn, 100);
  // One past the buffer's clock, so the read lands on samples[1], the element the loop fills.
  host.answer(HR_SAMPLE_CLOCK, 101);
  ProbeModule& m = open();
  for (const uint32_t bits : patterns) {
    SCOPED_TRACE(testing::Message() << std::hex << bits);
    // Copied as bytes, because passing a signalling NaN through a float assignment may change its
    // pattern. The result is compared as an integer, since a NaN is not equal even to itself.
    std::memcpy(&samples[1], &bits, sizeof bits);
    EXPECT_EQ(m.pinAt(kSampleIn)->currentSampleBits(), bits);
  }
}

TEST_F(PinRequests, CurrentSampleWithoutABufferIsZero) {
  // Opened without open(), which would answer with the address of samples. The two clocks are
  // equal, so the offset is 0 and the zero result comes from the missing buffer.
  host.answer(HR_PIN_BUFFER, kSampleIn, 0);
  host.answer(HR_SAMPLE_CLOCK, 10);
  host.answer(HR_BUFFER_CLOCK, 10);
  ProbeModule& m = openModule({inputPin(DT_FSAMPLE)}, 1);

  EXPECT_EQ(m.pinAt(0)->currentSample(), 0.0f);
}

TEST_F(PinRequests, BoundSampleBufferIsReadThroughTheVariable) {
  host.answer(HR_SAMPLE_CLOCK, 52);
  host.answer(HR_BUFFER_CLOCK, 50);
  ProbeModule& m = open();
  // The variable is null at first, and the pin must read zero instead of following it.
  g_bound_samples = nullptr;
  EXPECT_EQ(m.pinAt(kBoundSampleIn)->currentSample(), 0.0f);

  g_bound_samples = samples;  // the host writes the buffer's address here
  // The same pin finds the buffer without being opened again, and offset 52 - 50 reads samples[2].
  EXPECT_EQ(m.pinAt(kBoundSampleIn)->currentSample(), 2.5f);
  // samples ends with this test, so the variable must not go on holding its address.
  g_bound_samples = nullptr;
}

TEST_F(PinRequests, PinAtAnswersThePinWithThatNumber) {
  ProbeModule& m = open();
  for (int i = 0; i < kPins; ++i) {
    EXPECT_TRUE(m.pinAt(i)->isAttached());
    EXPECT_EQ(m.pinAt(i)->getIndex(), i);
  }
}

TEST_F(PinRequests, PinAtPastThePinsAnswersAnInertPin) {
  // The host would answer yes for any pin, so a false from hasConnection shows that the inert pin
  // did not ask.
  host.answer(HR_PIN_CONNECTED, 1);
  host.answer(HR_SAMPLE_CLOCK, 0);
  ProbeModule& m = open();
  const int numbers[] = {-1, kPins, kPins + 1, INT_MAX, INT_MIN};
  for (const int i : numbers) {
    SCOPED_TRACE("pin " + std::to_string(i));
    SEPin* pin = m.pinAt(i);
    ASSERT_NE(pin, nullptr);
    host.forget();

    pin->sendStatus(0, PS_ONE_CHANGE);
    pin->sendMidi(0, 0x90);
    // The inert pin must not keep this status: getStatus still has to answer PS_STATIC, and the
    // empty log shows that the module was not told.
    pin->receiveStatus(PS_STREAMING);

    EXPECT_FALSE(pin->isAttached());
    EXPECT_FALSE(pin->hasConnection());
    EXPECT_EQ(pin->currentSample(), 0.0f);
    EXPECT_EQ(pin->buffer(), nullptr);
    EXPECT_EQ(pin->getValuePtr(), nullptr);
    EXPECT_EQ(pin->getStatus(), PS_STATIC);
    EXPECT_TRUE(host.calls().empty());
    EXPECT_TRUE(log.empty());
  }
}

}  // namespace
