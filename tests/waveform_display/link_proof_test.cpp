// A link input that does not carry a listed bank: silence as -0.0, an audio
// signal, NaN. The display reads nothing through it, asks for no load and
// shows the empty window; a real bank on the link afterwards still works.

#include <iterator>
#include <vector>

#include "display_fixture.h"

namespace waveform_test {
namespace {

const uint32_t kHostileLinks[] = {0x80000000u, 0x3F800000u, 0xBF800000u, 0x7FC00000u, 0xFFC00000u,
                                  0x7F7FFFFFu, 0x00000001u, 0x007FFFFFu, 0x7F800000u, 0xFF800000u,
                                  0x7FA00000u};

class LinkProof : public DisplayTest {
 protected:
  void feedLink(Instance& d, uint32_t bits) {
    d.setAudio(kLink, 0.0f);
    d.pin(kLink)->word = static_cast<int32_t>(bits);
    d.sendStatus(kLink, PS_ONE_CHANGE);
    host.run(host.blockSize());
    host.run(host.blockSize());
  }
};

TEST_F(LinkProof, AValueNoLoaderListedIsNoBank) {
  Instance& loader = openLoader();
  loadSlot(loader, 0, file("ramp.wav", rampFile(1000)));
  ASSERT_NE(bankSlot(0).state_word, -1);
  const auto real = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&bankSlot(0)));

  // A copy of the loaded bank's records in memory of the test's own: it
  // looks like a bank, but no loader listed it.
  std::vector<SlotInfo> copy(&bankSlot(0), &bankSlot(0) + kSlotCount + 1);
  std::vector<uint32_t> values(std::begin(kHostileLinks), std::end(kHostileLinks));
  values.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(copy.data())));

  for (const uint32_t bits : values) {
    SCOPED_TRACE(::testing::Message() << std::hex << bits);
    Instance& d = openDisplay(nullptr, "hostile", false, true);
    feedLink(d, bits);
    d.setInt(kSampleNumber, 0);
    d.sendStatus(kSampleNumber, PS_ONE_CHANGE);
    host.run(host.blockSize());
    EXPECT_EQ(loadRequests(d), 0);
    EXPECT_EQ(lastWindow(d).first, kNoWindow);  // the empty form sent at open, nothing since

    // The loader's own bank on the same input: loaded and shown.
    feedLink(d, real);
    EXPECT_EQ(loadRequests(d), 1);
    host.run(host.blockSize());
    EXPECT_NE(lastWindow(d).first, kNoWindow);
    EXPECT_EQ(waveRecord().frame_count, 1000);
    host.close(d);
  }
}

}  // namespace
}  // namespace waveform_test
