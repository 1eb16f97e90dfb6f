// Pin descriptions answered from a module's table.
#include <gtest/gtest.h>

#include <climits>

#include "common/module_skeleton.h"
#include "common/pin_table.h"
#include "common/repeated_pins.h"
#include "host_interface/se_module_base.h"

namespace {

// Two members of different types, so a binding to the wrong one shows up as a different address.
struct TableModule {
  float gain_ = 0.0f;
  int16_t mode_ = 0;
};

// The entry's place in the array is the pin index the host asks for. The last field finds the
// variable in a given module object, and a null there means the pin is unbound, as with "Out".
const PinSpec<TableModule> kPins[] = {
    {"Gain", DR_INPUT, DT_FVALUE, "5", "10,0,10,0", 0, bind<&TableModule::gain_>},
    {"Mode", DR_INPUT, DT_CHOICE, "1", "OFF,ON", IO_SETTING_CHOICE, bind<&TableModule::mode_>},
    {"Out", DR_OUT, DT_FSAMPLE, "0", nullptr, IO_UI_COMMUNICATION | IO_BOTH_SIDES, nullptr},
};

// The table holds no addresses of variables, only the way to them, so the expected addresses come
// from the very object handed to describePin.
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
    // Starts zeroed, so the null hint expected for entry 2 is the record's own value left in
    // place.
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

// Entry 2 has no hint. describePin must then keep what the record already holds instead of
// overwriting it with null, and it must leave the reserved word alone for entries of this kind
// too.
TEST(DescribePin, EntryWithoutAHintLeavesTheHostsHintAndTheReservedWord) {
  TableModule m;
  const char host_hint[] = "host";
  SEPinProperties p{};
  p.type_hint = host_hint;
  // Nonzero, so that clearing the word would be noticed.
  p.reserved = 77;

  EXPECT_TRUE(describePin(kPins, m, 2, &p));

  EXPECT_EQ(p.type_hint, host_hint);
  EXPECT_EQ(p.reserved, 77);
}

TEST(DescribePin, IndexOutsideTheTableAnswersFalseAndWritesNothing) {
  TableModule m;
  // With three entries the valid indices are 0 to 2, so -1 and 3 are the nearest ones outside.
  const int indices[] = {-1, 3, 100};
  for (const int index : indices) {
    SEPinProperties p{};
    // A marker that a refused call must leave standing; the label, null from the start, serves the
    // same purpose.
    p.flags = 0x55;

    EXPECT_FALSE(describePin(kPins, m, index, &p)) << "index " << index;
    EXPECT_EQ(p.flags, 0x55);
    EXPECT_EQ(p.label, nullptr);
  }
  // The index is valid here, so the refusal comes from the null record alone.
  EXPECT_FALSE(describePin(kPins, m, 0, nullptr));
}

}  // namespace

namespace {

struct RowsModule {
  char* texts_[3] = {};
};

// The entry's own binding is null. The address comes from the array member passed alongside it, so
// row 1 must give &m.texts_[1] while label, datatype and flags stay the same for each row.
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
  // Both neighbours of the valid rows 0 to 2 are refused, and the one record shared by the two
  // calls must still be blank afterwards.
  EXPECT_FALSE(describeRepeatedPin(kRow, &RowsModule::texts_, m, 3, &p));
  EXPECT_FALSE(describeRepeatedPin(kRow, &RowsModule::texts_, m, -1, &p));
  EXPECT_EQ(p.label, nullptr);
}

// Modules on the table base: the host's pin question, asked through the
// record, is answered from the module's own table, a plain array or rows.
class ArrayModule : public PinTableModule<ArrayModule> {
 public:
  using PinTableModule::PinTableModule;
  // The base class is given this class as its template argument and finds the table there under
  // the name kPins. That is why the class needs no pinProperties of its own.
  static const PinSpec<ArrayModule> kPins[2];
  // Gives the test the private member's address to compare with the bound variable.
  const float* level() const { return &level_; }

 private:
  float level_ = 0.0f;  // bound although private: the table is the class's own
};

