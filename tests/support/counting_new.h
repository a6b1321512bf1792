// Replaces the global operator new and delete with versions that count allocations while
// `alloc_count::counting` is set, so a test or benchmark can show that a hot path (the audio
// callback, a widget call) allocates (or frees) nothing. Include it in exactly one file of a program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace alloc_count {
// Atomic because the audio callback allocates (or must not) on its own thread.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> releases{0};  // operator delete calls while counting

inline void* counted_malloc(std::size_t n) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}

// True when the replaced operator new below is the one in use: a counted allocation must count.
// Checks that report "0 allocations" assert this first, so that they cannot pass by not counting.
bool hook_works();
}  // namespace alloc_count

// Every plain form is replaced so that allocation and release always pair malloc with free
// (sanitizer builds check the pairing). Kept out of line: once inlined, GCC sees malloc meet
// operator delete and warns of a mismatch, even across files with link-time optimisation.
__attribute__((noinline)) void* operator new(std::size_t n) {
    if (void* p = alloc_count::counted_malloc(n)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t n) {
    if (void* p = alloc_count::counted_malloc(n)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return alloc_count::counted_malloc(n);
}
__attribute__((noinline)) void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return alloc_count::counted_malloc(n);
}
namespace alloc_count {
inline void counted_free(void* p) noexcept {
    if (p && counting.load(std::memory_order_relaxed)) releases.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
}  // namespace alloc_count
__attribute__((noinline)) void operator delete(void* p) noexcept {
    alloc_count::counted_free(p);
}
__attribute__((noinline)) void operator delete[](void* p) noexcept {
    alloc_count::counted_free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    alloc_count::counted_free(p);
}
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept {
    alloc_count::counted_free(p);
}
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept {
    alloc_count::counted_free(p);
}
__attribute__((noinline)) void operator delete[](void* p, const std::nothrow_t&) noexcept {
    alloc_count::counted_free(p);
}

__attribute__((noinline)) bool alloc_count::hook_works() {
    const long before = allocations.load();
    const bool was_counting = counting.exchange(true);
    // A direct call: a new-expression may legally be optimised away.
    ::operator delete(::operator new(16));
    counting.store(was_counting);
    return allocations.exchange(before) == before + 1;
}
