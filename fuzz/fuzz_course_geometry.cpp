// Raw doubles into each course builder: whatever a damaged plan holds, every function returns,
// and its course stays within the bounds of its rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "procedures/CourseGeometry.h"
#include "procedures/Entries.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    double next() {
        double value = 0.0;
        if (size >= sizeof value) {
            std::memcpy(&value, data, sizeof value);
            data += sizeof value;
            size -= sizeof value;
        }
        return value;
    }
    int small() {
        const double d = next();
        return d >= 0.0 && d < 16.0 ? static_cast<int>(d) : 0;
    }
};

void check(const CourseList& course, size_t limit) {
    if (course.size() > limit) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    const ChartPosition a{in.next(), in.next()};
    const ChartPosition b{in.next(), in.next()};
    const double x = in.next(), y = in.next(), z = in.next(), w = in.next(), v = in.next(), u = in.next();
    const bool flag = size % 2 == 0;
    // A line has at most 2^10 + 1 points; a turn at most 360 steps and its ends.
    check(calcLine(a, b, x, y, flag), 1025);
    check(calcLine(a, b, x, y, in.small(), flag), 1025);
    check(calcLine(a, x, y, z, w, flag), 1025);
    check(calcTurn(a, x, y, z, w, static_cast<float>(v), static_cast<float>(u), flag, in.next(), flag), 362);
    // Leg, at most one circle of turn, and the line.
    CourseList direct = calcDirectWithStartingTurn(a, x, b, y, z, w, v, u, flag);
    check(direct, 2 * 1025 + 362);
    applyAltitudeChange(direct, in.next(), in.next());
    courseListCleansing(direct, in.next());
    check(reverseCourseList(direct), 2 * 1025 + 362);
    check(subdivideCourseList(direct, in.small() % 3), (2 * 1025 + 362) * 8);
    (void)calcDistanceMetric(a, b, x, y, z);
    // The entries are built from the same pieces, each bounded.
    check(calcPerfectEntry(a, x, y, b, z, w, v, u), 4 * 1025 + 200);
    check(calculateInterception(a, x, y, b, z, w, v, u, flag, in.next(), in.next(), !flag, flag), 4 * 1025 + 1500);
    check(calcEntry(a, x, y, b, z, w, v, u, in.next(), flag, !flag, flag), 8 * 1025 + 3000);
    return 0;
}
