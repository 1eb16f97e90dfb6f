#pragma once
// The one host callback both sides of every instance call. It tells the
// sides apart by the record's signature and finds the instance by the
// cookie in the record.

#include "host_interface/se_records.h"

namespace testhost {

class Instance;

int SE_CDECL hostCallback(void* record, int opcode, int index, int value, void* ptr, float opt);

// The instances the callback knows, by cookie. Cookies are never reused.
namespace registry {
int add(Instance* instance);
void remove(int cookie);
Instance* find(int cookie);
}  // namespace registry

}  // namespace testhost
