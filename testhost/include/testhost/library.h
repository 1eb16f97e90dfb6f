#pragma once
// A built module library, reached through its two exports only.

#include <string>

#include "host_interface/se_records.h"

namespace testhost {

using GetModulePropertiesFn = int(SE_CDECL*)(int index, ModuleProperties* props);
using MakeModuleFn = void*(SE_CDECL*)(int index, int kind, HostCallback callback, int cookie);

// The module's own texts and words, copied out of a properties record.
struct LibraryProperties {
  bool described = false;  // getModuleProperties(0) answered 1
  std::string title, ident, about;
  int option_bits = 0;
  int view_bits = 0;
  int sdk_revision = 0;
};

class Library {
 public:
  Library() = default;
  explicit Library(const std::string& path) { load(path); }
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  Library(Library&& other) noexcept;
  Library& operator=(Library&& other) noexcept;

  // False when the file does not load or lacks an export; error() says why.
  bool load(const std::string& path);
  void unload();
  bool loaded() const { return handle_ != nullptr; }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

  // getModuleProperties with the caller's record, which may be larger than
  // the six words a module writes (tests put canaries past them).
  int properties(int index, ModuleProperties* record) const;
  // Index 0 into a zeroed record, texts copied.
  LibraryProperties readProperties() const;
  // makeModule as it is; the callback may be null.
  void* makeModule(int index, int kind, HostCallback callback, int cookie) const;

  GetModulePropertiesFn getModulePropertiesEntry() const { return get_properties_; }
  MakeModuleFn makeModuleEntry() const { return make_module_; }
  // The loader's own handle (HMODULE or dlopen handle), or null.
  void* nativeHandle() const { return handle_; }

 private:
  void* handle_ = nullptr;
  GetModulePropertiesFn get_properties_ = nullptr;
  MakeModuleFn make_module_ = nullptr;
  std::string path_;
  std::string error_;
};

}  // namespace testhost
