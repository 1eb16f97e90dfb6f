#pragma once
// Our own layer over the operating system: the only way module code reaches
// menus, files and the clock. The win32 backend calls the real functions;
// the headless backend answers from POSIX and from what a test scripts.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define PLATFORM_API
#else
#define PLATFORM_API __attribute__((visibility("default")))
#endif

namespace platform {

// ---- popup menus ----
using MenuHandle = void*;
using WindowHandle = intptr_t;

// Item flags, as AppendMenuA takes them.
constexpr unsigned kMenuString = 0x0;
constexpr unsigned kMenuChecked = 0x8;
constexpr unsigned kMenuPopup = 0x10;
constexpr unsigned kMenuBarBreak = 0x20;
constexpr unsigned kMenuSeparator = 0x800;

// TrackPopupMenuEx flags.
constexpr unsigned kTrackNoNotify = 0x80;
constexpr unsigned kTrackReturnCommand = 0x100;

PLATFORM_API MenuHandle createPopupMenu();
// id is the item's command id, or a submenu's handle with kMenuPopup.
PLATFORM_API bool appendMenu(MenuHandle menu, unsigned flags, uintptr_t id, const char* text);
// The chosen command id, 0 when the menu closed without a choice.
PLATFORM_API int trackPopupMenu(MenuHandle menu, unsigned flags, int x, int y, WindowHandle owner);
PLATFORM_API bool destroyMenu(MenuHandle menu);

// ---- clock ----
PLATFORM_API uint32_t tickCount();

// ---- files, as _lopen and friends: a handle, or kFileError ----
using FileHandle = int;
constexpr FileHandle kFileError = -1;
constexpr unsigned kFileIoError = 0xFFFFFFFFu;
constexpr int kOpenRead = 0;
constexpr int kOpenWrite = 1;
constexpr int kOpenReadWrite = 2;

PLATFORM_API FileHandle fileOpen(const char* path, int mode);
// Bytes read or written, or kFileIoError.
PLATFORM_API unsigned fileRead(FileHandle file, void* buffer, unsigned count);
PLATFORM_API unsigned fileWrite(FileHandle file, const void* buffer, unsigned count);
// Creates or truncates; attribute 0 is a normal file.
PLATFORM_API FileHandle fileCreate(const char* path, int attribute);
PLATFORM_API FileHandle fileClose(FileHandle file);
// Length of the open file in bytes, or kFileSizeUnknown. Readers use it to
// bound sizes a file declares for itself; it does not move the file position.
constexpr uint64_t kFileSizeUnknown = ~uint64_t{0};
PLATFORM_API uint64_t fileSize(FileHandle file);

// ---- memory ----
// Maps every page of a block just allocated, as writing to each would,
// and leaves its bytes as they are: a block about to be filled whole (a
// sample buffer) takes its page faults in one call, not one at a time as
// it is filled. Where the system has no such call (Windows) it does
// nothing and the pages map as they are written.
PLATFORM_API void commitPages(void* block, size_t bytes);

}  // namespace platform
