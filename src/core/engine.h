// The Vandrel engine: one class that owns the window, the framebuffer and the state of every
// subsystem. Members are declared once, here, in a fixed order; each subsystem defines its member
// functions in its own folder (src/core, src/draw, src/sprite, src/tilemap, src/audio, src/gui).
//
// Sections of this header:
//   1. shared types (PixelPtr, SpriteSlot, TilemapSlot, Sound, OpenFont, Channel, Rect; Color and
//      the shared numbers are in core/constants.h, the drawing target in draw/canvas.h)
//   2. the Vandrel class: data members in declaration order
//   3. member functions, one banner per subsystem
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/constants.h"
#include "core/gamepad.h"
#include "draw/canvas.h"
#include "draw/line_cache.h"
#include "draw/ttf.h"
#include "input.h"
#include "platform/platform.h"

typedef struct _TTF_Font TTF_Font;
typedef struct _Mix_Music Mix_Music;

// Pixel blocks come from calloc so that huge zero-filled frames cost nothing until touched and a
// failed allocation is an ordinary null result rather than an exception.
struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};
using PixelPtr = std::unique_ptr<Color[], FreeDeleter>;

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// Runs of a sprite's pixels that the blitters copy or skip whole (src/sprite/spans.h).
struct SpanCache;
struct SpanCacheDeleter {
    void operator()(SpanCache* cache) const noexcept;
};

struct SpriteSlot {
    int32_t width = 0;                            // pixels, 1..16384 while in use, 0 when free
    int32_t height = 0;                           // pixels, 1..16384 while in use, 0 when free
    PixelPtr pixels;                              // width x height, row-major; null when free
    Color color_key = vandrel::kDefaultColorKey;  // transparent colour for SPRITE_COLORKEY
    bool in_use = false;                          // the slot holds a live sprite
    // Derived from `pixels` as rows are drawn: whatever writes `pixels` calls pixels_changed (or
    // sprite_row_changed of sprite/spans.h for one row) before the sprite is drawn again.
    mutable std::unique_ptr<SpanCache, SpanCacheDeleter> spans;
    void pixels_changed() { spans.reset(); }
};

struct TilemapSlot {
    int32_t cols = 0;                  // 1..4096 while in use
    int32_t rows = 0;                  // 1..4096 while in use
    int32_t tile_size = 0;             // edge of a square tile in pixels
    int32_t tileset_id = -1;           // sprite id of the tileset, -1 while free
    std::unique_ptr<int32_t[]> tiles;  // cols x rows tile ids, row-major
    bool in_use = false;               // the slot holds a live tilemap
};

// Sample bytes come from malloc for the same reason: a sound too large for memory is an ordinary
// failed load.
using SampleBytes = std::unique_ptr<uint8_t[], FreeDeleter>;

struct Sound {
    SampleBytes data;            // sample bytes
    uint32_t length = 0;         // size of data in bytes
    uint32_t rate = 0;           // frames per second
    uint16_t channel_count = 0;  // samples per frame
    uint16_t bits = 0;           // bits per sample
};
using SoundPtr = std::unique_ptr<Sound>;

// A converted WAV file kept for the next play of the same name.
struct CachedSound {
    std::string filename;  // the name play_wav was given
    SoundPtr sound;        // in the mixer format
};

// One open font of the TrueType cache. Fonts hold their file open, so the cache keeps a bounded
// number of them and closes the one unused for longest when it needs room.
struct OpenFont {
    std::string key;           // resolved path, "#", point size in decimal
    TTF_Font* font = nullptr;  // open SDL_ttf font, owned by the cache
    uint64_t last_use = 0;     // value of font_uses when the font was last asked for
    uint64_t id = 0;           // value of font_opens when it was opened: never given to another font
};

// Voices mixed at once; one more start answers -4.
constexpr size_t kMaxChannels = 32;

struct Channel {
    int32_t id = 0;                // 1..32700
    const Sound* sound = nullptr;  // what it plays
    int32_t volume = 1000;         // 0..1000
    int32_t repeat = 1;            // plays still due including this one; <= 0 is endless
    uint32_t position = 0;         // byte offset of the next frame to mix
    SoundPtr tone;                 // the sound when this channel alone owns it (a tone), else null
};
using ChannelMap = std::map<int32_t, Channel>;

