// Streamed music through SDL2_mixer, on the shared audio output (platform.h): the music fills each
// buffer first and the software mixers' voices are added to it, so the master volume does not
// reach the music. SDL2_mixer streams one piece per process; the engine that started it owns it.
#include <SDL_mixer.h>

#include <algorithm>

#include "audio/wav.h"
#include "engine.h"
#include "util/util.h"

namespace {

// The engine whose piece is streamed now, null when none; script's thread only.
Vandrel* streamed_by = nullptr;
// The shared output's device while any engine's music holds it.
uint32_t music_device = 0;

// Takes the output lazily; a failed attempt leaves mixer_ready false so the next play retries.
bool hold_music_output(Vandrel& engine) {
    if (!engine.music_audio_ready) {
        if (!vandrel::platform::acquire_audio()) return false;
        engine.music_audio_ready = true;
    }
    int decoders = 0;
    const uint32_t device = vandrel::platform::open_music_output(&decoders);
    if (device == 0) return false;
    music_device = device;
    engine.music_formats = decoders;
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
    if (!mixer_ready && !hold_music_output(*this)) return false;

    // The old piece goes first, so a failed check, load or start leaves no music at all.
    stop_music();
    const int needed = decoder_needed(filename);
    if (needed != 0 && (music_formats & needed) == 0) return false;
    // The decoders read until the data ends, which a device such as /dev/zero never does.
    if (!is_regular_file(filename)) return false;

    music = Mix_LoadMUS(filename);
    if (!music) return false;
    // Under the lock, so that no buffer mixes the new piece at the old owner's volume, nor another
    // engine's paused piece for a moment: starting replaces whatever is streamed, and a pause
    // SDL2_mixer keeps would hold the new piece too.
    vandrel::platform::lock_audio_device(music_device);
    if (Mix_PausedMusic()) Mix_ResumeMusic();
    vandrel::platform::set_music_volume(music_volume);
    const bool started = Mix_PlayMusic(music, loop ? -1 : 0) == 0;
    streamed_by = started ? this : nullptr;
    vandrel::platform::unlock_audio_device(music_device);
    if (!started) {
        Mix_FreeMusic(music);
        music = nullptr;
        return false;
    }
    music_playing = true;
    return true;
}

void Vandrel::stop_music() {
    if (mixer_ready && streamed_by == this) {
        Mix_HaltMusic();
        if (music_paused) Mix_ResumeMusic();  // SDL2_mixer's pause outlives the piece
        streamed_by = nullptr;
    }
    // Not streamed (another engine took the stream over, or it never started), so freeing it
    // leaves the stream alone.
    if (music) Mix_FreeMusic(music);
    music = nullptr;
    music_playing = false;
    music_paused = false;
}

bool Vandrel::is_music_playing() {
    return mixer_ready && music && music_playing && streamed_by == this && Mix_PlayingMusic() != 0;
}

int Vandrel::set_music_volume(int volume) {
    music_volume = std::min(std::max(volume, 0), 1000);
    if (mixer_ready && streamed_by == this) vandrel::platform::set_music_volume(music_volume);
    return music_volume;
}

void Vandrel::pause_music() {
    if (music_paused || !is_music_playing()) return;
    Mix_PauseMusic();
    music_paused = true;
}

void Vandrel::resume_music() {
    if (!is_music_paused()) return;
    Mix_ResumeMusic();
    music_paused = false;
}

bool Vandrel::lacks_music_decoder(const char* filename) const {
    const int needed = filename ? decoder_needed(filename) : 0;
    return mixer_ready && needed != 0 && (music_formats & needed) == 0;
}

bool Vandrel::is_music_paused() {
    return music_paused && is_music_playing();
}
