// The WAV reader: counts, planar layout and guard samples, the sample
// header, loop points, normalising, malformed files, and the waveform
// display's reduced form.

#include "common/wav_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/sample_options.h"
#include "wav_test_support.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

using sample_bank::kStorage16Bit;
using sample_bank::kStorage32Bit;
using sample_bank::kStorageMixed;
using wav_fixture::Bytes;
using wav_fixture::head;
using wav_fixture::ChunkOptions;
using wav_fixture::WavWriter;
using wav_test::bankOptions;
using wav_test::Loaded;
using wav_test::loadBytes;
using wav_test::pcm16File;

// Left frame f holds 10 (f + 1), right frame f holds -10 (f + 1): averages of
// two stay whole, so 16-bit cells show them exactly.
std::vector<int32_t> rampFrames(int channels, int frames) {
  // Two stereo frames give 10, -10, 20, -20; at LoFi 2 they average to 15 on the left and -15 on
  // the right.
  std::vector<int32_t> samples;
  for (int f = 0; f < frames; ++f) {
    samples.push_back(10 * (f + 1));
    if (channels == 2) samples.push_back(-10 * (f + 1));
  }
  return samples;
}

// ---- counts, layout and guards ----

struct Layout {
  const char* what;
  int channels;
  // 1 keeps two channels apart and 0 mixes them into one. On a mono file 1 has no effect.
  int32_t stereo_mode;
  int lofi;
  int frames;
  // First cell of the right channel; 0 when one channel is stored.
  int32_t right_offset;
  int32_t frame_count;
  uint32_t left_guard;   // cell holding the left (or only) guard
  uint32_t right_guard;  // 0: none
};

class Layouts : public ::testing::TestWithParam<Layout> {};

// Checks the stated positions first, then recomputes the last frame of each channel from the ramp.
// The last frame is where partial groups and guards meet, so a count or offset that is off by one
// shows there.
TEST_P(Layouts, PlaceChannelsAndGuards) {
  const Layout& c = GetParam();
  const Loaded got = loadBytes(pcm16File(c.channels, rampFrames(c.channels, c.frames)),
                               bankOptions(kStorage16Bit, c.stereo_mode, c.lofi));
  ASSERT_EQ(got.result, 0);
  EXPECT_EQ(got.slot.right_offset, c.right_offset);
  EXPECT_EQ(got.slot.frame_count, c.frame_count);
  // Guards hold the loop-start sample (frame 0 here) of their channel.
  EXPECT_EQ(got.cell(c.left_guard), got.cell(0)) << "left guard";
  // Cell 0 is the first left sample and can never be a right guard, so 0 is free to mean that
  // there is none.
  if (c.right_guard) {
    EXPECT_EQ(got.cell(c.right_guard), got.cell(c.right_offset)) << "right guard";
  }
  // The last frame of each channel, unless the left guard took its place.
  const int n = c.lofi;
  const int f = c.frame_count - 1;
  // With 1001 kept stereo frames at LoFi 2, the left guard sits in cell 500, which would be the
  // left cell of frame 500. That frame is then checked on the right channel alone.
  const bool kept = c.right_offset == 0 || c.left_guard != static_cast<uint32_t>(f);
  if (f >= 0 && kept && c.channels == 2 && c.stereo_mode == 0) {
    EXPECT_EQ(got.cell(f), 0) << "mixed left and right cancel";
  } else if (f >= 0 && kept) {
    double sum = 0;
    // Frames past the end of the file add nothing, but the sum is still divided by the full
    // factor.
    for (int i = 0; i < n; ++i) sum += f * n + i < c.frames ? 10 * (f * n + i + 1) : 0;
    EXPECT_EQ(got.cell(f), std::nearbyint(sum / n)) << "left, last frame";
  }
  if (c.right_offset) {
    double sum = 0;
    // For 1000 frames at LoFi 16 the last group holds frames 992 to 999. Their sum is -79720, and
    // a sixteenth of it, -4982.5, goes to the even -4982.
    for (int i = 0; i < n; ++i) sum += f * n + i < c.frames ? -10 * (f * n + i + 1) : 0;
    EXPECT_EQ(got.cell(c.right_offset + f), std::nearbyint(sum / n)) << "right, last frame";
  }
}

// The right offset is the whole groups of all samples, halved, plus one: 1001 stereo frames at
// LoFi 2 give 2002 / 2 / 2 + 1 = 501. A partial group counts as a frame when the channels are kept
// apart, hence 501 frames there, but not in mono or mixed data, where 1001 mono frames give 500
// and the guard takes the partial group's cell.
const Layout kLayouts[] = {
    {"mono", 1, 1, 1, 1000, 0, 1000, 1000, 0},
    {"mono odd, LoFi 2: the partial group is not a frame", 1, 1, 2, 1001, 0, 500, 500, 0},
    {"stereo kept", 2, 1, 1, 1000, 1001, 1000, 1000, 2001},
    {"stereo kept, odd frames", 2, 1, 1, 999, 1000, 999, 999, 1999},
    {"stereo kept, LoFi 2", 2, 1, 2, 1000, 501, 500, 500, 1001},
    {"stereo kept, odd frames, LoFi 2: the left guard takes the last frame", 2, 1, 2, 1001, 501, 501,
     500, 1002},
    {"stereo kept, LoFi 16", 2, 1, 16, 1000, 63, 63, 62, 126},
    {"stereo mixed", 2, 0, 1, 1000, 0, 1000, 1000, 0},
    {"stereo mixed, odd frames, LoFi 4", 2, 0, 4, 1001, 0, 250, 250, 0},
    {"mono file in Stereo mode", 1, 1, 1, 7, 0, 7, 7, 0},
};

INSTANTIATE_TEST_SUITE_P(Stated, Layouts, ::testing::ValuesIn(kLayouts));

