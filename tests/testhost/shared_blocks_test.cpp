// Blocks shared by name: the first request creates a zeroed block, later
// ones get the same one; tests see it by name.
#include "text_modules.h"

namespace testhost_tests {
namespace {

using SharedMemory = TextModules;

int askBlock(Instance& i, int32_t** variable, int words, const char* name) {
  return hostCallback(i.audioRecord(), HR_SHARED_BLOCK, addressToInt(variable), words,
                      const_cast<char*>(name), -1.0f);
}

TEST_F(SharedMemory, TheFirstRequestCreatesLaterOnesShare) {
  Instance& a = openRedirect("a");
  Instance& b = openRedirect("b");
  int32_t* in_a = nullptr;
  int32_t* in_b = nullptr;
  int32_t* other = nullptr;

  EXPECT_EQ(askBlock(a, &in_a, 4, "ZQtest 7e57"), 1);
  ASSERT_NE(in_a, nullptr);
  EXPECT_EQ(std::vector<int32_t>(in_a, in_a + 4), (std::vector<int32_t>{0, 0, 0, 0}));
  in_a[3] = 42;

  EXPECT_EQ(askBlock(b, &in_b, 4, "ZQtest 7e57"), 0);
  EXPECT_EQ(in_b, in_a);
  EXPECT_EQ(in_b[3], 42);
  EXPECT_EQ(host.sharedBlocks().find("ZQtest 7e57"), in_a);

  EXPECT_EQ(askBlock(b, &other, 4, "ZQtest other"), 1);
  EXPECT_NE(other, in_a);
  EXPECT_EQ(host.sharedBlocks().count(), 2u);
}

TEST_F(SharedMemory, InstancesOfOneHostShareItsIdUnlessSetApart) {
  Instance& a = openRedirect("a");
  Instance& b = openRedirect("b");
  EXPECT_EQ(hostCallback(a.audioRecord(), HR_HOST_ID, 0, 0, nullptr, 0.0f), Host::kDefaultHostId);
  EXPECT_EQ(hostCallback(b.audioRecord(), HR_HOST_ID, 0, 0, nullptr, 0.0f), Host::kDefaultHostId);
  b.setHostId(0x51);
  EXPECT_EQ(hostCallback(b.audioRecord(), HR_HOST_ID, 0, 0, nullptr, 0.0f), 0x51);

  // The lead instance is the first of the library.
  ModuleRecord* lead = nullptr;
  hostCallback(b.audioRecord(), HR_LEAD_INSTANCE, 0, 0, &lead, 0.0f);
  EXPECT_EQ(lead, a.audioRecord());
}

}  // namespace
}  // namespace testhost_tests
