// The test host's own file readers: WAV files it takes as audio inputs and
// Standard MIDI Files it reads back. Any input is answered, never crashed
// on; what one accepts is consistent.
#include <cstdint>
#include <cstdlib>

#include "testhost/midi_file.h"
#include "testhost/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testhost::WavAudio audio;
  if (testhost::parseWav(data, size, audio)) {
    for (const auto& channel : audio.channels)
      if (channel.size() != audio.frames()) std::abort();
    if (audio.frames() * audio.channels.size() > size) std::abort();
  }
  testhost::SmfContent midi;
  if (testhost::parseSmf(data, size, midi)) {
    for (const testhost::SmfEvent& e : midi.events)
      if (e.bytes.empty() || e.track < 0 || e.track >= midi.tracks) std::abort();
  }
  return 0;
}
