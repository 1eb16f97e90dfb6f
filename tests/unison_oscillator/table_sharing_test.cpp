// The wavetable sets over several instances of one host, each case in a
// process of its own on Linux: who builds, who only reads, what survives
// closing, and hosts that name no lead or give no block.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "osc_fixture.h"

namespace osc_test {
namespace {

constexpr uint32_t kMarkerBits = 0x4E8696AF;
constexpr int kSetWords = 525312;
const char* const kSetNames[] = {"ZQ_OSC_A_SAW_2k",    "ZQ_OSC_A_RAMP_2k",   "ZQ_OSC_A_SOFT_RAMP_2k",
                                 "ZQ_OSC_A_PEAK_RAMP_2k", "ZQ_OSC_A_SQUARE_2k", "ZQ_OSC_A_TRI_2k",
                                 "ZQ_OSC_A_PEAKS_2k",  "ZQ_OSC_A_OCTAVA_2k", "ZQ_OSC_A_CLUST1_2k",
                                 "ZQ_OSC_A_CLUST2_2k"};

class TableSharing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.loaded()) << library.error();
    host.setSampleRate(kRate);
  }

  uint32_t markerBits() {
    const void* marker = host.sharedBlocks().find("ZQWT_2k");
    if (!marker) return 0;
    uint32_t bits;
    std::memcpy(&bits, marker, sizeof bits);
    return bits;
  }
  // Sample i of table t of the set with this block name.
  float setSample(const char* name, int t, int i) {
    const float* set = static_cast<const float*>(host.sharedBlocks().find(name));
    return set ? set[t * 2052 + i] : std::nanf("");
  }
  int requests(Instance& m, int opcode) { return m.log().count(CallKind::Request, Side::Audio, opcode); }

  // Plays a saw on voice 1 for a second; its peak.
  float sawPeak(Instance& m) {
    m.setInt(kUnison, 1);
    m.setInt(kWaveform1, kSaw);
    m.setInt(kActive, 1);
    m.announceInputs();
    m.setRecording(true);
    host.run(4410);
    return peak(*m.recorded(kOut1));
  }

  Library library{UNISON_OSCILLATOR_LIBRARY};
  Host host;
};

TEST_F(TableSharing, TheFirstInstanceBuildsAndTheNextOnlyReads) {
  Instance& a = host.addOpen(library, "a");
  EXPECT_EQ(markerBits(), kMarkerBits);
  for (const char* name : kSetNames) EXPECT_EQ(host.sharedBlocks().wordsOf(name), kSetWords) << name;
  EXPECT_EQ(requests(a, HR_SHARED_BLOCK), 11);
  EXPECT_NEAR(setSample("ZQ_OSC_A_SAW_2k", 0, 512), -0.3046857f, 1e-6);
  EXPECT_NEAR(setSample("ZQ_OSC_A_SQUARE_2k", 0, 512), 0.5f / 1.2337, 0.01);

  Instance& b = host.addOpen(library, "b");
  EXPECT_EQ(requests(b, HR_SHARED_BLOCK), 1);  // the marker, found set
  EXPECT_EQ(requests(b, HR_LEAD_INSTANCE), 0);
  EXPECT_GT(sawPeak(b), 0.3f);
}

TEST_F(TableSharing, TablesOutliveTheInstancesInEitherCloseOrder) {
  for (CloseOrder order : {CloseOrder::AudioFirst, CloseOrder::GuiFirst}) {
    Instance& first = host.addOpen(library, "first");
    Instance& second = host.addOpen(library, "second");
    EXPECT_GT(sawPeak(first), 0.3f);
    host.close(first, order);
    EXPECT_GT(sawPeak(second), 0.3f);
    Instance& third = host.addOpen(library, "third");
    host.close(second, order);
    EXPECT_GT(sawPeak(third), 0.3f);
    host.close(third, order);
  }
  EXPECT_EQ(markerBits(), kMarkerBits);
}

