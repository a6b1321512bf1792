// The process's one audio output, shared by every engine. SDL2_mixer owns the device: into each
// buffer it streams the music, then its post-mix hook scales the music by its volume and adds the
// voices of every engine's software mixer, each summed and clamped as the mixer's callback does.
//
// One output, because SDL's dummy and disk drivers (and some real ones) open a single device at a
// time, so a second device for music or for a second engine would fail there; shared by every
// engine, because SDL2_mixer streams one piece of music per process anyway. Only the script's
// thread calls these functions.
#pragma once

#include <SDL.h>

#include "engine.h"

namespace audio {

// Takes a reference on the output, opening it when no engine holds one: SDL's audio subsystem,
// Mix_Init with every decoder, and the default playback device at 44100 Hz, signed 16-bit stereo,
// 2048-frame buffers, with no format changes allowed (SDL converts for the hardware, so the hook
// always sees that format), unpaused. False, holding nothing, when it cannot be opened.
bool acquire_output();
// Drops a reference; the last one closes the device and SDL2_mixer and quits the subsystem.
void release_output();
// The open device, for SDL_LockAudioDevice; 0 while closed.
SDL_AudioDeviceID output_device();
// The decoder flags Mix_Init reported when the output opened.
int output_decoders();

// Device lock held by the caller. Between attach and detach the hook mixes the engine's voices
// into every buffer; once detached, the hook never touches the engine again.
void attach_voices_locked(Vandrel* engine);
void detach_voices_locked(Vandrel* engine);

// The engine whose piece SDL2_mixer streams now, null when none. Only that engine answers for the
// music, stops it or changes its volume; another engine's play_music takes the stream over.
Vandrel* music_owner();
void set_music_owner(Vandrel* engine);
// 0..1000, applied by the hook to the music before the voices are added; read without the lock.
void set_music_volume(int volume);

// The hook's work on one buffer that holds the music (tests call it on a buffer of their own).
void post_mix(uint8_t* stream, int len);

}  // namespace audio