TEST(WavReader, StereoKeptLeavesTheCellBetweenTheChannelsForTheGuard) {
  // Waveform form: no guards, so the cell between the channels reads 0.
  const Loaded got = loadBytes(pcm16File(2, rampFrames(2, 4)),
                               wav::waveformReadOptions(1, 1, 0.0f, 44100.0f));
  ASSERT_EQ(got.result, 0);
  ASSERT_EQ(got.slot.right_offset, 5);
  // Eight samples and five spare cells make 13. Cell 4 is the gap, the right channel fills 5 to 8,
  // and the rest are zero.
  EXPECT_EQ(got.ints, (std::vector<int16_t>{10, 20, 30, 40, 0, -10, -20, -30, -40, 0, 0, 0, 0}));
}

// Without loop information the loop covers the whole sample in mode 3. End positions are one past
// the last frame, so both ends are at cell 1000, the same cell that holds the guard.
TEST(WavReader, MonoSixteenBitIntoFloatStorage) {
  const Loaded got = loadBytes(pcm16File(1, rampFrames(1, 1000)), bankOptions(kStorage32Bit));
  ASSERT_EQ(got.result, 0);
  EXPECT_FALSE(got.int16_cells);
  EXPECT_EQ(got.cell_count, 1005u);
  EXPECT_EQ(got.slot.loop_mode, 3);
  EXPECT_EQ(got.cellsAt(got.slot.loop_start_ptr), 0);
  EXPECT_EQ(got.cellsAt(got.slot.loop_end_ptr), 1000);
  EXPECT_EQ(got.cellsAt(got.slot.start_ptr), 0);
  EXPECT_EQ(got.cellsAt(got.slot.end_ptr), 1000);
  EXPECT_EQ(got.floats[1000], got.floats[0]);
  EXPECT_EQ(got.floats[999], static_cast<float>(10000 * (0.99998 / 32768)));
}

struct Storage {
  int bits;
  // The format tag of the file: 1 is integer PCM and 3 is float.
  int tag;
  int32_t storage_mode;
  bool int16_cells;
  // The low part is 3 in these files, which hold no loop; 0x10000 is added exactly when the cells
  // are 16 bits wide.
  int32_t loop_mode;
};

// The mixed choice keeps 16-bit files in 16-bit cells and puts wider sources in float cells.
// Choices that are not in the list, here 7 and -1, act like mixed.
TEST(WavReader, StorageFollowsTheSourceAndTheChoice) {
  const Storage cases[] = {
      {16, 1, kStorage32Bit, false, 3}, {16, 1, kStorage16Bit, true, 0x10003},
      {16, 1, kStorageMixed, true, 0x10003}, {24, 1, kStorageMixed, false, 3},
      {24, 1, kStorage16Bit, true, 0x10003}, {32, 1, kStorageMixed, false, 3},
      {32, 3, kStorageMixed, false, 3}, {32, 3, kStorage16Bit, true, 0x10003},
      {16, 1, 7, true, 0x10003}, {24, 1, 7, false, 3}, {24, 1, -1, false, 3},
  };
  for (const Storage& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << "-bit, tag " << c.tag << ", storage " << c.storage_mode);
    // 40 bytes are not a multiple of 3, so the 24-bit cases also end in a partial sample, and the
    // loop end must still agree with the frame count.
    const Bytes file =
        WavWriter().fmt(c.tag, 1, 44100, c.bits).data(Bytes(40, 0)).bytes();
    const Loaded got = loadBytes(file, bankOptions(c.storage_mode));
    ASSERT_EQ(got.result, 0);
    EXPECT_EQ(got.slot.loop_mode, c.loop_mode);
    EXPECT_EQ(got.cellsAt(got.slot.loop_end_ptr), got.slot.frame_count);
  }
}

// At LoFi 2 one stored frame stands for two frames of the file, so the step is halved to keep the
// pitch: 48000 / 44100 / 2 is about 0.544.
TEST(WavReader, StepIsFileRateOverHostRateOverLoFi) {
  wav::ReadOptions options = bankOptions(kStorage32Bit, 1, 2);
  options.host_rate = 44100.0f;
  EXPECT_EQ(loadBytes(pcm16File(1, {1, 2, 3, 4}, 48000), options).slot.step,
            static_cast<float>(48000.0 / 44100.0 / 2));
  // A host that reports no rate is taken at the 44100 Hz it starts with.
  options.host_rate = 0.0f;
  EXPECT_EQ(loadBytes(pcm16File(1, {1, 2, 3, 4}, 48000), options).slot.step,
            static_cast<float>(48000.0 / 44100.0 / 2));
}

// All nine frames are kept, so each of these factors was taken as 1; a factor of 3 would have left
// three.
TEST(WavReader, LoFiOutsideTheListReadsAsOff) {
  for (int lofi : {0, 3, -4, 1000}) {
    const Loaded got = loadBytes(pcm16File(1, rampFrames(1, 9)), bankOptions(kStorage16Bit, 1, lofi));
    ASSERT_EQ(got.result, 0) << lofi;
    EXPECT_EQ(got.slot.frame_count, 9) << lofi;
  }
}

// ---- the sample header ----

TEST(WavReader, NewBufferStartsWithTheDefaultHeader) {
  const Loaded got = loadBytes(pcm16File(1, {1, 2}), bankOptions());
  ASSERT_EQ(got.result, 0);
  for (int i = 0; i < 128; ++i) {
    ASSERT_EQ(got.header.table1[i], 1);
    ASSERT_EQ(got.header.table2[i], 163);
    ASSERT_EQ(got.header.table3[i], 97);
  }
  // The 258 values are two runs of 129, each starting with 0 and holding 100 after that.
  for (int i = 0; i < 258; ++i) EXPECT_EQ(got.header.values[i], i == 0 || i == 129 ? 0.0f : 100.0f) << i;
}

// Neighbouring bytes differ and the pattern repeats after 256 bytes, so a copy that starts a few
// bytes off does not match. The first byte is 3, which differs from the default 1 in table1.
Bytes headerImage(size_t size) {
  Bytes image(size);
  for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
  return image;
}

