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
// Only rows inside the clip are visited, so the cost follows the visible rows and edges however far
// outside the frame the points lie. Every pixel is blended once: an outline's edges are drawn
// straight down the rows over which they keep apart, and where edges come near each other (and
// for every row of a fill) the row's runs are merged first. Each edge is walked down its rows with
// additions; divisions come only where it starts.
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

// Exact quotients rounded down. Wide is int64_t when every product of the call fits in it
// (the common case, and several times faster), __int128 otherwise.
template <typename Wide>
int64_t floor_div(Wide a, Wide b) {
    if (b < 0) a = -a, b = -b;
    Wide q = a / b;
    if (a % b != 0 && a < 0) --q;
    return int64_t(q);
}

// floor(n / d) for n = n0, n0 + step, n0 + 2 step, ..., one addition per step instead of a division.
// The quotient and remainder stay within 64 bits whatever width the starting value needed.
struct Steps {
    int64_t q = 0, r = 0;    // floor(n / d) and n - q d, 0 <= r < d
    int64_t dq = 0, dr = 0;  // the same of step
    int64_t d = 1;

    void next() {
        q += dq;
        r += dr;
        if (r >= d) r -= d, ++q;
    }
    int64_t ceil() const { return q + (r != 0); }
    // `count` steps at once; count is at most a frame's rows, which keeps the products within 2^48.
    void advance(int64_t count) {
        q += count * dq;
        r += count * dr;
        q += r / d;
        r %= d;
    }
};

