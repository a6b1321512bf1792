// Ratios between a subject and a reference timed in the same breath. On this shared machine a
// benchmark and its reference timed minutes apart can meet a different load and a different core,
// so a ratio of two separately timed runs swings by 2x or more. Here the two are timed alternately,
// batch by batch, in one process: each pair of neighbouring batches sees the same conditions, and
// the median of the per-pair ratios is printed with its spread (quartiles and extremes), so that a
// reader can tell a real difference from noise.
//
// Every ratio line has the same '|'-separated shape, which scripts/bench.sh collects over runs:
//   ratio | <label> | <median> | <first quartile> .. <third quartile> | <min> .. <max> | <note>
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace paired {

// CPU time of this thread: time spent descheduled by other processes' builds is not counted.
inline double thread_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Spread {
    double median = 0, q1 = 0, q3 = 0, min = 0, max = 0;
    int pairs = 0;
};

// Order statistics of a sample, quartiles by linear interpolation between ranks.
inline Spread spread_of(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        const double pos = q * double(v.size() - 1);
        const size_t i = size_t(pos);
        const double f = pos - double(i);
        return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
    };
    s.median = at(0.5);
    s.q1 = at(0.25);
    s.q3 = at(0.75);
    s.min = v.front();
    s.max = v.back();
    s.pairs = int(v.size());
    return s;
}

// How long each batch should last and how many pairs to time; overridable from the command line
// (--pairs=N, --batch_ms=M) so that a quick look and a careful run use the same program.
struct Options {
    int pairs = 21;
    double batch_seconds = 0.004;
    bool ratios_only = false;  // skip the benchmark library's table of absolute figures
    bool no_ratios = false;    // only the table, for a quick look at one benchmark
    std::string section;       // --section=NAME: only the ratios of that section, where a program has them
};

inline Options& options() {
    static Options o;
    return o;
}

// Whether the ratios of section `name` are wanted: all are unless --section= names one.
inline bool wanted(const char* name) {
    return options().section.empty() || options().section == name;
}

// Takes --pairs=, --batch_ms=, --section=, --ratios_only and --no_ratios out of argv (before the benchmark
// library sees them).
inline void parse_options(int* argc, char** argv) {
    int out = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], "--pairs=", 8) == 0) {
            options().pairs = std::max(3, std::atoi(argv[i] + 8));
        } else if (std::strncmp(argv[i], "--batch_ms=", 11) == 0) {
            options().batch_seconds = std::max(0.1, std::atof(argv[i] + 11)) * 1e-3;
        } else if (std::strcmp(argv[i], "--ratios_only") == 0) {
            options().ratios_only = true;
        } else if (std::strncmp(argv[i], "--section=", 10) == 0) {
            options().section = argv[i] + 10;
        } else if (std::strcmp(argv[i], "--no_ratios") == 0) {
            options().no_ratios = true;
        } else {
            argv[out++] = argv[i];
        }
    }
    *argc = out;
    argv[out] = nullptr;
}

// Seconds per call of f, over a batch of n calls.
template <class F>
double batch(F& f, long n) {
    const double t0 = thread_seconds();
    for (long k = 0; k < n; ++k) f();
    return (thread_seconds() - t0) / double(n);
}

// Calls per batch so that one batch lasts about `seconds`: doubled from one until it does.
template <class F>
long calls_for(F& f, double seconds) {
    long n = 1;
    for (;;) {
        const double t = batch(f, n) * double(n);
        if (t >= seconds || n >= (1L << 30)) break;
        const double scale = t > 0 ? seconds / t : 16.0;
        n = long(double(n) * std::min(16.0, std::max(2.0, scale * 1.1)));
    }
    return n;
}

// Per-pair ratios of reference time to subject time (so 1.0 means "as fast as the reference",
// 0.5 "half its throughput"). The order within a pair alternates, so that neither side always
// runs on caches the other has warmed or cooled.
template <class Subject, class Reference>
Spread throughput_ratio(Subject&& subject, Reference&& reference) {
    const Options& o = options();
    const long ns = calls_for(subject, o.batch_seconds), nr = calls_for(reference, o.batch_seconds);
    std::vector<double> ratios;
    ratios.reserve(size_t(o.pairs));
    for (int p = 0; p < o.pairs; ++p) {
        double ts, tr;
        if (p % 2 == 0) {
            ts = batch(subject, ns);
            tr = batch(reference, nr);
        } else {
            tr = batch(reference, nr);
            ts = batch(subject, ns);
        }
        if (ts > 0) ratios.push_back(tr / ts);
    }
    return spread_of(std::move(ratios));
}

// The same pairs read the other way round: subject time over reference time.
inline Spread inverse(const Spread& s) {
    Spread r = s;
    if (s.median > 0) r.median = 1 / s.median;
    if (s.q3 > 0) r.q1 = 1 / s.q3;
    if (s.q1 > 0) r.q3 = 1 / s.q1;
    if (s.max > 0) r.min = 1 / s.max;
    if (s.min > 0) r.max = 1 / s.min;
    return r;
}

// One ratio line. `target` > 0 adds whether the median meets "at least target"; `note` is free text.
inline void print_ratio(const char* label, const Spread& s, double target = 0, const char* note = "") {
    std::string tail = note;
    if (target > 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "target >= %.2f: %s", target, s.median >= target ? "met" : "NOT met");
        tail = tail.empty() ? buf : std::string(buf) + "; " + tail;
    }
    std::printf("ratio | %-52s | %6.3f | %6.3f .. %6.3f | %6.3f .. %6.3f | %s\n", label, s.median, s.q1, s.q3,
                s.min, s.max, tail.c_str());
    std::fflush(stdout);
}

inline void print_header(const char* what) {
    std::printf("\nInterleaved ratios, %s: median of %d pairs, quartiles, extremes\n", what, options().pairs);
}

}  // namespace paired
