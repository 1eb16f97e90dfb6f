// A scenario renders the fake module into files a user opens: its audio
// from a generator or a WAV file into WAV files and plots, its MIDI out
// into a listing and a Standard MIDI File.
#include <fstream>
#include <sstream>

#include "fake_module.h"
#include "test_folder.h"
#include "testhost/generators.h"
#include "testhost/midi_file.h"
#include "testhost/plot.h"
#include "testhost/scenario.h"
#include "testhost/wav_file.h"

namespace testhost_tests {
namespace {

using ScenarioFiles = FakeModules;

// Runs a script that is expected to succeed and returns what it printed. A failure is reported
// with its script line but doesn't stop the test, so the caller then checks partial output.
std::string run(const Library& library, const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out;
  const ScenarioResult r = runScenario(library, in, out);
  EXPECT_TRUE(r.ok) << "line " << r.line << ": " << r.error;
  return out.str();
}

TEST_F(ScenarioFiles, DeliverTakesASideOrTheNextMessage) {
  run(fake, "open\nmessages queued\ndeliver gui\ndeliver audio\ndeliver next\ndeliver\n");
  std::istringstream in("open\ndeliver sideways\n");
  std::ostringstream out;
  const ScenarioResult r = runScenario(fake, in, out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.line, 2);
}

TEST_F(ScenarioFiles, AudioAndMidiOutputsLandInTheirFiles) {
  TestFolder folder{"testhost_scenario_"};
  const std::string dir = folder.path().string() + "/";
  // The fake module sends each message on 2400 samples later, so the notes sent at 1000 and 13000
  // leave at 3400 and 15400. The audio hears the notes at their input clocks, without that delay.
  // The output files are named before the run, so they start at clock 0.
  const std::string out = run(fake,
                              "rate 48000\n"
                              "block 100\n"
                              "open\n"
                              "set-int 8 2400\n"  // echo a twentieth of a second later
                              "set-int 9 1\n"
                              "audio-gen 2 sine 1000 0.25\n"
                              "wav-out 3,6 " + dir + "out.wav\n"
                              "wav-out 3 " + dir + "out16.wav 16\n"
                              "midi-listing " + dir + "out.txt\n"
                              "midi-file " + dir + "out.mid 120\n"
                              "midi 1000 0 90 3C 64\n"
                              "midi 13000 0 80 3C 00\n"
                              "run 24000\n"
                              "plot " + dir + "signal.png signal 2,3 900 400\n"
                              "plot " + dir + "spectrum.png spectrum 3\n"
                              "close gui-first\n");
  EXPECT_NE(out.find("plot " + dir + "signal.png: signal of 2,3"), std::string::npos) << out;
  for (const char* png : {"signal.png", "spectrum.png"}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readFileBytes(dir + png, bytes, nullptr)) << png;
    // The first byte of a PNG is 0x89; the letters follow in bytes 1 to 3.
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  }
  EXPECT_NE(out.find("wav-out " + dir + "out.wav: 24000 frames, 2 channels"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("fault"), std::string::npos) << out;

  WavAudio wav;
  ASSERT_TRUE(readWav(dir + "out.wav", wav));
  EXPECT_EQ(wav.sample_rate, 48000);
  ASSERT_EQ(wav.channels.size(), 2u);
  const AudioGenerator sine = sineGenerator(1000.0, 0.25f, 48000.0f);
  // Channel 0 is pin 3: the input sine plus 0.5 while the note is held, from sample 1000 up to but
  // not including 13000. Channel 1 is pin 6, in the order the script lists the pins. Exact
  // comparison works because this file stores floats; the 16-bit one below needs a tolerance.
  for (int k = 0; k < 24000; ++k) {
    const float note = k >= 1000 && k < 13000 ? 0.5f : 0.0f;
    ASSERT_EQ(wav.channels[0][static_cast<size_t>(k)], sine(k) + note) << k;
    ASSERT_EQ(wav.channels[1][static_cast<size_t>(k)], -1.0f) << "no transport";
  }
  WavAudio wav16;
  ASSERT_TRUE(readWav(dir + "out16.wav", wav16));
  EXPECT_EQ(wav16.frames(), 24000u);
  // A 1 kHz sine has 48 samples a period here. Sample 1020 is 21 periods and 12 samples in, a
  // quarter period, so it reads 0.25 + 0.5 = 0.75, give or take one 16-bit step.
  EXPECT_NEAR(wav16.channels[0][1020], 0.75f, 1.0f / 32768);  // the sine's crest, the note on

  std::ifstream listing(dir + "out.txt");
  std::stringstream text;
  text << listing.rdbuf();
  // 3400 / 48000 = 0.0708 s and 15400 / 48000 = 0.3208 s, rounded to milliseconds. The top byte 01
  // is the mark of the first echo; the listing shows it and the MIDI file leaves it out.
  EXPECT_EQ(text.str(),
            "@3400 0.071 s pin 1 \"MIDI Out\" note-on ch 1 C4 (60) vel 100 [top byte 01]\n"
            "@15400 0.321 s pin 1 \"MIDI Out\" note-off ch 1 C4 (60) vel 0 [top byte 01]\n");

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(readFileBytes(dir + "out.mid", bytes, nullptr));
  SmfContent smf;
  ASSERT_TRUE(parseSmf(bytes.data(), bytes.size(), smf));
  // The tempo track and one track for pin 1.
  ASSERT_EQ(smf.tracks, 2);
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> notes;
  // A tick is 24000 / 480 = 50 samples, so the echoes at 3400 and 15400 fall on ticks 68 and 308.
  for (const SmfEvent& e : smf.events)
    if (e.bytes[0] != 0xFF) notes.push_back({e.tick, e.bytes});
  // 24000 samples a quarter note at 120 BPM and 48 kHz; 480 ticks a quarter.
  EXPECT_EQ(notes, (std::vector<std::pair<uint32_t, std::vector<uint8_t>>>{
                       {68, {0x90, 0x3C, 0x64}}, {308, {0x80, 0x3C, 0x00}}}));
}

// A plot says what it shows: its title, each line's name (the pin's label
// where none is given), and with volts the values on the volt scale.
TEST_F(ScenarioFiles, APlotCarriesItsTitleLineNamesAndAxis) {
  TestFolder folder{"testhost_scenario_"};
  const std::string dir = folder.path().string() + "/";
  // The numbers 100 400 mean 400 samples from sample 100 on. Only the first line gets a name, so
  // pin 6 falls back to its label, Playing. The spectrum names no part and takes all 1000 samples.
  run(fake,
      "rate 48000\n"
      "block 100\n"
      "open\n"
      "audio-gen 2 sine 1000 0.25\n"
      "record on\n"
      "run 1000\n"
      "plot " + dir + "volts.png signal 2,6 100 400 volts title \"A sine, 1 kHz\" name \"input\" range -12 5\n"
      "plot " + dir + "level.png spectrum 3 title \"Echo\" y level (dBFS)\n");
  const AudioGenerator sine = sineGenerator(1000.0, 0.25f, 48000.0f);
  std::vector<float> in, playing, out;
  for (int k = 0; k < 1000; ++k) out.push_back(sine(k));
  // On the volt scale a pin value of 1 is 10 V: the sine peaks at 2.5 V and pin 6's -1 reads -10
  // V, inside the requested range of -12 to 5. The output plotted by the spectrum equals the input
  // sine, since no note is held.
  for (int k = 100; k < 500; ++k) in.push_back(10.0f * sine(k)), playing.push_back(-10.0f);
  // The series starts at 100 / 48000 s, so the time axis shows where the part lies in the
  // recording instead of starting at 0.
  Plot volts = signalPlot("A sine, 1 kHz", {signalSeries("input", in, 48000.0f, 100 / 48000.0),
                                            signalSeries("Playing", playing, 48000.0f, 100 / 48000.0)});
  volts.y = {"voltage (V)", false, -12.0, 5.0};
  Plot level = spectrumPlot("Echo", {spectrumSeries("Audio Out", out, 48000.0f)});
  level.y.label = "level (dBFS)";
  for (const auto& [file, plot] : {std::pair{"volts.png", volts}, std::pair{"level.png", level}}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readFileBytes(dir + file, bytes, nullptr)) << file;
    // Whole files are compared, so the plot must be built from the same values in every detail and
    // drawing must be repeatable. EXPECT_TRUE keeps a mismatch from dumping the bytes into the
    // test log.
    EXPECT_TRUE(bytes == encodePng(renderPlot(plot))) << file;
  }

