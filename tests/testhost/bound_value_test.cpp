// The host writes each bound variable at its datatype's own width, so the
// member beside it keeps its bytes.
#include <cstring>
#include <vector>

#include "testhost/bound_value.h"
#include "text_modules.h"

namespace testhost_tests {
namespace {

// Checks how 32-bit words go into and come out of module variables of different widths. A table of
// datatypes drives writeBoundWord, boundWidth and readBoundWord over one prefilled buffer, while
// fillBits and parseDefaultWord are judged by the bits they produce. The last test reads the text
// pointer stored in a real module's variable before and after setText replaces the text.
struct WidthCase {
  int datatype;
  int32_t word;
  std::vector<uint8_t> bytes;  // what lands in the variable
};

TEST(BoundValues, AudioFillsKeepEveryBitPattern) {
  // Addresses travel in these bits: a signalling NaN and negative zero among them.
  for (const uint32_t bits : {0x7FA00000u, 0x80000000u, 0x7F800001u, 0x12345678u}) {
    SCOPED_TRACE(testing::Message() << std::hex << bits);
    float samples[3];
    fillBits(samples, 3, static_cast<int32_t>(bits));
    for (const float& f : samples) {
      // Compared as integers because a NaN never equals itself and -0.0f equals 0.0f, so a float
      // comparison would fail on one and miss the other.
      uint32_t read;
      std::memcpy(&read, &f, sizeof read);
      EXPECT_EQ(read, bits);
    }
  }
}

TEST(BoundValues, EachDatatypeWritesOnlyItsOwnBytes) {
  // Bytes are listed lowest first: -2 is 0xFFFE in two bytes, 1.5f is 0x3FC00000 in four. A switch
  // stores 5 as a single 1, and a MIDI stream writes nothing.
  const WidthCase cases[] = {
      {DT_CHOICE, -2, {0xFE, 0xFF}},
      {DT_SWITCH, 5, {0x01}},
      {DT_FVALUE, floatBits(1.5f), {0x00, 0x00, 0xC0, 0x3F}},
      {DT_IVALUE, 0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {DT_MIDI_STREAM, 7, {}},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.datatype);
    uint8_t variable[8];
    // No expected byte is 0xAA, so a write past the datatype's width shows up in the loop below.
    std::memset(variable, 0xAA, sizeof variable);
    writeBoundWord(c.datatype, variable, c.word);
    ASSERT_EQ(static_cast<size_t>(boundWidth(c.datatype)), c.bytes.size());
    for (size_t k = 0; k < sizeof variable; ++k)
      EXPECT_EQ(variable[k], k < c.bytes.size() ? c.bytes[k] : 0xAA) << "byte " << k;
    if (!c.bytes.empty()) {
      EXPECT_EQ(readBoundWord(c.datatype, variable), c.datatype == DT_SWITCH ? 1 : c.word);
    }
  }
}

TEST(BoundValues, DefaultsReadAsTheirDatatype) {
  EXPECT_EQ(parseDefaultWord(DT_CHOICE, "-1"), -1);
  EXPECT_EQ(parseDefaultWord(DT_SWITCH, "true"), 1);
  EXPECT_EQ(parseDefaultWord(DT_SWITCH, "0"), 0);
  EXPECT_EQ(bitsFloat(parseDefaultWord(DT_FVALUE, "2.5")), 2.5f);
  // Audio defaults are volts: 5 V is 0.5.
  EXPECT_EQ(bitsFloat(parseDefaultWord(DT_FSAMPLE, "5")), 0.5f);
}

using BoundText = TextModules;

TEST_F(BoundText, TextVariablesPointAtTheHostsCurrentText) {
  Instance& a = openRedirect();
  void* variable = a.descriptions()[kTextIn].bound_variable;
  ASSERT_NE(variable, nullptr);
  // Reads the variable afresh on each call, since setText may leave a different address in it.
  auto bound = [variable] {
    const char* text;
    std::memcpy(&text, variable, sizeof text);
    return text;
  };
  EXPECT_STREQ(bound(), "");

  a.setText(kTextIn, "a text longer than any short-string buffer");
  // Compares addresses, not characters: the variable must point into the host's own string, not at
  // a copy.
  EXPECT_EQ(bound(), a.pin(kTextIn)->text.c_str());
  EXPECT_STREQ(bound(), "a text longer than any short-string buffer");
}

}  // namespace
}  // namespace testhost_tests
