// The tunnel's hand-over against its running thread (also built under ThreadSanitizer): the GUI
// side hands over courses and positions while the builder fills and publishes meshes, and every
// mesh taken over is a complete build of one of the courses.
#include <gtest/gtest.h>

#include <SMesh.h>
#include <SMeshBuffer.h>

#include <chrono>
#include <thread>

#include "common/mathUtils.h"
#include "procedures/ProcedureTunnel.h"

namespace tunnel_thread_test {

CourseList straightNorth(const ChartPosition& origin, double startNorth, int points) {
    CourseList course;
    for (int i = 0; i < points; ++i) {
        CourseElement e;
        e.position = Vector3df642ChartPosition(origin, {0.0, 0.0, startNorth + 1000.0 * i});
        e.altitude = 500.0;
        course.push_back(e);
    }
    return course;
}

TEST(ProcedureTunnelThread, HandOverAgainstTheBuilder) {
    const ChartPosition origin{11.5, 48.2};
    // Two courses whose builds differ in size: one gate on the segment beside the aircraft and
    // two on each 1000 m segment after it.
    const CourseList courses[2] = {straightNorth(origin, -100.0, 4), straightNorth(origin, -100.0, 41)};
    const size_t gates[2] = {5, 79};
    ProcedureTunnel tunnel(nullptr, true, 2);
    int taken = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; taken < 6 && std::chrono::steady_clock::now() < limit; ++round) {
        const int which = taken % 2;
        if (tunnel.handOver(round % 50 == 0 ? &courses[which] : nullptr, true, origin, 500.0)) {
            ++taken;
            const auto* forward = static_cast<const irr::scene::SMeshBuffer*>(tunnel.getActiveMesh()->getMeshBuffer(0));
            const size_t count = forward->Vertices.size() / 48;
            EXPECT_TRUE(count == gates[0] || count == gates[1]) << count;
            EXPECT_EQ(forward->Vertices.size() * 6, forward->Indices.size());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(6, taken);
}

}  // namespace tunnel_thread_test
