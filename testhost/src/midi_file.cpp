#include "testhost/midi_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "testhost/clock.h"
#include "testhost/wav_file.h"

namespace testhost {
namespace {

bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// Data bytes a channel message carries after its status.
int dataBytes(int status) {
  const int kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

std::vector<const MidiOutput*> inClockOrder(const std::vector<MidiOutput>& outputs, int start) {
  std::vector<const MidiOutput*> sorted;
  for (const MidiOutput& m : outputs) sorted.push_back(&m);
  std::stable_sort(sorted.begin(), sorted.end(), [start](const MidiOutput* a, const MidiOutput* b) {
    return clockDistance(start, a->clock) < clockDistance(start, b->clock);
  });
  return sorted;
}

void putVarLength(std::vector<uint8_t>& b, uint32_t v) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = v & 0x7F;
    v >>= 7;
  } while (v);
  while (n-- > 0) b.push_back(groups[n] | (n ? 0x80 : 0));
}

void put32be(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back((v >> s) & 0xFF);
}

void putMeta(std::vector<uint8_t>& b, uint32_t delta, int type, const std::vector<uint8_t>& data) {
  putVarLength(b, delta);
  b.push_back(0xFF);
  b.push_back(static_cast<uint8_t>(type));
  putVarLength(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
}

std::vector<uint8_t> textBytes(const std::string& s) { return {s.begin(), s.end()}; }

void putChunk(std::vector<uint8_t>& file, const char* tag, const std::vector<uint8_t>& body) {
  file.insert(file.end(), tag, tag + 4);
  put32be(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
}

// Whole milliseconds, rounded in doubles and printed as integers, so both
// builds write the same text.
std::string secondsText(int32_t samples, float sample_rate) {
  const double rate = sample_rate > 0.0f ? sample_rate : 44100.0;
  const long long ms = std::llround(std::fabs(static_cast<double>(samples)) * 1000.0 / rate);
  const std::string fraction = std::to_string(ms % 1000);
  return (samples < 0 && ms ? "-" : "") + std::to_string(ms / 1000) + "." +
         std::string(3 - fraction.size(), '0') + fraction + " s";
}

}  // namespace

std::string noteName(int note) {
  static const char* const kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};
  return kNames[note % 12] + std::to_string(note / 12 - 1);
}

std::string describeMidi(int message) {
  const int status = message & 0xFF;
  const int d1 = (message >> 8) & 0xFF;
  const int d2 = (message >> 16) & 0xFF;
  const std::string ch = " ch " + std::to_string((status & 0x0F) + 1);
  const std::string note = " " + noteName(d1 & 0x7F) + " (" + std::to_string(d1) + ")";
  std::string text;
  char buffer[32];
  switch (status & 0xF0) {
    case 0x80: text = "note-off" + ch + note + " vel " + std::to_string(d2); break;
    case 0x90:
      text = "note-on" + ch + note + " vel " + std::to_string(d2) + (d2 == 0 ? " (off)" : "");
      break;
    case 0xA0: text = "poly-pressure" + ch + note + " value " + std::to_string(d2); break;
    case 0xB0: text = "control" + ch + " #" + std::to_string(d1) + " value " + std::to_string(d2); break;
    case 0xC0: text = "program" + ch + " #" + std::to_string(d1); break;
    case 0xD0: text = "pressure" + ch + " value " + std::to_string(d1); break;
    case 0xE0:
      text = "pitch-bend" + ch + " value " + std::to_string(((d2 & 0x7F) << 7 | (d1 & 0x7F)) - 8192);
      break;
    default:
      std::snprintf(buffer, sizeof buffer, "%s %02X %02X %02X", status >= 0xF0 ? "system" : "no-status",
                    status, d1, d2);
      text = buffer;
  }
  if (const unsigned top = static_cast<unsigned>(message) >> 24) {
    std::snprintf(buffer, sizeof buffer, " [top byte %02X]", top);
    text += buffer;
  }
  return text;
}

void writeMidiListing(const std::vector<MidiOutput>& outputs, const MidiListingOptions& options,
                      std::ostream& out) {
  const int start = outputs.empty() ? 0 : outputs.front().clock;
  for (const MidiOutput* m : inClockOrder(outputs, start)) {
    out << "@" << m->clock << " " << secondsText(clockDistance(options.start_clock, m->clock),
                                                 options.sample_rate)
        << " pin " << m->pin;
    if (const auto label = options.pin_labels.find(m->pin); label != options.pin_labels.end())
      out << " \"" << label->second << "\"";
    out << " " << describeMidi(m->message) << "\n";
  }
}

uint32_t smfTick(int clock, const SmfOptions& o) {
  const int32_t samples = clockDistance(o.start_clock, clock);
  if (samples <= 0 || !(o.sample_rate > 0.0f) || !(o.bpm > 0.0)) return 0;
  const long double ticks = static_cast<long double>(samples) * o.ticks_per_quarter * o.bpm /
                            (60.0L * o.sample_rate);
  return static_cast<uint32_t>(std::floor(ticks + 0.5L));
}

std::vector<uint8_t> buildSmf(const std::vector<MidiOutput>& outputs, const SmfOptions& o) {
  const int format = o.format == 0 ? 0 : 1;
  const int division = std::clamp(o.ticks_per_quarter, 1, 0x7FFF);
  SmfOptions options = o;
  options.ticks_per_quarter = division;
  const double bpm = o.bpm > 0.0 ? o.bpm : 120.0;
  const uint32_t us_per_quarter =
      static_cast<uint32_t>(std::clamp(std::lround(60000000.0 / bpm), 1L, 0xFFFFFFL));

  // The conductor's part: tempo and a 4/4 signature, in the first track.
  std::vector<uint8_t> conductor;
  putMeta(conductor, 0, 0x51,
          {static_cast<uint8_t>(us_per_quarter >> 16), static_cast<uint8_t>(us_per_quarter >> 8),
           static_cast<uint8_t>(us_per_quarter)});
  putMeta(conductor, 0, 0x58, {4, 2, 24, 8});

  // Tracks by output pin (format 1), or everything in one (format 0).
  std::map<int, std::vector<const MidiOutput*>> by_track;
  for (const MidiOutput* m : inClockOrder(outputs, o.start_clock)) {
    const int status = m->message & 0xFF;
    if (status < 0x80 || status >= 0xF0) continue;
    by_track[format == 0 ? 0 : m->pin].push_back(m);
  }
  auto events = [&](std::vector<uint8_t>& track, const std::vector<const MidiOutput*>& list) {
    uint32_t last = 0;
    for (const MidiOutput* m : list) {
      const uint32_t tick = smfTick(m->clock, options);
      putVarLength(track, tick - last);
      last = tick;
      const int status = m->message & 0xFF;
      track.push_back(static_cast<uint8_t>(status));
      track.push_back((m->message >> 8) & 0x7F);
      if (dataBytes(status) == 2) track.push_back((m->message >> 16) & 0x7F);
    }
  };
  auto endTrack = [](std::vector<uint8_t>& track) { putMeta(track, 0, 0x2F, {}); };

  std::vector<std::vector<uint8_t>> tracks;
  if (format == 0) {
    std::vector<uint8_t> track = conductor;
    putMeta(track, 0, 0x03, textBytes("testhost"));
    events(track, by_track[0]);
    endTrack(track);
    tracks.push_back(std::move(track));
  } else {
    std::vector<uint8_t> first = conductor;
    putMeta(first, 0, 0x03, textBytes("testhost"));
    endTrack(first);
    tracks.push_back(std::move(first));
    for (const auto& [pin, list] : by_track) {
      std::vector<uint8_t> track;
      putMeta(track, 0, 0x03, textBytes("pin " + std::to_string(pin)));
      events(track, list);
      endTrack(track);
      tracks.push_back(std::move(track));
    }
  }

  std::vector<uint8_t> file;
  std::vector<uint8_t> header;
  header.push_back(0);
  header.push_back(static_cast<uint8_t>(format));
  header.push_back(static_cast<uint8_t>(tracks.size() >> 8));
  header.push_back(static_cast<uint8_t>(tracks.size()));
  header.push_back(static_cast<uint8_t>(division >> 8));
  header.push_back(static_cast<uint8_t>(division));
  putChunk(file, "MThd", header);
  for (const auto& t : tracks) putChunk(file, "MTrk", t);
  return file;
}

bool writeSmf(const std::string& path, const std::vector<MidiOutput>& outputs,
              const SmfOptions& options, std::string* error) {
  return writeFileBytes(path, buildSmf(outputs, options), error);
}

bool parseSmf(const uint8_t* data, size_t size, SmfContent& out, std::string* error) {
  out = SmfContent{};
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 |
           data[at + 3];
  };
  if (size < 14 || std::string(data, data + 4) != "MThd" || be32(4) < 6)
    return fail(error, "no MThd header");
  // Lengths are compared with what is left, never added first: a huge
  // length would wrap the offset back into the file.
  if (be32(4) > size - 8) return fail(error, "the header runs past the file");
  out.format = data[8] << 8 | data[9];
  const int declared = data[10] << 8 | data[11];
  out.ticks_per_quarter = data[12] << 8 | data[13];
  size_t at = 8 + be32(4);
  for (int t = 0; t < declared; ++t) {
    if (size - at < 8 || std::string(data + at, data + at + 4) != "MTrk")
      return fail(error, "a track is missing");
    const size_t length = be32(at + 4);
    if (length > size - at - 8) return fail(error, "a track runs past the file");
    const size_t end = at + 8 + length;
    size_t p = at + 8;
    uint32_t tick = 0;
    int running = 0;
    auto varLength = [&](uint32_t& v) {
      v = 0;
      for (int k = 0; k < 4; ++k) {
        if (p >= end) return false;
        const uint8_t b = data[p++];
        v = v << 7 | (b & 0x7F);
        if (!(b & 0x80)) return true;
      }
      return false;
    };
    bool ended = false;
    while (p < end && !ended) {
      uint32_t delta;
      if (!varLength(delta)) return fail(error, "a bad delta time");
      tick += delta;
      if (p >= end) return fail(error, "an event cut short");
      SmfEvent e{t, tick, {}};
      int status = data[p];
      if (status & 0x80) {
        ++p;
      } else if (running) {
        status = running;  // running status: the data byte is this event's
      } else {
        return fail(error, "data without a status byte");
      }
      if (status == 0xFF) {
        if (p >= end) return fail(error, "a meta event cut short");
        const int type = data[p++];
        uint32_t n;
        if (!varLength(n) || n > end - p) return fail(error, "a meta event cut short");
        e.bytes = {0xFF, static_cast<uint8_t>(type)};
        e.bytes.insert(e.bytes.end(), data + p, data + p + n);
        p += n;
        ended = type == 0x2F;
      } else if (status == 0xF0 || status == 0xF7) {
        uint32_t n;
        if (!varLength(n) || n > end - p) return fail(error, "a system exclusive cut short");
        e.bytes.assign(data + p - 0, data + p + n);
        e.bytes.insert(e.bytes.begin(), static_cast<uint8_t>(status));
        p += n;
      } else if (status >= 0x80 && status < 0xF0) {
        running = status;
        const size_t n = static_cast<size_t>(dataBytes(status));
        if (n > end - p) return fail(error, "a channel message cut short");
        e.bytes.push_back(static_cast<uint8_t>(status));
        e.bytes.insert(e.bytes.end(), data + p, data + p + n);
        p += n;
      } else {
        return fail(error, "a status byte no track may hold");
      }
      out.events.push_back(std::move(e));
    }
    if (!ended) return fail(error, "a track without its end");
    at = end;
    ++out.tracks;
  }
  return true;
}

}  // namespace testhost
