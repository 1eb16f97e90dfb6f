#pragma once
// A host with sample bank loaders, WAV files in a folder of their own, and
// the bank's blocks as the host holds them.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/sample_bank_layout.h"
#include "testhost/host.h"
#include "test_folder.h"
#include "wav_fixture.h"

namespace loader_test {

using namespace testhost;
using namespace sample_bank;

enum Pin {
  kLinkOut = 255, kRedirectPath, kKeepFolder, kStorageMode, kReload, kLoadingSystem,
  kStereoMode, kNormalise, kLoFi
};

// A 16-bit file whose sample n holds n + 1 (left) and -(n + 1) (right).
inline wav_fixture::Bytes rampFile(int frames, int channels) {
  std::vector<int32_t> samples;
  for (int n = 0; n < frames; ++n) {
    samples.push_back(n + 1);
    if (channels == 2) samples.push_back(-(n + 1));
  }
  return wav_fixture::WavWriter().fmt(1, channels, 44100, 16).data(wav_fixture::pcm16(samples)).bytes();
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library.loaded()) << library.error(); }

  std::string file(const std::string& name, const wav_fixture::Bytes& bytes) {
    return files.file(name, bytes);
  }

  // A loader with both sides open, run for one block so its link is written.
  Instance& openLoader(const std::string& name = "loader") {
    Instance& m = host.addOpen(library, name);
    host.run(host.blockSize());
    return m;
  }

  // A loader under another host number, so with a bank of its own; both
  // sides open, not yet run.
  Instance& addOnHost(const std::string& name, int host_id) {
    Instance& m = host.add(library, name);
    m.setHostId(host_id);
    m.open();
    m.openGui();
    return m;
  }

  std::string blockName(const char* kind, int host_id = Host::kDefaultHostId) {
    char name[32];
    std::snprintf(name, sizeof name, "%s %x", kind, host_id);
    return name;
  }
  template <class T>
  T* block(const char* kind, int host_id = Host::kDefaultHostId) {
    return static_cast<T*>(host.sharedBlocks().find(blockName(kind, host_id)));
  }
  uint32_t* idBlock() { return block<uint32_t>("ZQsmID"); }
  SlotInfo& slot(int s) { return block<SlotInfo>("ZQsmINFO")[s]; }
  const char* fileEntry(int s) { return block<char>("ZQsmFILE") + kPathBytes * s; }
  void* bufferCell(int s) { return block<void*>("ZQsmBUFF")[s]; }
  int8_t option(const char* kind, int s) { return block<int8_t>(kind)[s]; }

  // The link value: the bits of the output's samples, as an address.
  uint32_t linkBits(Instance& m) {
    const std::vector<float>* buffer = m.audioBuffer(kLinkOut);
    uint32_t bits = 0;
    if (buffer && !buffer->empty()) std::memcpy(&bits, buffer->data(), sizeof bits);
    return bits;
  }

  int changeEvents(Instance& m) {
    int n = 0;
    for (const StatusOutput& s : m.statusOutputs())
      if (s.pin == kLinkOut && s.status == PS_ONE_CHANGE) ++n;
    return n;
  }

  // Sets a slot's text and runs a block so the scanner gets to it.
  void load(Instance& m, int s, const std::string& path) {
    m.setText(s, path);
    host.run(host.blockSize());
  }

  Library library{SAMPLE_BANK_LOADER_LIBRARY};
  Host host;  // after the library: closes its instances first
  TestFolder files{"zq_loader_"};
  const std::filesystem::path& folder = files.path();
};

}  // namespace loader_test
