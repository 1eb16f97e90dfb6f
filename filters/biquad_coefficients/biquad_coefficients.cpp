// Computes the five coefficients of one biquad section for sixteen filter
// types and streams them, with a "Filter Function" value, to filter engines
// elsewhere in the patch. It filters nothing itself and has no panel.

#include <cstdint>
#include <xmmintrin.h>

#include "common/module_skeleton.h"
#include "common/pin_table.h"
#include "common/sleep_countdown.h"
#include "dsp/biquad_design.h"
#include "dsp/block.h"

namespace biquad_coefficients {
namespace {

using dsp::Biquad;
using dsp::BiquadAxis;
using dsp::BiquadBuffers;
using dsp::BiquadDesigner;

enum Pin {
  kPitch,
  kRes,
  kGain,
  kFilterType,
  kQuality,
  kActive,
  kA0,
  kA1,
  kA2,
  kB1,
  kB2,
  kFilterFunction,
  kFrequencyMode,
  kEngineOutput,
  kCascade,
  kResBalancing,
  kPinCount
};
constexpr int kCoefficientPins = 5;
constexpr size_t kOnePassSamples = 32;

// Choice values of the pins.
enum FilterType : int { kTypeOff = 0, kTypeBypass = 1, kFirstFilter = 2, kLastFilter = 17 };
enum FilterFunction : int16_t { kFunctionOff = 0, kFunctionBypass = 1, kFunctionIir = 2 };
constexpr int kEconomy = 1;
constexpr int kModeOct = 0;
constexpr int kModeKhz = 1;
constexpr int kEngineYes = 0;
constexpr int kAutoBalance = 1;

// Library-wide: every open writes the rate values; the tables are built
// again only when the whole-number rate changes.
dsp::BiquadRate g_rate = dsp::BiquadRate::For(kDefaultSampleRate);
int32_t g_table_rate = 0;
dsp::BiquadTables g_tables;

// A float rate to the whole number it truncates to; outside int32 (or not
// a number) it is 0, which no rate equals.
int32_t truncatedRate(float rate) {
  return rate > -2147483648.0f && rate < 2147483648.0f ? static_cast<int32_t>(rate) : 0;
}

class Module : public PinTableModule<Module> {
 public:
  using PinTableModule::PinTableModule;
  static const PinSpec<Module> kPins[kPinCount];
  void moduleOpen() override;
  void pinStatusChanged(SEPin* pin) override;

  void processOff(int start, int count);
  void processBypass(int start, int count);
  template <class F, BiquadAxis A>
  void coefficientRoutine(int start, int count);

  // Bound pin variables, kept current by the host.
  float* pitch_ = nullptr;
  float* res_ = nullptr;
  float* gain_ = nullptr;
  float* coefficient_[kCoefficientPins] = {};
  int16_t filter_type_ = 0;
  int16_t quality_ = 0;
  int16_t active_pin_ = 0;
  int16_t filter_function_ = kFunctionOff;
  int16_t frequency_mode_ = 0;
  int16_t engine_output_ = 0;
  int16_t cascade_ = 0;
  int16_t res_balancing_ = 0;

 private:
  void selectFilterType();
  void commonTail();
  void sendCoefficientStatus(int status);
  void sendFunctionStatus();
  void countDownToSleep(int count);
  void writeConstant(const Biquad& v, int start, int count);
  BiquadBuffers buffersAt(int start) const {
    return {coefficient_[0] + start, coefficient_[1] + start, coefficient_[2] + start,
            coefficient_[3] + start, coefficient_[4] + start};
  }

