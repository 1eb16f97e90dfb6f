#pragma once
// State that every instance of one library shares: busy flags, how many
// instances of each side use a set of host blocks, and the records their
// messages name. The rule for all of it: an instance that goes away
// releases what it holds, so no other instance waits on one that is gone.
// Each library keeps its own objects of these, one per purpose.

#include <atomic>
#include <cstdint>
#include <new>

namespace library_state {

// Busy flag values.
constexpr int32_t kBusyFree = 0;
constexpr int32_t kBusyClaimed = -1;  // an instance's scan or outstanding request holds it
constexpr int32_t kBusyLoading = -2;  // the reader is running

// A flag the instances take turns at. The claim 0 -> -1 is the one locked
// operation; the claimer is remembered, so that one removed with its
// request outstanding frees the flag again.
class BusyFlag {
 public:
  bool claim(const void* owner) {
    int32_t expected = kBusyFree;
    if (!word_.compare_exchange_strong(expected, kBusyClaimed)) return false;
    owner_.store(owner);
    return true;
  }
  // The claimer takes the flag again after its own reader freed it.
  void holdAgain(const void* owner) {
    owner_.store(owner);
    word_.store(kBusyClaimed);
  }
  // The work is done, whoever did it.
  void release() {
    owner_.store(nullptr);
    word_.store(kBusyFree);
  }
  // Frees the claim owner holds while no reader runs: its request timed
  // out, or the instance goes away. A running reader keeps its -2, and a
  // claim of another instance stays.
  void releaseHeldBy(const void* owner) {
    if (owner_.load() != owner) return;
    int32_t expected = kBusyClaimed;
    if (word_.compare_exchange_strong(expected, kBusyFree)) owner_.store(nullptr);
  }
  // A reader starts on the request owner sent: it takes over that claim,
  // or the free flag when the claim was released meanwhile (a reset, a
  // time-out). False, and nothing changed, while another claim or reader
  // holds the flag.
  bool startReadingFor(const void* owner) {
    int32_t expected = kBusyClaimed;
    if (owner_.load() == owner && word_.compare_exchange_strong(expected, kBusyLoading))
      return true;
    expected = kBusyFree;
    if (!word_.compare_exchange_strong(expected, kBusyLoading)) return false;
    owner_.store(owner);
    return true;
  }
  // Frees a claim whoever holds it (a user's reset); a reader keeps its -2.
  void releaseAnyClaim() {
    int32_t expected = kBusyClaimed;
    if (word_.compare_exchange_strong(expected, kBusyFree)) owner_.store(nullptr);
  }
  int32_t value() const { return word_.load(); }
  bool heldBy(const void* owner) const { return owner_.load() == owner && value() == kBusyClaimed; }

 private:
  std::atomic<int32_t> word_{kBusyFree};
  std::atomic<const void*> owner_{nullptr};
};

// How many instances of each side use one set of host blocks, so that the
// last of them to leave, not the first, frees what the blocks hold.
class SideCounts {
 public:
  void enter(const void* blocks, bool audio_side) {
    if (Entry* e = find(blocks, true)) (audio_side ? e->audio : e->gui) += 1;
  }

  // False while another instance of this side still uses the blocks.
  // Blocks never entered count as left at once.
  bool leave(const void* blocks, bool audio_side) {
    Entry* e = find(blocks, false);
    if (!e) return true;
    int& count = audio_side ? e->audio : e->gui;
    if (count > 0) --count;
    if (count > 0) return false;
    if (e->audio == 0 && e->gui == 0) e->blocks = nullptr;
    return true;
  }

 private:
  struct Entry {
    const void* blocks;
    int audio;
    int gui;
  };
  static constexpr int kMaxSets = 64;

  Entry* find(const void* blocks, bool create) {
    if (!blocks) return nullptr;
    for (Entry& e : entries_)
      if (e.blocks == blocks) return &e;
    if (!create) return nullptr;
    for (Entry& e : entries_)
      if (!e.blocks) {
        e = {blocks, 0, 0};
        return &e;
      }
    return nullptr;
  }

  Entry entries_[kMaxSets] = {};
};

// Records an instance hands its other side by address. A host may deliver
// the message after the instance has gone, so a record is not freed while
// the library is loaded: an instance that goes away gives it back withdrawn
// (as T{} reads), and a later instance takes it again. A late message
// therefore always reads a record of its kind, never freed memory; the
// records go with the library, after the last of its objects. Records are
// taken and given back only where instances are made and removed, which a
// host does on one thread.
template <class T>
class RecordPool {
 public:
  constexpr RecordPool() = default;
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;
  ~RecordPool() {
    while (Node* n = free_) {
      free_ = n->next;
      delete n;
    }
  }

  // Null only when no memory is left.
  T* take() {
    Node* n = free_;
    if (n)
      free_ = n->next;
    else
      n = new (std::nothrow) Node;
    if (!n) return nullptr;
    n->record = T{};
    n->next = nullptr;
    return &n->record;
  }
  void giveBack(T* record) {
    if (!record) return;
    Node* n = reinterpret_cast<Node*>(record);  // the record is the node's first member
    n->record = T{};
    n->next = free_;
    free_ = n;
  }

 private:
  struct Node {
    T record;
    Node* next;
  };
  Node* free_ = nullptr;
};

// One instance's record from a pool, given back withdrawn when the instance
// goes. When the pool had none to give, the instance uses a record of its
// own, which no message may name.
template <class T>
class PooledRecord {
 public:
  explicit PooledRecord(RecordPool<T>& pool) : pool_(pool), pooled_(pool.take()) {}
  PooledRecord(const PooledRecord&) = delete;
  PooledRecord& operator=(const PooledRecord&) = delete;
  ~PooledRecord() { pool_.giveBack(pooled_); }

  T& get() { return pooled_ ? *pooled_ : own_; }
  // Whether a message may name the record.
  bool pooled() const { return pooled_ != nullptr; }

 private:
  RecordPool<T>& pool_;
  T* const pooled_;
  T own_{};
};

// The hand-over of one request in a pooled record. A late message may name
// a record whose request has been carried out already (a record a later
// instance took, named by the message of the one that had it before, or a
// request sent again over the same record), or one withdrawn: each request
// is carried out once, by the first delivery that takes it; a later one
// answers what that one found, and a withdrawn record asks for nothing.
class Handover {
 public:
  // The sender: the record is filled and its message goes out.
  void sent() {
    stage_ = kSent;
    result_ = -1;
  }
  // The receiver: true when this delivery is to carry the request out.
  bool take() {
    if (stage_ != kSent) return false;
    stage_ = kTaken;
    return true;
  }
  void finish(int32_t result) {
    result_ = result;
    stage_ = kDone;
  }
  // True, with its result, when an earlier delivery carried it out.
  bool answered(int32_t* result) const {
    if (stage_ != kDone) return false;
    *result = result_;
    return true;
  }

 private:
  static constexpr int32_t kNone = 0, kSent = 1, kTaken = 2, kDone = 3;
  int32_t stage_ = kNone;
  int32_t result_ = -1;
};

}  // namespace library_state
