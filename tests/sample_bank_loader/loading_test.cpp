// Loading slots: at once on the audio thread, or handed to the GUI side and
// answered; the skip rule, reloads, redirects and the link value's bits.
#include "fixed_memory.h"
#include "loader_fixture.h"

namespace loader_test {
namespace {

using Loading = LoaderTest;

TEST_F(Loading, AnImmediateLoadFillsTheSlotInTheNextBlock) {
  Instance& m = openLoader();
  const std::string path = file("kick.wav", rampFile(100, 1));
  const int events_before = changeEvents(m);
  load(m, 0, path);
  const SlotInfo& s = slot(0);
  EXPECT_EQ(s.state_word, 1);
  EXPECT_STREQ(fileEntry(0), path.c_str());
  EXPECT_EQ(s.frame_count, 100);
  EXPECT_EQ(s.right_offset, 0);
  EXPECT_NE(bufferCell(0), nullptr);
  EXPECT_EQ(s.loop_mode, 0x10003);  // Mixed storage keeps 16-bit data as 16-bit cells
  EXPECT_FLOAT_EQ(s.step, 1.0f);
  EXPECT_EQ(option("ZQsmMem", 0), 2);
  EXPECT_EQ(option("ZQsmCmpt", 0), 1);
  EXPECT_EQ(option("ZQsmSTmd", 0), 1);
  EXPECT_EQ(option("ZQsmNorm", 0), 0);
  EXPECT_EQ(changeEvents(m), events_before + 1);  // marked loading; none after an Immediate load
  EXPECT_EQ(host.sharedBlocks().count(), 9u);  // the bank's eight and the bank list
}

TEST_F(Loading, ATextAndOptionsAlreadyLoadedAreSkipped) {
  Instance& m = openLoader();
  const std::string path = file("a.wav", rampFile(10, 1));
  load(m, 0, path);
  const int events = changeEvents(m);
  m.setText(0, path);
  m.sendStatus(0, PS_ONE_CHANGE);
  host.run(host.blockSize());
  EXPECT_EQ(slot(0).state_word, 1);
  EXPECT_EQ(changeEvents(m), events);
}

TEST_F(Loading, ChangingNormaliseReloadsOnlyTheSlotsLoadedOtherwise) {
  Instance& m = openLoader();
  load(m, 0, file("a.wav", rampFile(10, 1)));
  load(m, 1, file("b.wav", rampFile(10, 1)));
  m.setInt(kNormalise, 1);
  host.run(host.blockSize());
  EXPECT_EQ(slot(0).state_word, 3);
  EXPECT_EQ(slot(1).state_word, 4);
  EXPECT_EQ(option("ZQsmNorm", 0), 1);
  // The same choice again reloads nothing.
  m.sendStatus(kNormalise, PS_ONE_CHANGE);
  host.run(host.blockSize());
  EXPECT_EQ(slot(1).state_word, 4);
}

TEST_F(Loading, AClearedTextEmptiesTheSlotAndAnEmptyOneIsNeverLoaded) {
  Instance& m = openLoader();
  load(m, 0, file("a.wav", rampFile(10, 1)));
  ASSERT_NE(bufferCell(0), nullptr);
  load(m, 0, "");
  EXPECT_EQ(bufferCell(0), nullptr);
  EXPECT_EQ(slot(0).state_word, -1);
  EXPECT_STREQ(fileEntry(0), "C:\\<empty>.wav");

  const int events = changeEvents(m);
  m.setInt(kLoFi, 2);  // marks every slot; none has a text or a buffer
  host.run(host.blockSize());
  EXPECT_EQ(changeEvents(m), events);
}

TEST_F(Loading, OutOfRangeChoicesLoadAsTheirDefaults) {
  Instance& m = openLoader();
  m.setInt(kLoFi, 3);        // not a LoFi factor: OFF
  m.setInt(kNormalise, 9);   // past the list: OFF
  m.setInt(kStorageMode, 7);
  load(m, 0, file("a.wav", rampFile(10, 1)));
  EXPECT_EQ(slot(0).state_word, 1);
  EXPECT_EQ(slot(0).frame_count, 10);
  EXPECT_EQ(option("ZQsmCmpt", 0), 1);
  EXPECT_EQ(option("ZQsmNorm", 0), 0);
  EXPECT_EQ(option("ZQsmMem", 0), 2);
}

TEST_F(Loading, ARedirectTakesTheFolderAndOptionallyTheLastFolderOfTheText) {
  // Only backslashes separate folders here; on Linux these are plain names
  // in the test folder, on Windows real folders.
  std::filesystem::create_directories(folder / "Kits" / "Drums");
  file("Kits\\kick.wav", rampFile(11, 1));
  file("Kits\\Drums\\kick.wav", rampFile(22, 1));
  Instance& m = openLoader();
  const std::string kits = folder.string() + "/Kits\\";
  m.setText(kRedirectPath, kits + "any.wav");
  load(m, 0, "C:\\Old\\Drums\\kick.wav");
  EXPECT_STREQ(fileEntry(0), (kits + "kick.wav").c_str());
  EXPECT_EQ(slot(0).frame_count, 11);

  m.setInt(kKeepFolder, 1);
  host.run(host.blockSize());
  EXPECT_EQ(slot(0).frame_count, 22);
}

TEST_F(Loading, APathTooLongForTheBankLeavesTheSlotEmpty) {
  Instance& m = openLoader();
  load(m, 0, file("a.wav", rampFile(10, 1)));
  ASSERT_NE(bufferCell(0), nullptr);
  m.setText(kRedirectPath, std::string(400, 'd') + "\\x.wav");
  load(m, 0, std::string(200, 'n') + ".wav");  // 401 + 204 bytes do not fit 512
  EXPECT_EQ(bufferCell(0), nullptr);
  EXPECT_EQ(slot(0).state_word, -1);
  EXPECT_STREQ(fileEntry(0), "C:\\<empty>.wav");

  m.setText(kRedirectPath, "");
  load(m, 1, std::string(600, 'x'));  // more than a FILE entry holds
  EXPECT_STREQ(fileEntry(1), "C:\\<empty>.wav");
}

TEST_F(Loading, ANormaliseChangeReloadsOnlyTheSlotsWhoseNormByteDiffers) {
  // Background loads one slot per block (answered at once here), so a pass
  // cut short leaves slots loaded with different Normalise choices.
  Instance& m = openLoader();
  m.setInt(kLoadingSystem, 1);
  for (int s : {0, 1, 2}) m.setText(s, file("s" + std::to_string(s) + ".wav", rampFile(10, 1)));
  host.run(3 * host.blockSize());  // serials 1, 2, 3 with Norm 0
  m.setInt(kNormalise, 1);
  host.run(2 * host.blockSize());  // slots 0 and 1 again: 4, 5 with Norm 1
  ASSERT_EQ(option("ZQsmNorm", 2), 0);
  m.setInt(kNormalise, 2);
  m.setInt(kNormalise, 1);  // back to 1 before any pass: every slot is looked at
  host.run(4 * host.blockSize());
  EXPECT_EQ(slot(0).state_word, 4);
  EXPECT_EQ(slot(1).state_word, 5);
  EXPECT_EQ(slot(2).state_word, 6);  // the only one loaded otherwise
  for (int s : {0, 1, 2}) EXPECT_EQ(option("ZQsmNorm", s), 1) << s;
}

TEST_F(Loading, OnlyACallThatBeginsABlockScans) {
  Instance& m = openLoader();  // asleep now: nothing pending
  const int c = host.clock();
  host.setClock(c + 10);
  m.setText(0, file("a.wav", rampFile(10, 1)));  // status stamped 10 samples into the block
  host.setClock(c);
  host.run(host.blockSize());  // woken at sample 10: that call does not scan
  EXPECT_EQ(bufferCell(0), nullptr);
  EXPECT_EQ(slot(0).state_word, -1);
  host.run(host.blockSize());
  EXPECT_EQ(slot(0).state_word, 1);
}

// The path a slot is loaded from, seen in its FILE entry while the
// Background request is still with the GUI side.
struct RedirectCase {
  const char* redirect;
  int keep_folder;
  const char* text;
  const char* path;
};

TEST_F(Loading, RedirectedPathsTakeTheFolderAndTheTextsNameAndLastFolder) {
  const RedirectCase cases[] = {
      {"D:\\Kits\\any.wav", 0, "C:\\Old\\Drums\\kick.wav", "D:\\Kits\\kick.wav"},
      {"D:\\Kits\\any.wav", 1, "C:\\Old\\Drums\\kick.wav", "D:\\Kits\\Drums\\kick.wav"},
      {"D:\\Kits\\any.wav", 1, "kick.wav", "D:\\Kits\\kick.wav"},          // no folder to keep
      {"D:\\Kits\\any.wav", 1, "Drums\\kick.wav", "D:\\Kits\\Drums\\kick.wav"},
      // A backslash at position 0 is never found: neither as the text's
      // last one, nor as the one before the kept folder.
      {"D:\\Kits\\any.wav", 0, "\\kick.wav", "D:\\Kits\\\\kick.wav"},
      {"D:\\Kits\\any.wav", 1, "\\Drums\\kick.wav", "D:\\Kits\\\\Drums\\kick.wav"},
      {"D:\\Kits\\any.wav", 0, "", "D:\\Kits\\"},  // only a buffer to free: the folder alone
      {"D:\\Kits\\", 0, "C:\\Old\\kick.wav", "D:\\Kits\\kick.wav"},
      {"\\any.wav", 0, "C:\\Old\\kick.wav", "kick.wav"},
      {"Kits", 1, "C:\\Old\\Drums\\kick.wav", "Drums\\kick.wav"},
  };
  Instance& m = openLoader();
  host.setDelivery(Delivery::Queued);
  m.setInt(kLoadingSystem, 1);
  host.run(host.blockSize());
  host.deliverMessages();  // the handshake's answer
  const std::string loadable = file("held.wav", rampFile(10, 1));
  for (const RedirectCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.redirect << " " << c.keep_folder << " " << c.text);
    // Slot 0 holds a buffer, so that an empty text is loaded too.
    m.setText(kRedirectPath, "");
    m.setText(0, loadable);
    host.run(host.blockSize());
    host.deliverMessages();
    ASSERT_NE(bufferCell(0), nullptr);

    m.setText(kRedirectPath, c.redirect);
    m.setInt(kKeepFolder, c.keep_folder);
    m.setText(0, c.text);
    host.run(host.blockSize());
    ASSERT_EQ(host.pendingMessages(), 1u);
    EXPECT_STREQ(fileEntry(0), c.path);
    host.deliverMessages();  // no such file: the slot ends empty
    EXPECT_STREQ(fileEntry(0), "C:\\<empty>.wav");
  }
}

// ---- Background loading ----

class Background : public LoaderTest {
 protected:
  // The handshake is out, not yet delivered.
  Instance& openBackground(const std::string& name = "bg") {
    Instance& m = openLoader(name);
    host.setDelivery(Delivery::Queued);
    m.setInt(kLoadingSystem, 1);
    host.run(host.blockSize());
    return m;
  }
};

TEST_F(Background, AChangedTextEmptiesTheSlotForReadersBeforeItIsLoaded) {
  Instance& m = openLoader();
  load(m, 0, file("a.wav", rampFile(10, 1)));
  ASSERT_EQ(slot(0).state_word, 1);
  host.setDelivery(Delivery::Queued);
  m.setInt(kLoadingSystem, 1);  // the scanner now waits for the handshake's answer
  load(m, 0, file("b.wav", rampFile(20, 1)));
  EXPECT_EQ(slot(0).state_word, -1);
  EXPECT_EQ(bufferCell(0) != nullptr, true);  // the old buffer is freed by the load
  host.deliverMessages();
  host.run(host.blockSize());
  host.deliverMessages();
  EXPECT_EQ(slot(0).state_word, 2);
  EXPECT_EQ(slot(0).frame_count, 20);
}

TEST_F(Background, LoadingWaitsForTheHandshakeAnswer) {
  Instance& m = openBackground();
  load(m, 0, file("a.wav", rampFile(30, 1)));
  EXPECT_EQ(slot(0).state_word, -1);  // nothing goes out before the answer
  EXPECT_EQ(host.pendingMessages(), 1u);
  host.deliverMessages();  // handshake and its answer -2
  EXPECT_EQ(idBlock()[1], 0xFFFFFFFFu);
  host.run(host.blockSize());  // the scanner sends the request
  EXPECT_EQ(slot(0).state_word, -1);
  host.deliverMessages();  // the GUI side loads and answers 0
  EXPECT_EQ(slot(0).state_word, 1);
  EXPECT_EQ(slot(0).frame_count, 30);
}

TEST_F(Background, OneSlotPerAnsweredRequest) {
  Instance& m = openBackground();
  host.deliverMessages();
  m.setText(0, file("a.wav", rampFile(10, 1)));
  m.setText(1, file("b.wav", rampFile(20, 1)));
  host.run(host.blockSize());
  host.deliverMessages();
  EXPECT_GT(slot(0).state_word, 0);
  EXPECT_EQ(slot(1).state_word, -1);
  host.run(host.blockSize());
  host.deliverMessages();
  EXPECT_GT(slot(1).state_word, slot(0).state_word);
}

TEST_F(Background, ReloadDuringARequestLetsNoSecondLoadRun) {
  Instance& m = openBackground();
  host.deliverMessages();
  load(m, 0, file("a.wav", rampFile(10, 1)));  // request out, not delivered
  ASSERT_EQ(host.pendingMessages(), 1u);
  // An Immediate loader of the same library can claim the busy flag once Reload frees it.
  Instance& other = openLoader("other");
  m.setAudio(kReload, 1.0f);
  m.sendStatus(kReload, PS_ONE_CHANGE);
  host.run(host.blockSize());
  load(other, 5, file("c.wav", rampFile(10, 1)));
  EXPECT_GT(slot(5).state_word, 0);
  host.deliverMessages();  // the queued request finds no load running and loads
  EXPECT_TRUE(m.faults().empty());
  // Reload marked every slot: the next pass loads slot 0 again.
  host.run(host.blockSize());
  host.deliverMessages();
  EXPECT_GT(slot(0).state_word, 0);
}

TEST_F(Background, ALoadRefusedWhileAnotherScannerHoldsTheFlagIsLoadedOnceTheFlagIsFree) {
  Instance& a = openBackground("a");
  // An Immediate loader with a bank of its own, so that its Reload leaves a's paths alone.
  Instance& b = addOnHost("b", 0x55);
  host.deliverMessages();
  const std::string path = file("a.wav", rampFile(10, 1));
  load(a, 0, path);  // a's request is out, holding the flag
  ASSERT_EQ(host.pendingMessages(Side::Gui), 1u);
  load(b, 0, file("b.wav", rampFile(20, 1)));  // waits for the flag

  // b's Reload frees the claim; b's scanner takes the flag, and while it
  // runs the GUI thread gets a's request, whose load is refused.
  bool delivered = false;
  b.setHandler(Side::Audio, HR_PIN_TEXT_COPY, [&](Instance&, const Request&) -> std::optional<int> {
    if (!delivered) delivered = host.deliverNextMessage();
    return std::nullopt;
  });
  b.setAudio(kReload, 1.0f);
  b.sendStatus(kReload, PS_ONE_CHANGE);
  host.run(host.blockSize());
  ASSERT_TRUE(delivered);
  EXPECT_EQ(block<SlotInfo>("ZQsmINFO", 0x55)[0].frame_count, 20);
  EXPECT_EQ(slot(0).state_word, -1);
  EXPECT_EQ(bufferCell(0), nullptr);

  host.deliverMessages();  // a hears -1 with its path still in the slot
  for (int i = 0; i < 3; ++i) {
    host.run(host.blockSize());
    host.deliverMessages();
  }
  EXPECT_STREQ(fileEntry(0), path.c_str());
  EXPECT_NE(bufferCell(0), nullptr);
  EXPECT_EQ(slot(0).frame_count, 10);
  EXPECT_GT(slot(0).state_word, 0);
}

TEST_F(Background, ARisingReloadEdgeReloadsOnce) {
  Instance& m = openLoader();
  load(m, 0, file("a.wav", rampFile(10, 1)));
  ASSERT_EQ(slot(0).state_word, 1);
  m.setAudio(kReload, 0.5f);
  m.sendStatus(kReload, PS_ONE_CHANGE);
  host.run(host.blockSize());
  EXPECT_EQ(slot(0).state_word, 2);
  m.sendStatus(kReload, PS_ONE_CHANGE);
  host.run(host.blockSize());
  EXPECT_EQ(slot(0).state_word, 2);
  m.setAudio(kReload, -0.0f);  // not above 0: the next 0.5 is an edge
  m.sendStatus(kReload, PS_ONE_CHANGE);
  host.run(host.blockSize());
  m.setAudio(kReload, 0.5f);
  m.sendStatus(kReload, PS_ONE_CHANGE);
  host.run(host.blockSize());
  EXPECT_EQ(slot(0).state_word, 3);
}

TEST_F(Background, AnAnswerStampsOnlyItsOwnInstancesSlot) {
  Instance& a = openBackground("a");
  host.deliverMessages();
  load(a, 0, file("a.wav", rampFile(10, 1)));  // a's request out
  // A second loader constructed now must not change which slot a's answer stamps.
  addOnHost("b", 0x55);
  host.deliverMessages();
  EXPECT_GT(slot(0).state_word, 0);
  EXPECT_EQ(block<SlotInfo>("ZQsmINFO", 0x55)[0].state_word, -1);
}

// ---- the link value's bits ----

TEST_F(Loading, ALinkAddressThatReadsAsASignallingNaNKeepsItsBits) {
  // An INFO block at 0x7FA00000: as a float, a signalling NaN.
  FixedMemory info(0x7FA00000u, 3072 * 4);
  if (!info.get()) GTEST_SKIP() << "address not free";
  host.setHandler(Side::Audio, HR_SHARED_BLOCK, [&](Instance&, const Request& r) -> std::optional<int> {
    if (std::string(static_cast<const char*>(r.ptr)).rfind("ZQsmINFO", 0) != 0) return std::nullopt;
    void* block = info.get();
    std::memcpy(intToAddress<void>(r.index), &block, sizeof block);
    return 1;
  });
  Instance& m = openLoader();
  EXPECT_EQ(linkBits(m), 0x7FA00000u);
  host.close(m);
}

}  // namespace
}  // namespace loader_test