// The chunk is larger than the header. The comparison covers the size of the header, so the
// surplus bytes must neither stop the load nor matter.
TEST(WavReader, HeaderChunkAfterTheDataReplacesTheHeader) {
  const Bytes image = headerImage(2000);
  const Loaded got = loadBytes(
      WavWriter().fmt(1, 1, 44100, 16).data(wav_fixture::pcm16({1})).chunk("ZQch", image).bytes(),
      bankOptions());
  ASSERT_EQ(got.result, 0);
  EXPECT_EQ(std::memcmp(&got.header, image.data(), sizeof got.header), 0);
}

// The position in the file decides: the same kind of chunk that replaces the header after the data
// leaves table1[0] at its default 1 here, not at the 3 that starts the image.
TEST(WavReader, HeaderChunkBeforeTheDataIsIgnored) {
  const Loaded got = loadBytes(WavWriter()
                                   .fmt(1, 1, 44100, 16)
                                   .chunk("ZQch", headerImage(1416))
                                   .data(wav_fixture::pcm16({1}))
                                   .bytes(),
                               bankOptions());
  ASSERT_EQ(got.result, 0);
  EXPECT_EQ(got.header.table1[0], 1);
}

// The hundred bytes end inside table1, so entry 100 is the first one left at its default.
TEST(WavReader, ShortHeaderChunkReplacesOnlyTheBytesItHolds) {
  const Bytes image = headerImage(100);
  const Loaded got = loadBytes(
      WavWriter().fmt(1, 1, 44100, 16).data(wav_fixture::pcm16({1})).chunk("ZQch", image).bytes(),
      bankOptions());
  ASSERT_EQ(got.result, 0);
  EXPECT_EQ(std::memcmp(&got.header, image.data(), 100), 0);
  EXPECT_EQ(got.header.table1[100], 1);
  EXPECT_EQ(got.header.values[1], 100.0f);
}

// ---- loop points ----

struct LoopCase {
  const char* what;
  std::vector<std::pair<const char*, Bytes>> chunks;  // placed after the data
  int lofi;
  // The mode as stored: 3 without a usable loop, 4 for a loop, 5 for a smpl loop that ends within
  // a frame of the sample's end.
  int32_t loop_mode;
  // Loop positions are counted in stored cells, after the LoFi reduction, and the end is one past
  // the last looped cell.
  long loop_start;
  long loop_end;
  // Taken from the fraction word of a smpl loop or from the fifth word of a loop chunk.
  int32_t loop_extra;
};

class LoopPoints : public ::testing::TestWithParam<LoopCase> {};

// Each case uses the same 1000-frame mono ramp in float cells, so positions can be checked as cell
// numbers. The ramp has no repeated values at LoFi 1, so a guard copied from the wrong frame
// shows.
TEST_P(LoopPoints, FollowTheLoopChunks) {
  const LoopCase& c = GetParam();
  WavWriter writer;
  writer.fmt(1, 1, 44100, 16).data(wav_fixture::pcm16(rampFrames(1, 1000)));
  for (const auto& [id, body] : c.chunks) writer.chunk(id, body);
  const Loaded got = loadBytes(writer.bytes(), bankOptions(kStorage32Bit, 1, c.lofi));
  ASSERT_EQ(got.result, 0);
  EXPECT_EQ(got.slot.loop_mode, c.loop_mode);
  EXPECT_EQ(got.cellsAt(got.slot.loop_start_ptr), c.loop_start);
  EXPECT_EQ(got.cellsAt(got.slot.loop_end_ptr), c.loop_end);
  EXPECT_EQ(got.slot.loop_extra, c.loop_extra);
  // The guard follows the loop start.
  EXPECT_EQ(got.floats[got.slot.frame_count], got.floats[c.loop_start]);
}

using wav_fixture::loopBody;
using wav_fixture::smplBody;
// The top bit marks an alternating loop; it is combined with mode 4 when the smpl loop type is 1.
constexpr int32_t kAlternating = static_cast<int32_t>(0x80000000u);

