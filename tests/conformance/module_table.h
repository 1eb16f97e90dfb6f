#pragma once
// What each module library says of itself.

#include <string>

struct ModuleExpectation {
  const char* name;  // the deliverable
  const char* title;
  const char* ident;
  int sdk_revision;
  bool early_revision;  // revision written before the index is tested
  int view_bits;        // 0 when not written
  int option_bits;      // 0 when not written
  bool has_gui;
  int descriptions;  // pin descriptions the audio side answers
};

const ModuleExpectation* findExpectation(const std::string& name);
