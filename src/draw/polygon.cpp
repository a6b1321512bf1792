// Polygon outlines and fills, drawn row by row into any canvas; the engine's two methods at the end
// draw them into the framebuffer.
//
// Sections: edge arithmetic; the row writer; canvas methods; script methods.
//
// The pixel rules, which tests/cpp/polygon_test.cpp checks pixel by pixel against a direct reading
// of the same words on random polygons:
//   - Edge pixels. An edge whose rows outnumber its columns has one pixel per row, the column of
//     the exact edge rounded half up; any other edge has one pixel per column, the row rounded
//     half up. So an edge gives the same pixels in either direction, includes both of its end
//     points, and every lattice point exactly on it.
//   - The outline is the union of its edges' pixels, the last point joining the first.
//   - The fill is the outline and every pixel whose centre has a nonzero winding number (the
//     nonzero rule, as SVG and the HTML canvas fill by default): a star drawn through its five
//     points in one stroke comes out solid, and a shape drawn inside another in the opposite
//     direction stays a hole.
// Only rows inside the clip are visited and each row's runs are merged before they are blended, so
// the cost follows the visible rows and edges, however far outside the frame the points lie.
// Coordinates are 32-bit; differences reach 2^33 and their products are formed in 64 bits when they
// fit, in 128 bits otherwise.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "draw/blend.h"
#include "draw/canvas.h"
#include "engine.h"

using vandrel::Box;
using vandrel::Canvas;
using vandrel::Point;

namespace {

using i128 = __int128;

// ---- Edge arithmetic ---------------------------------------------------------------------------

// Exact quotients rounded down and up. Wide is int64_t when every product of the call fits in it
// (the common case, and several times faster), __int128 otherwise.
template <typename Wide>
int64_t floor_div(Wide a, Wide b) {
    if (b < 0) a = -a, b = -b;
    Wide q = a / b;
    if (a % b != 0 && a < 0) --q;
    return int64_t(q);
}

template <typename Wide>
int64_t ceil_div(Wide a, Wide b) {
    return -floor_div<Wide>(-a, b);
}

// A run of pixels in one row, both ends included.
struct Run {
    int64_t x0, x1;
};

// Where the row crosses an edge for the winding count: pixels from `key` rightwards lie on the
// far side of it, and `direction` says whether the edge goes down (+1) or up (-1).
struct Crossing {
    int64_t key;
    int direction;
};

// The pixels of edge a-b in row y, which must lie between the end points' rows.
template <typename Wide>
Run edge_run(Point a, Point b, int64_t y) {
    int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    if ((dy < 0 ? -dy : dy) >= (dx < 0 ? -dx : dx)) {
        if (dy == 0) return {a.x, a.x};  // a single point
        if (dy < 0) std::swap(a, b), dx = -dx, dy = -dy;
        // floor(a.x + dx * (y - a.y) / dy + 1/2)
        const int64_t x = floor_div<Wide>(Wide(2) * a.x * dy + Wide(2) * dx * (y - a.y) + dy, Wide(2) * dy);
        return {x, x};
    }
    if (dx < 0) std::swap(a, b), dx = -dx, dy = -dy;
    if (dy == 0) return {a.x, b.x};
    // The columns a.x + u whose row a.y + dy * u / dx rounds half up to y:
    // (2t - 1) dx <= 2 dy u < (2t + 1) dx, t = y - a.y.
    const Wide t = y - a.y, low = (2 * t - 1) * dx, high = (2 * t + 1) * dx, den = Wide(2) * dy;
    int64_t first, last;
    if (dy > 0) {
        first = ceil_div<Wide>(low, den);
        last = ceil_div<Wide>(high, den) - 1;
    } else {
        first = floor_div<Wide>(high, den) + 1;
        last = floor_div<Wide>(low, den);
    }
    return {a.x + std::max<int64_t>(first, 0), a.x + std::min(last, dx)};
}

// ---- The row writer ----------------------------------------------------------------------------

// An edge with its rows, top <= bottom.
struct Edge {
    Point a, b;
    int64_t top, bottom;
};

template <bool Fill, typename Wide>
void rasterize_rows(const Canvas& canvas, const Point* points, size_t count, Color color, int64_t top,
                    int64_t bottom) {
    const Box& clip = canvas.clip;
    const int64_t first_row = std::max(top, clip.y0), last_row = std::min(bottom, clip.y1 - 1);
    if (first_row > last_row) return;
    // Reused between calls so that drawing allocates only while a bigger polygon than any before
    // comes along. Looked up once: in a shared library every use of a thread_local is a call.
    thread_local std::vector<Edge> edge_scratch;
    thread_local std::vector<Edge> active_scratch;
    thread_local std::vector<Run> run_scratch;
    thread_local std::vector<Crossing> crossing_scratch;
    std::vector<Edge>& edges = edge_scratch;
    std::vector<Edge>& active = active_scratch;
    std::vector<Run>& runs = run_scratch;
    std::vector<Crossing>& crossings = crossing_scratch;
    // Edges by their top row, taken into the active list as the rows reach them, so that a row
    // looks only at the edges that cross it.
    edges.clear();
    active.clear();
    for (size_t i = 0; i < count; ++i) {
        const Point a = points[i], b = points[i + 1 < count ? i + 1 : 0];
        const int64_t low = std::min(a.y, b.y), high = std::max(a.y, b.y);
        if (high >= first_row && low <= last_row) edges.push_back({a, b, low, high});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.top < q.top; });
    size_t next_edge = 0;
    for (int64_t y = first_row; y <= last_row; ++y) {
        runs.clear();
        crossings.clear();
        while (next_edge < edges.size() && edges[next_edge].top <= y) active.push_back(edges[next_edge++]);
        active.erase(
            std::remove_if(active.begin(), active.end(), [y](const Edge& e) { return e.bottom < y; }),
            active.end());
        for (const Edge& edge : active) {
            const Point a = edge.a, b = edge.b;
            runs.push_back(edge_run<Wide>(a, b, y));
            // Each edge counts for its rows from the upper end down to, not including, the lower
            // end, so a vertex between two edges is counted once.
            if (Fill && y < edge.bottom) {
                const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
                // ceil of the exact crossing column a.x + dx * (y - a.y) / dy
                crossings.push_back(
                    {ceil_div<Wide>(Wide(a.x) * dy + Wide(dx) * (y - a.y), dy), dy > 0 ? 1 : -1});
            }
        }
        if (Fill) {
            std::sort(crossings.begin(), crossings.end(),
                      [](const Crossing& p, const Crossing& q) { return p.key < q.key; });
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].direction;
                if (winding != 0 && crossings[i].key < crossings[i + 1].key)
                    runs.push_back({crossings[i].key, crossings[i + 1].key - 1});
            }
        }
        std::sort(runs.begin(), runs.end(), [](const Run& p, const Run& q) { return p.x0 < q.x0; });
        Color* row = canvas.row(y);
        auto emit = [&](Run run) {
            const int64_t x0 = std::max(run.x0, clip.x0), x1 = std::min(run.x1, clip.x1 - 1);
            if (x0 <= x1) blend_fill(row + x0, size_t(x1 - x0 + 1), color);
        };
        Run merged = runs.front();
        for (size_t i = 1; i < runs.size(); ++i) {
            if (runs[i].x0 <= merged.x1 + 1) {
                merged.x1 = std::max(merged.x1, runs[i].x1);
            } else {
                emit(merged);
                merged = runs[i];
            }
        }
        emit(merged);
    }
}

