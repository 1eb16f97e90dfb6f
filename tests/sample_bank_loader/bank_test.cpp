// The sample bank as the first loader creates it, as later loaders attach
// to it, and as the last side to leave releases it.
#include "loader_fixture.h"

namespace loader_test {
namespace {

using Bank = LoaderTest;

TEST_F(Bank, TheFirstOpenInitialisesEveryBlock) {
  openLoader();
  uint32_t* id = idBlock();
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id[0], 0x87654321u);
  EXPECT_EQ(id[1], 0xFFFF0000u);  // the GUI side sets its half on its first message
  EXPECT_EQ(id[2], 0u);
  for (int s : {0, 1, 254}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(slot(s).state_word, -1);
    EXPECT_STREQ(fileEntry(s), "C:\\<empty>.wav");
    EXPECT_EQ(bufferCell(s), nullptr);
    for (const char* kind : {"ZQsmMem", "ZQsmCmpt", "ZQsmSTmd", "ZQsmNorm"})
      EXPECT_EQ(option(kind, s), -1) << kind;
  }
  EXPECT_EQ(slot(0).file_table, block<char>("ZQsmFILE"));
  EXPECT_EQ(reinterpret_cast<intptr_t>(slot(1).file_table), -1);
  EXPECT_EQ(reinterpret_cast<intptr_t>(slot(254).file_table), -1);
  // The 48 bytes after the last record belong to no slot.
  const int32_t* tail = reinterpret_cast<const int32_t*>(&slot(255));
  for (int w = 0; w < 12; ++w) EXPECT_EQ(tail[w], -1);
}

TEST_F(Bank, ACreatedIdBlockNeverShowsTheMagicItHappenedToHold) {
  // A host that hands out a new block with old contents.
  uint32_t id[3] = {0x87654321u, 0, 0};
  host.setHandler(Side::Audio, HR_SHARED_BLOCK, [&](Instance&, const Request& r) -> std::optional<int> {
    if (std::string(static_cast<const char*>(r.ptr)).rfind("ZQsmID", 0) != 0) return std::nullopt;
    uint32_t* block = id;
    std::memcpy(intToAddress<void>(r.index), &block, sizeof block);
    return 1;  // created
  });
  Instance& m = openLoader();
  EXPECT_EQ(id[0], 0x87654321u);
  EXPECT_EQ(id[1], 0xFFFF0000u);
  EXPECT_EQ(slot(0).state_word, -1);  // initialised, not attached to zeros
  EXPECT_STREQ(fileEntry(7), "C:\\<empty>.wav");
  host.close(m);
}

TEST_F(Bank, TheBlocksHaveTheirFixedNamesAndSizes) {
  openLoader();
  const std::pair<const char*, int> blocks[] = {
      {"ZQsmID", 3},      {"ZQsmINFO", 3072}, {"ZQsmMem", 64},  {"ZQsmCmpt", 64},
      {"ZQsmSTmd", 64},   {"ZQsmNorm", 64},   {"ZQsmBUFF", 255}, {"ZQsmFILE", 32640}};
  for (const auto& [kind, words] : blocks) EXPECT_EQ(host.sharedBlocks().wordsOf(blockName(kind)), words) << kind;
}

TEST_F(Bank, TheLinkCarriesTheInfoBlockAddressInEverySample) {
  Instance& m = openLoader();
  const std::vector<float>* buffer = m.audioBuffer(kLinkOut);
  ASSERT_NE(buffer, nullptr);
  const uint32_t expected = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&slot(0)));
  for (float sample : *buffer) {
    uint32_t bits;
    std::memcpy(&bits, &sample, sizeof bits);
    ASSERT_EQ(bits, expected);
  }
  EXPECT_GE(changeEvents(m), 1);  // sent at open
}

TEST_F(Bank, ASecondLoaderUnderTheSameNumberAttachesWithoutClearing) {
  Instance& a = openLoader("a");
  const std::string path = file("kick.wav", rampFile(100, 1));
  load(a, 0, path);
  const int32_t state = slot(0).state_word;
  ASSERT_GT(state, 0);
  void* buffer = bufferCell(0);

  Instance& b = openLoader("b");
  EXPECT_EQ(slot(0).state_word, state);
  EXPECT_EQ(bufferCell(0), buffer);
  EXPECT_STREQ(fileEntry(0), path.c_str());
  EXPECT_EQ(linkBits(b), linkBits(a));
  EXPECT_EQ(changeEvents(b), 1);  // its open's; no slot was marked
}

TEST_F(Bank, AnotherHostNumberMakesAnotherBank) {
  Instance& a = openLoader("a");
  Instance& b = addOnHost("b", 0x99);
  host.run(host.blockSize());
  EXPECT_NE(linkBits(a), linkBits(b));
  EXPECT_NE(block<uint32_t>("ZQsmID", 0x99), nullptr);
}

TEST_F(Bank, SerialsStartAtOneAndCountUp) {
  Instance& m = openLoader();
  load(m, 0, file("a.wav", rampFile(10, 1)));
  load(m, 1, file("b.wav", rampFile(10, 1)));
  EXPECT_EQ(slot(0).state_word, 1);
  EXPECT_EQ(slot(1).state_word, 2);
}