class Vandrel {
public:
    Vandrel();
    ~Vandrel();
    Vandrel(const Vandrel&) = delete;
    Vandrel& operator=(const Vandrel&) = delete;

    // ---- Data members, in declaration order --------------------------------------------------

    // Window and library state
    vandrel::platform::Window* window = nullptr;  // null before open and after a failed open
    bool closed = false;                          // the user asked to close the window
    bool active = true;                           // focused and neither minimised nor hidden
    bool show_fps_title = false;                  // the title carries the measured FPS
    bool cursor_visible = true;                   // mouse cursor shown over the window
    bool has_focus = true;                        // last focus state from window events
    bool minimized = false;                       // minimised or hidden
    bool video_ready = false;                     // we initialised SDL's timer and video subsystems
    bool image_ready = false;                     // SDL2_image has been used
    bool ttf_ready = false;                       // TTF_Init succeeded
    bool mixer_ready = false;                     // music holds the shared audio output
    bool music_audio_ready = false;               // SDL's audio subsystem was started for music
    std::string title;                            // window title without the FPS suffix
    int32_t width = 0, height = 0;                // framebuffer size in pixels
    int32_t window_width = 0, window_height = 0;  // client size of the window in pixels
    Rect clip;                                    // ClipRect: inside the frame, or all zero
    bool resizable = false;                       // the window was opened resizable
    bool aspect_locked = false;                   // letterbox instead of stretching
    Color letterbox_color = 0xFF000000;           // bars around a letterboxed picture
    Rect present_rect;                            // last letterbox destination rectangle
    PixelPtr framebuffer;                         // width x height pixels, row 0 at the top
    std::unique_ptr<int32_t[]> text_map_x;        // 1024 entries: glyph column per output column
    std::unique_ptr<int32_t[]> text_map_y;        // 1024 entries: glyph row per output row

    // Input
    int32_t keys[vandrel::kKeyStates] = {};                   // key codes down at the latest snapshot
    int32_t prev_keys[vandrel::kKeyStates] = {};              // keys before the latest update
    int32_t mouse_x = 0, mouse_y = 0;                         // pointer in framebuffer pixels
    int32_t mouse_buttons[vandrel::kMouseButtons] = {};       // left, right, middle
    int32_t prev_mouse_buttons[vandrel::kMouseButtons] = {};  // mouse_buttons before the latest update
    int32_t wheel_delta = 0;  // wheel movement of the latest update, 120 per notch
    // The snapshots only say where each key and button ended up, so update also follows the events
    // (src/core/input.cpp): a key can go up and down again between two updates, or be pressed twice.
    uint8_t held_scancodes[kScancodeLimit] = {};           // physical keys down after the latest update
    uint8_t held_buttons[vandrel::kMouseButtons] = {};     // physical buttons down after the latest update
    uint8_t queued_key_presses[vandrel::kKeyStates] = {};  // presses not shown yet, one per update
    uint8_t queued_button_presses[vandrel::kMouseButtons] = {};
    uint8_t bounced_keys[vandrel::kKeyStates] = {};  // up and down again: released and pressed this frame
    uint8_t bounced_buttons[vandrel::kMouseButtons] = {};

    // Widget interaction
    uint32_t active_widget_id = 0;  // widget owning the current left press, 0 for none
    uint32_t focused_field_id = 0;  // text field with keyboard focus, 0 for none
    int32_t caret_index = 0;        // caret byte position in the focused field

    // Timing (performance-counter ticks unless noted)
    int32_t frame_counter = 0;      // update calls since open
    uint64_t start_ticks = 0;       // counter at open
    uint64_t last_frame_ticks = 0;  // counter at the previous update
    uint64_t fps_window_start = 0;  // start of the current FPS measuring window
    uint64_t frame_deadline = 0;    // when the last paced frame was due
    uint64_t ticks_per_second = 0;  // counter frequency, never 0 once opened
    double delta_time = 0.0;        // seconds between the last two updates
    double fps = 0.0;               // frames per second over the last full window
    double fps_frames = 0.0;        // updates counted in the current window

    // Resource tables
    std::vector<SpriteSlot> sprites;    // sprite id -> slot
    std::vector<TilemapSlot> tilemaps;  // map id -> slot
    std::vector<OpenFont> font_cache;   // at most kMaxOpenFonts (draw/ttf.h), in opening order
    uint64_t font_uses = 0;             // get_font calls that found a font
    uint64_t font_opens = 0;            // fonts opened so far
    FontChoices font_choices;           // (name as given, size) -> candidate files, last font chosen
    vandrel::LineCache line_cache;      // rendered lines by font id, colour and text