template <typename Wide>
Steps steps(Wide n0, Wide step, Wide d) {
    if (d < 0) n0 = -n0, step = -step, d = -d;
    Steps s;
    s.d = int64_t(d);
    s.q = floor_div<Wide>(n0, d);
    s.r = int64_t(n0 - Wide(s.q) * d);
    s.dq = floor_div<Wide>(step, d);
    s.dr = int64_t(step - Wide(s.dq) * d);
    return s;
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

// Sorts a row's few items, which mostly come in the order of the row before.
template <typename T, typename Less>
void sort_small(std::vector<T>& items, Less less) {
    if (items.size() > 32) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    for (size_t i = 1; i < items.size(); ++i) {
        const T item = items[i];
        size_t j = i;
        for (; j > 0 && less(item, items[j - 1]); --j) items[j] = items[j - 1];
        items[j] = item;
    }
}

// An edge, walked down its rows one at a time from the first row it is needed on.
struct Edge {
    enum Kind { kPoint, kFlat, kSteep, kShallow };
    Point a, b;           // as the polygon gives them
    int64_t top = 0;      // its rows, top <= bottom
    int64_t bottom = 0;   //
    Kind kind = kPoint;   //
    bool down = false;    // kShallow: its row grows with its column
    int64_t left = 0;     // kPoint, kFlat, kShallow: its first column
    int64_t width = 0;    // kFlat, kShallow: columns after the first
    Steps column;         // kSteep: its column in this row; kShallow: its boundary at this row's top
    Steps crossing;       // with a fill: where this row crosses it, rounded up
    int direction = 0;    // +1 going down, -1 going up
    bool hidden = false;  // in the current band, wholly left or right of the clip

    // The pixel rules at the top of the file, as values that step from row y on: an edge with more
    // rows than columns has one pixel per row, floor(a.x + dx (y - a.y) / dy + 1/2); any other edge
    // has the columns a.x + u whose row a.y + dy u / dx rounds half up to y, that is those with
    // (2t - 1) dx <= 2 dy u < (2t + 1) dx for t = y - a.y, whose boundaries step with the rows.
    template <typename Wide>
    void start(int64_t y, bool fill) {
        const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
        const int64_t ax = std::abs(dx), ay = std::abs(dy);
        direction = dy > 0 ? 1 : -1;
        if (dy == 0) {
            kind = dx == 0 ? kPoint : kFlat;
            left = std::min(a.x, b.x);
            width = ax;
            return;
        }
        if (fill) crossing = steps<Wide>(Wide(a.x) * dy + Wide(dx) * (y - a.y), dx, dy);
        if (ay >= ax) {
            kind = kSteep;
            const Point upper = dy > 0 ? a : b;
            column = steps<Wide>(Wide(2) * upper.x * ay + Wide(2) * (dy > 0 ? dx : -dx) * (y - upper.y) + ay,
                                 Wide(2) * (dy > 0 ? dx : -dx), Wide(2) * ay);
            return;
        }
        kind = kShallow;
        const Point first = dx > 0 ? a : b;
        const int64_t rise = dx > 0 ? dy : -dy;
        down = rise > 0;
        left = first.x;
        width = ax;
        column = steps<Wide>((Wide(2) * (y - first.y) - 1) * ax, Wide(2) * ax, Wide(2) * rise);
    }

    // This row's pixels; then moves on to the next row.
    Run run() {
        switch (kind) {
            case kPoint:
                return {left, left};
            case kFlat:
                return {left, left + width};
            case kSteep: {
                const int64_t x = column.q;
                column.next();
                return {x, x};
            }
            case kShallow:
                break;
        }
        const Steps top_boundary = column;
        column.next();
        const int64_t first = down ? top_boundary.ceil() : column.q + 1;
        const int64_t last = down ? column.ceil() - 1 : top_boundary.q;
        return {left + std::max<int64_t>(first, 0), left + std::min(last, width)};
    }

    // Moves on by `rows` rows without drawing them.
    void advance(int64_t rows) {
        column.advance(rows);
        crossing.advance(rows);
    }
};

// Blends the pixels x0..x1 of a row that lie inside the clip. Clips and blends.
inline void blend_run(Color* row, int64_t x0, int64_t x1, const Box& clip, Color color, bool opaque) {
    x0 = std::max(x0, clip.x0);
    x1 = std::min(x1, clip.x1 - 1);
    // A lone pixel, the most common run of an outline, without the call (and, opaque, without
    // reading the pixel it covers).
    if (x0 == x1)
        row[x0] = opaque ? color : blend_color(row[x0], color);
    else if (x0 < x1)
        blend_fill(row + x0, size_t(x1 - x0 + 1), color);
}

// Draws the edge's rows y0..y1 straight, for a band of rows where no other edge comes near it, and
// moves it on past them. Clips and blends.
inline void draw_edge_rows(Edge& edge, const Canvas& canvas, int64_t y0, int64_t y1, Color color,
                           bool opaque) {
    const Box& clip = canvas.clip;
    if (edge.kind == Edge::kSteep) {
        // One pixel per row, the bulk of most outlines.
        for (int64_t y = y0; y <= y1; ++y) {
            const int64_t x = edge.column.q;
            edge.column.next();
            if (x < clip.x0 || x >= clip.x1) continue;
            Color* pixel = canvas.row(y) + x;
            *pixel = opaque ? color : blend_color(*pixel, color);
        }
        return;
    }
    for (int64_t y = y0; y <= y1; ++y) {
        const Run run = edge.run();
        blend_run(canvas.row(y), run.x0, run.x1, clip, color, opaque);
    }
}

// Below this many rows, merging each row costs less than finding out whether the edges keep apart.
constexpr int64_t kFewRows = 4;

// Whether, over the `rows` rows (at least two) from the active edges' next one, no two of their
// pixels can meet: then each edge may be drawn on its own. Edges that stay left or right of the
// clip are marked hidden, to be moved past the rows without drawing.
bool edges_apart(std::vector<Edge>& active, int64_t rows, const Box& clip, std::vector<Run>& spread) {
    spread.clear();
    for (Edge& edge : active) {
        // An edge's columns move one way down its rows: its first and last runs bound the rest.
        Edge probe = edge;
        const Run first = probe.run();
        probe.advance(rows - 2);
        const Run last = probe.run();
        const Run covered{std::min(first.x0, last.x0), std::max(first.x1, last.x1)};
        edge.hidden = covered.x1 < clip.x0 || covered.x0 >= clip.x1;
        if (!edge.hidden) spread.push_back(covered);
    }
    sort_small(spread, [](const Run& p, const Run& q) { return p.x0 < q.x0; });
    for (size_t i = 1; i < spread.size(); ++i)
        if (spread[i].x0 <= spread[i - 1].x1) return false;
    return true;
}

// ---- The row writer ----------------------------------------------------------------------------

struct Scratch {
    std::vector<Edge> edges, active;
    std::vector<Run> runs, spans;
    std::vector<Crossing> crossings;
};

// Holds a thread's scratch vectors for one call and gives them back at its end.
struct Borrowed {
    Scratch& home;
    Scratch own;
    explicit Borrowed(Scratch& from) : home(from), own(std::move(from)) {}
    ~Borrowed() { home = std::move(own); }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
};

template <bool Fill, typename Wide>
void rasterize_rows(const Canvas& canvas, const Point* points, size_t count, Color color, int64_t top,
                    int64_t bottom) {
    const Box& clip = canvas.clip;
    const int64_t first_row = std::max(top, clip.y0), last_row = std::min(bottom, clip.y1 - 1);
    if (first_row > last_row) return;
    // Reused between calls so that drawing allocates only while a bigger polygon than any before
    // comes along. Borrowed into a local for the call: the compiler looks a thread_local up again
    // (a call, in a shared library) at nearly every use of it.
    thread_local Scratch saved;
    Borrowed scratch(saved);
    std::vector<Edge>& edges = scratch.own.edges;
    std::vector<Edge>& active = scratch.own.active;
    std::vector<Run>& runs = scratch.own.runs;
    std::vector<Run>& spans = scratch.own.spans;
    std::vector<Crossing>& crossings = scratch.own.crossings;
    // Edges by their top row, taken into the active list as the rows reach them, so that a row
    // looks only at the edges that cross it.
    edges.clear();
    active.clear();
    for (size_t i = 0; i < count; ++i) {
        const Point a = points[i], b = points[i + 1 < count ? i + 1 : 0];
        const int64_t low = std::min(a.y, b.y), high = std::max(a.y, b.y);
        if (high < first_row || low > last_row) continue;
        Edge& edge = edges.emplace_back();
        edge.a = a, edge.b = b, edge.top = low, edge.bottom = high;
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.top < q.top; });
    const auto by_start = [](const Run& p, const Run& q) { return p.x0 < q.x0; };
    const bool opaque = (color >> 24) == 0xFF;

    // One row of the active edges, their runs and the inside's spans merged into runs that do not
    // touch, so that every pixel is blended once.
    auto merged_row = [&](int64_t y) {
        runs.clear();
        crossings.clear();
        for (Edge& edge : active) {
            // Each edge counts for its rows from the upper end down to, not including, the lower
            // end, so a vertex between two edges is counted once.
            if (Fill && y < edge.bottom) {
                crossings.push_back({edge.crossing.ceil(), edge.direction});
                edge.crossing.next();
            }
            runs.push_back(edge.run());
        }
        sort_small(runs, by_start);
        spans.clear();
        if (Fill) {
            sort_small(crossings, [](const Crossing& p, const Crossing& q) { return p.key < q.key; });
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].direction;
                if (winding != 0 && crossings[i].key < crossings[i + 1].key)
                    spans.push_back({crossings[i].key, crossings[i + 1].key - 1});
            }
        }
        Color* row = canvas.row(y);
        size_t i = 0, j = 0;
        bool open = false;
        Run merged{0, 0};
        while (i < runs.size() || j < spans.size()) {
            const Run next = (j == spans.size() || (i < runs.size() && runs[i].x0 <= spans[j].x0))
                                 ? runs[i++]
                                 : spans[j++];
            if (open && next.x0 <= merged.x1 + 1) {
                merged.x1 = std::max(merged.x1, next.x1);
            } else {
                if (open) blend_run(row, merged.x0, merged.x1, clip, color, opaque);
                merged = next;
                open = true;
            }
        }
        if (open) blend_run(row, merged.x0, merged.x1, clip, color, opaque);
    };

    // Band by band: the rows between two in which an edge starts or ends keep the same edges. An
    // edge's pixels lie in its own rows only, so edges that meet at a vertex share that row alone.
    size_t next_edge = 0;
    for (int64_t y = first_row; y <= last_row;) {
        while (next_edge < edges.size() && edges[next_edge].top <= y) {
            active.push_back(edges[next_edge++]);
            active.back().start<Wide>(y, Fill);
        }
        int64_t band_end = last_row;
        if (next_edge < edges.size()) band_end = std::min(band_end, edges[next_edge].top - 1);
        for (const Edge& edge : active) band_end = std::min(band_end, edge.bottom);
        // An outline's edges that keep apart over some rows are drawn one by one there, each
        // straight down its rows, without sorting and merging every row's runs. Where they come
        // near each other (towards a sharp corner) the rows are halved until they keep apart, and
        // the last few rows before they meet are merged.
        for (int64_t from = y; from <= band_end;) {
            int64_t to = band_end;
            bool apart = false;
            while (!Fill && to - from + 1 >= kFewRows) {
                apart = edges_apart(active, to - from + 1, clip, spans);
                if (apart) break;
                to = from + (to - from + 1) / 2 - 1;
            }
            if (apart) {
                for (Edge& edge : active) {
                    if (edge.hidden)
                        edge.advance(to - from + 1);
                    else
                        draw_edge_rows(edge, canvas, from, to, color, opaque);
                }
            } else {
                for (int64_t row = from; row <= to; ++row) merged_row(row);
            }
            from = to + 1;
        }
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [band_end](const Edge& edge) { return edge.bottom <= band_end; }),
                     active.end());
        y = band_end + 1;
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
