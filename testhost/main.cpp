// testhost <library> [scenario]: prints a module library's properties and
// pin table, or runs a scenario against it.
#include <fstream>
#include <iostream>

#include "testhost/host.h"
#include "testhost/report.h"
#include "testhost/scenario.h"

namespace {

// Answers the exit status: 1 when the module makes no audio object, otherwise 0. A missing GUI
// object still counts as success, and the faults printed at the end leave the status as it is.
int describe(const testhost::Library& library) {
  using namespace testhost;
  // Needs no instance, so the properties are printed even for a module that then makes no audio
  // object.
  printProperties(library.readProperties(), std::cout);
  // Closes the instance when it goes out of scope, on each return path. The library belongs to
  // main and outlives it.
  Host host;
  Instance& instance = host.add(library, "main");
  if (!instance.hasAudio()) {
    std::cout << "makeModule kind 1 answered null\n";
    return 1;
  }
  instance.queryPins();
  printDescriptions(instance, std::cout);
  std::cout << "HR_PIN_COUNT answers " << instance.pinCount() << "\n";
  if (!instance.hasGui()) {
    std::cout << "no GUI object\n";
    return 0;
  }
  // Modules that register their GUI pins do so when the panel opens.
  instance.open();
  instance.openGui(0);
  std::cout << "after GC_OPEN 0, ";
  printGuiPins(instance, std::cout);
  for (const std::string& f : instance.faults()) std::cout << "fault: " << f << "\n";
  return 0;
}

}  // namespace

// Exit status 1 means the library did not load or made no audio object; 2 means wrong usage, an
// unreadable scenario file or a scenario that failed.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: testhost <library> [scenario-file]\n";
    return 2;
  }
  testhost::Library library;
  if (!library.load(argv[1])) {
    std::cerr << "testhost: cannot load " << argv[1] << ": " << library.error() << "\n";
    return 1;
  }
  if (argc == 2) return describe(library);

  std::ifstream file(argv[2]);
  if (!file) {
    std::cerr << "testhost: cannot read " << argv[2] << "\n";
    return 2;
  }
  const testhost::ScenarioResult result = testhost::runScenario(library, file, std::cout);
  if (!result.ok) {
    std::cerr << argv[2] << ":" << result.line << ": " << result.error << "\n";
    return 2;
  }
  return 0;
}
