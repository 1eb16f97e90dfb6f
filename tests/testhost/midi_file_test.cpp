// MIDI out for a person: the listing names each message, and the Standard
// MIDI File parses back to the same messages at the ticks their clocks give.
#include <sstream>

#include <gtest/gtest.h>

#include "testhost/midi_file.h"

namespace testhost_tests {
namespace {

using namespace testhost;
using Bytes = std::vector<uint8_t>;

// A message is one packed word: status in the low byte, then the two data bytes, and a top byte
// that is shown only when it isn't zero. 0x643C90 is status 90, note 3C (60), velocity 64 (100).
// Octaves count from C-1 at note 0, so 60 is C4 and 127 is G9. Pitch bend joins two 7-bit halves,
// the second data byte high, less 8192: 0x4000E0 gives 0x40 * 128 - 8192 = 0, and 7F 7F gives
// 16383 - 8192 = 8191.
TEST(MidiListing, NamesEveryKindOfMessage) {
  const struct {
    int message;
    const char* text;
  } cases[] = {
      {0x643C90, "note-on ch 1 C4 (60) vel 100"},
      {0x003C91, "note-on ch 2 C4 (60) vel 0 (off)"},
      {0x40158F, "note-off ch 16 A0 (21) vel 64"},
      {0x0C45A0, "poly-pressure ch 1 A4 (69) value 12"},
      {0x4007B3, "control ch 4 #7 value 64"},
      {0x0005C0, "program ch 1 #5"},
      {0x0030D9, "pressure ch 10 value 48"},
      {0x4000E0, "pitch-bend ch 1 value 0"},
      {0x7F7FE0, "pitch-bend ch 1 value 8191"},
      {0x0000E0, "pitch-bend ch 1 value -8192"},
      {0x0000F8, "system F8 00 00"},
      {0x00003C, "no-status 3C 00 00"},
      {0x02643C90, "note-on ch 1 C4 (60) vel 100 [top byte 02]"},
      {0x00007F90, "note-on ch 1 G9 (127) vel 0 (off)"},
      {0x00000090, "note-on ch 1 C-1 (0) vel 0 (off)"},
  };
  for (const auto& c : cases) EXPECT_EQ(describeMidi(c.message), c.text);
}

TEST(MidiListing, ListsInClockOrderWithSecondsAndPinLabels) {
  // Clock 100 stands between the two entries at 200, so the listing has to sort. The entries that
  // share clock 200 must keep the order they came in, note-on before note-off.
  const std::vector<MidiOutput> outputs = {
      {1, 0x643C90, 200, 1}, {3, 0x4007B0, 100, 2}, {1, 0x003C80, 200, 3}};
  std::ostringstream text;
  // The start clock is 100 and the rate 1000, so clock 200 reads (200 - 100) / 1000 = 0.100 s.
  // Only pin 1 has a label; pin 3 is listed by its number alone.
  writeMidiListing(outputs, {100, 1000.0f, {{1, "Notes Out"}}}, text);
  EXPECT_EQ(text.str(),
            "@100 0.000 s pin 3 control ch 1 #7 value 64\n"
            "@200 0.100 s pin 1 \"Notes Out\" note-on ch 1 C4 (60) vel 100\n"
            "@200 0.100 s pin 1 \"Notes Out\" note-off ch 1 C4 (60) vel 0\n");
}

// Seconds from the start clock to the nearest millisecond, across the
// clock's wrap and before the start.
TEST(MidiListing, SecondsAreCountedFromTheStartClock) {
  // The listing prints the clock as the signed number it is, but takes seconds from the wrapped
  // difference. A plain signed subtraction in the row past the wrap would overflow instead of
  // giving 4496.
  const struct {
    int start, clock;
    float rate;
    const char* seconds;
  } cases[] = {
      {0, 22491, 44100.0f, "0.510 s"},       // 510.0 ms
      {0, 22, 44100.0f, "0.000 s"},          // 0.499 ms rounds down
      {0, 23, 44100.0f, "0.001 s"},          // 0.522 ms rounds up
      {64, 6064, 48000.0f, "0.125 s"},
      {0, 44100 * 61 + 4410, 44100.0f, "61.100 s"},
      {2147483600, -2147483600 + 4400, 44100.0f, "0.102 s"},  // past the wrap: 4496 samples
      {1000, 956, 44100.0f, "-0.001 s"},
      {1000, 990, 44100.0f, "0.000 s"},      // 0.23 ms before: no minus on zero
      {0, 48000, 0.0f, "1.088 s"},           // no rate: 44.1 kHz
  };
  for (const auto& c : cases) {
    std::ostringstream text;
    // With a word that has no status byte and no pin labels, the rest of the line is constant and
    // only the clock and the seconds vary.
    writeMidiListing({{0, 0x3C, c.clock, 0}}, {c.start, c.rate, {}}, text);
    EXPECT_EQ(text.str(), "@" + std::to_string(c.clock) + " " + c.seconds +
                              " pin 0 no-status 3C 00 00\n")
        << c.start << " " << c.clock;
  }
}

// The channel events of one track, as (tick, bytes).
std::vector<std::pair<uint32_t, Bytes>> channelEvents(const SmfContent& c, int track) {
  // Ticks here are counted from the start of the track, not from the previous event. Everything
  // that starts with FF is left out, so tempo, names and the end mark don't disturb the
  // comparisons.
  std::vector<std::pair<uint32_t, Bytes>> found;
  for (const SmfEvent& e : c.events)
    if (e.track == track && e.bytes[0] != 0xFF) found.push_back({e.tick, e.bytes});
  return found;
}

// Returns the payload of the first meta event of this type, after FF and the type byte; the parsed
// events carry no length byte. A missing event gives an empty result, which fails against the
// non-empty payloads expected below.
Bytes meta(const SmfContent& c, int track, int type) {
  for (const SmfEvent& e : c.events)
    if (e.track == track && e.bytes[0] == 0xFF && e.bytes[1] == type)
      return Bytes(e.bytes.begin() + 2, e.bytes.end());
  return {};
}

TEST(StandardMidiFile, OneTrackPerPinParsesBack) {
  SmfOptions o;
  o.format = 1;
  o.bpm = 120.0;
  o.sample_rate = 44100.0f;  // 22050 samples per quarter note
  o.ticks_per_quarter = 480;
  o.start_clock = 1000;
  // At 22050 samples a quarter and 480 ticks, one tick is 45.94 samples. The note-off lies 44123
  // samples after the start, 960.5007 ticks, and rounds up to 961; 11025 samples make exactly 240.
  // Pin 2's events are listed at clocks 500 and 12025, and the one before the start is moved to
  // tick 0, not dropped.
  const std::vector<MidiOutput> outputs = {
      {1, 0x643C90, 1000 + 22050, 1},     // one quarter in
      {2, 0x0005C3, 500, 2},              // before the start: at 0
      {1, 0x003C80, 1000 + 44100 + 23, 3},  // 23 samples round to half a tick
      {1, 0x000000F8, 1200, 4},           // a system message has no place in a track
      {2, 0x01401FB3, 1000 + 11025, 5},   // the top byte is not MIDI
  };
  const Bytes file = buildSmf(outputs, o);
  SmfContent c;
  std::string error;
  ASSERT_TRUE(parseSmf(file.data(), file.size(), c, &error)) << error;
  EXPECT_EQ(c.format, 1);
  EXPECT_EQ(c.ticks_per_quarter, 480);
  // Track 0 holds tempo and time signature and no channel events; pins 1 and 2 follow with a track
  // each. The system message on pin 1 adds neither a track nor an event.
  EXPECT_EQ(c.tracks, 3);
  EXPECT_EQ(meta(c, 0, 0x51), (Bytes{0x07, 0xA1, 0x20}));  // 500000 µs a quarter
  // Four quarters to the bar: the second byte is a power of two, 2^2 = 4.
  EXPECT_EQ(meta(c, 0, 0x58), (Bytes{4, 2, 24, 8}));
  EXPECT_EQ(meta(c, 1, 0x03), (Bytes{'p', 'i', 'n', ' ', '1'}));
  EXPECT_TRUE(channelEvents(c, 0).empty());
  EXPECT_EQ(channelEvents(c, 1),
            (std::vector<std::pair<uint32_t, Bytes>>{{480, {0x90, 0x3C, 0x64}},
                                                     {961, {0x80, 0x3C, 0x00}}}));
  // A program change keeps one data byte, so it comes back as two bytes where the controller has
  // three.
  EXPECT_EQ(channelEvents(c, 2), (std::vector<std::pair<uint32_t, Bytes>>{
                                     {0, {0xC3, 0x05}}, {240, {0xB3, 0x1F, 0x40}}}));
  EXPECT_EQ(c.events.back().bytes, (Bytes{0xFF, 0x2F}));
}

TEST(StandardMidiFile, FormatZeroKeepsEverythingInOneTrack) {
  SmfOptions o;
  o.format = 0;
  o.bpm = 90.0;
  o.sample_rate = 48000.0f;
  o.ticks_per_quarter = 96;
  // A quarter at 90 BPM and 48 kHz is 48000 * 60 / 90 = 32000 samples, so the first entry lands on
  // tick 96. The entry at clock 0 comes second in the list but must be written first, as a track
  // stores time as steps forward.
  const std::vector<MidiOutput> outputs = {{1, 0x643C90, 32000, 1}, {4, 0x643E90, 0, 2}};
  const Bytes file = buildSmf(outputs, o);
  SmfContent c;
  ASSERT_TRUE(parseSmf(file.data(), file.size(), c));
  EXPECT_EQ(c.format, 0);
  EXPECT_EQ(c.tracks, 1);
  EXPECT_EQ(meta(c, 0, 0x51), (Bytes{0x0A, 0x2C, 0x2B}));  // 666667 µs
  EXPECT_EQ(channelEvents(c, 0),
            (std::vector<std::pair<uint32_t, Bytes>>{{0, {0x90, 0x3E, 0x64}},
                                                     {96, {0x90, 0x3C, 0x64}}}));
}

TEST(StandardMidiFile, TheReaderTakesRunningStatusAndRefusesBrokenTracks) {
  // The track's length is in bytes 18 to 21 and its data starts at 22. The second event has the
  // delta 81 00, 1 * 128 + 0 = 128 ticks, and no status of its own: 3C 00 reuses the 90 before it.
  // The parsed event has that status filled in.
  const Bytes running = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                         'M', 'T', 'r', 'k', 0, 0, 0, 12,
                         0x00, 0x90, 0x3C, 0x64, 0x81, 0x00, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  SmfContent c;
  ASSERT_TRUE(parseSmf(running.data(), running.size(), c));
  EXPECT_EQ(channelEvents(c, 0), (std::vector<std::pair<uint32_t, Bytes>>{
                                     {0, {0x90, 0x3C, 0x64}}, {128, {0x90, 0x3C, 0x00}}}));

  // Drops the last four bytes, delta and end mark, and lowers the length from 12 to 8. With the
  // length left alone, the track would run past the file and a different error would come first.
  Bytes no_end = running;
  no_end.resize(no_end.size() - 4);
  no_end[21] = 8;
  // Nine bytes remain, the last being the delta of an event that never follows.
  Bytes cut = running;
  cut.resize(cut.size() - 3);
  cut[21] = 9;
  Bytes too_long = running;
  too_long[21] = 40;
  // Byte 23 is the first event's status, after its delta at 22. As data there, it has no earlier
  // status to reuse.
  Bytes no_status = running;
  no_status[23] = 0x3C;
  // Lengths that would wrap an offset back into the file if added first.
  Bytes huge_header = running;
  huge_header[4] = huge_header[5] = huge_header[6] = huge_header[7] = 0xFF;
  Bytes huge_track = running;
  huge_track[18] = huge_track[19] = huge_track[20] = huge_track[21] = 0xFF;
  const struct {
    Bytes bytes;
    const char* error;
  } cases[] = {
      {{'M', 'T', 'h', 'd'}, "no MThd header"},
      {no_end, "a track without its end"},
      {cut, "an event cut short"},
      {too_long, "a track runs past the file"},
      {no_status, "data without a status byte"},
      {huge_header, "the header runs past the file"},
      {huge_track, "a track runs past the file"},
  };
  for (const auto& k : cases) {
    std::string error;
    EXPECT_FALSE(parseSmf(k.bytes.data(), k.bytes.size(), c, &error)) << k.error;
    EXPECT_EQ(error, k.error);
  }
}

}  // namespace
}  // namespace testhost_tests
