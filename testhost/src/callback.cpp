/*
 * Routes each request a module makes to the Instance it belongs to. An instance is registered
 * under a cookie, which the module's record carries; hostCallback reads the signature to tell the
 * side, then the cookie, and passes the request to handleRequest. A null record, an unknown
 * signature or an unregistered cookie answers 0.
 */
#include "testhost/callback.h"

#include <cstring>
#include <map>
#include <mutex>

#include "testhost/instance.h"

namespace testhost {
namespace {

// The only state shared by all hosts: modules hand back nothing but the
// record, so the cookie in it must lead to its instance.
struct Registry {
  std::mutex lock;
  std::map<int, Instance*> instances;
  int last_cookie = 0;
};

Registry& theRegistry() {
  static Registry r;
  return r;
}

int32_t wordAt(const void* record, int offset) {
  int32_t w;
  std::memcpy(&w, static_cast<const char*>(record) + offset, sizeof w);
  return w;
}

}  // namespace

namespace registry {

int add(Instance* instance) {
  Registry& r = theRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  // Counts up from 1 and does not reuse removed cookies, so a stale record finds nothing instead
  // of a newer instance.
  const int cookie = ++r.last_cookie;
  r.instances[cookie] = instance;
  return cookie;
}

void remove(int cookie) {
  Registry& r = theRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  r.instances.erase(cookie);
}

// The lock is released on return, before hostCallback runs the request, so a request may itself
// add or remove instances without deadlock. It does not keep the instance alive.
Instance* find(int cookie) {
  Registry& r = theRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  auto found = r.instances.find(cookie);
  return found == r.instances.end() ? nullptr : found->second;
}

}  // namespace registry

int SE_CDECL hostCallback(void* record, int opcode, int index, int value, void* ptr, float opt) {
  if (!record) return 0;
  Side side;
  int cookie;
  // The signature must be read first: the cookie's offset is taken from the record type it
  // selects.
  switch (wordAt(record, 0)) {
    case kModuleRecordSignature:
      side = Side::Audio;
      cookie = wordAt(record, offsetof(ModuleRecord, host_cookie));
      break;
    case kGuiRecordSignature:
      side = Side::Gui;
      cookie = wordAt(record, offsetof(GuiRecord, host_cookie));
      break;
    default:
      return 0;
  }
  Instance* instance = registry::find(cookie);
  if (!instance) return 0;
  return instance->handleRequest(side, record, opcode, index, value, ptr, opt);
}

}  // namespace testhost
