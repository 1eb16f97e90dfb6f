// The file layer opens regular files only, and never waits in the open:
// FIFOs, pipes, devices and folders named as files are refused at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

class FileOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("zq_files_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string path(const char* name) const { return (folder_ / name).string(); }
  // A file in the folder holding the text.
  std::string writeFile(const char* name, const char* text) const {
    const std::string file = path(name);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      std::fputs(text, f);
      std::fclose(f);
    }
    return file;
  }

  fs::path folder_;
};

TEST_F(FileOpen, ARegularFileOpensAndReads) {
  const std::string file = writeFile("sample.wav", "RIFF");
  for (int mode : {platform::kOpenRead, platform::kOpenReadWrite}) {
    const platform::FileHandle h = platform::fileOpen(file.c_str(), mode);
    ASSERT_NE(h, platform::kFileError) << "mode " << mode;
    char bytes[8] = {};
    EXPECT_EQ(platform::fileRead(h, bytes, sizeof bytes), 4u);
    EXPECT_EQ(std::string(bytes, 4), "RIFF");
    EXPECT_EQ(platform::fileSize(h), 4u);
    EXPECT_EQ(platform::fileClose(h), 0);
  }
}

// A read maps its buffer's pages and commitPages maps a block's ahead of
// the writes; neither may change a byte, so a short read leaves the rest of
// a large, fresh buffer as it was, at every offset into a page.
TEST_F(FileOpen, MappingPagesKeepsTheirBytes) {
  const std::string file = writeFile("short.wav", "RIFF");
  constexpr size_t kBytes = 5 * 4096 + 100;
  for (const size_t offset : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}}) {
    std::vector<unsigned char> block(kBytes + 4096);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);
    const std::vector<unsigned char> before = block;
    const platform::FileHandle h = platform::fileOpen(file.c_str(), platform::kOpenRead);
    ASSERT_NE(h, platform::kFileError);
    EXPECT_EQ(platform::fileRead(h, block.data() + offset, kBytes), 4u) << "offset " << offset;
    platform::fileClose(h);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + offset), 4), "RIFF");
    std::copy(before.begin() + offset, before.begin() + offset + 4, block.begin() + offset);
    EXPECT_EQ(block, before) << "read at offset " << offset;
    platform::commitPages(block.data() + offset, kBytes);
    EXPECT_EQ(block, before) << "commit at offset " << offset;
  }
}

TEST_F(FileOpen, AFolderOrAMissingFileIsRefused) {
  const std::string folder = path("folder.wav");
  fs::create_directories(folder);
  for (const std::string& p : {folder, folder_.string(), path("missing.wav"), std::string()}) {
    EXPECT_EQ(platform::fileOpen(p.c_str(), platform::kOpenRead), platform::kFileError) << p;
  }
  EXPECT_EQ(platform::fileOpen(nullptr, platform::kOpenRead), platform::kFileError);
}

#if defined(_WIN32)

TEST_F(FileOpen, DevicesAndPipesAreRefused) {
  for (const char* device : {"NUL", "CON", "\\\\.\\NUL"}) {
    EXPECT_EQ(platform::fileOpen(device, platform::kOpenRead), platform::kFileError) << device;
  }
  const char* pipe_name = "\\\\.\\pipe\\zq_files_test_pipe";
  const HANDLE server = CreateNamedPipeA(pipe_name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512, 512,
                                         0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const platform::FileHandle h = platform::fileOpen(pipe_name, platform::kOpenRead);
  EXPECT_EQ(h, platform::kFileError);
  if (h != platform::kFileError) platform::fileClose(h);
  CloseHandle(server);
}

#else

// A FIFO with no writer: a blocking open would wait for one forever. The
// helper thread plays the writer whenever a reader waits, so that a
// regression shows as a connected writer instead of a hung test.
TEST_F(FileOpen, AFifoIsRefusedWithoutWaiting) {
  const std::string fifo = path("sample.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> opened{false};
  std::atomic<bool> writer_connected{false};
  std::thread writer([&] {
    while (!opened) {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // fails while no reader waits
      if (fd >= 0) {
        writer_connected = true;
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const platform::FileHandle h = platform::fileOpen(fifo.c_str(), platform::kOpenRead);
  opened = true;
  writer.join();
  EXPECT_EQ(h, platform::kFileError);
  if (h != platform::kFileError) platform::fileClose(h);
  EXPECT_FALSE(writer_connected) << "the open waited for a writer";
}

TEST_F(FileOpen, DevicesAreRefused) {
  for (const char* device : {"/dev/null", "/dev/zero", "/dev/tty"}) {
    EXPECT_EQ(platform::fileOpen(device, platform::kOpenRead), platform::kFileError) << device;
  }
}

#endif

}  // namespace
