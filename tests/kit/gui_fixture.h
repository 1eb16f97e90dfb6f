#pragma once
// One probe GUI object on a fresh fake host, per test.

#include <gtest/gtest.h>

#include <memory>

#include "fake_host.h"
#include "probe_gui.h"

class GuiTest : public testing::Test {
 protected:
  ProbeGui& newGui() {
    gui_ = std::make_unique<ProbeGui>(&FakeHost::callback, &log);
    return *gui_;
  }
  // For GC_CLOSE, which deletes the object.
  ProbeGui* giveUpGui() { return gui_.release(); }

  FakeHost host;
  CallLog log;

 private:
  std::unique_ptr<ProbeGui> gui_;
};
