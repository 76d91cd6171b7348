// The tunnel builder in single passes, without its thread: the gate template, the gates of a
// build against tests/procedures/tunnel_gates.py, the rebuild distance, the course that arrives
// without a position, the course that gives no gates, and the mesh the GUI thread has not yet
// taken.
#include <gtest/gtest.h>

#include <SMesh.h>
#include <SMeshBuffer.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "common/mathUtils.h"
#include "procedures/ProcedureTunnel.h"

namespace tunnel_test {

using irr::core::vector3df;

const ChartPosition origin{11.5, 48.2};

struct Gate {
    vector3df position;
    double angle;
    uint32_t colour;
};

struct Case {
    double altitude = 0.0;
    CourseList course;
    std::vector<Gate> forward, reverse;
};

std::map<std::string, Case> readCases() {
    std::map<std::string, Case> cases;
    std::ifstream in(testpaths::testDataDir() + "/procedures/tunnel_gates.txt");
    std::string line, name;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "case") {
            size_t count = 0;
            fields >> name >> cases[name].altitude >> count;
        } else if (kind == "el") {
            double x, z, altitude, bearing;
            int transition;
            fields >> x >> z >> altitude >> bearing >> transition;
            CourseElement e;
            e.position = Vector3df642ChartPosition(origin, {x, 0.0, z});
            e.altitude = altitude;
            e.bearing = bearing;
            e.isTransition = transition != 0;
            cases[name].course.push_back(e);
        } else if (kind == "F" || kind == "R") {
            Gate g;
            std::string colour;
            fields >> g.position.X >> g.position.Y >> g.position.Z >> g.angle >> colour;
            g.colour = static_cast<uint32_t>(std::stoul(colour, nullptr, 16));
            (kind == "F" ? cases[name].forward : cases[name].reverse).push_back(g);
        }
    }
    return cases;
}

const irr::scene::SMeshBuffer* bufferOf(irr::scene::IMesh* mesh, unsigned index) {
    return static_cast<const irr::scene::SMeshBuffer*>(mesh->getMeshBuffer(index));
}

// The gates of a buffer as placed: the centre of the 48 vertices (the template is centred on the
// origin) and the turn, read from the first vertex, which lies on the gate's x axis before the turn.
std::vector<Gate> gatesOf(const irr::scene::SMeshBuffer* buffer, const irr::scene::SMeshBuffer* gate) {
    std::vector<Gate> gates;
    const unsigned per = gate->Vertices.size();
    const float x0 = gate->Vertices[0].Pos.X * 33.0f;
    for (unsigned first = 0; first + per <= buffer->Vertices.size(); first += per) {
        vector3df centre;
        for (unsigned i = 0; i < per; ++i) centre += buffer->Vertices[first + i].Pos;
        centre /= static_cast<float>(per);
        const vector3df v = buffer->Vertices[first].Pos - centre - vector3df(0.0f, gate->Vertices[0].Pos.Y * 33.0f, 0.0f);
        const double angle = std::atan2(-v.Z / x0, v.X / x0) * 180.0 / M_PI;
        gates.push_back({centre, angle, buffer->Vertices[first].Color.color});
    }
    return gates;
}

void expectGates(const std::vector<Gate>& expected, const std::vector<Gate>& actual, const std::string& what) {
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(what + " gate " + std::to_string(i));
        EXPECT_NEAR(expected[i].position.X, actual[i].position.X, 0.3);
        EXPECT_NEAR(expected[i].position.Y, actual[i].position.Y, 0.05);
        EXPECT_NEAR(expected[i].position.Z, actual[i].position.Z, 0.3);
        // Far out, the vertices' 32-bit coordinates blur the turn read back from them.
        EXPECT_NEAR(0.0, Angle180(expected[i].angle - actual[i].angle), 0.01 + 1e-6 * actual[i].position.getLength());
        EXPECT_EQ(expected[i].colour, actual[i].colour);
    }
}

TEST(ProcedureTunnel, GateTemplateIsAUnitSquareFrame) {
    ProcedureTunnel tunnel(nullptr, false);
    EXPECT_EQ(48u, tunnel.getSingleVertexCount());
    EXPECT_EQ(288u, tunnel.getSingleIndexCount());
    EXPECT_EQ(666u, tunnel.getMaxSingleCopyCount());
    const irr::scene::SMeshBuffer* gate = bufferOf(tunnel.getSingleProcRectMesh(), 0);
    // Each corner's ring is centred on the corner: (-,+), (-,-), (+,-), (+,+) at half a unit.
    const float corners[4][2] = {{-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    for (unsigned c = 0; c < 4; ++c) {
        vector3df centre;
        for (unsigned j = 0; j < 12; ++j) centre += gate->Vertices[12 * c + j].Pos;
        centre /= 12.0f;
        EXPECT_NEAR(corners[c][0], centre.X, 1e-5) << c;
        EXPECT_NEAR(corners[c][1], centre.Y, 1e-5) << c;
        EXPECT_NEAR(0.0f, centre.Z, 1e-6) << c;
    }
    for (unsigned i = 0; i < gate->Indices.size(); ++i) EXPECT_LT(gate->Indices[i], 48u);
}

TEST(ProcedureTunnel, GatesMatchTheReference) {
    const auto cases = readCases();
    ASSERT_EQ(5u, cases.size());
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.first);
        const Case& c = entry.second;
        ProcedureTunnel tunnel(nullptr, false);
        tunnel.handOver(&c.course, true, origin, c.altitude);
        ASSERT_TRUE(tunnel.runPass());
        ASSERT_TRUE(tunnel.handOver(nullptr, true, origin, c.altitude));
        irr::scene::IMesh* mesh = tunnel.getActiveMesh();
        const irr::scene::SMeshBuffer* gate = bufferOf(tunnel.getSingleProcRectMesh(), 0);
        expectGates(c.forward, gatesOf(bufferOf(mesh, ProcedureTunnel::forwardBuffer), gate), "forward");
        expectGates(c.reverse, gatesOf(bufferOf(mesh, ProcedureTunnel::reverseBuffer), gate), "reverse");
        EXPECT_EQ(origin.longitude, tunnel.getActiveMeshPosition().longitude);
        EXPECT_FLOAT_EQ(static_cast<float>(c.altitude), tunnel.getActiveMeshAltitude());
        // The indices of every copy point into its own vertices: 16 bits are enough.
        const irr::scene::SMeshBuffer* forward = bufferOf(mesh, 0);
        EXPECT_EQ(forward->Vertices.size() / 48 * 288, forward->Indices.size());
    }
}

