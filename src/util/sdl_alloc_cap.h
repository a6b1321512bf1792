// A ceiling on single allocations made through SDL while a library call runs on untrusted sizes.
//
// Some library calls size their buffers from what they parse rather than from anything checked
// beforehand: an SVG is rasterised at the size it declares or at the bounds of its shapes, and a
// TrueType line is rendered at whatever point size the script asked for. While a SdlAllocationCap
// lives, any single block larger than the biggest sprite or framebuffer could need (16384 x 16384
// pixels of 4 bytes, plus slack) is refused, so such a call fails as it would on a broken file
// instead of reserving gigabytes. Outside, nothing is refused. Caps nest: an inner one can only
// lower the ceiling, and each restores the ceiling it found.
#pragma once

#include <cstddef>

#include "core/constants.h"

class SdlAllocationCap {
public:
    static constexpr size_t kLargestBlock =
        size_t(vandrel::kMaxImageSide) * vandrel::kMaxImageSide * 4 + 65536;
    explicit SdlAllocationCap(size_t largest_block = kLargestBlock);
    ~SdlAllocationCap();
    SdlAllocationCap(const SdlAllocationCap&) = delete;
    SdlAllocationCap& operator=(const SdlAllocationCap&) = delete;

private:
    size_t previous_;
};
