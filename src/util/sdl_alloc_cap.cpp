// The hooks wrap whatever allocator SDL had when they were installed, so every block still goes
// back to the allocator that made it, whichever side of the installation it was made on.
#include "util/sdl_alloc_cap.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace {

struct Allocator {
    SDL_malloc_func malloc_fn = nullptr;
    SDL_calloc_func calloc_fn = nullptr;
    SDL_realloc_func realloc_fn = nullptr;
    SDL_free_func free_fn = nullptr;
};
Allocator wrapped;
// Whatever thread allocates sees the ceiling; only the script's thread sets it.
std::atomic<size_t> ceiling{SIZE_MAX};

bool too_large(size_t n) {
    return n > ceiling.load(std::memory_order_relaxed);
}
void* capped_malloc(size_t n) {
    return too_large(n) ? nullptr : wrapped.malloc_fn(n);
}
void* capped_calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return too_large(count * size) ? nullptr : wrapped.calloc_fn(count, size);
}
void* capped_realloc(void* p, size_t n) {
    return too_large(n) ? nullptr : wrapped.realloc_fn(p, n);
}
void passed_free(void* p) {
    wrapped.free_fn(p);
}

}  // namespace

SdlAllocationCap::SdlAllocationCap(size_t largest_block) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        SDL_GetMemoryFunctions(&wrapped.malloc_fn, &wrapped.calloc_fn, &wrapped.realloc_fn, &wrapped.free_fn);
        SDL_SetMemoryFunctions(capped_malloc, capped_calloc, capped_realloc, passed_free);
    });
    previous_ = ceiling.load(std::memory_order_relaxed);
    ceiling.store(std::min(previous_, largest_block), std::memory_order_relaxed);
}

SdlAllocationCap::~SdlAllocationCap() {
    ceiling.store(previous_, std::memory_order_relaxed);
}
