#include "testhost/library.h"

#include <cstring>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace testhost {
namespace {

#if defined(_WIN32)
void* openLibrary(const std::string& path, std::string& error) {
  HMODULE h = LoadLibraryA(path.c_str());
  if (!h) error = "LoadLibrary failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(h);
}
void* findExport(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* openLibrary(const std::string& path, std::string& error) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = dlerror();
    error = why ? why : "dlopen failed";
  }
  return h;
}
void* findExport(void* handle, const char* name) { return dlsym(handle, name); }
void closeLibrary(void* handle) { dlclose(handle); }
#endif

template <class F>
F asFunction(void* address) {
  F f;
  static_assert(sizeof f == sizeof address);
  std::memcpy(&f, &address, sizeof f);
  return f;
}

}  // namespace

Library::~Library() { unload(); }

Library::Library(Library&& other) noexcept { *this = std::move(other); }

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    unload();
    handle_ = std::exchange(other.handle_, nullptr);
    get_properties_ = std::exchange(other.get_properties_, nullptr);
    make_module_ = std::exchange(other.make_module_, nullptr);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool Library::load(const std::string& path) {
  unload();
  path_ = path;
  error_.clear();
  void* handle = openLibrary(path, error_);
  if (!handle) return false;
  void* properties = findExport(handle, "getModuleProperties");
  void* make = findExport(handle, "makeModule");
  if (!properties || !make) {
    error_ = !properties ? "no export getModuleProperties" : "no export makeModule";
    closeLibrary(handle);
    return false;
  }
  handle_ = handle;
  get_properties_ = asFunction<GetModulePropertiesFn>(properties);
  make_module_ = asFunction<MakeModuleFn>(make);
  return true;
}

void Library::unload() {
  if (handle_) closeLibrary(handle_);
  handle_ = nullptr;
  get_properties_ = nullptr;
  make_module_ = nullptr;
}

int Library::properties(int index, ModuleProperties* record) const {
  return get_properties_ ? get_properties_(index, record) : 0;
}

LibraryProperties Library::readProperties() const {
  LibraryProperties out;
  ModuleProperties record{};
  out.described = properties(0, &record) == 1;
  auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
  out.title = text(record.title_text);
  out.ident = text(record.ident_text);
  out.about = text(record.about_text);
  out.option_bits = record.option_bits;
  out.view_bits = record.view_bits;
  out.sdk_revision = record.sdk_revision;
  return out;
}

void* Library::makeModule(int index, int kind, HostCallback callback, int cookie) const {
  return make_module_ ? make_module_(index, kind, callback, cookie) : nullptr;
}

}  // namespace testhost
