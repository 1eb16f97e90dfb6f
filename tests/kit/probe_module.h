#pragma once
// An audio object for tests: it describes the pins it is given and writes
// every operation the base class calls on it into a log the test owns, so
// the log outlives the object when MC_CLOSE deletes it.

#include <string>
#include <vector>

#include "host_interface/se_module_base.h"

using CallLog = std::vector<std::string>;

class ProbeModule : public SEModule_base {
 public:
  ProbeModule(HostCallback host, CallLog* log, std::vector<SEPinProperties> descriptions = {},
              int host_cookie = 0);
  ~ProbeModule() override;

  void pinStatusChanged(SEPin* pin) override;
  void moduleOpen() override;
  void moduleClose() override;
  bool pinProperties(int index, SEPinProperties* p) override;
  void hostNotice() override;
  void hostNoticeIndex(int index) override;
  void midiInput(int time_stamp, int message, int16_t value2) override;
  void guiMessage(int value, int index, void* ptr) override;

  void processA(int start, int count);
  void processB(int start, int count);
  static void SE_CDECL deferredTick(void* object);
  static void SE_CDECL deferredTock(void* object);

  std::vector<SEPinProperties> descriptions;
  std::vector<int> queried;  // property indices pinProperties was asked for

 private:
  void note(const std::string& entry) { log_->push_back(entry); }
  CallLog* log_;
};

// Pin descriptions as the tables of a module would give them.
SEPinProperties inputPin(int datatype, void* bound = nullptr, int flags = 0);
SEPinProperties outputPin(int datatype, void* bound = nullptr, int flags = 0);
SEPinProperties guiOnlyPin(int datatype, int flags = 0);
SEPinProperties bothSidesPin(int datatype, void* bound = nullptr);
SEPinProperties repeating(SEPinProperties description);

// True when the pin's value pointer names the pin's own storage word.
bool pointsIntoPin(const SEPin* pin);
