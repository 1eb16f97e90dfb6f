#pragma once
// The two text modules, loaded fresh for each test, and a host to run them.

#include <gtest/gtest.h>

#include "testhost/callback.h"
#include "testhost/host.h"

namespace testhost_tests {

using namespace testhost;

class TextModules : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(redirect.loaded()) << redirect.error();
    ASSERT_TRUE(extractor.loaded()) << extractor.error();
  }

  // A text_redirect with both sides open.
  Instance& openRedirect(const std::string& name = {}) { return host.addOpen(redirect, name); }

  Library redirect{TEXT_REDIRECT_LIBRARY};
  Library extractor{FILENAME_EXTRACTOR_LIBRARY};
  Host host;  // after the libraries, so it closes its instances first
};

// text_redirect's pins: the two shared with the GUI side, then the output
// of the audio side alone.
enum RedirectPin { kTextIn = 0, kGuiTextOut = 1, kTextOut = 2 };

}  // namespace testhost_tests
