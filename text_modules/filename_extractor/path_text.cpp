#include "path_text.h"

PathParts splitPath(const std::string& file, bool extract) {
  PathParts parts;
  const size_t slash = file.rfind('\\');
  const size_t rest = slash == std::string::npos ? 0 : slash + 1;
  parts.path = file.substr(0, rest);
  parts.name = file.substr(rest);
  if (extract) {
    const size_t dot = parts.name.rfind('.');
    if (dot != std::string::npos) {
      parts.ext = parts.name.substr(dot + 1);
      parts.name.resize(dot);
    }
  }
  return parts;
}

std::string joinPath(PathParts& parts, bool extract) {
  if (!parts.path.empty() && parts.path.back() != '\\') parts.path += '\\';
  std::string file = parts.path + parts.name;
  if (extract && !parts.ext.empty()) file += "." + parts.ext;
  return file;
}

std::string trimText(const std::string& text) {
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 7 || u > 13) kept += c;
  }
  const size_t first = kept.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = kept.find_last_not_of(' ');
  return kept.substr(first, last - first + 1);
}
