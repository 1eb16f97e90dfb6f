#pragma once
// Memory the host shares by name: every requester of one name gets the
// same zero-filled block, at an address that stays put until the host goes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace testhost {

class SharedBlocks {
 public:
  struct Answer {
    void* address = nullptr;
    bool created = false;  // this request made the block
  };

  // A block of at least one 32-bit word. An existing block keeps the size
  // it was created with, whatever a later request asks for.
  Answer request(const std::string& name, int words);
  void* find(const std::string& name) const;
  int wordsOf(const std::string& name) const;  // 0 when there is none
  size_t count() const { return blocks_.size(); }

 private:
  struct Block {
    std::unique_ptr<uint32_t[]> words;
    int size = 0;
  };
  std::map<std::string, Block> blocks_;
};

}  // namespace testhost
