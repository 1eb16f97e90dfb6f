// The filename extractor through the host: edits of the file text split it,
// edits of a part join them back, and every text pin shows the result.
#include <gtest/gtest.h>

#include "testhost/host.h"

namespace {

using namespace testhost;

// The values are the pin indexes in the order the module registers them, so a change of order
// there must be made here too.
enum Pin { kFileIn, kFileOut, kPathIn, kNameIn, kExtIn, kPathOut, kNameOut, kExtOut, kExtract };

class FilenameExtractor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.loaded()) << library.error();
    m = &host.addOpen(library, "x");
  }

  // (file, path, name, ext) as both the input and the output pins show them.
  void expectShown(const char* file, const char* path, const char* name, const char* ext) {
    EXPECT_EQ(m->guiText(kFileIn), file);
    EXPECT_EQ(m->guiText(kFileOut), file);
    EXPECT_EQ(m->guiText(kPathIn), path);
    EXPECT_EQ(m->guiText(kPathOut), path);
    EXPECT_EQ(m->guiText(kNameIn), name);
    EXPECT_EQ(m->guiText(kNameOut), name);
    EXPECT_EQ(m->guiText(kExtIn), ext);
    EXPECT_EQ(m->guiText(kExtOut), ext);
  }

  int textWrites() { return m->log().count(CallKind::Request, Side::Gui, GR_SET_PIN_TEXT); }

  // Members are destroyed in reverse order, so the host and its instances go before the library
  // they came from.
  Library library{FILENAME_EXTRACTOR_LIBRARY};
  Host host;
  Instance* m = nullptr;
};

TEST_F(FilenameExtractor, FirstOpenRegistersNinePinsAndSwitchesExtensionsOn) {
  ASSERT_EQ(m->guiPinCount(), 9);
  const char* names[] = {"File", "File", "Path", "Name", "Ext", "Path", "Name", "Ext",
                         "Extract Ext"};
  for (int p = 0; p < 9; ++p) EXPECT_EQ(m->guiPin(p)->name, names[p]);
  EXPECT_EQ(m->guiPin(kFileIn)->direction, DR_INPUT);
  EXPECT_EQ(m->guiPin(kFileOut)->direction, DR_OUT);
  EXPECT_EQ(m->guiPin(kExtract)->datatype, DT_SWITCH);
  EXPECT_EQ(m->guiInt(kExtract), 1);
}

// typed is the text entered and file the text shown afterwards; they differ where outer spaces and
// line ends are trimmed.
struct SplitCase {
  bool extract;
  const char* typed;
  const char* file;
  const char* path;
  const char* name;
  const char* ext;
};