namespace loader_test {
namespace {

// A loader removed while its Background request is out, in either close
// order, or with its GUI side gone first: the other loaders of the library
// in the same process go on loading.
struct RemovalCase {
  const char* name;
  bool gui_closed_first;
  CloseOrder order;
};

class LoaderRemoval : public Background, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(LoaderRemoval, ALoaderRemovedWithItsRequestOutLeavesTheOthersLoading) {
  const RemovalCase& c = GetParam();
  Instance& gone = openBackground("gone");
  host.deliverMessages();  // the handshake answered
  if (c.gui_closed_first) {
    host.closeGui(gone);
    load(gone, 0, file("a.wav", rampFile(10, 1)));  // a request for a GUI side that is no more
    host.deliverMessages();
    host.closeAudio(gone);
    host.close(gone);
  } else {
    load(gone, 0, file("a.wav", rampFile(10, 1)));
    ASSERT_EQ(host.pendingMessages(), 1u);  // out, unanswered
    host.close(gone, c.order);
  }

  Instance& other = openBackground("other");
  host.deliverMessages();
  load(other, 3, file("b.wav", rampFile(20, 1)));
  host.deliverMessages();
  EXPECT_EQ(slot(3).frame_count, 20);
  EXPECT_GT(slot(3).state_word, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, LoaderRemoval,
    ::testing::Values(RemovalCase{"AudioFirst", false, CloseOrder::AudioFirst},
                      RemovalCase{"GuiFirst", false, CloseOrder::GuiFirst},
                      RemovalCase{"GuiSideGoneFirst", true, CloseOrder::AudioFirst}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace loader_test
