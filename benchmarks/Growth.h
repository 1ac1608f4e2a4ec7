// The console report of a benchmark program, keeping each figure for a table
// of growth per doubling of the mesh's side: the CPU time per iteration, the
// least of the repetitions (a shared machine only ever makes a run slower).
#pragma once

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qxbench {

class Collector : public benchmark::ConsoleReporter {
public:
    std::vector<std::string> order;                             // benchmark names as first seen
    std::map<std::string, std::map<int, double>> microseconds;  // name -> side -> time per iteration
    std::map<std::string, std::map<int, double>> peakMB;        // name -> side -> its "peakMB" counter, the most

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const std::string& name = r.run_name.function_name;
            if (!microseconds.count(name)) order.push_back(name);
            auto& best = microseconds[name];
            const int side = std::stoi(r.run_name.args);
            const double t = r.GetAdjustedCPUTime();
            if (!best.count(side) || t < best[side]) best[side] = t;
            auto peak = r.counters.find("peakMB");
            if (peak != r.counters.end()) peakMB[name][side] = std::max(peakMB[name][side], double(peak->second));
        }
    }
};

// Runs the benchmarks given on the command line and prints the two tables
// for sides first, 2·first, ... last.
inline int runAndTabulate(int argc, char** argv, int first, int last) {
    // Every size takes its blocks from the same heap and gets freed memory
    // back. By default glibc maps blocks over 32 MB (a mesh's stores from
    // about 400 cells a side) afresh from the kernel on every allocation,
    // while smaller ones reuse what was freed, so the largest sizes alone
    // would time the kernel zeroing pages.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nCPU time per iteration (us), least of the repetitions:\n%-16s", "benchmark");
    for (int side = first; side <= last; side *= 2) std::printf(" %11d", side);
    std::printf("\n");
    for (const std::string& name : collector.order) {
        std::printf("%-16s", name.c_str());
        for (int side = first; side <= last; side *= 2) {
            auto t = collector.microseconds[name].find(side);
            if (t != collector.microseconds[name].end())
                std::printf(" %11.1f", t->second);
            else
                std::printf(" %11s", "-");
        }
        std::printf("\n");
    }
    std::printf("\nGrowth when the side doubles (4x the cells; about 4 is linear in the cells):\n");
    std::printf("%-16s", "benchmark");
    for (int side = first; side < last; side *= 2)
        std::printf(" %11s", (std::to_string(side) + "->" + std::to_string(2 * side)).c_str());
    std::printf("\n");
    for (const std::string& name : collector.order) {
        const auto& t = collector.microseconds[name];
        std::printf("%-16s", name.c_str());
        for (int side = first; side < last; side *= 2) {
            auto a = t.find(side), b = t.find(2 * side);
            if (a != t.end() && b != t.end() && a->second > 0)
                std::printf(" %11.2f", b->second / a->second);
            else
                std::printf(" %11s", "-");
        }
        std::printf("\n");
    }
    if (collector.peakMB.empty()) return 0;
    std::printf("\nPeak memory above what the process held before (MB), the most of the repetitions:\n%-16s",
                "benchmark");
    for (int side = first; side <= last; side *= 2) std::printf(" %11d", side);
    std::printf("\n");
    for (const std::string& name : collector.order) {
        auto peak = collector.peakMB.find(name);
        if (peak == collector.peakMB.end()) continue;
        std::printf("%-16s", name.c_str());
        for (int side = first; side <= last; side *= 2) {
            auto m = peak->second.find(side);
            if (m != peak->second.end())
                std::printf(" %11.1f", m->second);
            else
                std::printf(" %11s", "-");
        }
        std::printf("\n");
    }
    return 0;
}

}  // namespace qxbench
