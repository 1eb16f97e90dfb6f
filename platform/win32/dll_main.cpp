// The operating system's entry point of every module library.
#include <windows.h>

int dllEntry(void* instance, unsigned long reason, void* reserved);

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return dllEntry(instance, reason, reserved);
}
