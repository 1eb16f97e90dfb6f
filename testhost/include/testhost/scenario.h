#pragma once
// A small line-based language that drives one library in a Host and prints
// what its instances produce (README.md lists the commands).

#include <istream>
#include <ostream>
#include <string>

#include "testhost/library.h"

namespace testhost {

struct ScenarioResult {
  bool ok = true;
  int line = 0;  // the line that failed
  std::string error;
};

ScenarioResult runScenario(const Library& library, std::istream& in, std::ostream& out);

}  // namespace testhost