  // Volts on a spectrum, two names for one pin, a title without text, an unknown word, one or
  // three numbers where a part takes two, and ranges that are empty, not finite or lack a bound.
  for (const char* bad : {"spectrum 3 volts", "signal 2 name \"a\" name \"b\"", "signal 2 title",
                          "signal 2 colour red", "signal 2 100", "signal 2 100 400 500",
                          "signal 2 range 1 1", "signal 2 range 0 nan", "signal 2 range -inf 0",
                          "signal 2 range 0"}) {
    std::istringstream in_script(std::string("open\nplot ") + dir + "bad.png " + bad + "\n");
    std::ostringstream ignored;
    const ScenarioResult r = runScenario(fake, in_script, ignored);
    EXPECT_FALSE(r.ok) << bad;
    // An rfind from position 0 matches only at the start. Nothing was recorded in these scripts,
    // so the complaint has to be about the arguments and not about absent samples.
    EXPECT_EQ(r.error.rfind("plot takes", 0), 0u) << bad << ": " << r.error;
  }
}

TEST_F(ScenarioFiles, AWavFileFeedsAnInputFromTheCurrentClock) {
  TestFolder folder{"testhost_scenario_"};
  const std::string dir = folder.path().string() + "/";
  WavAudio in;
  in.sample_rate = 44100;
  // The channels differ in sign, so the output shows which one was read. The 2 after the file name
  // counts channels from 1 and picks the negative one.
  in.channels = {{0.1f, 0.2f, 0.3f}, {-0.1f, -0.2f, -0.3f}};
  ASSERT_TRUE(writeWav(dir + "in.wav", in, WavSampleFormat::Float32));
  // Eight samples run before the file is attached, so its first sample must land at clock 8. The
  // output file is opened there too and starts with -0.1. The input ends after three samples,
  // inside a block of four, and the rest must be silence.
  const std::string out = run(fake,
                              "block 4\n"
                              "open\n"
                              "run 8\n"
                              "audio-wav 2 " + dir + "in.wav 2\n"
                              "wav-out 3 " + dir + "out.wav\n"
                              "run 8\n");
  EXPECT_NE(out.find("3 samples into pin 2 from @8"), std::string::npos) << out;
  WavAudio wav;
  ASSERT_TRUE(readWav(dir + "out.wav", wav));
  EXPECT_EQ(wav.channels[0],
            (std::vector<float>{-0.1f, -0.2f, -0.3f, 0, 0, 0, 0, 0}));

  // This script never opens an instance, yet the error must be about the unreadable file, with its
  // path and the reason.
  std::istringstream bad("audio-wav 2 " + dir + "missing.wav\n");
  std::ostringstream ignored;
  const ScenarioResult r = runScenario(fake, bad, ignored);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "cannot read " + dir + "missing.wav: cannot open the file");
}

}  // namespace
}  // namespace testhost_tests