// Points within +-2^29 keep every difference within 2^30 and every product the edge arithmetic
// forms within 2^62.
constexpr int32_t kNarrowLimit = 1 << 29;

template <bool Fill>
void rasterize(const Canvas& canvas, const Point* points, size_t count, Color color) {
    if (!canvas.can_draw(color) || count == 0) return;
    int64_t top = points[0].y, bottom = points[0].y;
    bool narrow = true;
    for (size_t i = 0; i < count; ++i) {
        top = std::min<int64_t>(top, points[i].y);
        bottom = std::max<int64_t>(bottom, points[i].y);
        narrow = narrow && std::abs(points[i].x) <= kNarrowLimit && std::abs(points[i].y) <= kNarrowLimit;
    }
    if (narrow)
        rasterize_rows<Fill, int64_t>(canvas, points, count, color, top, bottom);
    else
        rasterize_rows<Fill, i128>(canvas, points, count, color, top, bottom);
}

}  // namespace

// ---- Canvas methods ----------------------------------------------------------------------------

void Canvas::draw_polygon(const Point* points, size_t count, Color color) const {
    rasterize<false>(*this, points, count, color);
}

void Canvas::fill_polygon(const Point* points, size_t count, Color color) const {
    rasterize<true>(*this, points, count, color);
}

// ---- Script methods ----------------------------------------------------------------------------

void Vandrel::draw_polygon(const std::vector<Point>& points, Color color) {
    canvas().draw_polygon(points.data(), points.size(), color);
}

void Vandrel::fill_polygon(const std::vector<Point>& points, Color color) {
    canvas().fill_polygon(points.data(), points.size(), color);
}
