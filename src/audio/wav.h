// Helpers shared inside the audio subsystem: the WAV reader, the conversion of raw PCM to the
// mixer's format and the bound of the sound cache. The reader and the converter touch no engine
// state, so the unit tests and the fuzz harness call them directly.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine.h"

namespace audio {

// The mixer's one format: 44100 Hz, signed 16-bit little-endian, stereo, 4 bytes a frame.
constexpr uint32_t kMixRate = vandrel::kMixRate;
constexpr uint32_t kMixFrameBytes = 4;
// Below this rate no real recording exists, and a forged one would make a few bytes of file
// expand into gigabytes of converted sound: each input frame becomes at most 45 mixer frames.
constexpr uint32_t kMinWavRate = 1000;
// Largest data chunk a WAV file may carry (100 MiB).
constexpr uint32_t kMaxWavData = 104857600;
// What the sound cache may keep of sounds that are not playing: 64 MiB, counted as their sample
// bytes plus kSoundEntryBytes each. A game that plays thousands of distinct files keeps the most
// recently played within this; a dropped sound is read from its file again when next played.
// Sounds that are playing are never dropped and do not count against it.
constexpr uint64_t kSoundCacheBytes = uint64_t(64) << 20;
// The cost of one cache entry besides its samples (name, list node, index slot), as counted above.
constexpr uint64_t kSoundEntryBytes = 256;

// Sample bytes as read from a file, before conversion.
struct RawPcm {
    SampleBytes data;            // null until a file was read
    uint32_t length = 0;         // bytes in data
    uint32_t rate = 0;           // frames per second
    uint16_t channel_count = 0;  // 1 or 2
    uint16_t bits = 0;           // 8 or 16
};

// Reads a RIFF/WAVE file of integer PCM (mono or stereo, 8 or 16 bits) from a seekable stream
// positioned at its start. The "fmt " and "data" chunks are found by walking the chunk list, so
// chunks before them (LIST, JUNK, ...) are skipped. Refuses anything malformed, truncated or
// larger than kMaxWavData without allocating more than the stream holds. On success out owns
// the data bytes.
bool read_wav_stream(std::FILE* file, RawPcm& out);

// read_wav_stream on the named regular file; the file is closed on every path.
bool load_wav_file(const char* filename, RawPcm& out);

// Frames the conversion of `frames` input frames at `rate` Hz produces, or -1 when the result
// could not be described by a Sound (its byte length would not fit 32 bits) or rate is 0.
int64_t converted_frame_count(uint32_t frames, uint32_t rate);

// Converts raw PCM to a new Sound in the mixer format (linear resampling, mono widened to
// stereo; 44100 Hz input passes through unchanged). Null when the input is unusable, yields no
// whole frame, or the memory cannot be had.
SoundPtr convert_to_mix_format(const uint8_t* data, uint32_t length, uint32_t rate, uint16_t channel_count,
                               uint16_t bits);

}  // namespace audio
