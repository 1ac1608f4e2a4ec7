// Places found again by nearness: the first place, in the order they were
// added, that the host's tolerance test puts within `tolerance` of a point.
// Places are kept in square buckets as wide as the tolerance, so a look-up
// asks the host only about the places in the nine buckets around the point,
// and finding every corner or path end of a selection stays linear in their
// number. Uses the operations' suites (qx::s), so it runs inside a command.
#pragma once

#include <cmath>
#include <unordered_map>
#include <vector>

#include "Suites.h"

class CPointIndex {
public:
    explicit CPointIndex(AIReal tolerance) : fTolerance(tolerance) {}

    // The index of the first place within the tolerance, or -1.
    int Find(const AIRealPoint& at) const {
        const long long bi = Bucket(at.h), bj = Bucket(at.v);
        int found = -1;
        for (long long di = -1; di <= 1; ++di)
            for (long long dj = -1; dj <= 1; ++dj) {
                const auto cell = fBuckets.find(Key(bi + di, bj + dj));
                if (cell == fBuckets.end()) continue;
                // Each bucket lists its places in the order they were added.
                for (int k : cell->second) {
                    if (found >= 0 && k > found) break;
                    if (qx::s::sMath->AIRealPointClose(&at, &fPlaces[size_t(k)], fTolerance)) {
                        found = k;
                        break;
                    }
                }
            }
        return found;
    }

    // Adds a place; its index is the number of places added before it.
    int Add(const AIRealPoint& at) {
        fPlaces.push_back(at);
        const int k = int(fPlaces.size()) - 1;
        fBuckets[Key(Bucket(at.h), Bucket(at.v))].push_back(k);
        return k;
    }

private:
    // Coordinates far outside any document share the outermost buckets: the
    // host's test still decides, only the look-up grows slower.
    long long Bucket(AIReal x) const {
        const double b = std::floor(double(x) / double(fTolerance));
        const double limit = 1e15;
        if (!(b > -limit)) return -static_cast<long long>(limit);
        if (!(b < limit)) return static_cast<long long>(limit);
        return static_cast<long long>(b);
    }
    static unsigned long long Key(long long i, long long j) {
        return static_cast<unsigned long long>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<unsigned long long>(j);
    }

    AIReal fTolerance;
    std::vector<AIRealPoint> fPlaces;
    std::unordered_map<unsigned long long, std::vector<int>> fBuckets;
};
