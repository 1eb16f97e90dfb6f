#pragma once
// A folder of one test's own for the files it writes, removed afterwards.
// Named after the test and its process: ctest may run the cases side by
// side, each in a process of its own, so an address or a counter would not
// tell them apart, and two build trees may run the same case at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <process.h>
#define ZQ_TEST_PID _getpid
#else
#include <unistd.h>
#define ZQ_TEST_PID getpid
#endif

#include "wav_fixture.h"

class TestFolder {
 public:
  explicit TestFolder(const std::string& prefix) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "_" + test->name() : "";
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised cases
    name += "_" + std::to_string(ZQ_TEST_PID());
    path_ = std::filesystem::temp_directory_path() / (prefix + name);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes a file into the folder; its full path.
  std::string file(const std::string& name, const wav_fixture::Bytes& bytes) const {
    const std::string at = (path_ / name).string();
    EXPECT_TRUE(wav_fixture::writeFile(at, bytes));
    return at;
  }

 private:
  std::filesystem::path path_;
};
