/*
 * Turns changes of the text and option pins into loaded samples in a shared bank and puts the
 * address of the bank's info block on the link pin. Pin reports mark slots dirty; scanSlots later
 * claims the library's busy flag, skips slots whose path and options already match, and loads the
 * others itself or, in Background mode, sends them one at a time to the GUI side. guiMessage takes
 * the answer, stamps the slot and clears the round-trip word, which lets the next pass go on. The
 * busy flag and the round-trip word are shared by the loaders of the library.
 */
#include "loader_module.h"

#include <cstring>

#include "common/choice_list.h"
#include "common/pin_table.h"
#include "common/sample_options.h"
#include "loader_panel.h"
#include "slot_loader.h"

namespace sample_bank_loader {
namespace {

constexpr int kSlotFlags = IO_GUI_WRITES | IO_BOTH_SIDES | IO_UI_COMMUNICATION | IO_PRIVATE;
constexpr auto kMaxSamplesList = choice_list::numberList<1, 255>();

}  // namespace

// The rows after the slot text must keep the order of enum Pin from kLinkOut on, because
// pinStatusChanged and the panel address pins by those numbers. The rows from Background Red on
// bind no variable, as the audio side never reads them.
const LeadingRowsTable<Module, char*, kSlotCount, kPinCount - kSlotCount> Module::kPins = {
    // Every slot pin is alike but for the text it binds.
    {"Sm", DR_INPUT, DT_STRING, nullptr, nullptr, kSlotFlags, nullptr},
    &Module::slot_text_,
    {
        {"ZQ_Sample Link >", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, bind<&Module::link_buffer_>},
        {"Redirect Path (override)", DR_INPUT, DT_STRING, nullptr, "wav", IO_FILE_TEXT,
         bind<&Module::redirect_text_>},
        {"Keep Original Last Folder? (override)", DR_INPUT, DT_CHOICE, "0", "No,Yes", 0,
         bind<&Module::keep_folder_>},
        {"RAM Storage System", DR_INPUT, DT_CHOICE, "2", "32bit,16bit,Mixed", 0,
         bind<&Module::storage_mode_>},
        {"Reload Samples (Panic button)", DR_INPUT, DT_FSAMPLE, nullptr, nullptr, 0,
         bind<&Module::reload_buffer_>},
        {"Loading System", DR_INPUT, DT_CHOICE, "0", "Immediate,Background", 0,
         bind<&Module::loading_system_>},
        {"Stereo Mode", DR_INPUT, DT_CHOICE, "1", "Mono,Stereo", 0, bind<&Module::stereo_mode_>},
        {"Normalise (dBFS)", DR_INPUT, DT_CHOICE, "0", "OFF,0 dB,-6 dB,-12 dB,-18 dB,-24 dB", 0,
         bind<&Module::normalise_>},
        {"LoFi", DR_INPUT, DT_CHOICE, "1", "OFF=1,1/2=2,1/4=4,1/8=8,1/16=16", 0,
         bind<&Module::lofi_>},
        {"Background Red", DR_INPUT, DT_IVALUE, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr},
        {"Background Green", DR_INPUT, DT_IVALUE, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr},
        {"Background Blue", DR_INPUT, DT_IVALUE, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr},
        {"Text Red", DR_INPUT, DT_IVALUE, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr},
        {"Text Green", DR_INPUT, DT_IVALUE, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr},
        {"Text Blue", DR_INPUT, DT_IVALUE, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr},
        {"Grid Red", DR_INPUT, DT_IVALUE, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr},
        {"Grid Green", DR_INPUT, DT_IVALUE, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr},
        {"Grid Blue", DR_INPUT, DT_IVALUE, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr},
        {"Grid Mode", DR_INPUT, DT_CHOICE, nullptr, "OFF,H=1,V,HV", IO_UI_COMMUNICATION, nullptr},
        {"Max_Samples Used", DR_INPUT, DT_CHOICE, nullptr, kMaxSamplesList.data(),
         IO_UI_COMMUNICATION, nullptr},
        {"Background Alpha (blend)", DR_INPUT, DT_IVALUE, nullptr, nullptr, IO_UI_COMMUNICATION,
         nullptr},
        {"Text Alpha (blend)", DR_INPUT, DT_IVALUE, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr},
        {"Grid Alpha (blend)", DR_INPUT, DT_IVALUE, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr},
    },
};

namespace {

constexpr char kAbout[] =
    "Dravel GUI SYSTEM_2 (WAV Loader)\n"
    "Ver:2.92\n"
    "\n"
    "Loads .Wav Samples into memory for use with ZQ_Velmoth\n"
    "\n"
    "LOAD SYSTEM:-\n"
    "Immediate: All audio stops while samples are loaded & CPU Spikes\n"
    "Background: Audio plays while samples are loaded in the background\n"
    "\n"
    "Redirect Path: Overrides ALL sample file paths to the one specified\n"
    "Keep Original Last Folder: Adds the original Last Folder to the 'Redirect Path':for Layers "
    "etc";

// Compares the bits of a float as a signed integer, so -0.0 is not above 0.
int32_t signedBits(float f) {
  int32_t bits;
  // A positive float has a clear sign bit and so gives a positive integer: 1.0f becomes
  // 0x3F800000, while -0.0f becomes the lowest int32_t. memcpy reads the bits without breaking the
  // aliasing rules.
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// The records that outlive the instances whose messages name them.
library_state::RecordPool<LoaderMailbox> g_mailboxes;

// Position of the last backslash above position 0 of text, or 0.
int lastBackslash(const char* text, int length) {
  // In "C:\a\b.wav" the result is 4. A backslash at position 0 is not looked at, so 0 can mean
  // "none" to the callers; an empty text gives 0 as well.
  for (int p = length - 1; p > 0; --p)
    if (text[p] == '\\') return p;
  return 0;
}

}  // namespace

// request_ refers into the record mailbox_ holds, so mailbox_ has to stay declared ahead of
// request_ in the class.
Module::Module(HostCallback host, int host_cookie)
    : PinTableModule(host, host_cookie),
      mailbox_(g_mailboxes),
      request_(mailbox_.get().request) {}

Module::~Module() {
  link_pin_ = nullptr;
  // What this instance holds of the library's words goes with it: a request
  // or handshake still out is never answered for us, and the other loaders
  // must not wait for it (a running load keeps its claim).
  LoaderWords& words = loaderWords();
  words.busy.releaseHeldBy(claimant());
  if (round_trip_out_) words.round_trip = kRoundTripNone;
  // Only a side that joined the bank takes part in releasing it.
  if (joined_bank_) releaseBank(kAudioPresent, blocks_);
  // The mailbox goes back withdrawn after this: a message still on its way
  // finds a record that asks for nothing.
}

int32_t Module::currentLoFi() const { return lofiFactor(lofi_); }

// A value outside the choices reads as 0, which is OFF, whereas currentStorage moves it to the
// nearest end of its range.
int32_t Module::currentNormalise() const {
  return normalise_ >= 0 && normalise_ < kNormaliseChoices ? normalise_ : 0;
}

int32_t Module::currentStorage() const {
  if (storage_mode_ < kStorage32Bit) return kStorage32Bit;
  return storage_mode_ > kStorageMixed ? int32_t{kStorageMixed} : storage_mode_;
}

void Module::moduleOpen() {
  SEModule_base::moduleOpen();
  switchProcess(processOf<&Module::scanSlots>());
  link_pin_ = pinAt(kLinkOut);

  block_size_ = currentBlockSize();
  loaderWords().host_rate = currentSampleRate();

  // The address goes out from the first scanSlots call, where the link buffer is written.
  link_write_pending_ = true;
  redirect_active_ = false;
  last_reload_ = 0.0f;

  const bool fresh = attachBank(*this, blocks_);
  // joined_bank_ keeps a second open from registering this side twice, which the single release in
  // the destructor would not balance.
  if (blocks_.complete() && !joined_bank_) {
    registerSide(blocks_, kAudioPresent);
    joined_bank_ = true;
  }
  if (fresh) {
    markAll();
    fresh_bank_ = true;
  } else {
    scan_pending_ = false;
    fresh_bank_ = false;
  }

  // currentNormalise is never negative, so the first option report after opening differs from
  // these values and marks every slot, even in a bank that was not fresh. scanSlots then skips the
  // slots that already hold the right file and options.
  last_stereo_ = last_normalise_ = last_lofi_ = last_storage_ = -1;
  last_keep_folder_ = 0;

  sendChangeEvent();
  // Holds Background passes back until the GUI side's answer clears the word in guiMessage;
  // Immediate passes do not look at it.
  loaderWords().round_trip = kRoundTripHandshake;
  round_trip_out_ = true;
}

// From here on sendChangeEvent sends nothing and guiMessage returns at once, so a late answer
// stamps no slot.
void Module::moduleClose() { link_pin_ = nullptr; }

void Module::markSlot(int slot) {
  dirty_[slot] = true;
  scan_pending_ = true;
}

void Module::markAll() {
  for (bool& d : dirty_) d = true;
  scan_pending_ = true;
}

void Module::sendChangeEvent() {
  if (link_pin_) link_pin_->sendStatus(SampleClock(), PS_ONE_CHANGE);
}

// Runs for each pin report and does no loading itself. A slot pin marks its own slot, while the
// option pins mark the whole bank, and only if the value in use really changed.
void Module::pinStatusChanged(SEPin* pin) {
  const int i = pin->getIndex();
  if (i >= 0 && i < kSlotCount) {
    markSlot(i);
    // With a redirect active the bank holds composed paths, so comparing the raw pin text with
    // them would tell nothing. The comparison also waits until the first scanSlots call has ended
    // the fresh state.
    if (fresh_bank_ || redirect_active_ || !blocks_.complete()) return;
    copyPinText(i, path_, kPathBytes);
    // A changed text empties the slot for readers until the scanner gets to it.
    if (std::strcmp(path_, blocks_.fileEntry(i)) != 0) blocks_.info[i].state_word = -1;
    return;
  }
  switch (i) {
    case kRedirectPath:
      changeRedirectPath();
      break;
    case kKeepFolder:
      if (keep_folder_ == last_keep_folder_) break;
      // buildSlotPath reads this copy rather than the pin variable, so it must be updated before
      // the slots are scanned again.
      last_keep_folder_ = keep_folder_;
      markAll();
      break;
    case kNormalise:
      normalise_level_ = normaliseLevel(currentNormalise());
      applyOptionRule();
      break;
    case kStorageMode:
    case kStereoMode:
    case kLoFi:
      applyOptionRule();
      break;
    case kReload:
      applyReloadEdge();
      break;
    case kLoadingSystem:
      sendHandshake();
      break;
    default:
      break;
  }
}

// Keeps the redirect text and the length of its folder part for buildSlotPath, and marks all slots
// when the text changed.
void Module::changeRedirectPath() {
  redirect_active_ = redirect_text_ && redirect_text_[0] != '\0';
  copyPinText(kRedirectPath, path_, kPathBytes);
  if (std::strcmp(path_, stored_redirect_) == 0) return;
  std::strcpy(stored_redirect_, path_);
  const int p = lastBackslash(stored_redirect_, static_cast<int>(std::strlen(stored_redirect_)));
  // Only the part up to and including the last backslash counts: "D:\kits\" gives 8, and so does
  // "D:\kits\x.wav", but "D:\kits" gives 3 and leaves just "D:\". Without a backslash the length
  // is 0 and nothing is put in front.
  redirect_folder_length_ = p > 0 ? p + 1 : 0;
  markAll();
}

// Compares the values as the loader uses them, not the raw pins, so a report that changes nothing
// after clamping starts no pass.
void Module::applyOptionRule() {
  if (currentStereo() == last_stereo_ && currentNormalise() == last_normalise_ &&
      currentLoFi() == last_lofi_ && currentStorage() == last_storage_)
    return;
  last_stereo_ = static_cast<int16_t>(currentStereo());
  last_normalise_ = static_cast<int16_t>(currentNormalise());
  last_lofi_ = static_cast<int16_t>(currentLoFi());
  last_storage_ = static_cast<int16_t>(currentStorage());
  markAll();
}

// Acts on the rising edge only: 0 to 1 reloads, 1 to 0.5 does not, and the value has to return to
// 0 or below before the next reload.
void Module::applyReloadEdge() {
  const float x = pinAt(kReload)->currentSample();
  if (signedBits(last_reload_) > 0 || signedBits(x) <= 0) {
    last_reload_ = x;
    return;
  }
  if (blocks_.complete()) {
    for (int s = 0; s < kSlotCount; ++s) {
      dirty_[s] = true;
      // Overwriting the stored path makes the path comparison in scanSlots fail; otherwise a slot
      // with unchanged text and options would be skipped and its file not read again.
      std::strcpy(blocks_.fileEntry(s), kEmptySlotPath);
    }
  }
  scan_pending_ = true;
  // A claim left by a request that was never answered; a running load keeps its -2.
  loaderWords().busy.releaseAnyClaim();
  last_reload_ = x;
}

// Tells the GUI side which bank this instance uses, so that it can join it. Only the block
// addresses are filled in, since no slot is loaded for this message.
void Module::sendHandshake() {
  if (!mailbox_.pooled()) return;
  request_.id_block = blocks_.id;
  request_.buff_block = blocks_.buff;
  request_.info_block = blocks_.info;
  request_.file_block = blocks_.file;
  loaderWords().round_trip = kRoundTripHandshake;
  round_trip_out_ = true;
  sendToGui(this, addressToInt(&request_), kMessageHandshake, &request_);
}

// Composes the file path of slot s in path_, and returns false if it would not fit. Without a
// redirect that is the pin text itself. With one it is the redirect folder, then the text's last
// folder if that is kept, then the file name.
bool Module::buildSlotPath(int s) {
  const char* text = slot_text_[s] ? slot_text_[s] : "";
  const size_t text_length = std::strlen(text);
  // A text the path buffer cannot hold would be cut into the name of another file.
  if (text_length >= kPathBytes) return false;
  if (!redirect_active_) {
    path_[0] = '\0';
    if (slot_text_[s]) copyPinText(s, path_, kPathBytes);
    return true;
  }
  const int b = lastBackslash(text, static_cast<int>(text_length));
  int kept_start = 0;
  int kept_length = 0;
  if (b > 0 && last_keep_folder_ != 0) {
    int a = b - 1;
    while (a >= 0 && text[a] != '\\') --a;
    // With "C:\drums\kick\a.wav", b is 13 and a stops at 8, so five characters from position 9,
    // "kick\", are kept. Behind the redirect folder "D:\kits\" the result is "D:\kits\kick\a.wav".
    kept_start = a > 0 ? a + 1 : 0;
    kept_length = b - kept_start + 1;
  }
  const char* name = b > 0 ? text + b + 1 : text;
  const size_t name_length = std::strlen(name);
  // The >= leaves room for the terminator, which is copied with the name below.
  if (static_cast<size_t>(redirect_folder_length_) + kept_length + name_length >= kPathBytes)
    return false;
  std::memcpy(path_, stored_redirect_, static_cast<size_t>(redirect_folder_length_));
  char* at = path_ + redirect_folder_length_;
  std::memcpy(at, text + kept_start, static_cast<size_t>(kept_length));
  std::memcpy(at + kept_length, name, name_length + 1);
  return true;
}

// The bank records the options each slot was last asked for with, so one slot can be up to date
// while its neighbour is not.
bool Module::optionsMatch(int s) const {
  return blocks_.mem[s] == currentStorage() && blocks_.cmpt[s] == currentLoFi() &&
         blocks_.stmd[s] == currentStereo() && blocks_.norm[s] == currentNormalise();
}

void Module::fillRequest(int s) {
  // Points at the bank's copy and not at path_, which the next pin report or slot overwrites while
  // a Background load may still be waiting.
  request_.path = blocks_.fileEntry(s);
  request_.slot_info = &blocks_.info[s];
  request_.buffer_cell = &blocks_.buff[s];
  request_.normalise_level = normalise_level_;
  request_.host_rate = loaderWords().host_rate;
  request_.lofi = currentLoFi();
  request_.stereo_mode = currentStereo();
  request_.normalise_index = currentNormalise();
  request_.slot = s;
  request_.id_block = blocks_.id;
  request_.buff_block = blocks_.buff;
  request_.info_block = blocks_.info;
  request_.file_block = blocks_.file;
  request_.storage_mode = currentStorage();
}

// Clears a slot whose path cannot be held. The state word drops to -1 before the buffer is freed,
// so the slot is already marked empty when its samples go.
void Module::emptySlot(int s) {
  std::strcpy(blocks_.fileEntry(s), kEmptySlotPath);
  blocks_.info[s].state_word = -1;
  freeSampleBuffer(blocks_.buff[s]);
  sendChangeEvent();
}

void Module::writeLinkValue() {
  if (!link_buffer_) return;
  // The address travels as the float's bit pattern; a float register could
  // quiet a signalling-NaN pattern, so the bits are copied as an integer.
  const uint32_t bits = static_cast<uint32_t>(addressToInt(blocks_.info));
  for (int i = 0; i < block_size_; ++i) std::memcpy(&link_buffer_[i], &bits, sizeof bits);
}

// Makes one pass over the dirty slots under the busy flag. Immediate mode finishes the pass in
// this call; Background mode sends one request and comes back for the rest after the answer.
void Module::scanSlots(int start, int) {
  if (link_write_pending_) {
    link_write_pending_ = false;
    // From now on pinStatusChanged compares changed texts with the bank.
    fresh_bank_ = false;
    writeLinkValue();
  }
  // Scans begin only on a call that starts at the beginning of a block.
  if (start != 0) return;
  LoaderWords& words = loaderWords();
  // Returns without sleeping, so that the pass resumes once the answer has cleared the word.
  if (loading_system_ == kBackground && words.round_trip != kRoundTripNone) return;
  if (!scan_pending_ || !blocks_.complete()) {
    sleep();
    return;
  }
  // Another claim is in force: the dirty marks stay and the next call tries again.
  if (!loaderWords().busy.claim(claimant())) return;

  bool retry = false;
  for (scan_position_ = 0; scan_position_ < kSlotCount; ++scan_position_) {
    const int s = scan_position_;
    if (!dirty_[s]) continue;
    // Cleared before the load, because retryIfRefused may set it again for the next pass.
    dirty_[s] = false;
    const bool refused = refused_[s];
    refused_[s] = false;
    const bool no_text = !slot_text_[s] || slot_text_[s][0] == '\0';
    // Nothing to load and nothing to free. An emptied pin whose slot still has a buffer goes on,
    // so that the old sample does not stay.
    if (no_text && !blocks_.buff[s]) continue;

    const bool path_fits = buildSlotPath(s);
    if (path_fits && !refused && optionsMatch(s) && std::strcmp(path_, blocks_.fileEntry(s)) == 0)
      continue;

    blocks_.mem[s] = static_cast<int8_t>(currentStorage());
    blocks_.cmpt[s] = static_cast<int8_t>(currentLoFi());
    blocks_.stmd[s] = static_cast<int8_t>(currentStereo());
    blocks_.norm[s] = static_cast<int8_t>(currentNormalise());
    if (!path_fits) {
      emptySlot(s);
      continue;
    }
    std::strcpy(blocks_.fileEntry(s), path_);
    // The slot counts as empty from here until a successful load gives it a new serial.
    blocks_.info[s].state_word = -1;
    sendChangeEvent();

    fillRequest(s);
    words.busy.holdAgain(claimant());
    if (loading_system_ == kBackground && mailbox_.pooled()) {
      pending_slot_ = s;
      // The words and the handover are set before the message goes out; set afterwards, they could
      // overwrite what an answer arriving during the call had already cleared. scan_pending_ stays
      // true, so the next pass restarts at slot 0 and passes over the slots no longer dirty.
      words.round_trip = kRoundTripRequestOut;
      round_trip_out_ = true;
      mailbox_.get().handover.sent();
      sendToGui(this, addressToInt(&request_), kMessageLoadRequest, nullptr);
      return;  // the rest of the pass waits for the answer and the next claim
    }
    if (loadSlot(request_, claimant()) == 0)
      blocks_.info[s].state_word = nextChangeSerial();
    else
      retry |= retryIfRefused(s);
  }
  // Stays set only if a load was refused; otherwise the next call puts the module to sleep.
  scan_pending_ = retry;
  words.busy.release();
}

bool Module::retryIfRefused(int s) {
  // A failed load leaves the empty-slot path; a load refused because another
  // was running leaves the path it was asked for, and is tried again.
  if (std::strcmp(blocks_.fileEntry(s), kEmptySlotPath) == 0) return false;
  dirty_[s] = true;
  // The path and options are already stored in the bank, so dirty_ alone would let the next pass
  // take the slot for loaded.
  refused_[s] = true;
  return true;
}

// Takes the GUI side's answer to a handshake or a load request. The shared word is cleared
// whatever the answer, since a failed load must not hold up the remaining slots.
void Module::guiMessage(int value, int, void*) {
  if (!link_pin_) return;
  loaderWords().round_trip = kRoundTripNone;
  round_trip_out_ = false;
  if (value == kAnswerAddresses) {
    // Makes the file names reachable from the info block, whose address is the one thing the link
    // carries.
    if (blocks_.complete()) blocks_.info[0].file_table = blocks_.file;
    sendChangeEvent();
  } else if (value == kAnswerLoaded) {
    if (pending_slot_ >= 0 && blocks_.complete())
      blocks_.info[pending_slot_].state_word = nextChangeSerial();
    // Cleared after the stamp, so that a repeated answer does not stamp the slot again.
    pending_slot_ = -1;
    sendChangeEvent();
  } else {
    if (pending_slot_ >= 0 && blocks_.complete() && retryIfRefused(pending_slot_))
      scan_pending_ = true;
    pending_slot_ = -1;
  }
}

}  // namespace sample_bank_loader

const LibraryDescription kLibrary =
    describeLibrary<sample_bank_loader::Module, sample_bank_loader::GuiModule>({
        .title = "ZQ_Dravel_GUI_SYS2+",
        .ident = "Dravel_GUI_SYS2_Redirect_ZQ2009",
        .about = sample_bank_loader::kAbout,
        .sdk_revision = 2240,
        .view_bits = 0x180,
        .panel = {sample_bank_loader::kPanelWidth, sample_bank_loader::kPanelHeight, 1},
    });
