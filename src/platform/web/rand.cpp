// rand() and srand() for the browser build, in place of the C library's: see desktop_rand.h.
#include "platform/web/desktop_rand.h"

namespace {
vandrel::platform::DesktopRand generator;
}

extern "C" void srand(unsigned seed) {
    generator.reseed(seed);
}

extern "C" int rand() {
    return generator.next();
}
