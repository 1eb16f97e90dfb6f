// Every built module library against what the host relies on: its exports,
// properties, records, pin descriptions and a whole life in both close orders.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "built_modules.h"
#include "module_table.h"
#include "testhost/host.h"

namespace {

using namespace testhost;

// A word left alone reads 0xA5A5A5A5, so a module that writes a zero is caught too, which a zeroed
// record would hide.
constexpr unsigned char kCanary = 0xA5;

// Each test gets its own loaded library and the table row of its module. A Host made in a test
// body goes out of scope before the fixture does, so the library outlives it.
class Conformance : public ::testing::TestWithParam<BuiltModule> {
 protected:
  void SetUp() override {
    // A failed ASSERT here makes gtest skip the test body, so the tests use expect without a null
    // check of their own.
    ASSERT_TRUE(library.load(GetParam().path)) << library.error();
    expect = findExpectation(GetParam().name);
    ASSERT_NE(expect, nullptr) << "no expectation for " << GetParam().name;
  }

  Library library;
  const ModuleExpectation* expect = nullptr;
};

// A properties record with canary bytes everywhere, and room past the six words.
struct CanaryRecord {
  // The tail comes after props, so a module that writes past the record's words lands in it and
  // tailUntouched sees the change.
  ModuleProperties props;
  unsigned char tail[40];
  CanaryRecord() { std::memset(this, kCanary, sizeof *this); }
  bool wordUntouched(const void* field) const {
    const auto* bytes = static_cast<const unsigned char*>(field);
    // Four bytes cover an int or a 32-bit pointer. They are compared as bytes, so a pointer field
    // still holding the canary is never followed.
    for (int i = 0; i < 4; ++i)
      if (bytes[i] != kCanary) return false;
    return true;
  }
  bool tailUntouched() const {
    for (unsigned char b : tail)
      if (b != kCanary) return false;
    return true;
  }
};

TEST_P(Conformance, PropertiesFillOnlyTheirWordsForIndexZero) {
  CanaryRecord r;
  ASSERT_EQ(library.properties(0, &r.props), 1);
  EXPECT_STREQ(r.props.title_text, expect->title);
  EXPECT_STREQ(r.props.ident_text, expect->ident);
  ASSERT_NE(r.props.about_text, nullptr);
  EXPECT_GT(std::strlen(r.props.about_text), 0u);
  EXPECT_EQ(r.props.sdk_revision, expect->sdk_revision);
  // A 0 in the table stands for a word the module must not write, so the canary is checked in
  // place of a value.
  if (expect->view_bits)
    EXPECT_EQ(r.props.view_bits, expect->view_bits);
  else
    EXPECT_TRUE(r.wordUntouched(&r.props.view_bits));
  if (expect->option_bits)
    EXPECT_EQ(r.props.option_bits, expect->option_bits);
  else
    EXPECT_TRUE(r.wordUntouched(&r.props.option_bits));
  EXPECT_TRUE(r.tailUntouched());
}

// A module with early_revision set, such as allpass_filter, still leaves its revision 2230 in the
// record while it refuses the index, because it writes that word before it tests the index.
TEST_P(Conformance, PropertiesOfOtherIndicesAnswerZeroAndWriteAtMostTheRevision) {
  for (int index : {1, -1, 2}) {
    CanaryRecord r;
    EXPECT_EQ(library.properties(index, &r.props), 0) << index;
    EXPECT_TRUE(r.wordUntouched(&r.props.title_text));
    EXPECT_TRUE(r.wordUntouched(&r.props.ident_text));
    EXPECT_TRUE(r.wordUntouched(&r.props.about_text));
    EXPECT_TRUE(r.wordUntouched(&r.props.option_bits));
    EXPECT_TRUE(r.wordUntouched(&r.props.view_bits));
    if (expect->early_revision)
      EXPECT_EQ(r.props.sdk_revision, expect->sdk_revision);
    else
      EXPECT_TRUE(r.wordUntouched(&r.props.sdk_revision));
    EXPECT_TRUE(r.tailUntouched());
  }
  // A null record must be refused even for the index that is otherwise answered.
  EXPECT_EQ(library.properties(0, nullptr), 0);
}

TEST_P(Conformance, MakeModuleAnswersOnlyIndexZeroWithKindOneOrTwo) {
  struct Case {
    int index, kind;
    bool answers;
  };
  // Kind 1 gives the audio record and kind 2 the GUI record, so {0, 2} is answered only by a
  // module with a GUI. Kinds 0 and 3 lie just outside the range on either side.
  const Case cases[] = {{0, 1, true},  {0, 2, expect->has_gui}, {1, 1, false}, {-1, 1, false},
                        {0, 0, false}, {0, 3, false},           {1, 2, false}};
  for (const Case& c : cases) {
    void* record = library.makeModule(c.index, c.kind, nullptr, 7);
    EXPECT_EQ(record != nullptr, c.answers) << c.index << "," << c.kind;
    if (!record) continue;
    // Close what was made; with no host callback nothing else can run.
    if (c.kind == 1) {
      auto* m = static_cast<ModuleRecord*>(record);
      EXPECT_EQ(m->command_entry(m, MC_CLOSE, 0, 0, nullptr, 0.0f), 1);
    } else {
      auto* g = static_cast<GuiRecord*>(record);
      EXPECT_EQ(g->command_entry(g, GC_CLOSE, 0, 0, nullptr, 0.0f), 1);
    }
  }
}

TEST_P(Conformance, RecordsCarryTheirSignaturesCookieAndObject) {
  auto* m = static_cast<ModuleRecord*>(library.makeModule(0, 1, nullptr, 0x1234));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->signature, 0x5345507B);
  EXPECT_EQ(m->layout_version, 1);
  EXPECT_EQ(m->host_cookie, 0x1234);
  EXPECT_NE(m->object_ptr, nullptr);
  EXPECT_EQ(m->reserved16, 0);
  EXPECT_NE(m->command_entry, nullptr);
  EXPECT_NE(m->process_entry, nullptr);
  EXPECT_NE(m->event_entry, nullptr);
  for (int w : m->reserved32) EXPECT_EQ(w, 0);
  // The process info names the object's own process reference.
  auto* info = intToAddress<ProcessInfo>(m->command_entry(m, MC_PROCESS_INFO, 0, 0, nullptr, 0));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->one, 1);
  EXPECT_EQ(info->reference_size, 4);
  // reference_address points at the place where the process function's address is kept, not at the
  // function, hence the cast to a pointer to ProcessFunction and the dereference.
  EXPECT_EQ(*static_cast<ProcessFunction*>(info->reference_address), m->process_entry);
  EXPECT_EQ(m->command_entry(m, MC_CLOSE, 0, 0, nullptr, 0.0f), 1);

  if (!expect->has_gui) return;
  auto* g = static_cast<GuiRecord*>(library.makeModule(0, 2, nullptr, 0x4321));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->signature, 0x5345504D);
  EXPECT_EQ(g->layout_version, 1);
  EXPECT_EQ(g->host_cookie, 0x4321);
  EXPECT_NE(g->object_ptr, nullptr);
  EXPECT_NE(g->command_entry, nullptr);
  for (int w : g->reserved20) EXPECT_EQ(w, 0);
  EXPECT_EQ(g->command_entry(g, GC_CLOSE, 0, 0, nullptr, 0.0f), 1);
}