TEST_F(FilenameExtractor, AFileEditSplitsIntoEveryPartPin) {
  // Only a backslash separates folders, so C:/dir/song stays one name, and a dot counts only after
  // the last backslash, so my.dir yields no extension.
  const SplitCase cases[] = {
      {true, "C:\\dir\\song.wav", "C:\\dir\\song.wav", "C:\\dir\\", "song", "wav"},
      {false, "C:\\dir\\song.wav", "C:\\dir\\song.wav", "C:\\dir\\", "song.wav", ""},
      {true, "C:\\dir\\song", "C:\\dir\\song", "C:\\dir\\", "song", ""},
      {true, "C:\\my.dir\\song", "C:\\my.dir\\song", "C:\\my.dir\\", "song", ""},
      {true, "song.wav", "song.wav", "", "song", "wav"},
      {true, "C:/dir/song.wav", "C:/dir/song.wav", "", "C:/dir/song", "wav"},
      {true, "  C:\\dir\\song.wav\r\n", "C:\\dir\\song.wav", "C:\\dir\\", "song", "wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // One instance runs through all the cases, so the switch is set before the text and the edit
    // is split by the case's own rule.
    m->setGuiInt(kExtract, c.extract ? 1 : 0);
    m->setGuiText(kFileIn, c.typed);
    expectShown(c.file, c.path, c.name, c.ext);
  }
}

TEST_F(FilenameExtractor, AnEditOfTheOutputFilePinSplitsToo) {
  m->setGuiText(kFileOut, "D:\\a\\b.aif");
  expectShown("D:\\a\\b.aif", "D:\\a\\", "b", "aif");
}

TEST_F(FilenameExtractor, APartEditJoinsTheFileBack) {
  m->setGuiText(kFileIn, "C:\\dir\\song.wav");
  // Only the name is edited; the folder and the extension in the joined text are those left by the
  // split before it.
  m->setGuiText(kNameIn, "take2");
  expectShown("C:\\dir\\take2.wav", "C:\\dir\\", "take2", "wav");
  m->setGuiText(kExtOut, "aif");
  expectShown("C:\\dir\\take2.aif", "C:\\dir\\", "take2", "aif");
}

TEST_F(FilenameExtractor, AFolderWithoutItsBackslashGetsOne) {
  m->setGuiText(kFileIn, "a");
  // The path pin itself is rewritten with the backslash, so the parts shown add up to the file
  // text.
  m->setGuiText(kPathIn, "D:\\x");
  expectShown("D:\\x\\a", "D:\\x\\", "a", "");
}

TEST_F(FilenameExtractor, AnExtensionEditWithExtensionsOffIsUndone) {
  m->setGuiInt(kExtract, 0);
  m->setGuiText(kFileIn, "C:\\dir\\song.wav");
  // With extensions off there is no separate extension to join, so the pin goes back to empty and
  // the file text keeps its wav.
  m->setGuiText(kExtIn, "mp3");
  EXPECT_EQ(m->guiText(kExtIn), "");
  EXPECT_EQ(m->guiText(kFileIn), "C:\\dir\\song.wav");
}

TEST_F(FilenameExtractor, SwitchingExtensionsAfterAJoinMovesTheLastDotPart) {
  m->setGuiInt(kExtract, 0);
  m->setGuiText(kNameIn, "a.b.c");
  expectShown("a.b.c", "", "a.b.c", "");
  // The file text stays a.b.c throughout; only the border between name and extension moves, to the
  // last dot and back.
  m->setGuiInt(kExtract, 1);
  expectShown("a.b.c", "", "a.b", "c");
  m->setGuiInt(kExtract, 0);
  expectShown("a.b.c", "", "a.b.c", "");
}

TEST_F(FilenameExtractor, SwitchingExtensionsRightAfterOpeningWritesNoPin) {
  const int before = textWrites();
  m->setGuiInt(kExtract, 0);
  m->setGuiInt(kExtract, 1);
  EXPECT_EQ(textWrites(), before);
}

TEST_F(FilenameExtractor, AnExtensionSwitchReportThatChangesNothingLeavesTheName) {
  m->setGuiText(kFileIn, "C:\\x\\a.b.c");
  expectShown("C:\\x\\a.b.c", "C:\\x\\", "a.b", "c");
  // Splitting the shown name again would turn a.b into a and b and lose the c, so a report alone
  // must not count as a change of the switch.
  m->reportGuiPin(kExtract);  // the value is still 1
  expectShown("C:\\x\\a.b.c", "C:\\x\\", "a.b", "c");
}

TEST_F(FilenameExtractor, ReopeningReadsTheTextsBackWithoutWriting) {
  m->setGuiText(kFileIn, "C:\\dir\\song.wav");
  const int before = textWrites();
  m->openGui(1);
  EXPECT_EQ(textWrites(), before);
  // Editing just the name shows that the reopened GUI side knows the folder and the extension too,
  // since the join needs all three.
  m->setGuiText(kNameIn, "x");
  expectShown("C:\\dir\\x.wav", "C:\\dir\\", "x", "wav");
}

TEST_F(FilenameExtractor, TheAudioSideDescribesNoPinsAndSleeps) {
  EXPECT_TRUE(m->descriptions().empty());
  host.run(host.blockSize() * 2);
  EXPECT_TRUE(m->asleep());
}

}  // namespace
