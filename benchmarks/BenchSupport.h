#pragma once

// Benchmarks print one line per figure:
//   bench <name> median_ms=<median> reference_ms=<reference median> ratio=<median/reference>
// Each figure is the median of at least five runs after a warm-up; the reference is measured in the same run.

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace examora::bench {

inline double medianMs(const std::function<void()>& run, int runs = 7) {
    run();  // warm-up
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The medians of a figure and its reference measured in turns (a, b, a, b, ...), each after a warm-up of both: on a
// shared machine a burst of load then falls on both alike, not on whichever ran during it.
inline std::pair<double, double> pairedMediansMs(const std::function<void()>& run,
                                                 const std::function<void()>& reference, int runs = 7) {
    run();
    reference();
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        for (auto [f, out] : {std::pair{&run, &a}, std::pair{&reference, &b}}) {
            QElapsedTimer t;
            t.start();
            (*f)();
            out->push_back(t.nsecsElapsed() / 1e6);
        }
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

inline void report(const std::string& name, double median) {
    std::printf("bench %s median_ms=%.3f\n", name.c_str(), median);
    std::fflush(stdout);
}

inline void report(const std::string& name, double median, double reference) {
    std::printf("bench %s median_ms=%.3f reference_ms=%.3f ratio=%.3f\n", name.c_str(), median, reference,
                reference > 0 ? median / reference : 0.0);
    std::fflush(stdout);
}

inline bool selected(const std::string& name, const std::string& prefix) {
    return prefix.empty() || name.rfind(prefix, 0) == 0;
}

}  // namespace examora::bench
