// BenchReport.h: how a benchmark program hands its figures to ./corvane bench. Each figure is
// one line "bench|BENCHMARK|FIGURE|VALUE|REFERENCE|REFERENCE VALUE|UNIT", the reference measured
// in the same run of the program; the command gathers the lines of every registered program
// into one table with the ratio. Programs print whatever else they like beside it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

namespace corvane::bench {

inline void ReportFigure(const char* benchmark, const char* figure, double value,
                         const char* reference, double referenceValue, const char* unit)
{
    std::printf("bench|%s|%s|%.4f|%s|%.4f|%s\n", benchmark, figure, value, reference,
                referenceValue, unit);
    std::fflush(stdout);
}

// The median of several runs' figures (the upper middle one of an even count); 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace corvane::bench
