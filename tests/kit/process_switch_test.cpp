// Selecting the process function: the record follows, and the host hears
// of it once per real change.
#include <gtest/gtest.h>

#include "module_fixture.h"

namespace {

// Both are constants because selection compares function pointers: tests need the same value for
// selecting and for checking the record.
const ProcessFunction kProcessA = processOf<&ProbeModule::processA>();
const ProcessFunction kProcessB = processOf<&ProbeModule::processB>();

using SwitchProcess = ModuleTest;

// A fresh module already runs defaultProcess, so selecting it is no change.
TEST_F(SwitchProcess, SameFunctionSendsNothing) {
  ProbeModule& m = newModule();

  m.switchProcess(&SEModule_base::defaultProcess);

  EXPECT_TRUE(host.calls().empty());
  EXPECT_EQ(m.record()->process_entry, &SEModule_base::defaultProcess);
}

// The second selection repeats the first and must stay silent.
TEST_F(SwitchProcess, NewFunctionSendsExactlyOneProcessChanged) {
  ProbeModule& m = newModule();

  m.switchProcess(kProcessA);
  m.switchProcess(kProcessA);

  const auto calls = host.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].opcode, HR_PROCESS_CHANGED);
  EXPECT_EQ(calls[0].record, m.record());
  EXPECT_EQ(calls[0].index, 0);
  EXPECT_EQ(calls[0].value, 0);
  EXPECT_EQ(calls[0].ptr, nullptr);
  EXPECT_EQ(calls[0].opt, 0.0f);
}

// The log is cleared at each step but the host's calls are not, so the change count accumulates.
// Selecting A, B, B, A gives 1, 2, 2, 3, as the repeated B changes nothing.
TEST_F(SwitchProcess, RecordRunsTheFunctionLastSelected) {
  struct Step {
    ProcessFunction select;
    const char* runs;
    size_t changes_so_far;
  };
  const Step steps[] = {
      {kProcessA, "processA(16, 64)", 1},
      {kProcessB, "processB(16, 64)", 2},
      {kProcessB, "processB(16, 64)", 2},
      {kProcessA, "processA(16, 64)", 3},
  };
  ProbeModule& m = newModule();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.runs);
    log.clear();

    m.switchProcess(s.select);
    // Runs whatever the record points to, which shows that the selected function is really reached
    // and gets start and count unchanged.
    runProcess(m, 16, 64);

    EXPECT_EQ(m.record()->process_entry, s.select);
    EXPECT_EQ(m.currentProcess(), s.select);
    EXPECT_EQ(log, CallLog{s.runs});
    EXPECT_EQ(host.callsOf(HR_PROCESS_CHANGED).size(), s.changes_so_far);
  }
}

// The block has 1024 samples, so silence here doesn't come from an empty range.
TEST_F(SwitchProcess, DefaultProcessDoesNothing) {
  ProbeModule& m = newModule();

  runProcess(m, 0, 1024);

  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(host.calls().empty());
}

}  // namespace
