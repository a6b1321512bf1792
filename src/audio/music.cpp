// Streamed music through SDL2_mixer's own output. It shares nothing with the software mixer: no
// device lock, and the master volume does not reach it.
#include <SDL_mixer.h>

#include "audio/wav.h"
#include "engine.h"
#include "util/util.h"

namespace {

constexpr int kDecoderFlags =
    MIX_INIT_FLAC | MIX_INIT_MOD | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_MID | MIX_INIT_OPUS;

// Opens SDL2_mixer lazily; a failed attempt leaves mixer_ready false so the next play retries.
bool open_mixer(Vandrel& engine) {
    if (!engine.music_audio_ready) {
        if (!vandrel::platform::acquire_audio()) return false;
        engine.music_audio_ready = true;
    }
    engine.music_formats = Mix_Init(kDecoderFlags);
    if (Mix_OpenAudio(int(vandrel::kMixRate), AUDIO_S16LSB, vandrel::kMixChannels, 1024) != 0) return false;
    Mix_AllocateChannels(8);
    engine.mixer_ready = true;
    return true;
}

// The decoder flag a file needs by its extension, 0 when loading may simply be tried.
int decoder_needed(const char* filename) {
    if (has_extension(filename, "mid") || has_extension(filename, "midi")) return MIX_INIT_MID;
    if (has_extension(filename, "mp3")) return MIX_INIT_MP3;
    if (has_extension(filename, "ogg")) return MIX_INIT_OGG;
    if (has_extension(filename, "flac")) return MIX_INIT_FLAC;
    return 0;
}

}  // namespace

bool Vandrel::play_music(const char* filename, bool loop) {
    if (!filename) return false;
    if (!mixer_ready && !open_mixer(*this)) return false;

    // The old piece goes first, so a failed check, load or start leaves no music at all.
    stop_music();
    const int needed = decoder_needed(filename);
    if (needed != 0 && (music_formats & needed) == 0) return false;
    // The decoders read until the data ends, which a device such as /dev/zero never does.
    if (!is_regular_file(filename)) return false;

    music = Mix_LoadMUS(filename);
    if (!music) return false;
    if (Mix_PlayMusic(music, loop ? -1 : 0) != 0) {
        Mix_FreeMusic(music);
        music = nullptr;
        return false;
    }
    music_playing = true;
    return true;
}

void Vandrel::stop_music() {
    if (mixer_ready) {
        Mix_HaltMusic();
        if (music) Mix_FreeMusic(music);
        music = nullptr;
    }
    music_playing = false;
}

bool Vandrel::is_music_playing() {
    return mixer_ready && music && music_playing && Mix_PlayingMusic() != 0;
}
