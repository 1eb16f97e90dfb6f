// The records the host reads by offset, as construction leaves them.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <tuple>

#include "gui_fixture.h"
#include "module_fixture.h"

namespace {

// The record as the host sees it: 32-bit little-endian words.
template <class Record>
std::vector<int32_t> wordsOf(const Record& record) {
  // One element per four bytes, so the record's size must be a multiple of four for the copy to
  // fit. Copying the bytes avoids reading the record through a pointer of the wrong type.
  std::vector<int32_t> words(sizeof record / 4);
  std::memcpy(words.data(), &record, sizeof record);
  return words;
}

int code(const void* f) { return addressToInt(f); }

// Negative values and INT_MIN are included because the cookie must reach the record bit for bit.
const int kCookies[] = {0, 1, -1, 0x12345678, INT_MIN};

TEST(ModuleRecordLayout, HoldsSignatureCookieObjectAndEntries) {
  for (const int cookie : kCookies) {
    SCOPED_TRACE("cookie " + std::to_string(cookie));
    CallLog log;
    ProbeModule m(&FakeHost::callback, &log, {}, cookie);
    const ModuleRecord& r = *m.record();

    // Twelve words, so a field added, removed or moved breaks the comparison. The command and
    // event entries are compared with the record's own fields, which fixes only their position;
    // that they are set at all is checked separately below.
    const std::vector<int32_t> expected = {
        0x5345507B,
        1,
        cookie,
        addressToInt(static_cast<SEModule_base*>(&m)),
        0,
        code(reinterpret_cast<const void*>(r.command_entry)),
        code(reinterpret_cast<const void*>(&SEModule_base::defaultProcess)),
        code(reinterpret_cast<const void*>(r.event_entry)),
        0, 0, 0, 0,
    };
    EXPECT_EQ(wordsOf(r), expected);
    EXPECT_NE(r.command_entry, nullptr);
    EXPECT_NE(r.event_entry, nullptr);
  }
}

// The record is part of the module, so a pointer from record() lasts only as long as the object
// does.
TEST(ModuleRecordLayout, LivesInsideTheObject) {
  CallLog log;
  ProbeModule m(&FakeHost::callback, &log);
  const auto* object = reinterpret_cast<const char*>(&m);
  const auto* record = reinterpret_cast<const char*>(m.record());

  EXPECT_TRUE(record >= object && record + sizeof(ModuleRecord) <= object + sizeof m);
}

// The order differs from the module's record: here word 2 is the command entry and word 3 the
// cookie, whereas there the cookie is word 2. The record has ten words and holds no process or
// event entry.
TEST(GuiRecordLayout, PutsTheCommandEntryBeforeTheCookie) {
  for (const int cookie : kCookies) {
    SCOPED_TRACE("cookie " + std::to_string(cookie));
    CallLog log;
    ProbeGui gui(&FakeHost::callback, &log, cookie);
    const GuiRecord& r = *gui.record();

    const std::vector<int32_t> expected = {
        0x5345504D,
        1,
        code(reinterpret_cast<const void*>(r.command_entry)),
        cookie,
        addressToInt(static_cast<SEGUI_base*>(&gui)),
        0, 0, 0, 0, 0,
    };
    EXPECT_EQ(wordsOf(r), expected);
    EXPECT_NE(r.command_entry, nullptr);
  }
}

// These values hold until the host says otherwise, so a module can be asked for them before it is
// opened.
TEST(FreshModule, StartsAt44100HzWith1024SamplesAndNoPins) {
  CallLog log;
  ProbeModule m(&FakeHost::callback, &log);

  EXPECT_EQ(m.currentSampleRate(), 44100.0f);
  EXPECT_EQ(m.currentBlockSize(), 1024);
  EXPECT_EQ(m.pinCount(), 0);
  EXPECT_EQ(m.currentProcess(), &SEModule_base::defaultProcess);
}

// The host learns of an object through its record, so neither constructor may call back before the
// caller has that record.
TEST(FreshObjects, ConstructionSendsNoRequest) {
  FakeHost host;
  CallLog log;
  ProbeModule m(&FakeHost::callback, &log);
  ProbeGui gui(&FakeHost::callback, &log);

  EXPECT_TRUE(host.calls().empty());
  EXPECT_TRUE(log.empty());
}

// Both sides send the same opcode but different arguments. A swapped argument or the other side's
// record would therefore show.
TEST(HostRequests, EachSidePassesItsOwnRecordAndTheFiveArguments) {
  FakeHost host;
  host.answer(40, 99);
  CallLog log;
  ProbeModule m(&FakeHost::callback, &log);
  ProbeGui gui(&FakeHost::callback, &log);
  int word = 0;

  EXPECT_EQ(m.HostRequest(40, 1, 2, &word, 0.5f), 99);
  EXPECT_EQ(gui.HostRequest(40, 3, 4, &word, 1.5f), 99);

  ASSERT_EQ(host.calls().size(), 2u);
  const HostCall& a = host.calls()[0];
  const HostCall& g = host.calls()[1];
  EXPECT_EQ(a.record, m.record());
  EXPECT_EQ(g.record, gui.record());
  EXPECT_EQ(std::make_tuple(a.opcode, a.index, a.value, a.ptr, a.opt),
            std::make_tuple(40, 1, 2, static_cast<void*>(&word), 0.5f));
  EXPECT_EQ(std::make_tuple(g.opcode, g.index, g.value, g.ptr, g.opt),
            std::make_tuple(40, 3, 4, static_cast<void*>(&word), 1.5f));
}

TEST(HostRequests, SampleClockIsTheHostsAnswerToARequestWithNoArguments) {
  FakeHost host;
  host.answer(HR_SAMPLE_CLOCK, 123456);
  CallLog log;
  ProbeModule m(&FakeHost::callback, &log);

  EXPECT_EQ(m.SampleClock(), 123456);

  const HostCall& c = host.calls().at(0);
  EXPECT_EQ(std::make_tuple(c.opcode, c.index, c.value, c.ptr, c.opt),
            std::make_tuple(static_cast<int>(HR_SAMPLE_CLOCK), 0, 0, nullptr, 0.0f));
}

// With no callback a request answers 0 instead of calling through null. Opening then sees a pin
// count of 0 and creates no pins, even though the module describes one.
TEST(HostRequests, AudioSideWithoutACallbackAnswersZero) {
  CallLog log;
  ProbeModule m(nullptr, &log, {inputPin(DT_FVALUE)});

  EXPECT_EQ(m.HostRequest(HR_PIN_COUNT), 0);
  EXPECT_EQ(m.SampleClock(), 0);
  moduleCommand(m, MC_OPEN);
  EXPECT_EQ(m.pinCount(), 0);
}

}  // namespace