  float balance_ = 1.0f;
  float frequency_factor_ = 0.0f;
  SEPin* coefficient_pins_[kCoefficientPins] = {};
  SEPin* function_pin_ = nullptr;
  int32_t block_size_ = kDefaultBlockSize;
  int32_t sleep_countdown_ = 0;
  int32_t static_outputs_ = 1;
  int32_t pitch_streaming_ = 0;
  int32_t res_streaming_ = 0;
  int32_t gain_streaming_ = 0;
  int32_t per_sample_inputs_ = 0;
  int16_t whole_block_ = -1;  // 0: the economy single-sample mode
  int16_t active_ = 0;
};

// The five coefficient buffers are one array member.
template <int I>
void* coefficientBuffer(Module& m) {
  return &m.coefficient_[I];
}

constexpr PinSpec<Module> Module::kPins[kPinCount] = {
    {"Pitch/Freq", DR_INPUT, DT_FSAMPLE, nullptr, nullptr, 0, bind<&Module::pitch_>},
    {"Res/Q 0:10", DR_INPUT, DT_FSAMPLE, nullptr, nullptr, 0, bind<&Module::res_>},
    {"Gain 0:10", DR_INPUT, DT_FSAMPLE, nullptr, nullptr, 0, bind<&Module::gain_>},
    {"Filter Type", DR_INPUT, DT_CHOICE, "0",
     "Off,Bypass,LPF A,LPF B,LPF C,LPF D,LPF E,HPF A,HPF B,HPF C,HPF D,HPF E,BPF,BPF Peak,"
     "Notch,Notch 2,Parametric,Allpass",
     0, bind<&Module::filter_type_>},
    {"Quality", DR_INPUT, DT_CHOICE, "0", "Realtime,Economy", 0, bind<&Module::quality_>},
    {"Active", DR_INPUT, DT_CHOICE, "1", "OFF,ON", 0, bind<&Module::active_pin_>},
    {"(*) a0", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, &coefficientBuffer<0>},
    {"a1", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, &coefficientBuffer<1>},
    {"a2", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, &coefficientBuffer<2>},
    {"b1", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, &coefficientBuffer<3>},
    {"b2", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, &coefficientBuffer<4>},
    {"Filter Function", DR_OUT, DT_CHOICE, "0", "Off,Bypass,IIR(all),IIR(a0:a1:b1)", 0,
     bind<&Module::filter_function_>},
    {"Pitch/Freq Mode", DR_INPUT, DT_CHOICE, "0", "Oct,Khz,Hz", 0,
     bind<&Module::frequency_mode_>},
    {"Output to ZQ_Jorvell?", DR_SETTING, DT_CHOICE, "0", "Yes,No", 0,
     bind<&Module::engine_output_>},
    {"Cascade", DR_INPUT, DT_CHOICE, "0", "1,2,3,4,5,6,7,8", 0, bind<&Module::cascade_>},
    {"Res Balancing", DR_INPUT, DT_CHOICE, "0", "Manual,Auto", 0, bind<&Module::res_balancing_>},
};

// The two routines of each filter type, in the order of the Filter Type
// list from "LPF A" on.
struct TypeRoutines {
  ProcessFunction frequency;  // Khz and Hz modes, linear tables
  ProcessFunction octave;     // Oct mode, octave tables
};

template <class F>
constexpr TypeRoutines routinesOf() {
  return {processOf<&Module::coefficientRoutine<F, BiquadAxis::kLinear>>(),
          processOf<&Module::coefficientRoutine<F, BiquadAxis::kOctave>>()};
}

constexpr TypeRoutines kFilterRoutines[kLastFilter - kFirstFilter + 1] = {
    routinesOf<dsp::LpfA>(),       routinesOf<dsp::LpfB>(),          routinesOf<dsp::LpfC>(),
    routinesOf<dsp::LpfD>(),       routinesOf<dsp::LpfE>(),          routinesOf<dsp::HpfA>(),
    routinesOf<dsp::HpfB>(),       routinesOf<dsp::HpfC>(),          routinesOf<dsp::HpfD>(),
    routinesOf<dsp::HpfE>(),       routinesOf<dsp::Bpf>(),           routinesOf<dsp::BpfPeak>(),
    routinesOf<dsp::NotchSection>(), routinesOf<dsp::Notch2Section>(),
    routinesOf<dsp::ParametricSection>(), routinesOf<dsp::AllpassSection>(),
};

// The resonance balance of cascaded sections: two stages or more under Auto.
float resonanceBalance(int cascade, int res_balancing) {
  if (cascade <= 0 || res_balancing != kAutoBalance) return 1.0f;
  // In double, rounded to a float at each of the two steps.
  const float x = static_cast<float>(1.0 - 1.0 / ((cascade + 3) * 0.35));
  return static_cast<float>(1.0 - static_cast<double>(x) * x);
}

constexpr char kAbout[] =
    "BiQuad Filter Coefficient Generator\n"
    "Ver:2.02\n"
    "Calculates Various Filter Coefficients for the ZQ_Tolvern modules\n"
    "\n"
    "*Note: ax=input bx=output Coefficients\n"
    "a0,a1,a2,b1,b2 for IIR Filter\n"
    "(*)Note: coefficient values are x10 (i.e 10v = 1.0 coeff)\n"
    "\n"
    "Pitch/Freq: Cutoff Frequency (Oct,Khz,Hz)\n"
    "Res/Q: Resonance or Q *Must Not Exceed 0-10v*\n"
    "Gain: For Parametric filter 0-10 (5=unity)\n"
    "Filter Type:-\n"
    "   LPF(A,B,C,D,E), HPF(A,B,C,D,E), BPF, BPF-Peak, Notch, Notch2, Parametric, Allpass\n"
    "Quality Modes:\n"
    "    Realtime: Best for Smooth Fast Modulation (Increased CPU)\n"
    "    Economy: Best for Static or Slow Modulation (Low CPU)\n"
    "Pitch/Freq Mode: Oct,Khz,Hz\n"
    "Filter Function: Connect to same link on ZQ_Tolvern modules\n"
    "Output to ZQ_Jorvell?:-\n"
    "   Set to [Yes] only if linked to ZQ_Tolvern modules - Reduces CPU in Economy mode\n"
    "Cascade/Res Balancing:\n"
    "   Manual:- Direct User control *Can cause loud signals with Cascading\n"
    "   Auto:- Balances the Resonance response according to the Cascade setting\n"
    "Active On/Off switch";

// ---- open and pin handling ----

void Module::moduleOpen() {
  SEModule_base::moduleOpen();
  block_size_ = currentBlockSize();
  // The bound Active value stays as the host wrote it: a stored patch must
  // come up as it was saved.
  // A rate that is no rate would give infinite or NaN coefficients.
  const float rate = usableSampleRate(currentSampleRate());
  g_rate = dsp::BiquadRate::For(rate);
  if (static_cast<double>(rate) != static_cast<double>(g_table_rate)) {
    g_table_rate = truncatedRate(rate);
    g_tables.Init(g_rate);
  }
  for (int i = 0; i < kCoefficientPins; ++i) coefficient_pins_[i] = pinAt(kA0 + i);
  function_pin_ = pinAt(kFilterFunction);
}

void Module::pinStatusChanged(SEPin* pin) {
  const int status = pin->getStatus();
  switch (pin->getIndex()) {
    case kPitch:
      pitch_streaming_ = status == PS_STREAMING;
      break;
    case kRes:
      res_streaming_ = status == PS_STREAMING;
      break;
    case kGain:
      gain_streaming_ = status == PS_STREAMING;
      break;
    case kCascade:
    case kResBalancing:
      balance_ = resonanceBalance(cascade_, res_balancing_);
      break;
    case kActive:
      active_ = active_pin_;
      if (active_ == 0) {
        switchProcess(processOf<&Module::processOff>());
        filter_function_ = kFunctionOff;
        sendFunctionStatus();
        sendCoefficientStatus(PS_ONE_CHANGE);
      } else {
        selectFilterType();
      }
      break;
    case kFrequencyMode:
      frequency_factor_ = frequency_mode_ == kModeKhz ? g_rate.khz_factor : g_rate.hz_factor;
      selectFilterType();
      break;
    case kFilterType:
      selectFilterType();
      break;
    default:
      break;
  }
  commonTail();
}

void Module::selectFilterType() {
  if (active_ == 0) return;
  const int type = filter_type_;
  if (type == kTypeOff || type == kTypeBypass) {
    const bool off = type == kTypeOff;
    switchProcess(off ? processOf<&Module::processOff>() : processOf<&Module::processBypass>());
    filter_function_ = off ? kFunctionOff : kFunctionBypass;
    sendCoefficientStatus(PS_ONE_CHANGE);
  } else if (type >= kFirstFilter && type <= kLastFilter) {
    const TypeRoutines& r = kFilterRoutines[type - kFirstFilter];
    switchProcess(frequency_mode_ != kModeOct ? r.frequency : r.octave);
    filter_function_ = kFunctionIir;
  }
  sendFunctionStatus();
}

void Module::commonTail() {
  whole_block_ = quality_ == kEconomy && engine_output_ == kEngineYes ? 0 : -1;
  int status = PS_ONE_CHANGE;
  // Off, Bypass and an inactive module have announced their outputs already.
  if (active_ != 0 && filter_function_ > kFunctionBypass) {
    // Gain counts for every type, though only Parametric reads it.
    per_sample_inputs_ = pitch_streaming_ + res_streaming_ + gain_streaming_;
    if (per_sample_inputs_ != 0) status = PS_STREAMING;
    if (quality_ == kEconomy) per_sample_inputs_ = 0;
    sendCoefficientStatus(status);
  }
  static_outputs_ = status == PS_STREAMING ? 0 : 1;
  sleep_countdown_ = block_size_;
}

void Module::sendCoefficientStatus(int status) {
  const int clock = SampleClock();
  for (SEPin* p : coefficient_pins_) p->sendStatus(clock, status);
}

void Module::sendFunctionStatus() { function_pin_->sendStatus(SampleClock(), PS_ONE_CHANGE); }

// ---- processing ----

void Module::countDownToSleep(int count) {
  sleep_countdown_ = countDown(sleep_countdown_, count);
  if (sleep_countdown_ <= 0) sleep();
}

// A short call in one pass over the five outputs, four samples of each at
// a time; a longer one output by output, as five streams of stores at once
// run slower.
void Module::writeConstant(const Biquad& v, int start, int count) {
  const BiquadBuffers out = buffersAt(start);
  const size_t n = static_cast<size_t>(count);
  if (n > kOnePassSamples) {
    dsp::fillSamples(out.a0, count, v.a0);
    dsp::fillSamples(out.a1, count, v.a1);
    dsp::fillSamples(out.a2, count, v.a2);
    dsp::fillSamples(out.b1, count, v.b1);
    dsp::fillSamples(out.b2, count, v.b2);
    return;
  }
  const __m128 a0 = _mm_set1_ps(v.a0), a1 = _mm_set1_ps(v.a1), a2 = _mm_set1_ps(v.a2),
               b1 = _mm_set1_ps(v.b1), b2 = _mm_set1_ps(v.b2);
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    _mm_storeu_ps(out.a0 + k, a0);
    _mm_storeu_ps(out.a1 + k, a1);
    _mm_storeu_ps(out.a2 + k, a2);
    _mm_storeu_ps(out.b1 + k, b1);
    _mm_storeu_ps(out.b2 + k, b2);
  }
  for (; k < n; ++k) out.Write(k, v);
}

void Module::processOff(int start, int count) {
  if (count <= 0) return;
  countDownToSleep(count);
  writeConstant({0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, start, count);
}

void Module::processBypass(int start, int count) {
  if (count <= 0) return;
  countDownToSleep(count);
  writeConstant({1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, start, count);
}

template <class F, BiquadAxis A>
void Module::coefficientRoutine(int start, int count) {
  if (count <= 0) return;
  if (static_outputs_) countDownToSleep(count);
  const double factor = frequency_factor_;
  if (per_sample_inputs_ != 0) {
    BiquadDesigner<F, A>::Render(g_tables, factor, balance_, pitch_ + start, res_ + start,
                                 gain_ + start, buffersAt(start), static_cast<size_t>(count));
    return;
  }
  const Biquad v = BiquadDesigner<F, A>::Compute(g_tables, factor, balance_, pitch_[start],
                                                 res_[start], gain_[start]);
  // The economy single-sample mode: the engines read a call's coefficients
  // from the first sample of each buffer, whatever the call's start.
  if (whole_block_ == 0) {
    buffersAt(0).Write(0, v);
    return;
  }
  writeConstant(v, start, count);
}

}  // namespace
}  // namespace biquad_coefficients

const LibraryDescription kLibrary =
    describeLibrary<biquad_coefficients::Module, PlainGuiModule>({
        .title = "ZQ_BiQuad_Filter_Coeff_ExtOct",
        .ident = "BiQuad_Filter_Coeff_Gen_ExtOct(-10+20)_ZQ2007",
        .about = biquad_coefficients::kAbout,
        .sdk_revision = 2230,
    });