constexpr PinSpec<ArrayModule> ArrayModule::kPins[2] = {
    {"Level", DR_INPUT, DT_FSAMPLE, "0", nullptr, 0, bind<&ArrayModule::level_>},
    {"Out", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
};

class BuiltRowsModule : public PinTableModule<BuiltRowsModule> {
 public:
  using PinTableModule::PinTableModule;
  // Same name as in ArrayModule but another type: rows held in a struct, which a constexpr
  // function can fill and return.
  static const repeated_pins::PinRows<PinSpec<BuiltRowsModule>, 3> kPins;
  int16_t values_[3] = {};
};

// A binding made from the member values_ as a whole could not tell the rows apart. elements()
// yields one binding per array element, and row i takes the i-th, so pin 2 is bound to values_[2].
constexpr repeated_pins::PinRows<PinSpec<BuiltRowsModule>, 3> makeRows() {
  repeated_pins::PinRows<PinSpec<BuiltRowsModule>, 3> t{};
  const auto bound = repeated_pins::elements<BuiltRowsModule, &BuiltRowsModule::values_, 3>();
  for (int i = 0; i < 3; ++i) t.rows[i] = {"Value", DR_INPUT, DT_CHOICE, "1", "A,B", 0, bound[i]};
  return t;
}
// Being constexpr, the table is complete before any code runs, so a module may use it without
// regard to the order in which globals are initialised.
constexpr repeated_pins::PinRows<PinSpec<BuiltRowsModule>, 3> BuiltRowsModule::kPins = makeRows();

// Takes the host's route through the record's command entry instead of calling pinProperties
// directly, so the dispatch is tested too. The answer is 1 for a described pin and 0 for a refused
// index.
int askPin(SEModule_base& m, int index, SEPinProperties* p) {
  ModuleRecord* r = m.record();
  return r->command_entry(r, MC_PIN_PROPERTIES, index, 0, p, 0.0f);
}

TEST(PinTableModule, AnswersTheHostFromAnArrayTable) {
  ArrayModule m(nullptr, 0);
  SEPinProperties p{};
  EXPECT_EQ(askPin(m, 0, &p), 1);
  EXPECT_STREQ(p.label, "Level");
  EXPECT_EQ(p.datatype, DT_FSAMPLE);
  EXPECT_EQ(p.bound_variable, m.level());
  // Blanks the record, so the checks on the second pin can't pass on what the first one left
  // behind.
  p = {};
  EXPECT_EQ(askPin(m, 1, &p), 1);
  EXPECT_STREQ(p.label, "Out");
  EXPECT_EQ(p.bound_variable, nullptr);
  for (const int index : {-1, 2}) {
    p = {};
    EXPECT_EQ(askPin(m, index, &p), 0) << "index " << index;
    EXPECT_EQ(p.label, nullptr);
  }
}

TEST(PinTableModule, AnswersTheHostFromBuiltRowsEachBoundToItsElement) {
  BuiltRowsModule m(nullptr, 0);
  for (int i = 0; i < 3; ++i) {
    SEPinProperties p{};
    EXPECT_EQ(askPin(m, i, &p), 1);
    EXPECT_STREQ(p.label, "Value");
    EXPECT_EQ(p.bound_variable, &m.values_[i]);
  }
  SEPinProperties p{};
  EXPECT_EQ(askPin(m, 3, &p), 0);
}

// The slot texts first, then the other pins: every index lands on its row
// or its entry, and none outside (the int range's ends included) reads any.
struct LeadingRowsModule {
  char* texts_[3] = {};
  float gain_ = 0.0f;
};

// The rows come first, so an index from 3 up means table entry index - 3: pin 3 is "Gain" and pin
// 4 is "Out". Three rows and two entries make 5 the first index outside.
TEST(LeadingRowsTable, RowsBoundToTheirElementsThenTheRestOfTheTable) {
  static constexpr LeadingRowsTable<LeadingRowsModule, char*, 3, 2> kTable = {
      {"Sm", DR_INPUT, DT_STRING, nullptr, nullptr, IO_FILE_TEXT, nullptr},
      &LeadingRowsModule::texts_,
      {
          {"Gain", DR_INPUT, DT_FVALUE, "5", nullptr, 0, bind<&LeadingRowsModule::gain_>},
          {"Out", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
      },
  };
  LeadingRowsModule m;
  struct Case {
    int index;
    const char* label;
    void* bound;
  };
  const Case cases[] = {
      {0, "Sm", &m.texts_[0]}, {2, "Sm", &m.texts_[2]}, {3, "Gain", &m.gain_}, {4, "Out", nullptr},
  };
  for (const Case& c : cases) {
    SEPinProperties p{};
    ASSERT_TRUE(describePin(kTable, m, c.index, &p)) << c.index;
    EXPECT_STREQ(p.label, c.label) << c.index;
    EXPECT_EQ(p.bound_variable, c.bound) << c.index;
  }
  // The ends of the int range matter because of that subtraction: taking 3 from INT_MIN before
  // checking the range would overflow.
  for (const int index : {-1, 5, INT_MIN, INT_MAX}) {
    SEPinProperties p{};
    EXPECT_FALSE(describePin(kTable, m, index, &p)) << index;
    EXPECT_EQ(p.label, nullptr);
  }
  // Index 3 is "Gain", a valid pin, so only the null record can cause the refusal.
  EXPECT_FALSE(describePin(kTable, m, 3, nullptr));
}

}  // namespace