TEST_F(TableSharing, AnInstanceTheHostDoesNotNameLeavesTheBuildToTheLead) {
  // The host names "lead", which opens second.
  host.setHandler(Side::Audio, HR_LEAD_INSTANCE, [this](Instance&, const Request& r) {
    Instance* lead = host.find("lead");
    ModuleRecord* record = lead ? lead->audioRecord() : nullptr;
    std::memcpy(r.ptr, &record, sizeof record);
    return std::optional<int>(0);
  });
  Instance& other = host.add(library, "other");
  Instance& lead = host.add(library, "lead");
  other.open();
  EXPECT_NE(markerBits(), kMarkerBits);  // not built, so not marked
  EXPECT_EQ(setSample("ZQ_OSC_A_SAW_2k", 0, 512), 0.0f);
  lead.open();
  EXPECT_EQ(markerBits(), kMarkerBits);
  EXPECT_NEAR(setSample("ZQ_OSC_A_SAW_2k", 0, 512), -0.3046857f, 1e-6);
  EXPECT_GT(sawPeak(other), 0.3f);
}

TEST_F(TableSharing, ALeadThatGoesBeforeOpeningLeavesTheBuildToTheNext) {
  host.setHandler(Side::Audio, HR_LEAD_INSTANCE, [this](Instance& asking, const Request& r) {
    Instance* lead = host.find("lead");
    ModuleRecord* record = lead ? lead->audioRecord() : asking.audioRecord();
    std::memcpy(r.ptr, &record, sizeof record);
    return std::optional<int>(0);
  });
  Instance& lead = host.add(library, "lead");
  Instance& other = host.addOpen(library, "other");
  EXPECT_NE(markerBits(), kMarkerBits);
  host.close(lead);
  EXPECT_GT(sawPeak(other), 0.3f);  // its waveform report builds the sets
  EXPECT_EQ(markerBits(), kMarkerBits);
}

TEST_F(TableSharing, AHostThatNamesNoLeadLetsTheOpeningInstanceBuild) {
  host.setHandler(Side::Audio, HR_LEAD_INSTANCE, [](Instance&, const Request& r) {
    ModuleRecord* none = nullptr;
    std::memcpy(r.ptr, &none, sizeof none);
    return std::optional<int>(0);
  });
  Instance& m = host.addOpen(library, "osc");
  EXPECT_EQ(markerBits(), kMarkerBits);
  EXPECT_GT(sawPeak(m), 0.3f);
}

TEST_F(TableSharing, WithoutSharedBlocksTheLibraryBuildsItsOwn) {
  host.setHandler(Side::Audio, HR_SHARED_BLOCK, [](Instance&, const Request&) {
    return std::optional<int>(0);  // the variable stays null
  });
  Instance& a = host.addOpen(library, "a");
  Instance& b = host.addOpen(library, "b");
  EXPECT_GT(sawPeak(a), 0.3f);
  EXPECT_GT(sawPeak(b), 0.3f);
}

TEST_F(TableSharing, AnotherRateRebuildsThePitchTablesAndLeavesTheSets) {
  Instance& a = host.addOpen(library, "a");
  const float saw = setSample("ZQ_OSC_A_SAW_2k", 100, 77);
  host.setSampleRate(48000.0f);
  Instance& b = host.addOpen(library, "b");
  EXPECT_EQ(requests(b, HR_SHARED_BLOCK), 11);  // asked again for the addresses
  EXPECT_EQ(requests(b, HR_LEAD_INSTANCE), 0);  // but nothing built
  EXPECT_EQ(setSample("ZQ_OSC_A_SAW_2k", 100, 77), saw);
  b.setInt(kUnison, 1);
  b.setAudio(kDetune, 0.0f);
  b.setInt(kActive, 1);
  b.announceInputs();
  b.setRecording(true);
  host.run(48000);
  EXPECT_NEAR(zeroCrossingHz(*b.recorded(kOut1), 48000.0), 440.0, 0.01);
  (void)a;
}

TEST_F(TableSharing, AFreshMarkerFromANewHostIsBuiltAgain) {
  // The library stays loaded while its first host goes: a second host's
  // blocks are new and empty, so its first instance builds them.
  { Instance& a = host.addOpen(library, "a"); (void)a; }
  Host second;
  second.setSampleRate(kRate);
  Instance& b = second.addOpen(library, "b");
  const float* saw = static_cast<const float*>(second.sharedBlocks().find("ZQ_OSC_A_SAW_2k"));
  ASSERT_NE(saw, nullptr);
  EXPECT_NEAR(saw[512], -0.3046857f, 1e-6);
  (void)b;
}

}  // namespace
}  // namespace osc_test
