// The audio side's command table, called through the record as the host does.
#include <gtest/gtest.h>

#include "case_name.h"
#include "module_fixture.h"

namespace {

float g_gain;

struct CommandCase {
  const char* name;
  int opcode;
  int index;
  int value;
  int ptr;
  float opt;
  int result;
  CallLog log;
  PRINTS_AS_ITS_NAME(CommandCase)
};

const CommandCase kCommandCases[] = {
    {"OpenRunsModuleOpen", MC_OPEN, 0, 0, 0, 0.0f, 0, {"moduleOpen"}},
    {"SampleRateAnswersZero", MC_SAMPLE_RATE, 0, 96000, 0, 48000.0f, 0, {}},
    {"BlockSizeAnswersZero", MC_BLOCK_SIZE, 0, 256, 0, 512.0f, 0, {}},
    {"NoticeWithIndexZeroCallsNoticeOnly", MC_HOST_NOTICE, 0, 0, 0, 0.0f, 0, {"hostNotice"}},
    {"NoticeWithNegativeIndexCallsNoticeOnly", MC_HOST_NOTICE, -2, 0, 0, 0.0f, 0, {"hostNotice"}},
    {"NoticeWithIndexCallsBothInOrder", MC_HOST_NOTICE, 3, 0, 0, 0.0f, 0, {"hostNotice", "hostNoticeIndex(3)"}},
    {"GuiMessagePassesValueIndexPtr", MC_GUI_MESSAGE, 5, 7, 0x1234, 0.0f, 0,
     {"guiMessage(value 7, index 5, ptr 0x1234)"}},
    {"OpcodeFourIsNotACommand", 4, 1, 1, 0x10, 1.0f, 0, {}},
    {"OpcodeFiveIsNotACommand", 5, 1, 1, 0x10, 1.0f, 0, {}},
    {"OpcodeNineIsNotACommand", 9, 1, 1, 0x10, 1.0f, 0, {}},
    {"OpcodeElevenIsNotACommand", 11, 1, 1, 0x10, 1.0f, 0, {}},
    {"OpcodeFourteenIsNotACommand", 14, 1, 1, 0x10, 1.0f, 0, {}},
    {"LargeOpcodeIsNotACommand", 0x7FFFFFFF, 1, 1, 0x10, 1.0f, 0, {}},
    {"NegativeOpcodeIsNotACommand", -1, 1, 1, 0x10, 1.0f, 0, {}},
};

class Commands : public ModuleTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(Commands, Answer) {
  const CommandCase& c = GetParam();
  ProbeModule& m = newModule({inputPin(DT_FVALUE, &g_gain)});

  EXPECT_EQ(moduleCommand(m, c.opcode, c.index, c.value, fakeAddress(c.ptr), c.opt), c.result);

  EXPECT_EQ(log, c.log);
}

INSTANTIATE_TEST_SUITE_P(Cases, Commands, testing::ValuesIn(kCommandCases), CaseName());

using CommandEffects = ModuleTest;

TEST_F(CommandEffects, SampleRateComesFromOptAndBlockSizeFromValue) {
  struct Case {
    int opcode;
    int value;
    float opt;
    float rate;
    int block_size;
  };
  const Case cases[] = {
      {-1, 0, 0.0f, 44100.0f, 1024},  // nothing sent yet
      {MC_SAMPLE_RATE, 96000, 48000.0f, 48000.0f, 1024},
      {MC_BLOCK_SIZE, 256, 512.0f, 44100.0f, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("opcode " + std::to_string(c.opcode));
    ProbeModule& m = newModule();

    moduleCommand(m, c.opcode, 0, c.value, nullptr, c.opt);

    EXPECT_EQ(m.currentSampleRate(), c.rate);
    EXPECT_EQ(m.currentBlockSize(), c.block_size);
  }
}

TEST_F(CommandEffects, CloseAnswersOneAfterTheObjectIsGone) {
  ProbeModule& m = newModule();
  ModuleRecord* record = m.record();
  giveUpModule();

  EXPECT_EQ(record->command_entry(record, MC_CLOSE, 0, 0, nullptr, 0.0f), 1);

  EXPECT_EQ(log, (CallLog{"moduleClose", "~ProbeModule"}));
}

TEST_F(CommandEffects, PinPropertiesFillTheHostsRecordForADescribedIndex) {
  ProbeModule& m = newModule({inputPin(DT_FVALUE), outputPin(DT_FVALUE, &g_gain, IO_SETTING_CHOICE)});
  SEPinProperties p{};

  EXPECT_EQ(moduleCommand(m, MC_PIN_PROPERTIES, 1, 0, &p), 1);

  EXPECT_EQ(p.bound_variable, &g_gain);
  EXPECT_EQ(p.direction, DR_OUT);
  EXPECT_EQ(p.datatype, DT_FVALUE);
  EXPECT_EQ(p.flags, IO_SETTING_CHOICE);
}

TEST_F(CommandEffects, PinPropertiesAnswerZeroForAnIndexNotDescribed) {
  const int indices[] = {2, 3, -1, 0x7FFFFFFF};
  for (const int index : indices) {
    SCOPED_TRACE("index " + std::to_string(index));
    ProbeModule& m = newModule({inputPin(DT_FVALUE), outputPin(DT_FVALUE)});
    SEPinProperties p{};

    EXPECT_EQ(moduleCommand(m, MC_PIN_PROPERTIES, index, 0, &p), 0);

    EXPECT_EQ(m.queried, std::vector<int>{index});
  }
}

TEST_F(CommandEffects, PinPropertiesWithoutARecordAnswerZeroAndAskNothing) {
  ProbeModule& m = newModule({inputPin(DT_FVALUE)});

  EXPECT_EQ(moduleCommand(m, MC_PIN_PROPERTIES, 0, 0, nullptr), 0);

  EXPECT_TRUE(m.queried.empty());
}

TEST_F(CommandEffects, ProcessInfoDescribesWhereTheProcessReferenceLives) {
  ProbeModule& m = newModule();

  const int answer = moduleCommand(m, MC_PROCESS_INFO);

  const auto* info = intToAddress<ProcessInfo>(answer);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->one, 1);
  EXPECT_EQ(info->reference_size, 4);
  EXPECT_EQ(info->zero, 0);
  const auto* object = reinterpret_cast<const char*>(&m);
  const auto* where = static_cast<const char*>(info->reference_address);
  ASSERT_TRUE(where >= object && where + 4 <= object + sizeof m);
  // The word it names is the process reference: it follows switchProcess.
  const auto& reference = *static_cast<const ProcessFunction*>(info->reference_address);
  EXPECT_EQ(reference, &SEModule_base::defaultProcess);
  m.switchProcess(processOf<&ProbeModule::processA>());
  EXPECT_EQ(reference, processOf<&ProbeModule::processA>());
}

TEST_F(CommandEffects, ProcessInfoIsOneRecordRewrittenForEachObject) {
  CallLog other_log;
  ProbeModule first(&FakeHost::callback, &log);
  ProbeModule second(&FakeHost::callback, &other_log);

  const int a = moduleCommand(first, MC_PROCESS_INFO);
  const void* first_reference = intToAddress<ProcessInfo>(a)->reference_address;
  const int b = moduleCommand(second, MC_PROCESS_INFO);

  EXPECT_EQ(a, b);
  EXPECT_NE(intToAddress<ProcessInfo>(b)->reference_address, first_reference);
}

}  // namespace
