/*
 * Converts clips to and from RIFF WAVE bytes. Writing builds the whole file in memory through
 * small little-endian helpers and sends it out in one go. Reading loads the whole file, walks its
 * chunks to find the format and samples, and checks the format only after the walk, so the two
 * chunks may come in either order. Samples are floats in memory and 16-bit integers in written
 * files.
 */
#include "platform/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/scene/log.h"

namespace zen {

namespace {
// Low byte first, as RIFF requires, whatever the host's byte order.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, uint16_t(v));
  Put16(b, uint16_t(v >> 16));
}
// `t` must have at least four characters; exactly four are copied and no terminator.
void PutTag(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return uint32_t(Get16(p)) | (uint32_t(Get16(p + 2)) << 16); }
}  // namespace

bool WavFile::Write(const std::string& path, const AudioClip& clip) {
  const auto& d = clip.data();
  const uint32_t dataBytes = uint32_t(d.size() * 2);
  std::vector<uint8_t> b;
  b.reserve(44 + dataBytes);
  PutTag(b, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 44 header bytes less 8 is 36, plus the
  // samples.
  Put32(b, 36 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, uint16_t(clip.channels()));
  Put32(b, uint32_t(clip.frequency()));
  // Bytes per second; 48000 Hz mono gives 96000.
  Put32(b, uint32_t(clip.frequency() * clip.channels() * 2));
  Put16(b, uint16_t(clip.channels() * 2));
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, dataBytes);
  // Clamping comes first because a sample beyond full scale would wrap to the opposite sign in 16
  // bits.
  for (float s : d) Put16(b, uint16_t(int16_t(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f))));
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  // A failed open also leaves the stream in a failed state, so this one check covers it.
  if (!f) {
    Log::Errorf("WavFile: cannot write '%s'", path.c_str());
    return false;
  }
  return true;
}

AudioClipPtr WavFile::Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    Log::Errorf("WavFile: cannot open '%s'", path.c_str());
    return nullptr;
  }
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
    Log::Errorf("WavFile: '%s' is not a WAVE file", path.c_str());
    return nullptr;
  }
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  uint32_t dataBytes = 0;
  for (size_t p = 12; p + 8 <= b.size();) {
    uint32_t size = Get32(&b[p + 4]);
    // A chunk claiming more bytes than remain is cut to what is there, so a truncated file still
    // yields its samples.
    if (p + 8 + size > b.size()) size = uint32_t(b.size() - p - 8);
    if (!std::memcmp(&b[p], "fmt ", 4) && size >= 16) {
      format = Get16(&b[p + 8]);
      channels = Get16(&b[p + 10]);
      rate = Get32(&b[p + 12]);
      bits = Get16(&b[p + 22]);
    } else if (!std::memcmp(&b[p], "data", 4)) {
      data = &b[p + 8];
      dataBytes = size;
    }
    // Chunks are padded to an even length: a size of 5 advances by 14, counting the 8-byte header.
    p += 8 + size + (size & 1);
  }
  bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
  if (!data || (!pcm16 && !float32) || rate != uint32_t(AudioClip::FREQUENCY) ||
      (channels != 1 && channels != 2)) {
    Log::Errorf("WavFile: '%s' must be 48000 Hz mono or stereo, 16-bit PCM or 32-bit float", path.c_str());
    return nullptr;
  }
  std::vector<float> s;
  if (pcm16) {
    s.resize(dataBytes / 2);
    // Going through int16_t restores the sign. Dividing by 32768 keeps the result in -1..1, so a
    // written 1.0 comes back as about 0.99997.
    for (size_t i = 0; i < s.size(); ++i) s[i] = float(int16_t(Get16(data + 2 * i))) / 32768.f;
  } else {
    s.resize(dataBytes / 4);
    // Copied rather than cast, as the chunk may not be aligned for float.
    std::memcpy(s.data(), data, s.size() * 4);
  }
  // Drops an incomplete last frame: 5 stereo samples become 4.
  s.resize(s.size() - s.size() % size_t(channels));
  // With no slash, npos + 1 wraps to 0 and the whole path is kept. Only the last extension goes:
  // "a.b.wav" becomes "a.b".
  std::string name = path.substr(path.find_last_of('/') + 1);
  return AudioClip::Create(name.substr(0, name.rfind('.')), channels, std::move(s));
}

}  // namespace zen