// The smpl end frame is part of the loop, so 199 is stored as 200, while loop chunk ends are
// already one past: 20 stays 20. At LoFi 4, frames 100 to 199 become cells 25 to 50. One more than
// 0x7FFFFFFF does not fit in int32_t, so that end has to be refused without wrapping. A smpl body
// needs 52 bytes to reach its end word; at 48 the loop is ignored. When both chunks are present, a
// loop chunk that gives a start wins, whichever comes first.
const LoopCase kLoopCases[] = {
    {"no loop information", {}, 1, 3, 0, 1000, 0},
    {"smpl forward loop", {{"smpl", smplBody({{0, 100, 199, 77}})}}, 1, 4, 100, 200, 77},
    {"smpl alternating loop", {{"smpl", smplBody({{1, 100, 199, 0}})}}, 1, kAlternating | 4, 100, 200, 0},
    {"smpl loop to the last frame", {{"smpl", smplBody({{0, 100, 999, 0}})}}, 1, 5, 100, 1000, 0},
    {"smpl loop to the frame before", {{"smpl", smplBody({{0, 100, 998, 0}})}}, 1, 5, 100, 999, 0},
    {"smpl loop past the end", {{"smpl", smplBody({{0, 100, 1000, 0}})}}, 1, 3, 0, 1000, 0},
    {"smpl end not after start", {{"smpl", smplBody({{0, 100, 100, 0}})}}, 1, 3, 0, 1000, 0},
    {"smpl with no loops", {{"smpl", smplBody({{0, 100, 199, 0}}, 0)}}, 1, 3, 0, 1000, 0},
    {"smpl loop at LoFi 4", {{"smpl", smplBody({{0, 100, 199, 0}})}}, 4, 4, 25, 50, 0},
    {"smpl loop end at the top of the range", {{"smpl", smplBody({{0, 100, 0x7FFFFFFF, 0}})}}, 1, 3, 0,
     1000, 0},
    {"smpl without its fraction word", {{"smpl", head(smplBody({{0, 100, 199, 9}}), 52)}}, 1, 4, 100,
     200, 0},
    {"smpl too short for a loop record", {{"smpl", head(smplBody({{0, 100, 199, 9}}), 48)}}, 1, 3, 0,
     1000, 0},
    {"loop chunk, all default, mode 0", {{"ZQlp", loopBody({-1, -1, -1, -1, -1, 0})}}, 1, 4, 0, 1000, -1},
    {"loop chunk end past the last frame", {{"ZQlp", loopBody({-1, -1, 10, 1001, 5, 4})}}, 1, 3, 0, 1000,
     5},
    {"loop chunk start past the last frame", {{"ZQlp", loopBody({-1, -1, 1000, 1000, 0, 4})}}, 1, 3, 0,
     1000, 0},
    {"loop chunk start after end is kept", {{"ZQlp", loopBody({-1, -1, 600, 500, 0, 4})}}, 1, 4, 600,
     500, 0},
    {"loop chunk without a start, then smpl",
     {{"ZQlp", loopBody({-1, -1, -1, -1, 0, 0})}, {"smpl", smplBody({{0, 100, 199, 0}})}}, 1, 4, 100, 200,
     0},
    {"loop chunk with a start, then smpl",
     {{"ZQlp", loopBody({-1, -1, 10, 20, 0, 4})}, {"smpl", smplBody({{0, 100, 199, 0}})}}, 1, 4, 10, 20, 0},
    {"smpl, then loop chunk: never forced to 5",
     {{"smpl", smplBody({{0, 100, 999, 0}})}, {"ZQlp", loopBody({-1, -1, 100, 1000, 0, 4})}}, 1, 4, 100,
     1000, 0},
    {"loop chunk mode cannot set the 16-bit flag", {{"ZQlp", loopBody({-1, -1, 1, 2, 0, 0x10004})}}, 1, 4,
     1, 2, 0},
};

INSTANTIATE_TEST_SUITE_P(Stated, LoopPoints, ::testing::ValuesIn(kLoopCases));

// The chunk's mode already holds the flag. If the reader added it or toggled it, the result would
// be 0x20004 or 4, not 0x10004.
TEST(WavReader, LoopChunkModeCannotClearTheSixteenBitFlag) {
  const Bytes file = WavWriter()
                         .fmt(1, 1, 44100, 16)
                         .chunk("ZQlp", loopBody({-1, -1, -1, -1, 0, 0x10004}))
                         .data(wav_fixture::pcm16(rampFrames(1, 10)))
                         .bytes();
  EXPECT_EQ(loadBytes(file, bankOptions(kStorage16Bit)).slot.loop_mode, 0x10004);
}

// The distinct numbers show the order of the words: sample start, sample end, loop start, loop
// end, extra value, mode. The chunk even comes before fmt, when the frame count is not known yet.
// The guard in cell 10 repeats frame 3, the loop start.
TEST(WavReader, LoopChunkBeforeTheDataCounts) {
  const Bytes file = WavWriter()
                         .chunk("ZQlp", loopBody({2, 8, 3, 6, 11, 4}))
                         .fmt(1, 1, 44100, 16)
                         .data(wav_fixture::pcm16(rampFrames(1, 10)))
                         .bytes();
  const Loaded got = loadBytes(file, bankOptions());
  EXPECT_EQ(got.cellsAt(got.slot.start_ptr), 2);
  EXPECT_EQ(got.cellsAt(got.slot.end_ptr), 8);
  EXPECT_EQ(got.cellsAt(got.slot.loop_start_ptr), 3);
  EXPECT_EQ(got.cellsAt(got.slot.loop_end_ptr), 6);
  EXPECT_EQ(got.slot.loop_extra, 11);
  EXPECT_EQ(got.floats[10], got.floats[3]);
}

TEST(WavReader, ShortLoopChunkSetsOnlyTheWordsItHolds) {
  // The zeros of the chunk before it are still in the body buffer: read as
  // loop end and mode they would give a loop end of 0 and no loop start.
  const Bytes file = WavWriter()
                         .fmt(1, 1, 44100, 16)
                         .chunk("JUNK", Bytes(24, 0))
                         .chunk("ZQlp", head(loopBody({10, 500, 100, 0, 0, 0}), 12))
                         .data(wav_fixture::pcm16(rampFrames(1, 1000)))
                         .bytes();
  const Loaded got = loadBytes(file, bankOptions());
  ASSERT_EQ(got.result, 0);
  // The first three words come from the chunk. The loop end falls back to the whole sample, and
  // with no mode word the mode stays 3 although a loop start is set.
  EXPECT_EQ(got.cellsAt(got.slot.start_ptr), 10);
  EXPECT_EQ(got.cellsAt(got.slot.end_ptr), 500);
  EXPECT_EQ(got.cellsAt(got.slot.loop_start_ptr), 100);
  EXPECT_EQ(got.cellsAt(got.slot.loop_end_ptr), 1000);
  EXPECT_EQ(got.slot.loop_mode, 3);
}

// 100 frames at LoFi 2 make 50 cells. The negative start is raised to 0, and the end, the largest
// int32_t, is lowered to 50, so neither pointer leaves the sample.
TEST(WavReader, SampleStartAndEndStayInsideTheCells) {
  const Bytes file = WavWriter()
                         .fmt(1, 1, 44100, 16)
                         .data(wav_fixture::pcm16(rampFrames(1, 100)))
                         .chunk("ZQlp", loopBody({-50, 0x7FFFFFFF, -1, -1, 0, 0}))
                         .bytes();
  const Loaded got = loadBytes(file, bankOptions(kStorage32Bit, 1, 2));
  EXPECT_EQ(got.cellsAt(got.slot.start_ptr), 0);
  EXPECT_EQ(got.cellsAt(got.slot.end_ptr), 50);
}

