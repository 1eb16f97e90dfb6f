/*
 * Runs tables of texts through splitPath, joinPath and trimText directly, without a host, and
 * compares each result with the expected text. splitPath returns a PathParts, the same type from
 * which joinPath builds the file text. Both take the extract flag, which decides whether the last
 * dot part stands apart as the extension; when it is off, a join leaves the extension out.
 */
#include "path_text.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  const char* file;
  bool extract;
  const char* path;
  const char* name;
  const char* ext;
};

TEST(PathText, SplitsAtTheLastBackslashAndTheLastDotAfterIt) {
  const SplitCase cases[] = {
      {"C:\\dir\\song.wav", true, "C:\\dir\\", "song", "wav"},
      {"C:\\dir\\song.wav", false, "C:\\dir\\", "song.wav", ""},
      {"C:\\dir\\song", true, "C:\\dir\\", "song", ""},
      {"C:\\my.dir\\song", true, "C:\\my.dir\\", "song", ""},
      {"song.wav", true, "", "song", "wav"},
      {"C:/dir/song.wav", true, "", "C:/dir/song", "wav"},
      {"a.b.c", true, "", "a.b", "c"},
      {"C:\\dir\\", true, "C:\\dir\\", "", ""},
      {"", true, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const PathParts p = splitPath(c.file, c.extract);
    EXPECT_EQ(p.path, c.path);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.ext, c.ext);
  }
}

struct JoinCase {
  const char* path;
  const char* name;
  const char* ext;
  bool extract;
  const char* file;
  const char* shown_path;
};

TEST(PathText, JoinAddsTheMissingBackslashAndTheExtensionWhenSplitOff) {
  const JoinCase cases[] = {
      {"C:\\dir\\", "take2", "wav", true, "C:\\dir\\take2.wav", "C:\\dir\\"},
      {"D:\\x", "a", "", true, "D:\\x\\a", "D:\\x\\"},
      {"D:\\x", "a", "wav", false, "D:\\x\\a", "D:\\x\\"},
      {"", "", "", true, "", ""},
      {"", "song", "wav", true, "song.wav", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // joinPath changes the parts it is given: a path without its final backslash gets one, while
    // an empty path stays empty, so a bare name gains no leading backslash.
    PathParts p{c.path, c.name, c.ext};
    EXPECT_EQ(joinPath(p, c.extract), c.file);
    EXPECT_EQ(p.path, c.shown_path);
  }
}

// The order matters where spaces lie inside line ends: trimming first would leave them around a b
// in the fourth case. The control bytes dropped run from 0x07 to 0x0D; 0x06 and 0x0E, just
// outside, are kept.
TEST(PathText, TrimDropsControlCharactersEverywhereThenOuterSpaces) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\a.wav\r\n", "C:\\a.wav"},
      {"  C:\\a.wav  ", "C:\\a.wav"},
      {"a\tb", "ab"},
      {" \r a b \n ", "a b"},
      {"\x07\x08\x0B\x0C", ""},
      {"caf\xC3\xA9", "caf\xC3\xA9"},  // bytes above 0x7F stay
      {std::string("\x06x\x0E", 3), std::string("\x06x\x0E", 3)},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trimText(in), out);
}

}  // namespace
