// The audio side of the text redirect before the host has bound its texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_redirect/text_redirect.h"

namespace {

std::vector<std::string> g_sent;

int SE_CDECL recordingHost(void*, int opcode, int, int, void* ptr, float) {
  if (opcode == HR_TEXT_OUT) g_sent.push_back(ptr ? static_cast<const char*>(ptr) : "(null)");
  return 0;
}

TEST(TextRedirectAudio, AnUnboundTextInSendsAnEmptyText) {
  g_sent.clear();
  text_redirect::Module m(&recordingHost, 0);
  SEPin pin;
  m.pinStatusChanged(&pin);
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0], "");
}

}  // namespace
