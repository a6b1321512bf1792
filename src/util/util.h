// Small stateless helpers for games: a random integer in a range, distances and overlap tests.
// Module-level functions; they need no engine object.
#pragma once

// A pseudo-random integer from rand() between the two bounds, both included, in either order.
// Every pair of 32-bit bounds works, the full int range included.
int random(int min_val, int max_val);
// Euclidean distance between two points, in single precision.
float distance(int x1, int y1, int x2, int y2);
// The rectangles share at least one pixel; touching edges do not count. Sizes are not validated.
bool rect_overlap(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);
// The circles overlap or touch.
bool circle_overlap(int cx1, int cy1, int r1, int cx2, int cy2, int r2);
// Left and top edges are inside the rectangle, right and bottom edges are not.
bool point_in_rect(int px, int py, int x, int y, int w, int h);

// True when path has a "." followed by at least one character and the text after its last "."
// equals ext, ASCII letters compared without regard to case; false when either is missing or ext
// is empty. Used by the music decoder check and the font-file test.
bool has_extension(const char* path, const char* ext);
