#include "testhost/menu_answers.h"

#if defined(_WIN32)
#include <windows.h>

#include <deque>
#else
#include "platform/headless.h"
#endif

namespace testhost {

#if defined(_WIN32)
namespace {

std::deque<int>& answers() {
  static std::deque<int> queue;
  return queue;
}

BOOL WINAPI scriptedTrackPopupMenuEx(HMENU, UINT, int, int, HWND, LPTPMPARAMS) {
  if (answers().empty()) return 0;
  const int id = answers().front();
  answers().pop_front();
  return id;
}

// Points every import slot of the module that holds `original` at
// `replacement`. The import table is read where the loader placed it, so
// only the module's own calls change.
bool patchImports(HMODULE module, FARPROC original, FARPROC replacement) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return false;
  bool patched = false;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name;
       ++d) {
    for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
         slot->u1.Function; ++slot) {
      if (reinterpret_cast<FARPROC>(slot->u1.Function) == replacement) patched = true;
      if (reinterpret_cast<FARPROC>(slot->u1.Function) != original) continue;
      DWORD old;
      if (!VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &old))
        continue;
      slot->u1.Function = reinterpret_cast<DWORD_PTR>(replacement);
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, old, &old);
      patched = true;
    }
  }
  return patched;
}

}  // namespace

bool scriptMenuChoice(const Library& library, int id) {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  FARPROC original = user32 ? GetProcAddress(user32, "TrackPopupMenuEx") : nullptr;
  if (!library.loaded() || !original) return false;
  if (!patchImports(static_cast<HMODULE>(library.nativeHandle()), original,
                    reinterpret_cast<FARPROC>(&scriptedTrackPopupMenuEx)))
    return false;
  answers().push_back(id);
  return true;
}

#else

bool scriptMenuChoice(const Library& library, int id) {
  if (!library.loaded()) return false;
  platform::headless::scriptMenuChoice(id);
  return true;
}

#endif

}  // namespace testhost