// One sample cannot fill a group of two, so the file loads with no frames, which counts as
// success. Both loop pointers then meet at cell 0, and the 16-bit flag is still set.
TEST(WavReader, DataShorterThanOneFrameLoadsEmpty) {
  const Loaded got = loadBytes(pcm16File(1, {1234}), bankOptions(kStorage16Bit, 1, 2));
  ASSERT_EQ(got.result, 0);
  EXPECT_EQ(got.slot.frame_count, 0);
  EXPECT_EQ(got.slot.loop_mode, 0x10003);
  EXPECT_EQ(got.cellsAt(got.slot.loop_start_ptr), 0);
  EXPECT_EQ(got.cellsAt(got.slot.loop_end_ptr), 0);
}

// ---- normalising ----

struct NormaliseCase {
  const char* what;
  int bits;
  int tag;
  Bytes data;
  int32_t storage;
  // Index into the list of levels: 0 is off, 1 is full level, and each step up to 5 halves it.
  int normalise_choice;
  std::vector<double> cells;
};

class Normalise : public ::testing::TestWithParam<NormaliseCase> {};

// The choice goes through normaliseLevel, so these cases cover the step from choice to level as
// well as the scaling of the cells.
TEST_P(Normalise, ScalesThePeakToTheLevel) {
  const NormaliseCase& c = GetParam();
  const Bytes file = WavWriter().fmt(c.tag, 1, 44100, c.bits).data(c.data).bytes();
  const Loaded got =
      loadBytes(file, bankOptions(c.storage, 1, 1, sample_bank::normaliseLevel(c.normalise_choice)));
  ASSERT_EQ(got.result, 0);
  for (size_t i = 0; i < c.cells.size(); ++i) {
    if (got.int16_cells) {
      EXPECT_EQ(got.ints[i], c.cells[i]) << "cell " << i;
    } else {
      EXPECT_EQ(got.floats[i], static_cast<float>(c.cells[i])) << "cell " << i;
    }
  }
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// 32766 / 2048 is exact, so these products are too.
constexpr double kFactor2048 = 32766.0 / 2048.0;

// The factor is the target over the peak, and the peak is measured before cells are rounded or
// clamped. With a peak of 2048 a sample of 3 becomes 3 * 32766 / 2048 = 47.998, stored as 48. For
// a float of 1.5 the peak is 49150.5 although its cell is clamped to 32767, so that cell ends near
// 21844, not at 32766. Infinity does not count as a peak and stays saturated.
const NormaliseCase kNormaliseCases[] = {
    {"0 dB: the peak becomes 32766", 16, 1, wav_fixture::pcm16({1024, -2048, 512, 3}), kStorage16Bit, 1,
     {16383, -32766, 8192 /* 8191.5 to even */, 48}},
    {"-6 dB", 16, 1, wav_fixture::pcm16({1024, -2048, 3}), kStorage16Bit, 2,
     {std::nearbyint(1024 * kFactor2048 / 2), -16383, 24}},
    {"OFF leaves the cells", 16, 1, wav_fixture::pcm16({1024, -2048}), kStorage16Bit, 0, {1024, -2048}},
    {"a choice past the list is OFF", 16, 1, wav_fixture::pcm16({1024, -2048}), kStorage16Bit, 9,
     {1024, -2048}},
    {"silence is left alone", 16, 1, wav_fixture::pcm16({0, 0}), kStorage16Bit, 1, {0, 0}},
    // A peak of 0.655 rounds to a cell of 1; 1 * 32766 / 0.655 would wrap.
    {"a cell above the peak saturates", 32, 3, wav_fixture::float32({0.00002f, -0.00002f}), kStorage16Bit,
     1, {32767, -32768}},
    {"float beyond full scale saturates, then normalises", 32, 3, wav_fixture::float32({1.5f, 0.25f}),
     kStorage16Bit, 1, {std::nearbyint(32767 * (32766.0 / static_cast<float>(1.5 * 32767))),
                        std::nearbyint(8192 * (32766.0 / static_cast<float>(1.5 * 32767)))}},
    {"float storage: the peak becomes 0.99998", 32, 3, wav_fixture::float32({0.5f, -0.25f}), kStorage32Bit,
     1, {0.5 * (static_cast<double>(0.99998f) / 0.5), -0.25 * (static_cast<double>(0.99998f) / 0.5)}},
    {"infinity is no peak; NaN is silence", 32, 3, wav_fixture::float32({kInf, 0.5f, kNaN}), kStorage32Bit,
     1, {kInf, 0.99998f, 0}},
    {"infinity into 16 bits stays at full scale", 32, 3, wav_fixture::float32({kInf, 0.5f}),
     kStorage16Bit, 1, {32767, 32767 /* 16384 * 32766 / 16383.5 */}},
};

INSTANTIATE_TEST_SUITE_P(Stated, Normalise, ::testing::ValuesIn(kNormaliseCases));

// The peak is the right channel's -2048, and both channels are scaled by the one factor it gives,
// so their balance is kept: 100 on the left becomes 1600. Four samples put the right channel at 4
// / 2 + 1 = 3.
TEST(WavReader, NormaliseCoversTheRightChannel) {
  const Loaded got = loadBytes(pcm16File(2, {100, -2048, 200, 1024}),
                               bankOptions(kStorage16Bit, 1, 1, 1.0f));
  ASSERT_EQ(got.slot.right_offset, 3);
  EXPECT_EQ(got.ints[0], std::nearbyint(100 * kFactor2048));
  EXPECT_EQ(got.ints[3], -32766);
  EXPECT_EQ(got.ints[4], 16383);
}

// ---- pin values ----

TEST(SampleOptions, OutOfRangeChoicesAreClampedOrOff) {
  // Anything but 1, 2, 4, 8 or 16 gives 1.
  const std::pair<int, int> lofi[] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {16, 16}, {0, 1},
                                      {3, 1}, {32, 1}, {-2, 1}};
  for (auto [choice, factor] : lofi) EXPECT_EQ(sample_bank::lofiFactor(choice), factor) << choice;
  // Each choice from 2 to 5 halves the level before it, about 6 dB a step. Choices on either side
  // of the list give 0, which means off.
  const std::pair<int, float> levels[] = {{0, 0.0f},   {1, 1.0f},    {2, 0.5f}, {3, 0.25f},
                                          {4, 0.125f}, {5, 0.0625f}, {6, 0.0f}, {-1, 0.0f}};
  for (auto [choice, level] : levels) EXPECT_EQ(sample_bank::normaliseLevel(choice), level) << choice;
  // Unlike the two lists above, a row out of range goes to the nearest end, 0 or 254.
  const std::pair<int, int> rows[] = {{0, 0}, {7, 7}, {254, 254}, {255, 254}, {-3, 0}, {40000, 254}};
  for (auto [choice, row] : rows) EXPECT_EQ(sample_bank::maxSamplesIndex(choice), row) << choice;
}