    // Software mixer
    std::list<CachedSound> sound_cache;  // converted WAV files, least recently played first
    std::unordered_map<std::string, std::list<CachedSound>::iterator> sound_index;  // file name -> entry
    uint64_t sound_cache_bytes = 0;  // cache footprint counted against audio::kSoundCacheBytes (audio/wav.h)
    ChannelMap channels;             // channel id -> playing voice
    // Voices the callback ended, kept whole so that the audio thread never frees memory; the
    // script's thread releases them (and the tones they own) at its next audio call.
    std::array<ChannelMap::node_type, kMaxChannels> ended_voices;
    size_t ended_voice_count = 0;                        // entries of ended_voices in use
    int64_t next_channel_id = 1;                         // where the search for a free id starts
    bool audio_ready = false;                            // the mixer holds the shared audio output
    std::atomic<int32_t> master_volume{1000};            // 0..1000, read by the callback without the lock
    uint32_t audio_device = 0;                           // the shared output's device; 0 when none
    bool audio_subsystem_ready = false;                  // we initialised SDL audio for the mixer
    int32_t mix_buffer[vandrel::kMixBlockSamples] = {};  // accumulators of the audio callback

    // Music
    Mix_Music* music = nullptr;   // the loaded piece
    bool music_playing = false;   // the last play_music started the current piece
    int32_t music_formats = 0;    // decoder flags reported by Mix_Init
    int32_t music_volume = 1000;  // 0..1000, applied while this engine's piece is streamed
    bool music_paused = false;    // pause_music held this engine's piece

    // Scenes
    int32_t current_scene = 0, next_scene = 0;  // scene in force, scene requested
    bool scene_pending = false;                 // a change waits for the next update
    bool scene_changed = true;                  // the scene changed at the last update
    int32_t previous_scene = 0;                 // scene before the last change

    // Test mode: a deterministic clock and scripted input (src/core/scripted.cpp)
    bool test_mode = false;                           // time follows the frame count; wait_frame never sleeps
    int32_t test_rate = 60;                           // frames per second asked by the last wait_frame
    uint64_t test_clock = 0;                          // virtual counter, kTestTicksPerSecond per second
    uint8_t scripted_keys[vandrel::kKeyStates] = {};  // key codes a test holds down
    uint8_t scripted_buttons[vandrel::kMouseButtons] = {};  // mouse buttons a test holds down
    bool scripted_pointer = false;                          // a test placed the pointer
    int32_t scripted_x = 0, scripted_y = 0;                 // that position in framebuffer pixels
    int32_t scripted_wheel = 0;  // notches for the next update, positive away from the user

    // Gamepads (vandrel package, src/core/gamepad.cpp)
    vandrel::Gamepads pads;  // numbered pads; the platform's pad service starts at gamepads()

    // Camera (vandrel package, src/draw/camera.cpp): the world point drawn at the frame's
    // top-left corner; every writer draws through it, widgets included.
    int32_t camera_x = 0, camera_y = 0;  // pixels, each within +-kCameraLimit

    // ---- Core: window and lifecycle (src/core/window.cpp) ------------------------------------
    int open(int width, int height, const char* title, bool center = false, bool resizable = false);
    bool is_closed() const { return closed; }
    int get_width() const { return width; }
    int get_height() const { return height; }
    bool is_active() const { return active; }
    void set_title(const char* title);
    void show_fps(bool show);
    void win_resize(int width, int height);
    void set_maximized(bool maximized);
    void show_mouse(bool show);
    void aspect_lock(bool lock, Color color = 0xFF000000);
    void close_window();
    void refresh_title();
    void refresh_window_size();
    void apply_title();

    // ---- Core: frame loop and timing (src/core/frame.cpp) ------------------------------------
    void update();
    void wait_frame(int fps);
    // wait_frame in two steps: the deadline of the frame, with the schedule moved on (0 when there
    // is nothing to wait for: test mode, no window, or late), then the sleep, which touches no
    // engine state, so a binding may let other threads run during it.
    uint64_t next_frame_due(int fps);
    static void sleep_until(uint64_t due, uint64_t counts_per_second);
    double get_delta_time() const { return delta_time; }
    double get_fps() const { return fps; }
    double get_time() const;

