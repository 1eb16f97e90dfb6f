/*
 * Hands out zeroed arrays of 32-bit words by name: the first request for a name fixes its size,
 * and later ones get the same words back, marked as not new, whatever count they ask for.
 */
#include "testhost/shared_blocks.h"

namespace testhost {

SharedBlocks::Answer SharedBlocks::request(const std::string& name, int words) {
  auto found = blocks_.find(name);
  if (found != blocks_.end()) return {found->second.words.get(), false};
  // Zero or negative counts still get one word.
  const int size = words > 0 ? words : 1;
  Block& block = blocks_[name];
  block.words.reset(new uint32_t[static_cast<size_t>(size)]());
  block.size = size;
  return {block.words.get(), true};
}

void* SharedBlocks::find(const std::string& name) const {
  auto found = blocks_.find(name);
  return found == blocks_.end() ? nullptr : found->second.words.get();
}

int SharedBlocks::wordsOf(const std::string& name) const {
  auto found = blocks_.find(name);
  return found == blocks_.end() ? 0 : found->second.size;
}

}  // namespace testhost
