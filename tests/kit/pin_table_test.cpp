// Pin descriptions answered from a module's table.
#include <gtest/gtest.h>

#include "common/pin_table.h"
#include "host_interface/se_module_base.h"

namespace {

struct TableModule {
  float gain_ = 0.0f;
  int16_t mode_ = 0;
};

const PinSpec<TableModule> kPins[] = {
    {"Gain", DR_INPUT, DT_FVALUE, "5", "10,0,10,0", 0, bind<&TableModule::gain_>},
    {"Mode", DR_INPUT, DT_CHOICE, "1", "OFF,ON", IO_SETTING_CHOICE, bind<&TableModule::mode_>},
    {"Out", DR_OUT, DT_FSAMPLE, "0", nullptr, IO_UI_COMMUNICATION | IO_BOTH_SIDES, nullptr},
};

TEST(DescribePin, FillsTheRecordFromTheTableEntry) {
  TableModule m;
  struct Case {
    int index;
    void* bound;
    int direction;
    int datatype;
    const char* label;
    const char* initial;
    const char* hint;
    int flags;
  };
  const Case cases[] = {
      {0, &m.gain_, DR_INPUT, DT_FVALUE, "Gain", "5", "10,0,10,0", 0},
      {1, &m.mode_, DR_INPUT, DT_CHOICE, "Mode", "1", "OFF,ON", IO_SETTING_CHOICE},
      {2, nullptr, DR_OUT, DT_FSAMPLE, "Out", "0", nullptr, IO_UI_COMMUNICATION | IO_BOTH_SIDES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    SEPinProperties p{};

    EXPECT_TRUE(describePin(kPins, m, c.index, &p));

    EXPECT_EQ(p.bound_variable, c.bound);
    EXPECT_EQ(p.direction, c.direction);
    EXPECT_EQ(p.datatype, c.datatype);
    EXPECT_STREQ(p.label, c.label);
    EXPECT_STREQ(p.initial_value, c.initial);
    EXPECT_EQ(p.type_hint, c.hint);
    EXPECT_EQ(p.flags, c.flags);
  }
}

TEST(DescribePin, EntryWithoutAHintLeavesTheHostsHintAndTheReservedWord) {
  TableModule m;
  const char host_hint[] = "host";
  SEPinProperties p{};
  p.type_hint = host_hint;
  p.reserved = 77;

  EXPECT_TRUE(describePin(kPins, m, 2, &p));

  EXPECT_EQ(p.type_hint, host_hint);
  EXPECT_EQ(p.reserved, 77);
}

TEST(DescribePin, IndexOutsideTheTableAnswersFalseAndWritesNothing) {
  TableModule m;
  const int indices[] = {-1, 3, 100};
  for (const int index : indices) {
    SEPinProperties p{};
    p.flags = 0x55;

    EXPECT_FALSE(describePin(kPins, m, index, &p)) << "index " << index;
    EXPECT_EQ(p.flags, 0x55);
    EXPECT_EQ(p.label, nullptr);
  }
  EXPECT_FALSE(describePin(kPins, m, 0, nullptr));
}

}  // namespace

namespace {

struct RowsModule {
  char* texts_[3] = {};
};

TEST(DescribeRepeatedPin, EveryRowIsTheEntryBoundToItsOwnElement) {
  static constexpr PinSpec<RowsModule> kRow = {"Sm", DR_INPUT, DT_STRING, nullptr, nullptr,
                                               IO_FILE_TEXT, nullptr};
  RowsModule m;
  for (int row = 0; row < 3; ++row) {
    SEPinProperties p{};
    ASSERT_TRUE(describeRepeatedPin(kRow, &RowsModule::texts_, m, row, &p)) << row;
    EXPECT_EQ(p.bound_variable, &m.texts_[row]);
    EXPECT_STREQ(p.label, "Sm");
    EXPECT_EQ(p.datatype, DT_STRING);
    EXPECT_EQ(p.flags, IO_FILE_TEXT);
  }
  SEPinProperties p{};
  EXPECT_FALSE(describeRepeatedPin(kRow, &RowsModule::texts_, m, 3, &p));
  EXPECT_FALSE(describeRepeatedPin(kRow, &RowsModule::texts_, m, -1, &p));
  EXPECT_EQ(p.label, nullptr);
}

}  // namespace
