// A real sample bank loader on the link: the display follows its bank and
// its change events.
#include <atomic>
#include <filesystem>

#include "display_fixture.h"
#include "wav_fixture.h"

namespace name_display_test {
namespace {

constexpr int kLoaderLinkOut = 255;

class WithLoader : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_TRUE(loader_library.loaded()) << loader_library.error();
    static std::atomic<int> serial{0};
    folder = std::filesystem::temp_directory_path() /
             ("zq_name_display_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
              std::to_string(serial++));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // The loader's library goes before the host does: close it first.
    if (Instance* loader = host.find("loader")) host.close(*loader);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // A file whose path holds a backslash before its name on every system:
  // on Linux the backslash is part of the file's name.
  std::string wavFile(const std::string& name) {
    std::filesystem::create_directories(folder / "lib");
    const std::string path = (folder / "lib").string() + "\\" + name;
    const auto bytes =
        wav_fixture::WavWriter().fmt(1, 1, 44100, 16).data(wav_fixture::pcm16({1, 2, 3, 4})).bytes();
    EXPECT_TRUE(wav_fixture::writeFile(path, bytes));
    return path;
  }

  Library loader_library{SAMPLE_BANK_LOADER_LIBRARY};
  std::filesystem::path folder;
};

TEST_F(WithLoader, TheDisplayFollowsTheLoadersSlotsThroughItsLink) {
  // Made first, so each block the loader writes its link before the display reads it.
  Instance& loader = host.addOpen(loader_library, "loader");
  Instance& m = host.addOpen(library, "display");
  ASSERT_TRUE(host.connect(loader, kLoaderLinkOut, m, kLink));
  // The loader announces its bank at open, before its first block has
  // written the link: there is nothing to read yet.
  host.run(host.blockSize() * 2);
  EXPECT_EQ(shown(m), kPlaceholder);

  loader.setText(0, wavFile("kick.01.wav"));
  host.run(host.blockSize() * 2);
  EXPECT_EQ(shown(m), "kick");

  loader.setText(0, wavFile("snare.wav"));
  host.run(host.blockSize() * 2);
  EXPECT_EQ(shown(m), "snare");

  choose(m, 1, true);
  EXPECT_EQ(shown(m), "  2: <empty>");
}

}  // namespace
}  // namespace name_display_test