// ---- malformed and truncated files ----

struct Malformed {
  const char* what;
  Bytes file;
};

class MalformedFiles : public ::testing::TestWithParam<Malformed> {};

// A good file is loaded first, so that the failing load has a buffer to discard. After it the
// result is -1, the cell pointer is null and the slot still holds its marker values.
TEST_P(MalformedFiles, FailAndFreeTheOldSample) {
  wav_test::TempFolder folder;
  const std::string path = folder.file("bad.wav");
  ASSERT_TRUE(wav_fixture::writeFile(path, GetParam().file));
  // The slot held a sample before; a failed load discards it.
  void* cell = nullptr;
  sample_bank::SlotInfo slot = wav_test::untouchedSlot();
  const std::string good = folder.file("good.wav");
  ASSERT_TRUE(wav_fixture::writeFile(good, pcm16File(1, {1, 2, 3})));
  ASSERT_EQ(wav::readWavFile(wav_test::sharedState(), good.c_str(), bankOptions(), &slot, &cell), 0);
  ASSERT_NE(cell, nullptr);
  // Marking the slot again after the good load means that anything the failing load writes into it
  // can be seen.
  slot = wav_test::untouchedSlot();

  EXPECT_EQ(wav::readWavFile(wav_test::sharedState(), path.c_str(), bankOptions(), &slot, &cell), -1);
  EXPECT_EQ(cell, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(slot.sample_data), wav_test::kUntouched);
  EXPECT_EQ(static_cast<uint32_t>(slot.loop_mode), wav_test::kUntouched);
}

Bytes fmt16() { return wav_fixture::fmtBody(1, 1, 44100, 16); }
Bytes someData() { return wav_fixture::pcm16({1, 2, 3, 4}); }

// The cut positions add up the parts kept: 12 bytes of RIFF header, 24 of fmt chunk, 8 of JUNK
// header and 50 of its 100-byte body. A chunk of 32769 bytes before the data is refused, while one
// of 32768 is accepted further down. Data of size 0 fails, unlike data that is merely shorter than
// one frame.
const Malformed kMalformed[] = {
    {"form other than WAVE", WavWriter().riff("RIFF", "AVI ").fmt(1, 1, 44100, 16).data(someData()).bytes()},
    {"shorter than the RIFF header", WavWriter().truncated(11)},
    {"ends before fmt", WavWriter().chunk("JUNK", Bytes(10, 0)).bytes()},
    {"ends inside a chunk header before fmt", WavWriter().raw({'J', 'U', 'N'}).bytes()},
    {"ends before data", WavWriter().fmt(1, 1, 44100, 16).chunk("LIST", Bytes(4, 0)).bytes()},
    {"body cut short before data",
     WavWriter().fmt(1, 1, 44100, 16).chunk("JUNK", Bytes(100, 0)).data(someData()).truncated(12 + 24 + 8 + 50)},
    {"fmt under 16 bytes", WavWriter().chunk("fmt ", head(fmt16(), 14)).data(someData()).bytes()},
    {"chunk over 32768 bytes before fmt", WavWriter().chunk("JUNK", Bytes(32769, 0)).fmt(1, 1, 44100, 16).data(someData()).bytes()},
    {"chunk over 32768 bytes before data", WavWriter().fmt(1, 1, 44100, 16).chunk("JUNK", Bytes(32769, 0)).data(someData()).bytes()},
    {"data of size 0", WavWriter().fmt(1, 1, 44100, 16).data({}).bytes()},
    {"8-bit PCM", WavWriter().fmt(1, 1, 44100, 8).data(someData()).bytes()},
    {"three channels", WavWriter().fmt(1, 3, 44100, 16).data(someData()).bytes()},
    {"no channels", WavWriter().fmt(1, 0, 44100, 16).data(someData()).bytes()},
    {"64-bit float", WavWriter().fmt(3, 1, 44100, 64).data(someData()).bytes()},
    {"16-bit float", WavWriter().fmt(3, 1, 44100, 16).data(someData()).bytes()},
    {"extensible format tag", WavWriter().fmt(0xFFFE, 1, 44100, 16).data(someData()).bytes()},
    {"ADPCM", WavWriter().fmt(2, 1, 44100, 16).data(someData()).bytes()},
    {"data before fmt, no data after", WavWriter().data(someData()).fmt(1, 1, 44100, 16).bytes()},
    {"huge chunk size before fmt", WavWriter().chunk("JUNK", Bytes(8, 0), ChunkOptions{true, 0xFFFFFFF0u}).fmt(1, 1, 44100, 16).data(someData()).bytes()},
};

INSTANTIATE_TEST_SUITE_P(Stated, MalformedFiles, ::testing::ValuesIn(kMalformed));