    // ---- Core: input (src/core/input.cpp) ----------------------------------------------------
    void snapshot_input(const InputTrail* events = nullptr);  // update passes what its events left
    void note_input_event(InputTrail& events, const vandrel::platform::Event& event);
    void show_queued_presses();  // update: after the snapshot and the scripted input
    bool is_key_down(int key) const;
    bool is_key_pressed(int key) const;
    bool is_key_released(int key) const;
    int get_mouse_x() const { return mouse_x; }
    int get_mouse_y() const { return mouse_y; }
    bool is_mouse_down(int button) const;
    bool is_mouse_pressed(int button) const;
    bool is_mouse_released(int button) const;
    int get_mouse_wheel_delta() const { return wheel_delta; }

    // ---- Core: gamepads (src/core/gamepad.cpp), for the vandrel package ----------------------
    // The pads, started on first use; in test mode only virtual pads count.
    vandrel::Gamepads& gamepads();

    // ---- Core: scenes and message boxes (src/core/scene.cpp) ---------------------------------
    void set_scene(int scene);
    int get_scene() const { return current_scene; }
    bool is_scene_changed() const { return scene_changed; }
    int get_previous_scene() const { return previous_scene; }
    void scene_step();
    int show_message(const char* text, const char* title = nullptr, int buttons = 0);

    // ---- Core: test mode (src/core/scripted.cpp) ---------------------------------------------
    // Scripted input lies over every snapshot from the next update on, exactly as if the keys and
    // buttons were held on a real keyboard and mouse; it stays until the test lets go.
    static constexpr uint64_t kTestTicksPerSecond = 722017764468000;  // 5 x lcm(1..36)
    void set_test_mode(bool on);                      // restarts the clock when a window is open
    void start_test_clock();                          // open's timing reset on the virtual counter
    uint64_t clock_now() const;                       // the counter that timing reads in this mode
    uint64_t advance_test_clock();                    // one period of test_rate; answers the new count
    static void seed_random(unsigned seed);           // the sequence behind random()
    bool script_key(int key, bool down);              // false for a code that no physical key produces
    bool script_mouse_button(int button, bool down);  // false outside 0..2
    void script_mouse_move(int x, int y);             // framebuffer pixels, clamped to the frame
    void script_wheel(int notches);                   // adds to the next update's wheel movement
    void release_scripted_input();                    // lets go of every key, button, the pointer, the pads
    void apply_scripted_input();                      // update: right after the snapshot

    // ---- Drawing: pixels, clipping, screenshots (src/draw) -----------------------------------
    // Writers draw through canvas() (src/draw/canvas.h): they clip to `clip` and blend by
    // blend_color (src/draw/blend.h) unless noted; every one is a no-op without a framebuffer.
    void clear(Color color = 0xFF000000);  // fills the clip rectangle, unblended, alpha included
    void set_pixel(int x, int y, Color color);
    Color get_pixel(int x, int y) const;        // ignores the clip; 0 outside the frame
    void set_clip(int x, int y, int w, int h);  // cut to the frame; no overlap gives (0, 0, 0, 0)
    void clear_clip();
    void get_clip(int* x, int* y, int* w, int* h) const;
    int get_clip_x() const { return clip.x; }
    int get_clip_y() const { return clip.y; }
    int get_clip_w() const { return clip.w; }
    int get_clip_h() const { return clip.h; }
    void screenshot(const char* filename);  // 24-bit bottom-up BMP; ignores the clip
    // The same, answering 0 or the errno value of what failed (EINVAL without a picture); the file
    // is replaced whole or left as it was.
    int write_screenshot(const char* filename);
    void blend_pixel(int x, int y, Color color);  // one pixel; the primitive of all outlines
    // The framebuffer inside the clip, for the writers of every subsystem, seen through the camera.
    vandrel::Canvas canvas() const {
        const vandrel::Box box = vandrel::Box::of_size(clip.x, clip.y, clip.w, clip.h);
        const vandrel::Canvas screen{framebuffer.get(), size_t(width), framebuffer ? box : vandrel::Box{}};
        return (camera_x | camera_y) == 0 || !framebuffer ? screen : screen.seen_from(camera_x, camera_y);
    }

