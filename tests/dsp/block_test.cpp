// A process function fed one host block in parts gives the same samples
// as one fed it whole: the block helper offsets every buffer by start.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dsp/block.h"

namespace {

constexpr int kBlock = 64;

// A process function of a test module: out = 2 x in + the sample's index
// in the host buffer, so a wrong offset shows in every sample.
void process(const float* in_buffer, float* out_buffer, int start, int count) {
  const dsp::ProcessBlock block{start, count};
  const float* in = block.in(in_buffer);
  float* out = block.out(out_buffer);
  for (size_t i = 0; i < block.size(); ++i)
    out[i] = 2.0f * dsp::sampleOr0(in, i) + static_cast<float>(start + static_cast<int>(i));
}

struct SplitCase {
  const char* name;
  std::vector<int> parts;  // counts, in order, summing to kBlock
};

class BlockSplits : public ::testing::TestWithParam<SplitCase> {};

TEST_P(BlockSplits, PartsGiveTheSameSamplesAsTheWholeBlock) {
  std::vector<float> in(kBlock), whole(kBlock), parts(kBlock, -1.0f);
  for (int i = 0; i < kBlock; ++i) in[i] = 0.25f * static_cast<float>(i % 7) - 0.5f;
  process(in.data(), whole.data(), 0, kBlock);

  int start = 0;
  for (const int count : GetParam().parts) {
    process(in.data(), parts.data(), start, count);
    start += count;
  }
  ASSERT_EQ(start, kBlock);
  EXPECT_EQ(parts, whole);
}

INSTANTIATE_TEST_SUITE_P(
    Splits, BlockSplits,
    ::testing::Values(SplitCase{"Whole", {64}}, SplitCase{"Halves", {32, 32}},
                      SplitCase{"OneSampleFirst", {1, 63}}, SplitCase{"OneSampleLast", {63, 1}},
                      SplitCase{"EmptyPartsBetween", {10, 0, 20, 0, 34}},
                      SplitCase{"Uneven", {3, 17, 5, 29, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessBlock, AMissingBufferStaysMissingAndReadsAsSilence) {
  const dsp::ProcessBlock block{5, 3};
  EXPECT_EQ(block.in(nullptr), nullptr);
  EXPECT_EQ(block.out(nullptr), nullptr);
  EXPECT_EQ(dsp::sampleOr0(nullptr, 2), 0.0f);
  EXPECT_EQ((dsp::ProcessBlock{0, -4}.size()), 0u);
}

// A fill writes exactly count samples, from any offset, the value's bits
// as they are (-0.0 and a NaN payload included), and nothing for a count
// of zero or less.
TEST(FillSamples, WritesCountSamplesOfTheValueBitForBit) {
  uint32_t nan_bits = 0x7FC01234u;
  float nan;
  std::memcpy(&nan, &nan_bits, sizeof nan);
  struct Case {
    int offset, count;
    float value;
  } cases[] = {{0, 0, 1.0f}, {0, -5, 1.0f}, {0, 1, -0.0f}, {1, 3, 0.5f},  {1, 4, 0.0f},
               {2, 5, nan},  {3, 16, -2.0f}, {0, 17, 0.0f}, {1, 37, 3.0f}};
  for (const Case& c : cases) {
    std::vector<float> buffer(48, 7.0f);
    dsp::fillSamples(buffer.data() + c.offset, c.count, c.value);
    for (int i = 0; i < 48; ++i) {
      const bool inside = i >= c.offset && i < c.offset + c.count;
      const float want = inside ? c.value : 7.0f;
      ASSERT_EQ(std::memcmp(&buffer[i], &want, sizeof want), 0)
          << "offset " << c.offset << " count " << c.count << " at " << i;
    }
  }
}

}  // namespace
