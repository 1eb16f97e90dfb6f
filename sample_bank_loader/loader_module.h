#pragma once
// The loader's audio side: follows its slot and option pins, loads changed
// slots at once or hands them to its GUI side, and publishes the bank on
// the sample link.

#include <cstdint>

#include "common/library_state.h"
#include "common/module_skeleton.h"
#include "sample_bank.h"

namespace sample_bank_loader {

using namespace sample_bank;

// Pin numbers; the GUI-only pins follow the audio side's, so below 264 the
// DSP pin numbers equal the property indices.
enum Pin {
  kSlotPin0 = 0,
  kLinkOut = 255,
  kRedirectPath,
  kKeepFolder,
  kStorageMode,
  kReload,
  kLoadingSystem,
  kStereoMode,
  kNormalise,
  kLoFi,
  kBackgroundRed,  // first GUI-only pin
  kBackgroundGreen,
  kBackgroundBlue,
  kTextRed,
  kTextGreen,
  kTextBlue,
  kGridRed,
  kGridGreen,
  kGridBlue,
  kGridMode,
  kMaxSamples,
  kBackgroundAlpha,
  kTextAlpha,
  kGridAlpha,
  kPinCount
};

enum LoadingSystem : int16_t { kImmediate = 0, kBackground = 1 };

// The GUI side's answers.
constexpr int kAnswerLoaded = 0;
constexpr int kAnswerFailed = -1;
constexpr int kAnswerAddresses = -2;
// Messages to the GUI side (their index).
constexpr int kMessageLoadRequest = 0;
constexpr int kMessageHandshake = 1;

// The record the messages to the GUI side name, in the library's pool: a
// host may deliver them after the audio side has gone. The value of each
// message is its address, which is the request's.
struct LoaderMailbox {
  LoadRequest request{};
  library_state::Handover handover;  // of the Background request
};

class Module : public PinTableModule<Module> {
 public:
  Module(HostCallback host, int host_cookie);
  // The slot texts, then the other pins.
  static const LeadingRowsTable<Module, char*, kSlotCount, kPinCount - kSlotCount> kPins;
  ~Module() override;

  void moduleOpen() override;
  void moduleClose() override;
  void pinStatusChanged(SEPin* pin) override;
  void guiMessage(int value, int index, void* ptr) override;

  void scanSlots(int start, int count);

  // Bound pin variables, kept current by the host.
  float* link_buffer_ = nullptr;
  float* reload_buffer_ = nullptr;
  char* slot_text_[kSlotCount] = {};
  char* redirect_text_ = nullptr;
  int16_t keep_folder_ = 0;
  int16_t storage_mode_ = kStorageMixed;
  int16_t loading_system_ = kImmediate;
  int16_t stereo_mode_ = kStereo;
  int16_t normalise_ = 0;
  int16_t lofi_ = 1;

  const BankBlocks& blocks() const { return blocks_; }
  const LoadRequest& request() const { return request_; }

 private:
  void markSlot(int slot);
  void markAll();
  void sendChangeEvent();
  void applyOptionRule();
  void applyReloadEdge();
  void sendHandshake();
  void changeRedirectPath();
  bool buildSlotPath(int slot);
  void fillRequest(int slot);
  void emptySlot(int slot);
  void writeLinkValue();

  // Pin values as the loader may use them: a stored patch can hold anything.
  int32_t currentLoFi() const;
  int32_t currentNormalise() const;
  int32_t currentStorage() const;
  int32_t currentStereo() const { return stereo_mode_ != 0 ? kStereo : kMono; }
  bool optionsMatch(int slot) const;
  // True, with the slot marked again, when its load was refused.
  bool retryIfRefused(int slot);

  // The busy flag's claims are made in the name of the request record, so
  // that a load on the GUI side can tell the claim of its request.
  const void* claimant() const { return &request_; }

  bool dirty_[kSlotCount] = {};
  // Set for a slot whose load was refused: its path and options are in the
  // bank already, but its file is not, so the skip rule must not pass it.
  bool refused_[kSlotCount] = {};
  // The request record lives in the pool's mailbox, which outlives every
  // instance; when the pool had none to give, no message goes out.
  library_state::PooledRecord<LoaderMailbox> mailbox_;
  LoadRequest& request_;
  char path_[kPathBytes] = {};
  float normalise_level_ = 0.0f;
  float last_reload_ = 0.0f;
  bool scan_pending_ = false;
  bool link_write_pending_ = false;
  bool fresh_bank_ = false;
  int scan_position_ = -1;
  int block_size_ = kDefaultBlockSize;
  int redirect_folder_length_ = 0;
  bool redirect_active_ = false;
  SEPin* link_pin_ = nullptr;
  char stored_redirect_[kPathBytes] = {};
  BankBlocks blocks_;
  // Set once the host gave all eight blocks: a loader left with fewer never
  // set its presence half or counted itself, so it must not release.
  bool joined_bank_ = false;
  int16_t last_keep_folder_ = 0;
  int16_t last_stereo_ = -1, last_normalise_ = -1, last_lofi_ = -1, last_storage_ = -1;
  // The slot of this instance's Background request in flight; -1 none. Kept
  // per instance so that an answer never stamps another instance's slot.
  int pending_slot_ = -1;
  // This instance's handshake or request set the round-trip flag and has
  // not been answered yet.
  bool round_trip_out_ = false;
};

}  // namespace sample_bank_loader
