// One to seven detuned oscillator voices over band-limited wavetables, each
// voice on its own output with its own waveform, harmonic count and pulse
// width; analogue drift, a harmonic limit by frequency, hard sync, HOLD and
// an Active switch. The ten wavetable sets live in blocks the host shares:
// the lead instance builds them once, every instance reads them.

#include <bit>
#include <cmath>
#include <cstdint>
#include <new>

#include "common/choice_list.h"
#include "common/module_skeleton.h"
#include "common/pin_table.h"
#include "common/repeated_pins.h"
#include "common/sleep_countdown.h"
#include "dsp/block.h"
#include "dsp/unison_voices.h"
#include "dsp/wavetables.h"

namespace unison_oscillator {
namespace {

using namespace dsp;

constexpr int kVoices = 7;

enum Pin {
  kPitch,
  kPitchRef,
  kDriftDepth,
  kDriftRate,
  kUnison,
  kDetune,
  kStretch,
  kSync,
  kVoiceOut1,  // .. kVoiceOut1 + 6
  kWaveform1 = kVoiceOut1 + kVoices,
  kHarmonics1 = kWaveform1 + kVoices,
  kWaveQuality = kHarmonics1 + kVoices,
  kFreqLimit,
  kLimitSystem,
  kPitchMode,
  kPitchModAccuracy,
  kSyncAccuracy,
  kHold,
  kActive,
  kPulseWidth1,
  kPinCount = kPulseWidth1 + kVoices,
};
static_assert(kPinCount == 44);

enum PitchMode { kOct = 0, kKhz = 1, kHz = 2 };
enum LimitSystem { kLimitOff = 0, kLimitOwnPitch = 1, kLimitPitchRef = 2 };
enum SyncMode { kSyncLow, kSyncHighOct, kSyncHighFreq };

constexpr int kWaveformSine = 0;
constexpr int kLastPlainWaveform = 10;
constexpr int kLastWaveform = 20;

// ---- library-wide tables ----

// What the marker block holds once the ten sets are built (or being built).
constexpr float kSetsReadyMarker = 1129011072.0f;
static_assert(std::bit_cast<uint32_t>(kSetsReadyMarker) == 0x4E8696AF);

constexpr const char* kMarkerBlock = "ZQWT_2k";
constexpr const char* kSetBlocks[kWaveSets] = {
    "ZQ_OSC_A_SAW_2k",  "ZQ_OSC_A_RAMP_2k",   "ZQ_OSC_A_SOFT_RAMP_2k", "ZQ_OSC_A_PEAK_RAMP_2k",
    "ZQ_OSC_A_SQUARE_2k", "ZQ_OSC_A_TRI_2k",  "ZQ_OSC_A_PEAKS_2k",     "ZQ_OSC_A_OCTAVA_2k",
    "ZQ_OSC_A_CLUST1_2k", "ZQ_OSC_A_CLUST2_2k"};

// One copy per loaded library, shared by all its instances without locks:
// everything here is written inside moduleOpen on the host's audio thread.
struct LibraryTables {
  float sine[kSineFloats];
  bool sineBuilt = false;
  PitchTables pitch;
  double zeroVoltIncrement = 0.0;
  float khzFactor = 0.0f;
  float hzFactor = 0.0f;
  float librarySampleRate = 0.0f;
  float keptSampleRate = 0.0f;
  // [0] the sine table, [1..10] the sets in waveform order.
  const float* setTable[kWaveSets + 1] = {};
  float harmonicAmplitudes[kHarmonics];
  uint32_t driftState = kDriftSeed;
  // The marker block the sets were last looked up with.
  const float* markerSeen = nullptr;
  // Stand-ins when the host gives no block: a marker, and sets of our own
  // (allocated once, kept until the library is unloaded).
  float privateMarker = 0.0f;
  float* privateSet[kWaveSets + 1] = {};

