// The two exports, over a library description of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "common/module_skeleton.h"
#include "fake_host.h"

extern "C" int SE_CDECL getModuleProperties(int index, ModuleProperties* props);
extern "C" void* SE_CDECL makeModule(int index, int kind, HostCallback host, int host_cookie);

namespace {

// Allocation fails while this is set, as when memory runs out.
bool g_refuse_allocation = false;

template <class Base>
class Exported : public Base {
 public:
  using Base::Base;
  static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
    return g_refuse_allocation ? nullptr : ::operator new(size, tag);
  }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
};
using ExportedModule = Exported<SEModule_base>;
using ExportedGui = Exported<SEGUI_base>;

constexpr char kTitle[] = "ZQ_Test_Module";
constexpr char kIdent[] = "Test_ZQ2003a";
constexpr char kAbout[] = "ZQ Test Module\nVer:2.90";

constexpr int kPanelWidth = 30;
constexpr int kPanelHeight = 40;
constexpr int kPanelMode = 1;

}  // namespace

const LibraryDescription kLibrary = describeLibrary<ExportedModule, ExportedGui>({
    .title = kTitle,
    .ident = kIdent,
    .about = kAbout,
    .sdk_revision = 2230,
    .view_bits = 0x180,
    .revision_before_index = true,
    .panel = {kPanelWidth, kPanelHeight, kPanelMode},
});

namespace {

// The host's record is larger than the six words a module writes.
struct HostPropertiesRecord {
  ModuleProperties props;
  int32_t host_words[4];
};

HostPropertiesRecord filledRecord() {
  HostPropertiesRecord r;
  std::memset(&r, 0xAB, sizeof r);
  return r;
}

constexpr int32_t kUntouched = static_cast<int32_t>(0xABABABAB);

TEST(GetModuleProperties, IndexZeroFillsTheSixWordsAndAnswersOne) {
  HostPropertiesRecord r = filledRecord();

  EXPECT_EQ(getModuleProperties(0, &r.props), 1);

  EXPECT_STREQ(r.props.title_text, kTitle);
  EXPECT_STREQ(r.props.ident_text, kIdent);
  EXPECT_STREQ(r.props.about_text, kAbout);
  EXPECT_EQ(r.props.option_bits, kUntouched);
  EXPECT_EQ(r.props.view_bits, 0x180);
  EXPECT_EQ(r.props.sdk_revision, 2230);
  for (const int32_t w : r.host_words) EXPECT_EQ(w, kUntouched);
}

TEST(GetModuleProperties, OtherIndexAnswersZeroWritingOnlyTheEarlyRevision) {
  const int indices[] = {1, -1, 2, 0x7FFFFFFF};
  for (const int index : indices) {
    SCOPED_TRACE("index " + std::to_string(index));
    HostPropertiesRecord r = filledRecord();
    HostPropertiesRecord expected = filledRecord();
    expected.props.sdk_revision = 2230;

    EXPECT_EQ(getModuleProperties(index, &r.props), 0);

    EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0);
  }
}

TEST(GetModuleProperties, NullRecordAnswersZero) {
  EXPECT_EQ(getModuleProperties(0, nullptr), 0);
  EXPECT_EQ(getModuleProperties(1, nullptr), 0);
}

TEST(MakeModule, KindOneAnswersTheRecordOfANewAudioObject) {
  FakeHost host;

  auto* record = static_cast<ModuleRecord*>(makeModule(0, 1, &FakeHost::callback, 0x5151));

  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->signature, 0x5345507B);
  EXPECT_EQ(record->host_cookie, 0x5151);
  auto* object = static_cast<SEModule_base*>(record->object_ptr);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->record(), record);
  // The object speaks to the host it was made with.
  object->HostRequest(HR_SLEEP);
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].record, record);
  EXPECT_EQ(record->command_entry(record, MC_CLOSE, 0, 0, nullptr, 0.0f), 1);
}

TEST(MakeModule, KindTwoAsksForThePanelAreaOnceTheObjectIsMade) {
  FakeHost host;

  auto* record = static_cast<GuiRecord*>(makeModule(0, 2, &FakeHost::callback, 0x5353));

  ASSERT_NE(record, nullptr);
  ASSERT_EQ(host.calls().size(), 2u);
  EXPECT_EQ(host.calls()[0].record, record);
  EXPECT_EQ(host.calls()[0].opcode, GR_AREA_SIZE);
  EXPECT_EQ(host.calls()[0].index, kPanelWidth);
  EXPECT_EQ(host.calls()[0].value, kPanelHeight);
  EXPECT_EQ(host.calls()[1].opcode, GR_AREA_MODE);
  EXPECT_EQ(host.calls()[1].index, kPanelMode);
  EXPECT_EQ(record->command_entry(record, GC_CLOSE, 0, 0, nullptr, 0.0f), 1);
}

TEST(MakeModule, KindTwoAnswersTheRecordOfANewGuiObject) {
  FakeHost host;
  auto* record = static_cast<GuiRecord*>(makeModule(0, 2, &FakeHost::callback, 0x5252));

  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->signature, 0x5345504D);
  EXPECT_EQ(record->host_cookie, 0x5252);
  auto* object = static_cast<SEGUI_base*>(record->object_ptr);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->record(), record);
  EXPECT_EQ(record->command_entry(record, GC_CLOSE, 0, 0, nullptr, 0.0f), 1);
}

TEST(MakeModule, OtherIndexOrKindAnswersNull) {
  struct Case {
    int index;
    int kind;
  };
  const Case cases[] = {{1, 1}, {1, 2}, {-1, 1}, {0, 0}, {0, 3}, {0, -1}, {0, 0x101}};
  for (const Case& c : cases) {
    EXPECT_EQ(makeModule(c.index, c.kind, &FakeHost::callback, 0), nullptr)
        << "index " << c.index << ", kind " << c.kind;
  }
}

TEST(MakeModule, ObjectThatCannotBeCreatedAnswersNull) {
  g_refuse_allocation = true;
  void* audio = makeModule(0, 1, &FakeHost::callback, 0);
  void* gui = makeModule(0, 2, &FakeHost::callback, 0);
  g_refuse_allocation = false;

  EXPECT_EQ(audio, nullptr);
  EXPECT_EQ(gui, nullptr);
}

TEST(DllEntry, AnswersOneForEveryReason) {
  int instance = 0;
  for (unsigned long reason = 0; reason < 4; ++reason)
    EXPECT_EQ(dllEntry(&instance, reason, nullptr), 1) << "reason " << reason;
}

}  // namespace
