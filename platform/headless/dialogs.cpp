// File dialogs that answer what the test scripted, and remember what they
// were asked with.
#include <cstring>
#include <deque>
#include <optional>

#include "platform/headless_dialogs.h"

namespace platform {
namespace {

struct DialogState {
  std::deque<std::optional<std::string>> answers;  // nullopt: a cancel
  std::vector<headless::DialogRequest> requests;
  unsigned extended_error = 0;
};

DialogState& state() {
  static DialogState s;
  return s;
}

std::string text(const char* s) { return s ? s : ""; }

// The filter is zero-terminated texts up to an empty one; its raw bytes keep
// both closing zeros.
void readFilter(const char* filter, headless::DialogRequest& request) {
  if (!filter) return;
  std::vector<std::string> texts;
  const char* p = filter;
  for (; *p; p += texts.back().size() + 1) texts.emplace_back(p);
  request.filter.assign(filter, size_t(p - filter) + 1);
  for (size_t i = 0; i < texts.size(); i += 2)
    request.filters.emplace_back(texts[i], i + 1 < texts.size() ? texts[i + 1] : std::string());
}

bool answer(const char* function, FileDialogRequest& r) {
  auto& s = state();
  headless::DialogRequest seen{function, r.owner, {}, {}, r.filter_index, r.file_size, {},
                               text(r.initial_dir), text(r.title), r.flags, text(r.default_ext), false};
  readFilter(r.filter, seen);
  if (r.file && r.file_size) seen.initial_file.assign(r.file, strnlen(r.file, r.file_size));

  std::optional<std::string> path;
  if (!s.answers.empty()) {
    path = s.answers.front();
    s.answers.pop_front();
  }
  s.extended_error = 0;
  if (path && (!r.file || path->size() + 1 > r.file_size)) {
    // Windows puts the size it needs into the buffer's first two bytes.
    s.extended_error = kDialogBufferTooSmall;
    const size_t needed = path->size() + 1;
    if (r.file && r.file_size >= 2) {
      r.file[0] = char(needed & 0xFF);
      r.file[1] = char((needed >> 8) & 0xFF);
    }
    path.reset();
  }
  if (path) std::memcpy(r.file, path->c_str(), path->size() + 1);
  seen.confirmed = path.has_value();
  s.requests.push_back(std::move(seen));
  return path.has_value();
}

}  // namespace

bool getOpenFileName(FileDialogRequest& request) { return answer("GetOpenFileNameA", request); }
bool getSaveFileName(FileDialogRequest& request) { return answer("GetSaveFileNameA", request); }
unsigned commDlgExtendedError() { return state().extended_error; }

namespace headless {

void scriptFileAnswer(const std::string& path) { state().answers.emplace_back(path); }
void scriptCancel() { state().answers.emplace_back(std::nullopt); }
const std::vector<DialogRequest>& dialogRequests() { return state().requests; }

void resetDialogs() { state() = DialogState{}; }

}  // namespace headless
}  // namespace platform