    // ---- Drawing: camera (src/draw/camera.cpp) -----------------------------------------------
    static constexpr int32_t kCameraLimit = 1 << 30;
    void set_camera(int x, int y);  // each cut to +-kCameraLimit; (0, 0) draws as without one
    int get_world_mouse_x() const { return mouse_x + camera_x; }
    int get_world_mouse_y() const { return mouse_y + camera_y; }

    // ---- Drawing: shapes (src/draw) ----------------------------------------------------------
    void fill_span(int x1, int x2, int y, Color color);           // both ends included, in either order
    void draw_line(int x1, int y1, int x2, int y2, Color color);  // both ends included
    void draw_rect(int x, int y, int w, int h, Color color);
    void fill_rect(int x, int y, int w, int h, Color color);
    void draw_circle(int cx, int cy, int r, Color color);
    void fill_circle(int cx, int cy, int r, Color color);
    void draw_ellipse(int cx, int cy, int rx, int ry, Color color);
    void fill_ellipse(int cx, int cy, int rx, int ry, Color color);
    void draw_triangle(int x1, int y1, int x2, int y2, int x3, int y3, Color color);
    void fill_triangle(int x1, int y1, int x2, int y2, int x3, int y3, Color color);

    // ---- Drawing: polygons (src/draw/polygon.cpp) --------------------------------------------
    void draw_polygon(const std::vector<vandrel::Point>& points, Color color);
    void fill_polygon(const std::vector<vandrel::Point>& points, Color color);

    // ---- Drawing: bitmap font (src/draw) -----------------------------------------------------
    // 8 x 8 cells, 8 pixels per printable byte, 10 per line; other bytes are skipped.
    void draw_text(int x, int y, const char* text, Color color);
    void draw_number(int x, int y, int number, Color color);
    void draw_text_scale(int x, int y, const char* text, Color color, int w, int h);
    void draw_printf(int x, int y, Color color, const char* text);
    void draw_printf_scale(int x, int y, Color color, int w, int h, const char* text);

    // ---- Drawing: TrueType text (src/draw) ---------------------------------------------------
    void draw_text_font(int x, int y, const char* text, Color color, const char* font_name, int font_size);
    int get_text_width_font(const char* text, const char* font_name, int font_size);
    int get_text_height_font(const char* text, const char* font_name, int font_size);
    void draw_printf_font(int x, int y, Color color, const char* font_name, int font_size, const char* text);
    TTF_Font* get_font(const char* font_name, int font_size);             // cached; null on failure
    OpenFont* find_open_font(const char* font_name, int font_size);       // get_font's entry; null on failure
    void blend_argb_surface(SDL_Surface* surface, int64_t x, int64_t y);  // ARGB8888, clipped, blended

    // ---- Sprites (src/sprite) ----------------------------------------------------------------
    int create_sprite(int width, int height);
    int load_sprite(const char* filename);
    int load_sprite_bmp(const char* filename);
    void free_sprite(int id);
    void draw_sprite(int id, int x, int y);
    void draw_sprite_ex(int id, int x, int y, int flags);
    void draw_sprite_region(int id, int x, int y, int sx, int sy, int sw, int sh);
    void draw_sprite_region_ex(int id, int x, int y, int sx, int sy, int sw, int sh, int flags = 0);
    void draw_sprite_scaled(int id, int x, int y, int w, int h, int flags = 0);
    void draw_sprite_rotated(int id, int cx, int cy, double angle_deg, int flags = 0);
    void draw_sprite_frame(int id, int x, int y, int frame_w, int frame_h, int frame_index, int flags = 0);
    void draw_sprite_frame_scaled(int id, int x, int y, int frame_w, int frame_h, int frame_index, int w,
                                  int h, int flags = 0);
    void draw_sprite_frame_rotated(int id, int cx, int cy, int frame_w, int frame_h, int frame_index,
                                   double angle_deg, int flags = 0);
    void set_sprite_pixel(int id, int x, int y, Color color);
    Color get_sprite_pixel(int id, int x, int y) const;
    int get_sprite_width(int id) const;
    int get_sprite_height(int id) const;
    void set_sprite_color_key(int id, Color color);
    Color get_sprite_color_key(int id) const;
    // Internal: the slot of a live sprite, or null for an invalid id.
    SpriteSlot* live_sprite(int id);
    const SpriteSlot* live_sprite(int id) const;
    // Internal: the scaled and rotated blitters behind the script methods.
    void draw_region_scaled(int id, int x, int y, int sx, int sy, int sw, int sh, int w, int h, int flags);
    void draw_region_rotated(int id, int cx, int cy, int sx, int sy, int sw, int sh, double angle_deg,
                             int flags);

