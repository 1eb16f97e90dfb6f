#pragma once
// Scripted answers to a module's popup menus. On Linux the headless
// platform takes them; on Windows a real popup menu would wait for a user,
// so the library's import of TrackPopupMenuEx is pointed at the script.

#include "testhost/library.h"

namespace testhost {

// The next popup menu the library tracks answers with this command id
// (queued in order; none left answers 0, as a menu closed without a
// choice). False when the answer cannot be scripted.
bool scriptMenuChoice(const Library& library, int id);

}  // namespace testhost
