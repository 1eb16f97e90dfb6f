// Filters one audio input through a second-order allpass whose centre
// frequency follows Pitch (1 V per octave, 5 V = 440 Hz) and whose Q
// follows Res. When no input streams it writes a block of zeros and sleeps.
// It has no GUI object.

#include <cstdint>

#include "common/module_skeleton.h"
#include "common/pin_table.h"
#include "common/sleep_countdown.h"
#include "dsp/second_order_allpass.h"
#include "dsp/block.h"

namespace allpass_filter {
namespace {

enum Pin { kInput, kPitch, kRes, kOutput, kPinCount };

// Library-wide, rebuilt by every open with that instance's Nyquist value.
dsp::AllpassTables g_tables;

// What the filter holds from open until Pitch and Res first arrive.
constexpr double kOpenFrequencyHz = 1000.0;
constexpr double kOpenQ = 3.0;

class Module : public PinTableModule<Module> {
 public:
  using PinTableModule::PinTableModule;
  static const PinSpec<Module> kPins[kPinCount];
  void moduleOpen() override;
  void pinStatusChanged(SEPin* pin) override;

  void processAllpass(int start, int count);
  void processZeros(int start, int count);

  // Bound pin variables, kept current by the host.
  float* input_ = nullptr;
  float* pitch_ = nullptr;
  float* res_ = nullptr;
  float* output_ = nullptr;

 private:
  bool buffersBound() const;

  dsp::AllpassFilter filter_;
  int32_t zero_countdown_ = 0;
};

constexpr PinSpec<Module> Module::kPins[kPinCount] = {
    {"Input", DR_INPUT, DT_FSAMPLE, "0", nullptr, 0, bind<&Module::input_>},
    {"Pitch", DR_INPUT, DT_FSAMPLE, "5", nullptr, 0, bind<&Module::pitch_>},
    {"Res", DR_INPUT, DT_FSAMPLE, "5", nullptr, 0, bind<&Module::res_>},
    {"Output", DR_OUT, DT_FSAMPLE, "0", nullptr, 0, bind<&Module::output_>},
};

void Module::moduleOpen() {
  switchProcess(processOf<&Module::processAllpass>());
  SEModule_base::moduleOpen();
  filter_.SetSampleRate(currentSampleRate());
  g_tables.Init(filter_.nyquist());
  filter_.ComputeCoefficients(g_tables, kOpenFrequencyHz, kOpenQ);
  // Pitch and Res are not known yet: even 0 and 0 must compute their own.
  filter_.Forget();
}

void Module::pinStatusChanged(SEPin*) {
  int status = PS_ONE_CHANGE;
  for (int i = kInput; i <= kRes; ++i) {
    const int s = pinAt(i)->getStatus();
    if (s > PS_ONE_CHANGE) {
      status = s;
      break;
    }
  }
  pinAt(kOutput)->sendStatus(SampleClock(), status);
  if (status < PS_STREAMING) {
    zero_countdown_ = currentBlockSize();
    switchProcess(processOf<&Module::processZeros>());
  } else {
    switchProcess(processOf<&Module::processAllpass>());
  }
}

// Runs from the open on; a host that never bound the buffers gets nothing.
bool Module::buffersBound() const { return input_ && pitch_ && res_ && output_; }

void Module::processAllpass(int start, int count) {
  const dsp::ProcessBlock b{start, count};
  if (b.size() == 0 || !buffersBound()) return;
  filter_.Render(g_tables, b.in(input_), b.in(pitch_), b.in(res_), b.out(output_), b.size());
}

// Silent inputs give silence, a constant Input included; the history stays
// for when an input streams again.
void Module::processZeros(int start, int count) {
  const dsp::ProcessBlock b{start, count};
  if (b.size() == 0 || !buffersBound()) return;
  dsp::fillSamples(b.out(output_), count, 0.0f);
  zero_countdown_ = countDown(zero_countdown_, count);
  if (zero_countdown_ > 0) return;
  pinAt(kOutput)->sendStatus(SampleClock(), PS_ONE_CHANGE);
  sleep();
}

}  // namespace
}  // namespace allpass_filter

// No GUI object.
const LibraryDescription kLibrary = describeLibrary<allpass_filter::Module>({
    .title = "WZ_AllpassFilter",
    .ident = "WZ_AllpassFilter 1.0+",
    .about = "WZ_AllpassFilter v1.0",
    .sdk_revision = 2230,
    .revision_before_index = true,
});