// With no sample loaded before, the pointer is null at the start and must still be null after the
// failure.
TEST(WavReader, MissingFileFails) {
  void* cell = nullptr;
  sample_bank::SlotInfo slot{};
  EXPECT_EQ(wav::readWavFile(wav_test::sharedState(), "/nonexistent/zq/none.wav", bankOptions(), &slot,
                             &cell),
            -1);
  EXPECT_EQ(cell, nullptr);
}

// A FIFO or a folder named as the sample: the load fails at once (a FIFO
// with no writer would otherwise hold the loading thread, perhaps the
// audio thread, for good) and the slot's old sample goes as on any failure.
TEST(WavReader, AFifoOrAFolderAsTheSampleFailsAtOnce) {
  wav_test::TempFolder folder;
  const std::string good = folder.file("good.wav");
  ASSERT_TRUE(wav_fixture::writeFile(good, pcm16File(1, {1, 2, 3})));
  std::vector<std::string> paths = {folder.file("")};
  std::filesystem::create_directories(folder.file("folder.wav"));
  paths.push_back(folder.file("folder.wav"));
#if !defined(_WIN32)
  const std::string fifo = folder.file("fifo.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  paths.push_back(fifo);
#endif
  for (const std::string& path : paths) {
    // Each path is tried in both forms, since the bank and the waveform display hold their buffers
    // under different forms.
    for (const wav::ReaderForm& form : {wav::kSampleBankForm, wav::kWaveformForm}) {
      SCOPED_TRACE(path);
      wav::ReadOptions options = bankOptions();
      options.form = form;
      void* cell = nullptr;
      sample_bank::SlotInfo slot{};
      // Both loads use the same options, so the buffer that the second one has to free was
      // allocated in the form it is freed in.
      ASSERT_EQ(wav::readWavFile(wav_test::sharedState(), good.c_str(), options, &slot, &cell), 0);
      EXPECT_EQ(wav::readWavFile(wav_test::sharedState(), path.c_str(), options, &slot, &cell), -1);
      EXPECT_EQ(cell, nullptr);  // the old sample was freed: ASan would report a leak
    }
  }
}

// The second load gets the pointer left by the first and switches from float to 16-bit cells, so
// the old buffer cannot simply be filled again as it is.
TEST(WavReader, SuccessfulLoadReplacesTheOldSample) {
  wav_test::TempFolder folder;
  const std::string path = folder.file("a.wav");
  ASSERT_TRUE(wav_fixture::writeFile(path, pcm16File(1, {1, 2, 3})));
  void* cell = nullptr;
  sample_bank::SlotInfo slot{};
  wav::WavLoadState& state = wav_test::sharedState();
  ASSERT_EQ(wav::readWavFile(state, path.c_str(), bankOptions(), &slot, &cell), 0);
  void* first = cell;
  ASSERT_EQ(wav::readWavFile(state, path.c_str(), bankOptions(kStorage16Bit), &slot, &cell), 0);
  EXPECT_EQ(slot.sample_data, cell);
  EXPECT_EQ(static_cast<int16_t*>(cell)[2], 3);
  (void)first;  // freed by the second load: ASan reports a double free or leak otherwise
  // After a successful load the buffer belongs to the caller, who frees it with the form it was
  // loaded with.
  wav::freeSampleBuffer(cell, wav::kSampleBankForm);
}

struct Accepted {
  const char* what;
  Bytes file;
  int32_t frame_count;
  std::vector<int16_t> cells;  // from cell 0, 16-bit storage
  // Includes the 0x10000 flag, since these files are loaded into 16-bit cells.
  int32_t loop_mode;
};

class AcceptedFiles : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedFiles, Load) {
  const Accepted& c = GetParam();
  const Loaded got = loadBytes(c.file, bankOptions(kStorage16Bit));
  ASSERT_EQ(got.result, 0);
  EXPECT_EQ(got.slot.frame_count, c.frame_count);
  for (size_t i = 0; i < c.cells.size(); ++i) EXPECT_EQ(got.ints[i], c.cells[i]) << "cell " << i;
  EXPECT_EQ(got.slot.loop_mode, c.loop_mode);
}

