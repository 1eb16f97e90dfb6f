#pragma once
// A host with sample-name displays and a sample bank written straight into
// the host's shared blocks, fed to the displays' link inputs as the bits of
// their audio samples.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testhost/host.h"
#include "testhost/sample_bank.h"

namespace name_display_test {

using namespace testhost;
using namespace sample_bank;

enum Pin { kLink, kSlot, kShowNumber, kNameList, kNameText };

constexpr char kPlaceholder[] = "<----->";
constexpr char kNoSlot[] = "<None>";

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.loaded()) << library.error();
    bank = hostBank(host);
    ASSERT_TRUE(bank.valid());
  }

  Instance& openDisplay(const std::string& name = "display") {
    Instance& m = host.addOpen(library, name);
    host.run(host.blockSize());
    return m;
  }

  // The link input carries these bits in every sample; never through a
  // float value, which could quiet a signalling-NaN pattern.
  static void feedLink(Instance& m, int32_t bits) {
    ASSERT_TRUE(m.setAudio(kLink, 0.0f));
    m.pin(kLink)->word = bits;
  }

  // A change event on the link, as a loader sends one, and a block to act on it.
  void announce(Instance& m, int32_t bits) {
    feedLink(m, bits);
    m.sendStatus(kLink, PS_ONE_CHANGE);
    host.run(host.blockSize());
  }
  void announce(Instance& m) { announce(m, bank.linkBits()); }

  void choose(Instance& m, int slot, bool show_number = false) {
    m.setInt(kSlot, slot);
    m.setInt(kShowNumber, show_number ? 1 : 0);
    host.run(host.blockSize());
  }

  // The name as the patch sees it; both pins must agree.
  static std::string shown(Instance& m) {
    const std::string text = m.guiText(kNameText);
    const GuiPin* list = m.guiPin(kNameList);
    EXPECT_NE(list, nullptr);
    if (list) {
      EXPECT_EQ(list->choices, text) << "the list and the text pin differ";
    }
    return text;
  }

  static int sends(Instance& m) { return m.log().count(CallKind::Request, Side::Audio, HR_TO_GUI); }

  Library library{SAMPLE_NAME_DISPLAY_LIBRARY};
  Host host;  // after the library: closes its instances first
  BankImage bank;
};

}  // namespace name_display_test
