#pragma once
// WAV files for the test host's own use: audio inputs read from a file and
// audio outputs written to one. Not the modules' reader: this one takes any
// plain or extensible PCM (8 to 32 bits) or float (32 or 64 bits) file.

#include <cstdint>
#include <string>
#include <vector>

namespace testhost {

struct WavAudio {
  int sample_rate = 44100;
  // One vector per channel, all the same length, full scale at ±1.0.
  std::vector<std::vector<float>> channels;
  size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

enum class WavSampleFormat { Float32, Pcm16 };

// False with the reason when the bytes are not a WAV file it can read; a
// data chunk cut short keeps its whole frames.
bool parseWav(const uint8_t* data, size_t size, WavAudio& out, std::string* error = nullptr);
bool readWav(const std::string& path, WavAudio& out, std::string* error = nullptr);

// 16-bit samples are clamped to full scale and rounded; NaN writes 0.
std::vector<uint8_t> buildWav(const WavAudio& audio, WavSampleFormat format);
bool writeWav(const std::string& path, const WavAudio& audio, WavSampleFormat format,
              std::string* error = nullptr);

// Whole files, for the WAV and MIDI file writers.
bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string* error);
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string* error);

}  // namespace testhost
