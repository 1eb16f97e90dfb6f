#pragma once
// Splitting a file text into folder, name and extension, and joining the
// parts back. Only the backslash separates folders.

#include <string>

struct PathParts {
  std::string path;  // up to and including the last backslash
  std::string name;
  std::string ext;   // without its dot; empty unless extensions are split off
};

PathParts splitPath(const std::string& file, bool extract);
// May append a backslash to parts.path, which the caller then shows.
std::string joinPath(PathParts& parts, bool extract);
// Drops control characters 7 to 13 wherever they stand, then outer spaces.
std::string trimText(const std::string& text);