TEST(ProcedureTunnel, LongCourseIsCutAtTheLimitAndRebuiltAfterHalfTheRadius) {
    const Case c = readCases().at("long");
    ProcedureTunnel tunnel(nullptr, false);
    EXPECT_EQ(-1.0, tunnel.getRebuildRadius());
    tunnel.handOver(&c.course, true, origin, c.altitude);
    ASSERT_TRUE(tunnel.runPass());
    EXPECT_EQ(40000.0, tunnel.getRebuildRadius());
    tunnel.handOver(nullptr, true, origin, c.altitude);
    EXPECT_EQ(500u * 48u, bufferOf(tunnel.getActiveMesh(), 0)->Vertices.size());
    // Moving 19.9 km builds nothing; past 20 km the tunnel follows.
    tunnel.handOver(nullptr, true, Vector3df642ChartPosition(origin, {0.0, 0.0, 19900.0}), c.altitude);
    EXPECT_FALSE(tunnel.runPass());
    tunnel.handOver(nullptr, true, Vector3df642ChartPosition(origin, {0.0, 0.0, 20100.0}), c.altitude);
    EXPECT_TRUE(tunnel.runPass());
    // Without a hand-over in between, even a far move is not seen.
    EXPECT_FALSE(tunnel.runPass());
}

TEST(ProcedureTunnel, ACourseWithoutPositionWaitsForOne) {
    const Case c = readCases().at("blend");
    ProcedureTunnel tunnel(nullptr, false);
    tunnel.handOver(&c.course, false, origin, c.altitude);
    EXPECT_FALSE(tunnel.runPass());
    // The aircraft has not moved, but the new course is built as soon as a position is known.
    tunnel.handOver(nullptr, true, origin, c.altitude);
    EXPECT_TRUE(tunnel.runPass());
}

TEST(ProcedureTunnel, ACourseWithoutGatesEmptiesTheTunnel) {
    const Case c = readCases().at("middle");
    ProcedureTunnel tunnel(nullptr, false);
    tunnel.handOver(&c.course, true, origin, c.altitude);
    ASSERT_TRUE(tunnel.runPass());
    ASSERT_TRUE(tunnel.handOver(nullptr, true, origin, c.altitude));
    EXPECT_GT(bufferOf(tunnel.getActiveMesh(), 0)->Vertices.size(), 0u);

    const CourseList single(1, c.course.front());
    tunnel.handOver(&single, true, origin, c.altitude);
    ASSERT_TRUE(tunnel.runPass());
    ASSERT_TRUE(tunnel.handOver(nullptr, true, origin, c.altitude));
    EXPECT_EQ(0u, bufferOf(tunnel.getActiveMesh(), 0)->Vertices.size());
    EXPECT_EQ(0u, bufferOf(tunnel.getActiveMesh(), 1)->Vertices.size());
    // An old course with too few points and no new one: nothing is built, the tunnel stays.
    tunnel.handOver(nullptr, true, Vector3df642ChartPosition(origin, {0.0, 0.0, 50000.0}), c.altitude);
    EXPECT_FALSE(tunnel.runPass());
}

TEST(ProcedureTunnel, AMeshNotYetTakenHoldsTheNextBuildBack) {
    const Case c = readCases().at("middle");
    const Case other = readCases().at("blend");
    ProcedureTunnel tunnel(nullptr, false);
    tunnel.handOver(&c.course, true, origin, c.altitude);
    ASSERT_TRUE(tunnel.runPass());
    // The finished mesh waits for the GUI thread: the next pass does not build over it.
    EXPECT_FALSE(tunnel.runPass());
    // Taking it counts as the hand-over; the newer course given with it is built next.
    ASSERT_TRUE(tunnel.handOver(&other.course, true, origin, other.altitude));
    EXPECT_EQ(c.forward.size() * 48, bufferOf(tunnel.getActiveMesh(), 0)->Vertices.size());
    ASSERT_TRUE(tunnel.runPass());
    ASSERT_TRUE(tunnel.handOver(nullptr, true, origin, other.altitude));
    EXPECT_EQ(other.forward.size() * 48, bufferOf(tunnel.getActiveMesh(), 0)->Vertices.size());
    // Three meshes rotate: the first one is free again and is the next to be filled.
    tunnel.handOver(&c.course, true, origin, c.altitude);
    ASSERT_TRUE(tunnel.runPass());
    ASSERT_TRUE(tunnel.handOver(nullptr, true, origin, c.altitude));
    EXPECT_EQ(c.reverse.size() * 48, bufferOf(tunnel.getActiveMesh(), 1)->Vertices.size());
}

}  // namespace tunnel_test
