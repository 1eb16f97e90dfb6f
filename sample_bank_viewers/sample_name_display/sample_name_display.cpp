// Shows the file name of one sample bank slot as text. The audio side
// builds the name from the slot's FILE entry whenever the link announces a
// change; the GUI side writes it into a choice pin's list and a text pin.

#include <cstring>

#include "common/base_name.h"
#include "common/choice_list.h"
#include "common/module_skeleton.h"
#include "common/own_writes.h"
#include "common/pin_table.h"
#include "common/sample_link.h"

namespace sample_name_display {
namespace {

using namespace sample_bank;

enum Pin { kLink, kSlot, kShowNumber, kNameList, kNameText, kPinCount };

// A name and its NUL; both sides and the message between them use this size.
constexpr size_t kNameBytes = 136;
constexpr char kNoSlot[] = "<None>";
constexpr char kNoNameYet[] = "<----->";
// Outside any 16-bit choice, so a stored Sample # of -1 still gets built.
constexpr int32_t kBuildAgain = -0x10000;

class Module : public PinTableModule<Module> {
 public:
  using PinTableModule::PinTableModule;
  static const PinSpec<Module> kPins[kPinCount];
  void moduleOpen() override;
  void pinStatusChanged(SEPin* pin) override;
  void updateSampleName(int start, int count);

  // Bound pin variables, kept current by the host.
  float* link_buffer_ = nullptr;
  int16_t slot_ = 0;
  int16_t show_number_ = 0;

 private:
  void buildName();
  void sendName();

  const SlotInfo* bank_ = nullptr;  // from the link; null until a link event carries a listed bank
  BankList* bank_list_ = nullptr;
  char shown_[kNameBytes] = {};     // the name last sent
  int32_t last_slot_ = kBuildAgain;
  // The message's text. Each instance has its own: a message the host holds
  // back must still show this instance's name when another one builds.
  char name_[kNameBytes] = {};
};

constexpr auto kSlotList = choice_list::numberList<1, kSlotCount>();

constexpr PinSpec<Module> Module::kPins[kPinCount] = {
    {">ZQ_Sample Link", DR_INPUT, DT_FSAMPLE, "", nullptr, 0, bind<&Module::link_buffer_>},
    {"Sample #", DR_INPUT, DT_CHOICE, "0", kSlotList.data(), 0, bind<&Module::slot_>},
    {"Display Sample # ?", DR_INPUT, DT_CHOICE, "0", "OFF,ON", 0, bind<&Module::show_number_>},
    {"Sample Name (List)", DR_INPUT, DT_CHOICE, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr},
    {"Sample Name (Text)", DR_INPUT, DT_STRING, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr},
};

// "%3.f: " of a slot number from 1 to 255, without the formatter on the
// audio thread: right-aligned in three places, a colon and a blank.
size_t writeSlotNumber(char* out, int number) {
  out[0] = number >= 100 ? static_cast<char>('0' + number / 100) : ' ';
  out[1] = number >= 10 ? static_cast<char>('0' + number / 10 % 10) : ' ';
  out[2] = static_cast<char>('0' + number % 10);
  out[3] = ':';
  out[4] = ' ';
  return 5;
}

// ---- audio side ----

void Module::moduleOpen() {
  SEModule_base::moduleOpen();
  switchProcess(processOf<&Module::updateSampleName>());
  attachBankList(*this, &bank_list_);
  last_slot_ = kBuildAgain;
  shown_[0] = '\0';
}

void Module::pinStatusChanged(SEPin* pin) {
  switch (pin->getIndex()) {
    case kLink:
      bank_ = linkedBank(bank_list_, *pin);
      last_slot_ = kBuildAgain;
      break;
    case kShowNumber:
      last_slot_ = kBuildAgain;
      break;
    default:
      break;  // Sample # is compared by the process function itself
  }
}

void Module::updateSampleName(int, int) {
  if (bank_ && slot_ != last_slot_) {
    last_slot_ = slot_;
    buildName();
  }
  sleep();
}

void Module::buildName() {
  // A slot past the 255 records (a stored patch may hold any value) or a
  // bank without a FILE block has no name to show.
  const char* files = slot_ >= 0 && slot_ < kSlotCount ? fileTable(bank_) : nullptr;
  if (!files) {
    // Sent every time, and remembered as shown like any name: an empty
    // name built next must still replace it on the GUI side.
    std::memcpy(name_, kNoSlot, sizeof kNoSlot);
    std::memcpy(shown_, kNoSlot, sizeof kNoSlot);
    sendName();
    return;
  }
  // The loader may rewrite the entry meanwhile; every read stays within its
  // 512 bytes, NUL or not, and the next change event reads it again.
  const char* entry = files + kPathBytes * slot_;
  size_t n = show_number_ ? writeSlotNumber(name_, slot_ + 1) : 0;
  const BaseName base = findBaseName(entry, boundedLength(entry, kPathBytes), true);
  const size_t room = kNameBytes - 1 - n;
  const size_t kept = base.length < room ? base.length : room;
  std::memcpy(name_ + n, entry + base.start, kept);
  n += kept;
  name_[n] = '\0';
  if (std::strcmp(name_, shown_) == 0) return;
  std::memcpy(shown_, name_, n + 1);
  sendName();
}

void Module::sendName() {
  sendToGui(this, 0, static_cast<int>(std::strlen(name_)) + 1, name_);
}

// ---- GUI side ----

class GuiModule : public SEGUI_base {
 public:
  GuiModule(HostCallback host, int host_cookie);
  void dspMessage(int value, int index, void* ptr) override;
  void guiPinChanged(GuiPinHandle* pin) override;
  virtual void setPinListText(int pin, const char* text);  // slot 15
  virtual void setPinText(int pin, const char* text);      // slot 16

 private:
  void showName();

  char name_[kNameBytes] = {};
  OwnWrites own_writes_;
};

GuiModule::GuiModule(HostCallback host, int host_cookie) : SEGUI_base(host, host_cookie) {
  std::memcpy(name_, kNoNameYet, sizeof kNoNameYet);
  showName();
}

void GuiModule::dspMessage(int, int, void* ptr) {
  if (!ptr) return;
  const char* text = static_cast<const char*>(ptr);
  const size_t n = boundedLength(text, kNameBytes - 1);
  std::memcpy(name_, text, n);
  name_[n] = '\0';
  showName();
}

void GuiModule::guiPinChanged(GuiPinHandle* pin) {
  // Someone else wrote a name pin: the name is ours, so it goes back.
  if (pin->index == kNameList || pin->index == kNameText) showName();
}

void GuiModule::showName() {
  if (own_writes_.active()) return;
  const OwnWrites::Scope writing(own_writes_);
  setPinListText(kNameList, name_);
  setPinText(kNameText, name_);
}

void GuiModule::setPinListText(int pin, const char* text) {
  setPinChoices(pin, text, static_cast<int>(kNameBytes));
}

void GuiModule::setPinText(int pin, const char* text) {
  SEGUI_base::setPinText(pin, text, static_cast<int>(kNameBytes));
}

}  // namespace
}  // namespace sample_name_display

const LibraryDescription kLibrary =
    describeLibrary<sample_name_display::Module, sample_name_display::GuiModule>({
        .title = "ZQ_Sample_Chosen_Name_SYS2",
        .ident = "Sample_Chosen_Name_SYS2_ZQ2008",
        .about = "Provides the Sample Filename for Display with Sub-Controls SYSTEM_2\n"
                 "Ver:2.90",
        .sdk_revision = 2240,
    });
