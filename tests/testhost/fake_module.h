#pragma once
// The fake module of these tests, loaded fresh for each test, and a host to
// run it.

#include <gtest/gtest.h>

#include "testhost/host.h"

namespace testhost_tests {

using namespace testhost;

// Its pins (DSP numbers).
enum FakePin {
  kMidiIn,
  kMidiOut,
  kAudioIn,
  kAudioOut,
  kQuarters,
  kTempo,
  kPlaying,
  kLead,
  kEchoDelay,
  kEchoLimit,
};

class FakeModules : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fake.loaded()) << fake.error(); }

  Instance& openFake(const std::string& name = {}) { return host.addOpen(fake, name); }
  // An echo of every message after delay samples, for limit generations.
  Instance& openEcho(const std::string& name, int delay, int limit) {
    Instance& i = openFake(name);
    i.setInt(kEchoDelay, delay);
    i.setInt(kEchoLimit, limit);
    return i;
  }

  Library fake{TESTHOST_FAKE_MODULE_LIBRARY};
  Host host;  // after the library, so it closes its instances first
};

}  // namespace testhost_tests