    // ---- Tilemaps and grid (src/tilemap) -----------------------------------------------------
    int create_tilemap(int cols, int rows, int tile_size, int tileset_id);
    bool save_tilemap(const char* filename, int map_id);
    int load_tilemap(const char* filename, int tileset_id);
    void free_tilemap(int map_id);
    void set_tile(int map_id, int col, int row, int tile_id);
    int get_tile(int map_id, int col, int row) const;
    int get_tilemap_cols(int map_id) const;
    int get_tilemap_rows(int map_id) const;
    int get_tile_size(int map_id) const;
    int world_to_tile_col(int map_id, int x) const;
    int world_to_tile_row(int map_id, int y) const;
    int get_tile_at_pixel(int map_id, int x, int y) const;
    void fill_tile_rect(int map_id, int col, int row, int cols, int rows, int tile_id);
    void clear_tilemap(int map_id, int tile_id = -1);
    void draw_tilemap(int map_id, int x, int y, int flags = 0);
    void draw_grid(int x, int y, int rows, int cols, int cell_size, Color color);
    void fill_cell(int grid_x, int grid_y, int row, int col, int cell_size, Color color);
    // Internal: the slot of a live tilemap, or null for an invalid id.
    TilemapSlot* live_tilemap(int map_id);
    const TilemapSlot* live_tilemap(int map_id) const;
    // Internal: load_tilemap over any stream (a file, or memory for the fuzzer); closes the stream.
    int load_tilemap_stream(SDL_RWops* stream, int tileset_id);

    // ---- Audio: device and mixer (src/audio) -------------------------------------------------
    // Takes this engine's own reference on SDL audio and a hold on the shared 44100 Hz S16 stereo
    // output (platform.h), whose callback mixes this engine's voices from then on.
    bool open_audio_device();
    // Stops the callback mixing this engine's voices and drops the hold; destruction calls it.
    void close_audio_device();
    // Take the device lock; answer the new channel id or -4 with kMaxChannels busy. A cached
    // sound is shared and stays with the cache; a tone goes with its channel (and is released at
    // once on -4).
    int start_channel(const Sound* sound, int repeat, int volume);
    int start_channel(SoundPtr tone, int repeat, int volume);
    // Device lock held by the caller. Takes the voice out of the map into ended_voices; nothing is
    // freed, so the callback may call it.
    void end_channel_locked(int32_t id);
    // Device lock held by the caller; script's thread only. Frees the ended voices and their tones.
    void release_ended_voices_locked();
    // The voices alone, as a device of their own would play them: silence, then mix_voices_onto.
    // Tests call it directly on a hand-made map.
    void mix_audio(uint8_t* stream, int len);
    // The callback's part (SDL holds the lock): adds the voices onto the music already in stream.
    void mix_voices_onto(uint8_t* stream, int len);
    int stop_wav(int channel);
    int is_playing(int channel);
    int set_volume(int channel, int volume);
    void stop_all();
    int set_master_volume(int volume);
    int get_master_volume() const { return master_volume.load(std::memory_order_relaxed); }

    // ---- Audio: tones and WAV (src/audio) ----------------------------------------------------
    int play_beep(int frequency, int duration, int repeat = 1, int volume = 1000);
    int play_wav(const char* filename, int repeat = 1, int volume = 1000);
    // The cached sound of a file name, loaded and cached on first use; null when it cannot be had.
    const Sound* cached_sound(const char* filename);
    // Drops sounds, least recently played first, until those not playing fit kSoundCacheBytes.
    void trim_sound_cache();

    // ---- Audio: music (src/audio) ------------------------------------------------------------
    // One piece is streamed per process: play_music takes the stream over from any engine, and
    // each engine answers for, stops and changes its own piece only.
    bool play_music(const char* filename, bool loop = true);
    void stop_music();
    bool is_music_playing();
    int set_music_volume(int volume);  // clamps to 0..1000 and answers it; kept for later pieces
    int get_music_volume() const { return music_volume; }
    void pause_music();      // holds this engine's playing piece where it is
    void resume_music();     // goes on from there
    bool is_music_paused();  // this engine's piece is held by pause_music
    // The output is open but offers no decoder for this kind of music (judged by the file's name),
    // as with MIDI in the browser.
    bool lacks_music_decoder(const char* filename) const;