  ~LibraryTables() {
    for (float* set : privateSet) delete[] set;
  }
};
LibraryTables g_tables;

// Durations of the Drift Rate items as fractions of a second, so that the
// sample counts come out exact (1/3 s at 44100 Hz is 14700 samples).
struct Seconds {
  int numerator, denominator;
};
constexpr Seconds kDriftRates[] = {{1, 100}, {1, 50}, {1, 25}, {1, 10}, {1, 5},
                                   {1, 3},   {1, 2},  {1, 1},  {2, 1},  {3, 1},
                                   {4, 1},   {6, 1},  {10, 1}, {20, 1}, {40, 1}};
constexpr int kDriftRateCount = sizeof kDriftRates / sizeof kDriftRates[0];

// trunc(rate * seconds), kept within an int.
int32_t samplesOf(float rate, Seconds s) {
  const double n = static_cast<double>(rate) * s.numerator / s.denominator;
  return n < 2147483647.0 ? static_cast<int32_t>(n) : 2147483647;
}

// Sample i of an input; a host may give an unconnected pin no buffer.
float sampleAt(const float* buffer, int i) { return sampleOr0(buffer, static_cast<size_t>(i)); }

// ---- the module ----

class Module : public PinTableModule<Module> {
 public:
  using PinTableModule::PinTableModule;
  static const PinSpec<Module> kPins[kPinCount];
  void moduleOpen() override;
  void pinStatusChanged(SEPin* pin) override;

  template <int kUnison>
  void renderUnison(int start, int count);
  template <SyncMode kMode>
  void sync(int start, int count);
  void processZeros(int start, int count);
  void processHold(int start, int count);

  // Members, bound variables among them (the 16-bit pin values last).
  const float* voiceTable_[kVoices] = {};
  float* pulseWidthIn_[kVoices] = {};
  float* pitchIn_ = nullptr;
  float* detuneIn_ = nullptr;
  float* stretchIn_ = nullptr;
  float* syncIn_ = nullptr;
  float* pitchRefIn_ = nullptr;
  float* freqLimitIn_ = nullptr;
  float* driftDepthIn_ = nullptr;
  float* voiceOut_[kVoices] = {};
  float lastSync_ = -1.0f;
  float limitHz_ = 20000.0f;
  double phase_[kVoices] = {};
  double baseIncrement_ = 0.0;
  float freqFactor_ = 0.0f;
  int32_t pitchStreaming_ = 0;
  int32_t syncStreaming_ = 0;
  uint32_t harmonicCount_[kVoices] = {};
  int32_t blockSize_ = kDefaultBlockSize;
  int32_t countdown_ = 0;
  float driftFactor_ = 1.0f;
  float driftTarget_ = 1.0f;
  float driftOn_ = 0.0f;
  float driftStep_ = 0.0f;
  uint32_t driftNextClock_ = 0;
  int32_t driftInterval_ = 0;
  int32_t driftBlocks_ = 1;
  ProcessFunction syncRenderer_ = nullptr;
  SEPin* voicePin_[kVoices] = {};
  // The waveform each voice plays (0..20) and the pitch mode, as last
  // reported and limited: the renderers never read the live pin values.
  int32_t waveKind_[kVoices] = {};
  int32_t pitchMode_ = kOct;
  int16_t waveformValue_[kVoices] = {};
  int16_t active_ = 0;
  int16_t pitchModeValue_ = 0;
  int16_t pitchModAccuracyValue_ = 0;
  int16_t syncAccuracyValue_ = 0;
  int16_t unisonValue_ = 0;
  int16_t holdValue_ = 0;
  int16_t activeValue_ = 0;
  int16_t limitSystemValue_ = 0;
  int16_t waveQualityValue_ = 0;
  int16_t driftRateValue_ = 0;
  int16_t harmonicsValue_[kVoices] = {};