TEST_P(Conformance, PinDescriptionsUseKnownCodesAndFlagCombinations) {
  Host host;
  Instance& i = host.add(library, "m");
  EXPECT_EQ(i.queryPins(), expect->descriptions);
  const std::set<int> directions = {DR_INPUT, DR_OUT, DR_SETTING};
  const std::set<int> datatypes = {DT_CHOICE, DT_STRING, DT_MIDI_STREAM, DT_SWITCH,
                                   DT_FSAMPLE, DT_FVALUE, DT_IVALUE};
  const std::set<int> flag_sets = {0, 0x10, 0x400, 0x4000, 0x8400, 0x8500, 0x10400, 0x28500};
  std::vector<int> listed_by_gui;
  for (const PinDescription& d : i.descriptions()) {
    SCOPED_TRACE(d.property);
    EXPECT_FALSE(d.label.empty());
    EXPECT_TRUE(directions.count(d.direction));
    EXPECT_TRUE(datatypes.count(d.datatype));
    // IO_REPEATING is masked out first because it may come on top of a listed combination, for
    // example 0x10 with the repeating bit.
    EXPECT_TRUE(flag_sets.count(d.flags & ~IO_REPEATING)) << std::hex << d.flags;
    if (d.datatype == DT_CHOICE) {
      // A choice pin of the GUI side alone may get its list from the GUI
      // side instead (GR_SET_PIN_CHOICES); a choice output carries a bare
      // number and may have none; every other one describes it.
      if (d.type_hint.empty() && isGuiOnly(d.flags) && expect->has_gui) {
        // Only noted here: a list from the GUI side can be seen only once that side runs, so the
        // end of the test opens both sides and looks again.
        listed_by_gui.push_back(d.property);
      } else if (d.direction != DR_OUT) {
        EXPECT_FALSE(d.type_hint.empty());
      }
    }
    if (d.datatype == DT_MIDI_STREAM) {
      EXPECT_EQ(d.bound_variable, nullptr);
    }
  }
  // One past the last description answers 0.
  SEPinProperties p{};
  EXPECT_EQ(i.audioCommand(MC_PIN_PROPERTIES, expect->descriptions, 0, &p), 0);
  EXPECT_EQ(i.audioCommand(MC_PIN_PROPERTIES, 0, 0, nullptr), 0);

  if (listed_by_gui.empty()) return;
  i.open();
  i.openGui();
  for (const int property : listed_by_gui) {
    SCOPED_TRACE(property);
    ASSERT_NE(i.guiPin(property), nullptr);
    EXPECT_FALSE(i.guiPin(property)->choices.empty());
  }
}