    // ---- GUI widgets (src/gui) ---------------------------------------------------------------
    // Widgets take the script's state as plain arguments and hand the updated state back through
    // the output pointers (each may be null); the bindings pack them into tuples.
    bool button(int x, int y, int w, int h, const char* text, Color color);
    bool checkbox(int x, int y, const char* text, bool checked, bool* checked_out);
    bool radio_box(int x, int y, const char* text, int value, int index, int* value_out);
    bool toggle_button(int x, int y, int w, int h, const char* text, bool toggled, Color color,
                       bool* toggled_out);
    bool slider(int x, int y, int w, int value, int min_val, int max_val, int* value_out);
    void progress_bar(int x, int y, int w, int h, int value, int max_val, Color color);
    bool spinner(int x, int y, int w, int value, int min_val, int max_val, int step, int* value_out);
    void separator(int x, int y, int w);
    void label(int x, int y, int w, int h, const char* text, Color bg_color, Color text_color);
    void v_separator(int x, int y, int h);
    // text_out receives at most 255 bytes of UTF-8 and a terminating zero (256 bytes).
    bool text_input(int x, int y, int w, const char* buffer, bool focused, char* text_out, bool* focused_out);
    bool dropdown(int x, int y, int w, const std::vector<std::string>& items, int selected_index, bool open,
                  int* selected_out, bool* open_out);
    bool tab_bar(int x, int y, int w, const std::vector<std::string>& tabs, int selected_tab,
                 int* selected_out);
    void tooltip(int x, int y, const char* text);
    bool image_button(int x, int y, int w, int h, int sprite_id, Color color);
    bool list_box(int x, int y, int w, int h, const std::vector<std::string>& items, int selected_index,
                  int scroll_offset, int* selected_out, int* scroll_out);
    bool collapsible(int x, int y, int w, const char* title, bool open, bool* open_out);
    bool color_picker(int x, int y, const std::vector<Color>& colors, int selected_index, int* selected_out);
    bool knob(int x, int y, int size, int value, int min_val, int max_val, int* value_out);
    int menu(int x, int y, const std::vector<std::string>& items, bool open, bool* open_out);
    int tab_panel(int x, int y, int w, int h, const std::vector<std::string>& tabs, int selected_tab,
                  int* content_x, int* content_y, int* content_w, int* content_h);

    // Widget frame (src/gui/frame.cpp): ids, the left-button predicates, the press rules, colour
    // arithmetic, text measurement and the boxes most controls are drawn with.
    // Positions and sizes here are 64-bit: the widgets place their parts by sums of script values.
    static uint32_t widget_id(uint32_t tag, int64_t x, int64_t y, int64_t w, int64_t h, const char* label);
    bool left_down() const { return mouse_buttons[0] != 0; }
    bool left_pressed() const { return is_mouse_pressed(0); }
    bool left_released() const { return is_mouse_released(0); }
    // Released and pressed again since the previous update: the release came first.
    bool left_bounced() const { return bounced_buttons[0] != 0; }
    bool hot(int64_t x, int64_t y, int64_t w, int64_t h) const;
    void press_release(uint32_t id, int64_t x, int64_t y, int64_t w, int64_t h, bool* held, bool* clicked,
                       bool* is_hot = nullptr);
    bool drag_begin(uint32_t id, int64_t x, int64_t y, int64_t w, int64_t h, bool* is_hot);
    void drag_end(uint32_t id);
    static Color lighten(Color color, int amount);
    static Color darken(Color color, int amount);
    static void text_extent(const char* text, int* w, int* h);
    static void contrast_text_colors(Color face, Color* text, Color* shadow);
    void draw_bevel(int64_t x, int64_t y, int64_t w, int64_t h, Color face, bool sunken);
    void draw_frame(int64_t x, int64_t y, int64_t w, int64_t h);
    void draw_shadowed_text(int64_t x, int64_t y, const char* text, Color color, Color shadow);
    void draw_face_text(int64_t x, int64_t y, int64_t w, int64_t h, const char* text, Color face,
                        bool sunken);
    int tab_strip(uint32_t tag, int64_t x, int64_t y, int64_t w, const std::vector<std::string>& tabs,
                  int selected, bool follow_click);
};