 private:
  void prepareSharedTables();
  float* requestBlock(const char* name, int words);
  void setStartValues();
  void computeBaseIncrement(float v);
  void applyDriftRate();
  void applyDriftDepth(SEPin* pin, bool streaming);
  void applyWaveform(int n);
  void applyHarmonics(int n);
  void applySync(SEPin* pin, bool streaming);
  void restWith(ProcessFunction process);
  void applyUnison();
  void chooseProcess();
  bool silentOrHeld() const { return holdValue_ != 0 || active_ == 0; }
  void resetPhases(double phase);
  void countDownToSleep(int count);
  float advanceDrift(int start);
  int harmonicLimitNow(float pitch, int start) const;
};

constexpr char kWaveformList[] =
    "Sine,Saw,Ramp,Soft Ramp,Peak Ramp,Square,Triangle,Peak,Octava,Cluster1,Cluster2,"
    "Pulse:Saw,Pulse:Ramp,Pulse:Soft Ramp,Pulse:Peak Ramp,Pulse:Square,Pulse:Triangle,"
    "Pulse:Peak,Pulse:Octava,Pulse:Cluster1,Pulse:Cluster2";
constexpr auto kHarmonicsList = choice_list::numberList<1, kHarmonics>();

// The seven rows of per-voice pins, numbered in their labels.
constexpr auto kOutLabels = repeated_pins::numberedLabels<kVoices>("Osc_Voice_# Out");
constexpr auto kWaveformLabels = repeated_pins::numberedLabels<kVoices>("Waveform #");
constexpr auto kHarmonicsLabels = repeated_pins::numberedLabels<kVoices>("Harmonics #");
constexpr auto kWidthLabels = repeated_pins::numberedLabels<kVoices>("Pulse Width #");
constexpr auto kOutVariables = repeated_pins::elements<Module, &Module::voiceOut_, kVoices>();
constexpr auto kWaveformVariables =
    repeated_pins::elements<Module, &Module::waveformValue_, kVoices>();
constexpr auto kHarmonicsVariables =
    repeated_pins::elements<Module, &Module::harmonicsValue_, kVoices>();
constexpr auto kWidthVariables = repeated_pins::elements<Module, &Module::pulseWidthIn_, kVoices>();

constexpr PinSpec<Module> outPin(int n) {
  return {kOutLabels[n].text, DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, kOutVariables[n]};
}
constexpr PinSpec<Module> waveformPin(int n) {
  return {kWaveformLabels[n].text, DR_INPUT, DT_CHOICE, "1", kWaveformList, 0, kWaveformVariables[n]};
}
constexpr PinSpec<Module> harmonicsPin(int n) {
  return {kHarmonicsLabels[n].text, DR_INPUT, DT_CHOICE, "255", kHarmonicsList.data(), 0,
          kHarmonicsVariables[n]};
}
constexpr PinSpec<Module> widthPin(int n) {
  return {kWidthLabels[n].text, DR_INPUT, DT_FSAMPLE, "5.000", nullptr, 0, kWidthVariables[n]};
}

constexpr PinSpec<Module> Module::kPins[kPinCount] = {
    {"Pitch", DR_INPUT, DT_FSAMPLE, "5.000", nullptr, 0, bind<&Module::pitchIn_>},
    {"Pitch Ref (System B)", DR_INPUT, DT_FSAMPLE, "5.000", nullptr, 0, bind<&Module::pitchRefIn_>},
    {"Analogue Drift Depth", DR_INPUT, DT_FSAMPLE, "0.0", nullptr, 0, bind<&Module::driftDepthIn_>},
    {"Analogue Drift Rate(s)", DR_INPUT, DT_CHOICE, "10",
     "1/100,1/50,1/25,1/10,1/5,1/3,1/2,1,2,3,4,6,10,20,40", 0, bind<&Module::driftRateValue_>},
    {"Unison", DR_INPUT, DT_CHOICE, "3", "1=1,2,3,4,5,6,7", 0, bind<&Module::unisonValue_>},
    {"Unison Detune", DR_INPUT, DT_FSAMPLE, "1.000", nullptr, 0, bind<&Module::detuneIn_>},
    {"Detune Stretch", DR_INPUT, DT_FSAMPLE, "1.000", nullptr, 0, bind<&Module::stretchIn_>},
    {"Sync", DR_INPUT, DT_FSAMPLE, "0.0", nullptr, 0, bind<&Module::syncIn_>},
    outPin(0), outPin(1), outPin(2), outPin(3), outPin(4), outPin(5), outPin(6),
    waveformPin(0), waveformPin(1), waveformPin(2), waveformPin(3),
    waveformPin(4), waveformPin(5), waveformPin(6),
    harmonicsPin(0), harmonicsPin(1), harmonicsPin(2), harmonicsPin(3),
    harmonicsPin(4), harmonicsPin(5), harmonicsPin(6),
    {"Wave Quality", DR_INPUT, DT_CHOICE, "1", "High=1", 0, bind<&Module::waveQualityValue_>},
    {"Freq Limit (Hz)", DR_INPUT, DT_FSAMPLE, "20000", "22050,100,22050,100", 0,
     bind<&Module::freqLimitIn_>},
    {"Limit Freq System", DR_INPUT, DT_CHOICE, "1", "OFF,A,B", 0, bind<&Module::limitSystemValue_>},
    {"Pitch Mode", DR_INPUT, DT_CHOICE, "0", "Oct,Khz,Hz", 0, bind<&Module::pitchModeValue_>},
    {"PitchMod Accuracy", DR_INPUT, DT_CHOICE, "0", "Low", 0,
     bind<&Module::pitchModAccuracyValue_>},
    {"Sync Accuracy", DR_INPUT, DT_CHOICE, "1", "Low,High", 0, bind<&Module::syncAccuracyValue_>},
    {"HOLD: On/Off", DR_INPUT, DT_CHOICE, "0", "OFF,ON", 0, bind<&Module::holdValue_>},
    {"Active", DR_INPUT, DT_CHOICE, "0", "OFF,ON", 0, bind<&Module::activeValue_>},
    widthPin(0), widthPin(1), widthPin(2), widthPin(3), widthPin(4), widthPin(5), widthPin(6),
};

constexpr char kAbout[] =
    "Audio Unison Oscillator2 Multi Output - Independent 'Voice' Outputs\n"
    "Ver:2.90\n"
    "\n"
    "Analogue Drift: Depth + Rate: Controls the depth and rate of Pitch drift\n"
    "   Pitch Drift is the slight detuning caused by component/heat variation in Analogue "
    "synths\n"
    "Unison 1-7: Number of 'Voices'/waveforms generated\n"
    "Detune: Amount 'Voices' are detuned from each other\n"
    "Detune Stretch: Adjusts Detuning from Linear to Non-Linear system\n"
    "   Breaks up phase cancellation pattern creating a richer/phatter sound\n"
    "Waveform 1-7: Selects waveform shape for each 'Voice'\n"
    "Harmonics 1-7: Set the number of active harmonics in each wave\n"
    "   *Can be used as a simple filter by removing high harmonics\n"
    "Wave Quality: Low/High: Wavetable Interpolation Off/On - Low=Reduced CPU use\n"
    "Pitch Mod Accuracy: Low: Block Rate only supported at present\n"
    "Sync Accuracy: High: (Recommended)\n"
    "Freq Limit: Defines the Frequency (Hz) above which the harmonics are removed\n"
    "   *Note: Root Harmonic always sounds\n"
    "Limit Freq System: OFF/A/B:\n"
    "   OFF: Frequencies can go beyond Nyquist causing foldback frequencies/wierd FX etc\n"
    "HOLD: When ON the output of the oscillator freezes - can be useful for LFO use etc\n"
    "Active: Off,On ( When not used, set to Off to save CPU )";

// ---- tables ----

float* Module::requestBlock(const char* name, int words) {
  float* block = nullptr;
  sharedBlock(block, words, name);
  return block;
}

void Module::prepareSharedTables() {
  LibraryTables& t = g_tables;
  if (!t.sineBuilt) {
    t.sineBuilt = true;
    buildSineTable(t.sine);
  }
  const bool new_rate = t.keptSampleRate != t.librarySampleRate;
  if (new_rate) {
    t.keptSampleRate = t.librarySampleRate;
    buildLimitPitchTable(t.pitch);
    buildPitchTables(t.pitch, t.zeroVoltIncrement);
  }
  // The marker is looked at on every open: a lead that opens after an
  // instance that could not build still builds, and blocks a new host hands
  // out are never taken for the ones already filled.
  float* marker = requestBlock(kMarkerBlock, 1);
  if (!marker) marker = &t.privateMarker;
  const bool ready = *marker == kSetsReadyMarker;
  if (!new_rate && ready && marker == t.markerSeen) {
    t.setTable[0] = t.sine;
    return;
  }
  t.markerSeen = marker;
  // Only the instance that really builds marks the sets; one the host does
  // not name leaves the marker for the lead.
  const bool build = !ready && isLeadInstance();
  if (build) *marker = kSetsReadyMarker;
  for (int s = 1; s <= kWaveSets; ++s) {
    float* block = requestBlock(kSetBlocks[s - 1], kSetFloats);
    bool fill = build;
    if (!block) {
      // No shared block: a set of our own, built here whoever leads.
      if (!t.privateSet[s]) {
        t.privateSet[s] = new (std::nothrow) float[kSetFloats];
        fill = t.privateSet[s] != nullptr;
      }
      block = t.privateSet[s];
    }
    t.setTable[s] = block;
    if (fill) {
      fillHarmonicAmplitudes(s, t.harmonicAmplitudes);
      normaliseAmplitudes(t.harmonicAmplitudes);
      buildWavetableSet(t.sine, t.harmonicAmplitudes, block);
    }
  }
  t.setTable[0] = t.sine;
}

// ---- open ----

void Module::moduleOpen() {
  SEModule_base::moduleOpen();
  LibraryTables& t = g_tables;
  blockSize_ = currentBlockSize();
  const float rate = usableSampleRate(currentSampleRate());
  t.librarySampleRate = rate;
  // Due at once: the clock is compared as a signed distance, so 0 would lie
  // in the future for the half of the clock's range past 2^31.
  driftNextClock_ = static_cast<uint32_t>(SampleClock());
  driftTarget_ = driftFactor_ = 1.0f;
  driftStep_ = 0.0f;
  driftInterval_ = samplesOf(rate, {1, 2});
  driftBlocks_ = blockSize_ > 0 ? driftInterval_ / blockSize_ : 1;
  if (driftBlocks_ < 1) driftBlocks_ = 1;
  t.zeroVoltIncrement = kZeroVoltHz / rate;
  prepareSharedTables();
  for (int n = 0; n < kVoices; ++n) voiceTable_[n] = t.setTable[0];
  for (int n = 0; n < kVoices; ++n) voicePin_[n] = pinAt(kVoiceOut1 + n);
  // The host has written the stored Unison into its variable; it stays.
  lastSync_ = -1.0f;
  resetPhases(0.0);
  t.khzFactor = 1.0f / (0.0001f * rate);
  t.hzFactor = 1.0f / (0.1f * rate);
  freqFactor_ = 0.0f;
  setStartValues();
}

// What each pin's default gives, until the pin reports: set here, so the
// first Unison or HOLD report already finds them.
void Module::setStartValues() {
  limitHz_ = 20000.0f;
  for (int n = 0; n < kVoices; ++n) {
    harmonicCount_[n] = kHarmonics;
    waveKind_[n] = kWaveformSine;
  }
  baseIncrement_ = octaveToIncrement(g_tables.pitch, 0.5f);
  pitchMode_ = kOct;
  driftOn_ = 0.0f;
  active_ = 0;
  pitchStreaming_ = syncStreaming_ = 0;
}

void Module::resetPhases(double phase) {
  for (double& p : phase_) p = phase;
}

// ---- pin reports ----

void Module::computeBaseIncrement(float v) {
  const int mode = pitchModeValue_;
  pitchMode_ = mode == kKhz || mode == kHz ? mode : kOct;
  if (pitchMode_ == kOct) {
    baseIncrement_ = octaveToIncrement(g_tables.pitch, v);
    return;
  }
  freqFactor_ = pitchMode_ == kKhz ? g_tables.khzFactor : g_tables.hzFactor;
  baseIncrement_ = static_cast<double>(v * freqFactor_);
}

void Module::applyDriftRate() {
  const int item = driftRateValue_;
  if (item >= 0 && item < kDriftRateCount)
    driftInterval_ = samplesOf(usableSampleRate(currentSampleRate()), kDriftRates[item]);
  const int block = blockSize_ > 0 ? blockSize_ : 1;
  if (block > driftInterval_) driftInterval_ = block;
  driftBlocks_ = driftInterval_ / block;
  driftNextClock_ = static_cast<uint32_t>(SampleClock());
}

void Module::applyDriftDepth(SEPin* pin, bool streaming) {
  if (streaming) {
    driftOn_ = 1.0f;
    return;
  }
  driftOn_ = pin->currentSample();
  if (driftOn_ == 0.0f) driftFactor_ = 1.0f;
}

void Module::applyWaveform(int n) {
  // The instance the host named to build the sets may have gone before it
  // ever opened; whoever it names now builds them.
  if (g_tables.markerSeen && *g_tables.markerSeen != kSetsReadyMarker) prepareSharedTables();
  int w = waveformValue_[n];
  w = w < 0 ? 0 : (w > kLastWaveform ? kLastWaveform : w);
  const float* set = g_tables.setTable[w <= kLastPlainWaveform ? w : w - kLastPlainWaveform];
  if (!set) {  // a set that could not be had at all plays the sine
    set = g_tables.setTable[0];
    w = kWaveformSine;
  }
  voiceTable_[n] = set;
  waveKind_[n] = w;
}

void Module::applyHarmonics(int n) {
  const int h = harmonicsValue_[n] + 1;
  harmonicCount_[n] = h < 1 ? 1 : (h > kHarmonics ? kHarmonics : h);
}

// A static Sync rising above 0 restarts every voice.
void Module::applySync(SEPin* pin, bool streaming) {
  syncStreaming_ = streaming;
  if (streaming) return;
  const float v = pin->currentSample();
  if (lastSync_ <= 0.0f && v > 0.0f) resetPhases(0.0);
  lastSync_ = v;
}

// Silent or held, the module sleeps once one block has gone.
void Module::restWith(ProcessFunction process) {
  switchProcess(process);
  countdown_ = blockSize_;
}

// Settings the renderers only read are set and done with; every other
// report ends by choosing the process function again.
void Module::pinStatusChanged(SEPin* pin) {
  const int index = pin->getIndex();
  const bool streaming = pin->getStatus() == PS_STREAMING;
  if (index >= kWaveform1 && index < kWaveform1 + kVoices) return applyWaveform(index - kWaveform1);
  if (index >= kHarmonics1 && index < kHarmonics1 + kVoices) return applyHarmonics(index - kHarmonics1);
  switch (index) {
    case kDriftDepth:
      return applyDriftDepth(pin, streaming);
    case kDriftRate:
      return applyDriftRate();
    case kFreqLimit: {
      const float hz = pin->currentSample() * 10.0f;
      limitHz_ = hz > 1.0f ? hz : 1.0f;
      return;
    }
    case kPitch:
      pitchStreaming_ = streaming;
      computeBaseIncrement(pin->currentSample());
      break;
    case kPitchMode:
      computeBaseIncrement(pinAt(kPitch)->currentSample());
      break;
    case kSync:
      applySync(pin, streaming);
      break;
    case kActive:
      active_ = activeValue_;
      if (!active_) restWith(processOf<&Module::processZeros>());
      applyUnison();
      break;
    case kHold:
      if (silentOrHeld()) restWith(processOf<&Module::processHold>());
      applyUnison();
      break;
    case kUnison:
      applyUnison();
      break;
    default:
      break;
  }
  chooseProcess();
}

// The outputs' status for the new state, and one block of zeros on every
// output that falls silent. The whole block is zeroed even when the report
// arrives within it.
void Module::applyUnison() {
  const int clock = SampleClock();
  const int status = silentOrHeld() ? PS_ONE_CHANGE : PS_STREAMING;
  for (SEPin* p : voicePin_) p->sendStatus(clock, status);
  if (unisonValue_ < 1) unisonValue_ = 1;
  if (unisonValue_ > kVoices) unisonValue_ = kVoices;
  const int first_silent = active_ ? unisonValue_ : 1;
  for (int n = first_silent; n < kVoices; ++n) {
    voicePin_[n]->sendStatus(clock, PS_ONE_CHANGE);
    if (float* out = voiceOut_[n]) fillSamples(out, blockSize_, 0.0f);
  }
}

constexpr ProcessFunction kRendererFor[kVoices] = {
    processOf<&Module::renderUnison<1>>(), processOf<&Module::renderUnison<2>>(),
    processOf<&Module::renderUnison<3>>(), processOf<&Module::renderUnison<4>>(),
    processOf<&Module::renderUnison<5>>(), processOf<&Module::renderUnison<6>>(),
    processOf<&Module::renderUnison<7>>()};

void Module::chooseProcess() {
  if (silentOrHeld()) return;
  int u = unisonValue_;
  u = u < 1 ? 1 : (u > kVoices ? kVoices : u);
  const ProcessFunction renderer = kRendererFor[u - 1];
  if (!syncStreaming_) {
    switchProcess(renderer);
    return;
  }
  syncRenderer_ = renderer;
  if (syncAccuracyValue_ == 0)
    switchProcess(processOf<&Module::sync<kSyncLow>>());
  else if (pitchMode_ == kOct)
    switchProcess(processOf<&Module::sync<kSyncHighOct>>());
  else
    switchProcess(processOf<&Module::sync<kSyncHighFreq>>());
}

// ---- rendering ----

// Once per call: a new target when the drift clock is due (compared as a
// signed distance, so the wrap of the clock does not stall it), then one
// step toward the target.
float Module::advanceDrift(int start) {
  const uint32_t clock = static_cast<uint32_t>(SampleClock());
  if (static_cast<int32_t>(clock - driftNextClock_) >= 0) {
    driftNextClock_ = clock + static_cast<uint32_t>(driftInterval_);
    float target = 1.0f + driftRandom(g_tables.driftState) * sampleAt(driftDepthIn_, start);
    if (!std::isfinite(target)) target = 1.0f;
    driftTarget_ = target;
    driftStep_ = std::fabs(target - driftFactor_) / static_cast<float>(driftBlocks_);
  }
  if (driftFactor_ < driftTarget_) {
    driftFactor_ += driftStep_;
    if (driftFactor_ > driftTarget_) driftFactor_ = driftTarget_;
  } else {
    driftFactor_ -= driftStep_;
    if (driftFactor_ < driftTarget_) driftFactor_ = driftTarget_;
  }
  if (!std::isfinite(driftFactor_)) driftFactor_ = 1.0f;
  return driftFactor_;
}

inline int Module::harmonicLimitNow(float pitch, int start) const {
  const int system = limitSystemValue_;
  if (system != kLimitOwnPitch && system != kLimitPitchRef) return kHarmonics;
  const float q = system == kLimitOwnPitch ? pitch : sampleAt(pitchRefIn_, start);
  const float hz = pitchMode_ == kOct ? octaveToHz(g_tables.pitch, q)
                                      : q * (pitchMode_ == kKhz ? 10000.0f : 10.0f);
  return harmonicLimit(limitHz_, hz);
}

// The voices of one call by kind, for rendering side by side: plain ones
// from the front, pulse ones from the back.
template <int kUnison>
struct VoiceList {
  VoiceRun run[kUnison];
  int plain = 0;
  int pulse = kUnison;
};

template <int kUnison>
void Module::renderUnison(int start, int count) {
  const float p = sampleAt(pitchIn_, start);
  double f = baseIncrement_;
  if (pitchStreaming_)
    f = pitchMode_ == kOct ? octaveToIncrement(g_tables.pitch, p)
                           : static_cast<double>(p * freqFactor_);
  if (driftOn_ != 0.0f) f *= advanceDrift(start);
  double increment[kVoices];
  unisonIncrements<kUnison>(f, sampleAt(detuneIn_, start), sampleAt(stretchIn_, start), increment);
  const int limit = harmonicLimitNow(p, start);
  VoiceList<kUnison> list;
  for (int n = 0; n < kUnison; ++n) {
    // A voice without an output is left where it stands.
    if (!voiceOut_[n]) continue;
    const int kind = waveKind_[n];
    const float* table = voiceTable_[n];
    if (kind != kWaveformSine) {
      const int h = static_cast<int>(harmonicCount_[n]);
      table += ((h < limit ? h : limit) - 1) * kTableStrideFloats;
    }
    VoiceRun run{table, usableStep(increment[n] * kWaveSamples, count), nullptr,
                 voiceOut_[n] + start, &phase_[n]};
    if (kind <= kLastPlainWaveform) {
      list.run[list.plain++] = run;
    } else if (pulseWidthIn_[n]) {
      run.width = pulseWidthIn_[n] + start;
      list.run[--list.pulse] = run;
    } else {
      // No width buffer: width 0, a pulse that cancels itself.
      fillSamples(run.out, count, 0.0f);
      phase_[n] = wrapPhase(startPosition(phase_[n]) + run.step * count);
    }
  }
  // Every voice of one kind, the usual case: rendered in place, pulse
  // voices only up to three (more of them in place run short of registers).
  if (list.plain == kUnison) return renderVoicesOf<false, kUnison>(list.run, count);
  if constexpr (kUnison <= 3) {
    if (list.pulse == 0) return renderVoicesOf<true, kUnison>(list.run, count);
  }
  if (list.plain > 0) renderVoices<false>(list.run, list.plain, count);
  if (list.pulse < kUnison) renderVoices<true>(list.run + list.pulse, kUnison - list.pulse, count);
}

// Splits the call at each rising edge of Sync (prev <= 0 < cur), resets the
// phases there and renders the stretches in between. High places every
// voice where it would stand if it had started at the interpolated zero
// crossing; Low starts it at 0 on the edge sample.
template <SyncMode kMode>
void Module::sync(int start, int count) {
  if (count <= 0) return;
  SEModule_base* const self = this;
  const float* in = syncIn_;
  if (!in) {  // no buffer: Sync reads 0 throughout, which never rises
    lastSync_ = 0.0f;
    syncRenderer_(self, start, count);
    return;
  }
  in += start;
  int seg = 0;
  for (int j = nextRisingEdge(in, lastSync_, 0, count); j < count;
       j = nextRisingEdge(in, lastSync_, j + 1, count)) {
    if (j > seg) syncRenderer_(self, start + seg, j - seg);
    double reset = 0.0;
    if constexpr (kMode != kSyncLow) {
      const float cur = in[j];
      const float prev = j > 0 ? in[j - 1] : lastSync_;
      const float pitch = sampleAt(pitchIn_, start + j);
      const double increment = kMode == kSyncHighOct ? octaveToIncrement(g_tables.pitch, pitch)
                                                     : static_cast<double>(pitch * freqFactor_);
      const float r = static_cast<float>(increment * cur / (cur - prev));
      reset = std::isfinite(r) ? r : 0.0;
    }
    resetPhases(reset);
    seg = j;
  }
  lastSync_ = in[count - 1];
  syncRenderer_(self, start + seg, count - seg);
}

// Once run out, the countdown stays run out however long the host keeps
// calling, so the request is repeated on every call.
void Module::countDownToSleep(int count) {
  countdown_ = countDown(countdown_, count);
  if (countdown_ <= 0) sleep();
}

void Module::processZeros(int start, int count) {
  countDownToSleep(count);
  if (float* out = voiceOut_[0]) fillSamples(out + start, count, 0.0f);
}

void Module::processHold(int start, int count) {
  countDownToSleep(count);
  for (float* buffer : voiceOut_) {
    if (!buffer) continue;
    // At the block's start the value is the one the previous block ended on.
    const int from = start > 0 ? start - 1 : blockSize_ - 1;
    fillSamples(buffer + start, count, from >= 0 ? buffer[from] : 0.0f);
  }
}

}  // namespace
}  // namespace unison_oscillator

const LibraryDescription kLibrary =
    describeLibrary<unison_oscillator::Module, PlainGuiModule>({
        .title = "ZQ_Unison_Osc2_Multi_2k",
        .ident = "Audio_Unison_Osc2_V2_Multi_2k_ZQ2008",
        .about = unison_oscillator::kAbout,
        .sdk_revision = 2240,
    });