// Takes a module through four blocks, a click, a mouse move and a fifth block, then closes it in
// the given order. Each side that exists must answer 1 and the host must have noted no fault.
void liveAndClose(Library& library, CloseOrder order) {
  Host host;
  Instance& i = host.addOpen(library, "m");
  i.announceInputs();
  host.run(host.blockSize() * 4);
  i.mouseDown(5, 5);
  i.mouseUp(5, 5);
  i.mouseMove(6, 6);
  host.run(host.blockSize());
  // Read before the close, so that nothing is asked of the instance afterwards.
  const bool had_gui = i.hasGui();
  CloseResult closed = host.close(i, order);
  EXPECT_EQ(closed.audio_answer, 1);
  EXPECT_EQ(closed.gui_answer, had_gui ? 1 : 0);
  // gtest evaluates the streamed message only when the check fails, so front() is never called on
  // an empty list.
  EXPECT_TRUE(closed.faults.empty()) << closed.faults.front();
}

TEST_P(Conformance, LivesAndClosesAudioSideFirst) { liveAndClose(library, CloseOrder::AudioFirst); }

TEST_P(Conformance, LivesAndClosesGuiSideFirst) { liveAndClose(library, CloseOrder::GuiFirst); }

TEST_P(Conformance, OpensRunsAndClosesWithoutAHostCallback) {
  auto* m = static_cast<ModuleRecord*>(library.makeModule(0, 1, nullptr, 1));
  ASSERT_NE(m, nullptr);
  m->command_entry(m, MC_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
  m->command_entry(m, MC_BLOCK_SIZE, 0, 64, nullptr, 0.0f);
  SEPinProperties p{};
  m->command_entry(m, MC_PIN_PROPERTIES, 0, 0, &p, 0.0f);
  m->command_entry(m, MC_OPEN, 0, 0, nullptr, 0.0f);
  HostEvent e{0, EV_PIN_STATUS, PS_ONE_CHANGE, 0, 0, 0};
  // The event and process entries take object_ptr, while command_entry takes the record itself.
  // The 64 samples processed next match the block size sent above.
  m->event_entry(m->object_ptr, &e);
  m->process_entry(m->object_ptr, 0, 64);
  EXPECT_EQ(m->command_entry(m, MC_CLOSE, 0, 0, nullptr, 0.0f), 1);

  if (!expect->has_gui) return;
  auto* g = static_cast<GuiRecord*>(library.makeModule(0, 2, nullptr, 2));
  ASSERT_NE(g, nullptr);
  g->command_entry(g, GC_OPEN, 0, 0, nullptr, 0.0f);
  g->command_entry(g, GC_PIN_CHANGED, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(g->command_entry(g, GC_CLOSE, 0, 0, nullptr, 0.0f), 1);
}

// gtest needs these names to be unique and made of letters, digits and underscores, so a module
// name with a dash would not do.
std::string moduleName(const ::testing::TestParamInfo<BuiltModule>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Modules, Conformance, ::testing::ValuesIn(kBuiltModules), moduleName);

}  // namespace
