// WAV files and sample conversion for the software mixer.
//
// Sections: the chunk walker that reads RIFF/WAVE files; the converter to the mixer format.
#include "audio/wav.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine.h"
#include "util/util.h"

namespace audio {

namespace {

struct WavFormat {
    uint16_t channel_count = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
};

// Checks the first 16 bytes of a "fmt " chunk body: integer PCM only (the extensible layout
// carries tag 0xFFFE and is refused with the other non-PCM tags), one or two channels, a rate of at
// least kMinWavRate, 8 or 16 bits.
bool parse_format(const uint8_t* body, WavFormat& format) {
    if (le16(body) != 1) return false;
    format.channel_count = le16(body + 2);
    format.rate = le32(body + 4);
    format.bits = le16(body + 14);
    if (format.channel_count != 1 && format.channel_count != 2) return false;
    if (format.rate < kMinWavRate) return false;
    return format.bits == 8 || format.bits == 16;
}

bool seek_to(std::FILE* file, uint64_t offset) {
    return std::fseek(file, long(offset), SEEK_SET) == 0;
}

// One input sample as a signed 16-bit value: 16-bit data is little-endian, 8-bit data unsigned.
template <int Bits>
inline int32_t input_sample(const uint8_t* data, size_t index) {
    if (Bits == 16) return int16_t(le16(data + 2 * index));
    return (int32_t(data[index]) - 128) * 256;
}

// Linear interpolation of one channel into the interleaved stereo output. `pos` advances by
// repeated addition so the output matches the reference arithmetic bit for bit.
template <int Bits>
void resample_channel(const uint8_t* data, uint32_t frames, uint32_t channel_count, uint32_t channel,
                      double step, int16_t* out, int64_t out_frames) {
    double pos = 0.0;
    for (int64_t j = 0; j < out_frames; ++j) {
        int64_t i = int64_t(pos);
        double a, b, t;
        if (i < int64_t(frames)) {
            a = input_sample<Bits>(data, size_t(i) * channel_count + channel);
            b = i + 1 < int64_t(frames) ? input_sample<Bits>(data, size_t(i + 1) * channel_count + channel)
                                        : a;
            t = pos - double(i);
        } else {
            a = b = input_sample<Bits>(data, size_t(frames - 1) * channel_count + channel);
            t = pos - double(frames - 1);
        }
        int32_t value = int32_t(a * (1.0 - t) + b * t);
        // Interpolation stays between two 16-bit values; the clamp only guards rounding.
        if (value > 32767) value = 32767;
        if (value < -32768) value = -32768;
        if (channel_count == 1) {
            out[2 * j] = int16_t(value);
            out[2 * j + 1] = int16_t(value);
        } else {
            out[2 * j + channel] = int16_t(value);
        }
        pos += step;
    }
}

}  // namespace

bool read_wav_stream(std::FILE* file, RawPcm& out) {
    if (!file) return false;
    // The stream's size bounds every chunk: nothing is allocated or skipped beyond it.
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    long end = std::ftell(file);
    if (end < 0 || !seek_to(file, 0)) return false;
    const uint64_t file_size = uint64_t(end);

    uint8_t header[44];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) return false;
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return false;

    WavFormat format;
    bool have_format = false;
    uint64_t offset = 12;
    for (;;) {
        if (offset + 8 > file_size || !seek_to(file, offset)) return false;
        uint8_t chunk[8];
        if (std::fread(chunk, 1, sizeof chunk, file) != sizeof chunk) return false;
        const uint32_t size = le32(chunk + 4);
        const uint64_t body = offset + 8;
        const uint64_t available = file_size - body;

        if (std::memcmp(chunk, "data", 4) == 0) {
            // Samples before any format description cannot be interpreted.
            if (!have_format) return false;
            if (size == 0 || size > kMaxWavData || size > available) return false;
            SampleBytes data(static_cast<uint8_t*>(std::malloc(size)));
            if (!data) return false;
            if (std::fread(data.get(), 1, size, file) != size) return false;
            out.data = std::move(data);
            out.length = size;
            out.rate = format.rate;
            out.channel_count = format.channel_count;
            out.bits = format.bits;
            return true;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !have_format) {
            uint8_t fields[16];
            if (size < sizeof fields || size > available) return false;
            if (std::fread(fields, 1, sizeof fields, file) != sizeof fields) return false;
            if (!parse_format(fields, format)) return false;
            have_format = true;
        }
        // Chunks are padded to an even size. Done in 64 bits, so a size near 4 GiB moves past the
        // end of the file (and is refused above) instead of wrapping back.
        offset = body + ((uint64_t(size) + 1) & ~uint64_t(1));
    }
}

bool load_wav_file(const char* filename, RawPcm& out) {
    // Opening a pipe would wait for a writer, so the name is checked before it is opened; then
    // the open file again, in case the name was swapped for a device in between.
    if (!is_regular_file(filename)) return false;
    std::FILE* file = std::fopen(filename, "rb");
    if (!file) return false;
    struct stat info;
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    bool ok = regular && read_wav_stream(file, out);
    std::fclose(file);
    return ok;
}

int64_t converted_frame_count(uint32_t frames, uint32_t rate) {
    if (rate == 0) return -1;
    double n = double(kMixRate) / double(rate) * double(frames);
    // A Sound's byte length is 32-bit: at most 2^30 - 1 frames of 4 bytes.
    if (!(n < 1073741824.0)) return -1;
    return int64_t(n);
}

SoundPtr convert_to_mix_format(const uint8_t* data, uint32_t length, uint32_t rate, uint16_t channel_count,
                               uint16_t bits) {
    if (!data || length == 0 || rate == 0 || channel_count == 0) return nullptr;
    if ((bits != 8 && bits != 16) || channel_count > 2) return nullptr;
    const uint32_t samples = length / (bits / 8u);
    const uint32_t frames = samples / channel_count;
    const int64_t out_frames = converted_frame_count(frames, rate);
    if (out_frames <= 0) return nullptr;

    SampleBytes bytes(static_cast<uint8_t*>(std::malloc(size_t(out_frames) * kMixFrameBytes)));
    if (!bytes) return nullptr;
    SoundPtr sound(new (std::nothrow) Sound);
    if (!sound) return nullptr;
    int16_t* out = reinterpret_cast<int16_t*>(bytes.get());
    const double step = double(rate) / double(kMixRate);
    for (uint32_t c = 0; c < channel_count; ++c) {
        if (bits == 16) {
            resample_channel<16>(data, frames, channel_count, c, step, out, out_frames);
        } else {
            resample_channel<8>(data, frames, channel_count, c, step, out, out_frames);
        }
    }
    sound->data = std::move(bytes);
    sound->length = uint32_t(out_frames) * kMixFrameBytes;
    sound->rate = kMixRate;
    sound->channel_count = 2;
    sound->bits = 16;
    return sound;
}

}  // namespace audio
