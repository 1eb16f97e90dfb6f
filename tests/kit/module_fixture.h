#pragma once
// One probe module on a fresh fake host, per test.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fake_host.h"
#include "probe_module.h"

class ModuleTest : public testing::Test {
 protected:
  ProbeModule& newModule(std::vector<SEPinProperties> descriptions = {}) {
    module_ = std::make_unique<ProbeModule>(&FakeHost::callback, &log, std::move(descriptions));
    return *module_;
  }
  // Opened the host's way, with its answer to HR_PIN_COUNT.
  ProbeModule& openModule(std::vector<SEPinProperties> descriptions, int pin_count) {
    host.answer(HR_PIN_COUNT, pin_count);
    ProbeModule& m = newModule(std::move(descriptions));
    moduleCommand(m, MC_OPEN);
    log.clear();
    m.queried.clear();
    host.forget();
    return m;
  }
  // For commands that delete the object: the test stops owning it.
  ProbeModule* giveUpModule() { return module_.release(); }

  FakeHost host;
  CallLog log;

 private:
  std::unique_ptr<ProbeModule> module_;
};
