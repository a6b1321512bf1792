// The sound cache: converted WAV files by file name, kept for the next play of the same name and
// bounded by audio::kSoundCacheBytes for the sounds that are not playing.
//
// Entries sit in a list from least to most recently played, with a hash index by name; a play
// moves its entry to the end, and trimming drops from the front, passing over sounds a channel
// still plays. Only the script's thread touches the cache; the channel map is read under the
// device lock to learn which sounds are playing.
#include <algorithm>
#include <iterator>
#include <new>

#include "audio/wav.h"
#include "engine.h"

namespace {

uint64_t entry_bytes(const CachedSound& entry) {
    return uint64_t(entry.sound->length) + audio::kSoundEntryBytes;
}

}  // namespace

const Sound* Vandrel::cached_sound(const char* filename) {
    auto found = sound_index.find(filename);
    if (found != sound_index.end()) {
        sound_cache.splice(sound_cache.end(), sound_cache, found->second);
        return found->second->sound.get();
    }
    audio::RawPcm raw;
    if (!audio::load_wav_file(filename, raw)) return nullptr;
    SoundPtr sound =
        audio::convert_to_mix_format(raw.data.get(), raw.length, raw.rate, raw.channel_count, raw.bits);
    if (!sound) return nullptr;
    try {
        sound_cache.push_back(CachedSound{filename, std::move(sound)});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    try {
        sound_index.emplace(sound_cache.back().filename, std::prev(sound_cache.end()));
    } catch (const std::bad_alloc&) {
        // Without its index entry the sound could never be found again, nor dropped by name.
        sound_cache.pop_back();
        return nullptr;
    }
    sound_cache_bytes += entry_bytes(sound_cache.back());
    return sound_cache.back().sound.get();
}

void Vandrel::trim_sound_cache() {
    if (sound_cache_bytes <= audio::kSoundCacheBytes) return;
    // The cached sounds channels play right now (tones are not cached); at most kMaxChannels.
    std::array<const Sound*, kMaxChannels> playing{};
    size_t playing_count = 0;
    const auto is_playing = [&](const Sound* sound) {
        return std::find(playing.begin(), playing.begin() + playing_count, sound) !=
               playing.begin() + playing_count;
    };
    uint64_t playing_bytes = 0;
    if (audio_device != 0) vandrel::platform::lock_audio_device(audio_device);
    for (const auto& entry : channels) {
        const Channel& channel = entry.second;
        if (channel.tone || is_playing(channel.sound)) continue;
        playing[playing_count++] = channel.sound;
        playing_bytes += uint64_t(channel.sound->length) + audio::kSoundEntryBytes;
    }
    if (audio_device != 0) vandrel::platform::unlock_audio_device(audio_device);
    // Channels started from now on can only take sounds that stay, so freeing outside the lock is
    // safe: the callback never sees a dropped sound.
    uint64_t idle_bytes = sound_cache_bytes > playing_bytes ? sound_cache_bytes - playing_bytes : 0;
    for (auto it = sound_cache.begin(); it != sound_cache.end() && idle_bytes > audio::kSoundCacheBytes;) {
        if (is_playing(it->sound.get())) {
            ++it;
            continue;
        }
        const uint64_t bytes = entry_bytes(*it);
        idle_bytes -= bytes;
        sound_cache_bytes -= bytes;
        sound_index.erase(it->filename);
        it = sound_cache.erase(it);
    }
}