TEST_F(Bank, AFailedLoadEmptiesTheSlotAndKeepsTheOptionsOfTheAttempt) {
  Instance& m = openLoader();
  load(m, 3, file("good.wav", rampFile(50, 1)));
  ASSERT_NE(bufferCell(3), nullptr);
  m.setInt(kLoFi, 4);
  load(m, 3, (folder / "missing.wav").string());
  EXPECT_EQ(slot(3).state_word, -1);
  EXPECT_EQ(bufferCell(3), nullptr);
  EXPECT_STREQ(fileEntry(3), "C:\\<empty>.wav");
  EXPECT_EQ(option("ZQsmCmpt", 3), 4);
  EXPECT_EQ(option("ZQsmMem", 3), 2);
  EXPECT_EQ(option("ZQsmSTmd", 3), 1);
  EXPECT_EQ(option("ZQsmNorm", 3), 0);
}

TEST_F(Bank, AStereoSlotHoldsBothChannelsWithTheirGuards) {
  Instance& m = openLoader();
  m.setInt(kStorageMode, 0);  // float cells
  load(m, 0, file("st.wav", rampFile(1000, 2)));
  const SlotInfo& s = slot(0);
  ASSERT_GT(s.state_word, 0);
  EXPECT_EQ(s.frame_count, 1000);
  EXPECT_EQ(s.right_offset, 1001);
  const float* cells = static_cast<const float*>(s.sample_data);
  EXPECT_EQ(bufferCell(0), s.sample_data);
  const double k = 0.99998 / 32768;  // 16-bit integers into float cells
  EXPECT_EQ(cells[0], static_cast<float>(k));
  EXPECT_EQ(cells[999], static_cast<float>(1000 * k));
  EXPECT_EQ(cells[1000], cells[0]);  // left guard: the loop-start sample
  EXPECT_EQ(cells[1001], static_cast<float>(-k));
  EXPECT_EQ(cells[2000], static_cast<float>(-1000 * k));
  EXPECT_EQ(cells[2001], cells[1001]);  // right guard
}

struct CloseOrderCase {
  CloseOrder first;
  const char* name;
};

class BankRelease : public LoaderTest, public ::testing::WithParamInterface<CloseOrderCase> {};

TEST_P(BankRelease, TheLastSideToGoFreesTheBuffersOnce) {
  Instance& m = openLoader();
  m.setInt(kLoadingSystem, 0);  // the handshake gives the GUI side the bank
  load(m, 0, file("a.wav", rampFile(10, 1)));
  ASSERT_EQ(idBlock()[1], 0xFFFFFFFFu);
  ASSERT_NE(bufferCell(0), nullptr);
  host.close(m, GetParam().first);
  EXPECT_EQ(idBlock()[1], 0u);
  EXPECT_EQ(bufferCell(0), nullptr);
  EXPECT_EQ(slot(0).state_word, -1);
  EXPECT_STREQ(fileEntry(0), "C:\\<empty>.wav");
  // The magic and the option bytes stay, so a later open attaches.
  EXPECT_EQ(idBlock()[0], 0x87654321u);
  EXPECT_EQ(option("ZQsmMem", 0), 2);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, BankRelease,
                         ::testing::Values(CloseOrderCase{CloseOrder::AudioFirst, "AudioFirst"},
                                           CloseOrderCase{CloseOrder::GuiFirst, "GuiFirst"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bank, TwoLoadersSharingABankFreeItOnlyWhenTheLastLeaves) {
  Instance& a = openLoader("a");
  Instance& b = openLoader("b");
  load(a, 0, file("a.wav", rampFile(10, 1)));
  ASSERT_NE(bufferCell(0), nullptr);
  host.close(a);
  EXPECT_NE(bufferCell(0), nullptr);  // b still publishes it
  EXPECT_GT(slot(0).state_word, 0);
  host.close(b);
  EXPECT_EQ(bufferCell(0), nullptr);
}

TEST_F(Bank, ALoaderTheHostGaveTooFewBlocksLeavesTheBankAloneWhenItGoes) {
  Instance& a = openLoader("a");
  load(a, 0, file("a.wav", rampFile(10, 1)));
  ASSERT_NE(bufferCell(0), nullptr);
  const uint32_t presence = idBlock()[1];

  // b gets every block but Mem: it never joins the bank, so its going must
  // not count as the going of a's audio side.
  Instance& b = host.add(library, "b");
  b.setHandler(Side::Audio, HR_SHARED_BLOCK, [](Instance&, const Request& r) -> std::optional<int> {
    if (std::string(static_cast<const char*>(r.ptr)).rfind("ZQsmMem", 0) != 0) return std::nullopt;
    void* none = nullptr;
    std::memcpy(intToAddress<void>(r.index), &none, sizeof none);
    return 0;
  });
  b.open();
  b.openGui();
  host.run(host.blockSize());
  host.close(b);

  EXPECT_EQ(idBlock()[1], presence);
  EXPECT_NE(bufferCell(0), nullptr);  // a still publishes it
  EXPECT_GT(slot(0).state_word, 0);
  host.close(a);
  EXPECT_EQ(bufferCell(0), nullptr);
}

}  // namespace
}  // namespace loader_test