// Where a file stops early, the frames are those really read: 7 data bytes are three samples and a
// spare byte, so cell 3 holds the guard and cell 4 is zero. In the odd 24-bit case 0x100 scales to
// 0.99997 and is stored as 1, and the loop chunk is found only if the pad byte after the 9 data
// bytes is skipped. After the data a chunk that is too long or cut short ends the walk without
// failing the load, so the loop chunk behind the long LIST has no effect.
const Accepted kAccepted[] = {
    {"RIFF id not examined", WavWriter().riff("RIFX", "WAVE").fmt(1, 1, 44100, 16).data(someData()).bytes(),
     4, {1, 2, 3, 4, 1}, 0x10003},
    {"RIFF size not examined", WavWriter().riffSize(3).fmt(1, 1, 44100, 16).data(someData()).bytes(), 4,
     {1, 2, 3, 4}, 0x10003},
    {"fmt with an extension", WavWriter().chunk("fmt ", [] { Bytes b = fmt16(); b.resize(18, 0); return b; }())
                                  .chunk("fact", Bytes(4, 0)).data(someData()).bytes(),
     4, {1, 2, 3, 4}, 0x10003},
    {"odd chunk and its pad byte before fmt",
     WavWriter().chunk("JUNK", Bytes(3, 9)).fmt(1, 1, 44100, 16).data(someData()).bytes(), 4, {1, 2, 3, 4},
     0x10003},
    {"odd chunk between fmt and data",
     WavWriter().fmt(1, 1, 44100, 16).chunk("LIST", Bytes(5, 9)).data(someData()).bytes(), 4, {1, 2, 3, 4},
     0x10003},
    {"a chunk of exactly 32768 bytes", WavWriter().chunk("JUNK", Bytes(32768, 0)).fmt(1, 1, 44100, 16).data(someData()).bytes(),
     4, {1, 2, 3, 4}, 0x10003},
    {"odd data, pad byte, then a loop chunk",
     WavWriter().fmt(1, 1, 44100, 24).data(wav_fixture::pcm24({0x100, 0x200, 0x300})).chunk("ZQlp", loopBody({-1, -1, 1, 2, 0, 0})).bytes(),
     3, {1, 2, 3, 2 /* guard: loop start */}, 0x10004},
    {"data before fmt is an ordinary chunk",
     WavWriter().data(wav_fixture::pcm16({9, 9})).fmt(1, 1, 44100, 16).data(someData()).bytes(), 4,
     {1, 2, 3, 4}, 0x10003},
    {"data size beyond the file: a short load",
     WavWriter().fmt(1, 1, 44100, 16).data(someData(), ChunkOptions{true, 1000}).bytes(), 4, {1, 2, 3, 4, 1, 0},
     0x10003},
    {"data size 0xFFFFFFFF on a tiny file",
     WavWriter().fmt(1, 1, 44100, 16).data(someData(), ChunkOptions{true, 0xFFFFFFFFu}).bytes(), 4,
     {1, 2, 3, 4, 1}, 0x10003},
    {"data cut inside a sample", WavWriter().fmt(1, 1, 44100, 16).data(someData()).truncated(12 + 24 + 8 + 7), 3,
     {1, 2, 3, 1, 0}, 0x10003},
    {"long LIST after the data ends the walk",
     WavWriter().fmt(1, 1, 44100, 16).data(someData()).chunk("LIST", Bytes(100000, 0)).chunk("ZQlp", loopBody({-1, -1, 1, 2, 0, 0})).bytes(),
     4, {1, 2, 3, 4}, 0x10003},
    {"chunk header cut short after the data",
     WavWriter().fmt(1, 1, 44100, 16).data(someData()).raw({'Z', 'Q', 'l'}).bytes(), 4, {1, 2, 3, 4}, 0x10003},
    {"loop chunk body cut short after the data",
     WavWriter().fmt(1, 1, 44100, 16).data(someData()).chunk("ZQlp", loopBody({-1, -1, 1, 2, 0, 0})).truncated(12 + 24 + 16 + 8 + 20),
     4, {1, 2, 3, 4}, 0x10003},
};

INSTANTIATE_TEST_SUITE_P(Stated, AcceptedFiles, ::testing::ValuesIn(kAccepted));

// ---- the waveform display's reduced form ----

TEST(WaveformForm, LoopAndHeaderChunksChangeNothing) {
  const Bytes plain = pcm16File(1, rampFrames(1, 50));
  const Bytes decorated = WavWriter()
                              .chunk("smpl", smplBody({{0, 10, 19, 0}}))
                              .fmt(1, 1, 44100, 16)
                              .chunk("ZQlp", loopBody({1, 2, 3, 4, 5, 4}))
                              .data(wav_fixture::pcm16(rampFrames(1, 50)))
                              .chunk("ZQch", headerImage(1416))
                              .bytes();
  const wav::ReadOptions options = wav::waveformReadOptions(1, 1, 0.0f, 44100.0f);
  // Both files hold the same samples; the second adds loop and header chunks before and after the
  // data. The whole cell vectors are compared, spare cells included.
  const Loaded a = loadBytes(plain, options);
  const Loaded b = loadBytes(decorated, options);
  ASSERT_EQ(a.result, 0);
  ASSERT_EQ(b.result, 0);
  EXPECT_EQ(a.ints, b.ints);
  EXPECT_EQ(b.slot.frame_count, 50);
  // Neither frame addresses nor the loop words are written.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.slot.loop_start_ptr), wav_test::kUntouched);
  EXPECT_EQ(static_cast<uint32_t>(b.slot.loop_mode), wav_test::kUntouched);
  EXPECT_EQ(static_cast<uint32_t>(b.slot.loop_extra), wav_test::kUntouched);
  EXPECT_EQ(static_cast<uint32_t>(b.slot.state_word), wav_test::kUntouched);
  // No guard: the cell after the data is spare, and zero.
  EXPECT_EQ(b.ints[50], 0);
}

struct WaveformCells {
  const char* what;
  int tag;
  int bits;
  Bytes data;
  std::vector<int16_t> cells;
};

// Both full scales end at 32767 in size: 0x7FFFFF scales to 32766.996 and rounds up, and -0x800000
// gives exactly -32767. The waveform form takes no storage choice here, and even float sources end
// in 16-bit cells.
TEST(WaveformForm, EverySourceBecomesSixteenBitCells) {
  const WaveformCells cases[] = {
      {"24-bit full scale", 1, 24, wav_fixture::pcm24({0x7FFFFF, -0x800000}), {32767, -32767}},
      {"32-bit full scale", 1, 32, wav_fixture::pcm32({0x7FFFFFFF, INT32_MIN}), {32767, -32767}},
      {"float full scale", 3, 32, wav_fixture::float32({1.0f, -1.0f}), {32767, -32767}},
  };
  for (const WaveformCells& c : cases) {
    const Loaded got = loadBytes(WavWriter().fmt(c.tag, 1, 44100, c.bits).data(c.data).bytes(),
                                 wav::waveformReadOptions(1, 1, 0.0f, 44100.0f));
    ASSERT_EQ(got.result, 0) << c.what;
    EXPECT_EQ(got.ints[0], c.cells[0]) << c.what;
    EXPECT_EQ(got.ints[1], c.cells[1]) << c.what;
  }
}

// The larger sample is the negative one, whose product is -32767. Scaling by 32766 / 32767 brings
// it to -32766, so the sign of the peak is kept.
TEST(WaveformForm, NormaliseAtZeroDecibelsMakesTheLargestCell32766) {
  const Loaded got = loadBytes(WavWriter().fmt(1, 1, 44100, 24).data(wav_fixture::pcm24({0x400000, -0x800000})).bytes(),
                               wav::waveformReadOptions(1, 1, 1.0f, 44100.0f));
  ASSERT_EQ(got.result, 0);
  EXPECT_EQ(got.ints[1], -32766);
}

}  // namespace
