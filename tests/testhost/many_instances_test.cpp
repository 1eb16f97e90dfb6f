// Several instances of several libraries in one host, made, opened and
// closed in any order and either side first, as a host does: what stays
// keeps running and answering.
#include "fake_module.h"

namespace testhost_tests {
namespace {

// Runs instances of three libraries in shared hosts and removes them piece by piece. The first
// test closes six whole instances in several orders, running the rest after each removal to see
// that they still process, pass on text and report no faults. The other two close just one side of
// an instance and check that the remaining side works and that a side already closed answers 0.
class ManyInstances : public FakeModules {
 protected:
  void SetUp() override {
    FakeModules::SetUp();
    ASSERT_TRUE(redirect.loaded()) << redirect.error();
    ASSERT_TRUE(extractor.loaded()) << extractor.error();
  }
  static int processCalls(Instance& i) { return static_cast<int>(i.log().processCalls().size()); }

  Library redirect{TEXT_REDIRECT_LIBRARY};
  Library extractor{FILENAME_EXTRACTOR_LIBRARY};
};

constexpr int kRedirectIn = 0, kRedirectOut = 2;

TEST_F(ManyInstances, CloseInAnyOrderEitherSideFirst) {
  // Each row is a permutation of the indices into all: forward, backward and two mixed.
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {2, 5, 0, 3, 1, 4}, {3, 0, 4, 1, 5, 2}};
  for (size_t o = 0; o < orders.size(); ++o) {
    Host h;
    h.setBlockSize(32);
    std::vector<Instance*> all;
    // Interleaved libraries; some opened only after others ran.
    all.push_back(&h.addOpen(fake, "f0"));
    // Only added here, so the first run takes place with an unopened instance in the host.
    all.push_back(&h.add(redirect, "r0"));
    all.push_back(&h.addOpen(fake, "f1"));
    h.run(64);
    all[1]->openGui(0);  // the panel before the audio side
    all[1]->open();
    all.push_back(&h.addOpen(extractor, "e0"));
    all.push_back(&h.addOpen(redirect, "r1"));
    all.push_back(&h.addOpen(fake, "f2"));
    ASSERT_TRUE(h.connect(*all[0], kMidiOut, *all[2], kMidiIn));
    // f0 may echo one generation, with no delay. f1 keeps its limit of 0, so the echo stops there.
    all[0]->setInt(kEchoLimit, 1);
    all[0]->sendMidi(kMidiIn, h.clock() + 5, 0x643C90);
    h.run(64);
    // f1 gets the echo, not the original: 0x643C90 with 1 added in the top byte.
    EXPECT_EQ(all[2]->log().events().back().event.value1, 0x01643C90) << "order " << o;

    std::vector<bool> closed(all.size(), false);
    for (size_t k = 0; k < orders[o].size(); ++k) {
      const int gone = orders[o][k];
      // Alternates with the step, so each order mixes both ways of closing.
      const CloseOrder how = k % 2 ? CloseOrder::GuiFirst : CloseOrder::AudioFirst;
      const CloseResult r = h.close(*all[static_cast<size_t>(gone)], how);
      EXPECT_EQ(r.audio_answer, 1) << "order " << o << " instance " << gone;
      EXPECT_EQ(r.gui_answer, 1) << "order " << o << " instance " << gone;
      // The message is evaluated only when the check fails, and then the list has a first entry.
      EXPECT_TRUE(r.faults.empty()) << "order " << o << " instance " << gone << ": " << r.faults[0];
      // From here on this flag guards the pointer in all, which must not be used once its instance
      // is closed.
      closed[static_cast<size_t>(gone)] = true;

      // Whatever is left still runs and answers.
      std::vector<int> before;
      // Closed instances get a 0 so that before keeps the same indices as all.
      for (size_t i = 0; i < all.size(); ++i)
        before.push_back(closed[i] ? 0 : processCalls(*all[i]));
      // The text carries the step number, so output left from an earlier round can't pass for this
      // one's.
      for (size_t i = 0; i < all.size(); ++i)
        if (!closed[i] && all[i]->library().path() == redirect.path())
          all[i]->setText(kRedirectIn, "after " + std::to_string(k));
      h.run(64);
      for (size_t i = 0; i < all.size(); ++i) {
        if (closed[i]) continue;
        // Fake modules are judged by process calls, which must grow in each run. The redirects can
        // sleep between texts, so they are judged by the text they send.
        if (all[i]->library().path() == fake.path()) {
          EXPECT_GT(processCalls(*all[i]), before[i]) << "order " << o << " instance " << i;
        }
        if (all[i]->library().path() == redirect.path()) {
          EXPECT_EQ(all[i]->textOutputs().back().text, "after " + std::to_string(k));
        }
        EXPECT_TRUE(all[i]->faults().empty()) << all[i]->name();
      }
    }
    EXPECT_TRUE(h.instances().empty());
  }
}

TEST_F(ManyInstances, APanelClosedAloneLeavesTheAudioRunning) {
  host.setBlockSize(32);
  // Delay 3 and limit 1: the note at 40 must come out once, at 43.
  Instance& f = openEcho("f", 3, 1);
  EXPECT_EQ(host.closeGui(f), 1);
  // The panel is already gone, so there is nothing left to answer 1.
  EXPECT_EQ(host.closeGui(f), 0);
  f.sendMidi(kMidiIn, 40, 0x643C90);
  host.run(64);
  EXPECT_EQ(f.midiOutputs().size(), 1u);
  EXPECT_EQ(f.midiOutputs()[0].clock, 43);
  const size_t calls = f.log().processCalls().size();

  EXPECT_EQ(host.closeAudio(f), 1);
  // Clock 80 falls inside the next run, yet with no audio side the number of process calls must
  // not change.
  f.sendMidi(kMidiIn, 80, 0x643C90);
  host.run(64);
  EXPECT_EQ(f.log().processCalls().size(), calls);
  // Closing both sides separately does not remove the instance. It stays listed until close, which
  // then finds no side to ask and reports 0 for both.
  EXPECT_EQ(host.instances().size(), 1u);
  const CloseResult r = host.close(f);
  EXPECT_EQ(r.audio_answer, 0);
  EXPECT_EQ(r.gui_answer, 0);
  EXPECT_TRUE(host.instances().empty());
}

TEST_F(ManyInstances, AnAudioSideClosedAloneLeavesThePanelAnswering) {
  Instance& r = host.addOpen(redirect, "r");
  Instance& f = openFake("f");
  // Wired to itself, so f's audio side goes while both ends of a wire are its own.
  host.connect(f, kMidiOut, f, kMidiIn);
  EXPECT_EQ(host.closeAudio(r), 1);
  // The panel copies its input to its output pin without an audio side.
  EXPECT_TRUE(r.setGuiText(kRedirectIn, "still here"));
  EXPECT_EQ(r.guiText(1), "still here");
  EXPECT_EQ(host.closeAudio(f), 1);
  // Neither instance has an audio side now, and the run must still complete without faults.
  host.run(64);
  EXPECT_EQ(host.closeGui(r), 1);
  EXPECT_EQ(host.closeGui(f), 1);
  EXPECT_TRUE(r.faults().empty());
  EXPECT_TRUE(f.faults().empty());
}

}  // namespace
}  // namespace testhost_tests
