/*
 * Lays copies of one gate mesh along a course and passes the finished meshes from a builder thread
 * to the GUI thread. Three meshes rotate: runPass fills `loading`, takeOver swaps it with
 * `buffer`, and handOver swaps that with `active`, so the mesh on show is never the one being
 * written. Inputs and flags cross under mutexMessageAndPos, while the gates are built outside it
 * from a private copy of the course. newMeshAvailable says whose turn it is with `loading`: the
 * builder's while false, takeOver's once true. A rebuild needs a known position and either a new
 * course or enough movement.
 */
#include "procedures/ProcedureTunnel.h"

#include <IMeshManipulator.h>
#include <SMesh.h>
#include <SMeshBuffer.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "common/Threading.h"
#include "common/mathUtils.h"

using irr::core::vector3df;
using irr::scene::SMesh;
using irr::scene::SMeshBuffer;
using irr::video::S3DVertex;
using irr::video::SColor;

namespace {

constexpr double degToRad = 0.017453292;
// Gates per buffer at most, whatever room the buffers have.
constexpr unsigned gateLimit = 500;
constexpr double longestRebuildRadius = 40000.0;
constexpr double shortestClosestSegment = 0.0001;
constexpr double shortestGatedSegment = 1e-7;

// The blend of two course bearings at fraction t of the way, turned the short way round: gates
// between 350 and 10 turn through 20 degrees, not 340.
float blendBearing(double from, double to, double t) {
    // The sum is not wrapped: halfway from 350 to 10 gives 360. That is fine for batchRect, which
    // only takes its sine and cosine.
    return static_cast<float>(from + t * Angle180(to - from));
}

// One transition end is enough to give the whole segment the transition colour.
SColor gateColour(const CourseElement& a, const CourseElement& b) {
    return SColor(a.isTransition || b.isTransition ? ProcedureTunnel::transitionColour : ProcedureTunnel::courseColour);
}

// Reserves room up front, so that push_back need not reallocate during a build. Each buffer is
// dropped once the mesh holds its own reference; the caller owns the returned mesh. Buffer 0
// becomes the forward row and buffer 1 the reverse row.
SMesh* makeTunnelMesh(unsigned vertices, unsigned indices) {
    auto* mesh = new SMesh();
    for (int i = 0; i < 2; ++i) {
        auto* meshBuffer = new SMeshBuffer();
        meshBuffer->Vertices.reallocate(vertices);
        meshBuffer->Indices.reallocate(indices);
        meshBuffer->setHardwareMappingHint(irr::scene::EHM_STATIC, irr::scene::EBT_VERTEX_AND_INDEX);
        mesh->addMeshBuffer(meshBuffer);
        meshBuffer->drop();
    }
    mesh->setHardwareMappingHint(irr::scene::EHM_STATIC, irr::scene::EBT_VERTEX_AND_INDEX);
    return mesh;
}

// The cast holds because the meshes made in this namespace contain SMeshBuffer objects only. The
// index must be one the mesh has: 0 for the single gate, 0 or 1 for a tunnel mesh.
SMeshBuffer* bufferOf(SMesh* mesh, unsigned index) {
    return static_cast<SMeshBuffer*>(mesh->getMeshBuffer(index));
}

// A thin square frame one unit wide and high around the z axis: a tube of 12-vertex rings swept
// through the four corners.
SMesh* makeSingleRect(irr::scene::IMeshManipulator* manipulator) {
    auto* meshBuffer = new SMeshBuffer();
    vector3df direction(-1.0f, 1.0f, 0.0f);
    direction.normalize();
    constexpr int ring = 12;
    float lowest = 0.0f;
    float highest = 0.0f;
    for (int c = 0; c < 4; ++c) {
        // Measures the height between the corner centres, for the scaling after the loop.
        lowest = std::min(lowest, direction.Y);
        highest = std::max(highest, direction.Y);
        for (int j = 0; j < ring; ++j) {
            const double angle = 30.0 * j * degToRad;
            const vector3df around = direction * static_cast<float>(std::cos(angle)) +
                                     vector3df(0.0f, 0.0f, 1.0f) * static_cast<float>(std::sin(angle));
            const vector3df position = direction + around * 0.005f;
            meshBuffer->Vertices.push_back(S3DVertex(position, around, SColor(0xFFFFFFFF), irr::core::vector2df(
                                                                                            0.0f, static_cast<float>((1.0 + std::cos(angle)) / 2.0))));
        }
        // A quarter turn to the next corner, (x, y) to (-y, x): upper left, lower left, lower
        // right, upper right.
        direction = vector3df(-direction.Y, direction.X, 0.0f);
    }
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < ring; ++j) {
            const auto a = static_cast<irr::u16>(ring * c + j);
            // The modulo joins the last ring to the first: for c = 3 and j = 0 the sum is 48,
            // which becomes vertex 0. The inner modulo closes each ring in the same way, from j =
            // 11 back to 0.
            const auto b = static_cast<irr::u16>((ring * c + ring + j) % (4 * ring));
            const auto e = static_cast<irr::u16>((ring * c + ring + (j + 1) % ring) % (4 * ring));
            const auto f = static_cast<irr::u16>(ring * c + (j + 1) % ring);
            for (irr::u16 index : {a, b, e, a, e, f}) meshBuffer->Indices.push_back(index);
        }
    // The corner centres lie at about -0.707 and 0.707, so shrink is about 0.707 and brings them
    // to -0.5 and 0.5. The tube's own thickness reaches slightly beyond that.
    const float shrink = 1.0f / (highest - lowest);
    for (unsigned i = 0; i < meshBuffer->Vertices.size(); ++i) meshBuffer->Vertices[i].Pos *= shrink;
    if (manipulator != nullptr) manipulator->recalculateNormals(meshBuffer, true, true);
    meshBuffer->recalculateBoundingBox();
    meshBuffer->setHardwareMappingHint(irr::scene::EHM_STATIC, irr::scene::EBT_VERTEX_AND_INDEX);
    meshBuffer->setDirty(irr::scene::EBT_VERTEX_AND_INDEX);
    auto* mesh = new SMesh();
    mesh->addMeshBuffer(meshBuffer);
    meshBuffer->drop();
    mesh->recalculateBoundingBox();
    mesh->setHardwareMappingHint(irr::scene::EHM_STATIC, irr::scene::EBT_VERTEX_AND_INDEX);
    mesh->setDirty(irr::scene::EBT_VERTEX_AND_INDEX);
    return mesh;
}

// The point of segment [s, e] closest to p.
irr::core::vector3d<double> closestOnSegment(const irr::core::vector3d<double>& s, const irr::core::vector3d<double>& e,
                                              const irr::core::vector3d<double>& p) {
    // Projects p onto the line and clamps to the ends. On a segment from x = 0 to x = 10, a point
    // at x = 15 gives t = 1.5, clamped to 1, so the end is returned. A segment without length
    // returns s, which avoids a division by zero.
    const irr::core::vector3d<double> d = e - s;
    const double lengthSq = d.getLengthSQ();
    if (lengthSq <= 0.0) return s;
    const double t = std::clamp((p - s).dotProduct(d) / lengthSq, 0.0, 1.0);
    return s + d * t;
}

irr::core::vector3d<double> toFrame(const ChartPosition& origin, const ChartPosition& position, double y) {
    const vector3df v = ChartPosition2Vector3df(origin, position, static_cast<float>(y));
    return {v.X, v.Y, v.Z};
}

vector3df toFloat(const irr::core::vector3d<double>& v) {
    return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
}

}  // namespace

void batchRect(const vector3df& scale, const SMeshBuffer* source, SMeshBuffer* destination,
               const vector3df& translation, float angleDegrees, SColor colour) {
    const double angle = angleDegrees * degToRad;
    const auto c = static_cast<float>(std::cos(angle));
    const auto s = static_cast<float>(std::sin(angle));
    // At 90 degrees this takes (0, 0, 1) to (1, 0, 0). Positions are scaled before the turn, so
    // the scale applies to the gate's own width, height and depth whatever its course.
    const auto turn = [c, s](const vector3df& v) { return vector3df(v.X * c + v.Z * s, v.Y, -v.X * s + v.Z * c); };
    // Must be read before any vertex is appended, because the copied indices are shifted by it.
    // The sum has to fit 16 bits, which the caller ensures by limiting the number of gates.
    const irr::u32 base = destination->Vertices.size();
    for (irr::u32 i = 0; i < source->Vertices.size(); ++i) {
        const S3DVertex& from = source->Vertices[i];
        S3DVertex to = from;
        to.Pos = turn(from.Pos * scale) + translation;
        to.Normal = turn(from.Normal);
        to.Color = colour;
        destination->Vertices.push_back(to);
    }
    for (irr::u32 i = 0; i < source->Indices.size(); ++i)
        destination->Indices.push_back(static_cast<irr::u16>(source->Indices[i] + base));
}

void batchRectLine(const vector3df& scale, const SMeshBuffer* source, SMeshBuffer* destination,
                   const ChartPosition& origin, const CourseElement& from, const CourseElement& to, int maximumCount,
                   int& counter, float spacing) {
    const irr::core::vector3d<double> f = toFrame(origin, from.position, from.altitude);
    const irr::core::vector3d<double> t = toFrame(origin, to.position, to.altitude);
    const double length = (t - f).getLength();
    // Two course points on the same spot place no gate and leave counter alone; going on would
    // divide by a length of zero.
    if (length < shortestGatedSegment) return;
    const SColor colour = gateColour(from, to);
    const irr::core::vector3d<double> unit = (t - f) / length;
    // A 2000 m segment gets gates at 0, 800 and 1600. One of 1600 m gets 0 and 800 only, since the
    // next step reaches the end. The length includes the climb or descent, so spacing is measured
    // along the slope.
    for (double w = 0.0; counter < maximumCount;) {
        batchRect(scale, source, destination, toFloat(f + unit * w), blendBearing(from.bearing, to.bearing, w / length),
                  colour);
        ++counter;
        w += spacing;
        if (w >= length) break;
    }
}

ProcedureTunnel::ProcedureTunnel(irr::scene::IMeshManipulator* manipulator, bool startThread, unsigned period)
    : passPeriodMs(period) {
    singleRect = makeSingleRect(manipulator);
    const SMeshBuffer* gate = bufferOf(singleRect, 0);
    singleVertexCount = gate->Vertices.size();
    singleIndexCount = gate->Indices.size();
    // A gate has 4 rings of 12 vertices, so 32000 / 48 gives room for 666 copies, or 31968
    // vertices, well inside the range of 16-bit indices.
    maxSingleCopyCount = 32000 / singleVertexCount;
    for (SMesh** mesh : {&loading, &buffer, &active})
        *mesh = makeTunnelMesh(maxSingleCopyCount * singleVertexCount, maxSingleCopyCount * singleIndexCount);
    // Started last, because the thread works with the meshes and counts set above.
    if (startThread) threadStarted = createThread(procThread, &ProcedureTunnel::procMain, this, true, 0);
}

ProcedureTunnel::~ProcedureTunnel() {
    {
        // Setting the flag under the lock keeps the thread from testing it and then missing the
        // notification before it starts to wait. The join must come before the drops, since a
        // build already running finishes first and still writes into `loading`.
        std::lock_guard<std::mutex> lock(mutexMessageAndPos);
        exitRequest = true;
    }
    wake.notify_all();
    if (threadStarted) pthread_join(static_cast<pthread_t>(procThread), nullptr);
    for (SMesh* mesh : {loading, buffer, active, singleRect}) mesh->drop();
}

// The tunnel keeps ownership, and the pointer changes whenever handOver answers true. No lock is
// needed on the GUI thread, because the builder never changes `active`.
irr::scene::IMesh* ProcedureTunnel::getActiveMesh() const {
    return active;
}

irr::scene::IMesh* ProcedureTunnel::getSingleProcRectMesh() const {
    return singleRect;
}

void* ProcedureTunnel::procMain(void* tunnel) {
    static_cast<ProcedureTunnel*>(tunnel)->run();
    return nullptr;
}

void ProcedureTunnel::run() {
    for (;;) {
        {
            // A condition variable in place of a sleep, so that the destructor ends the wait at once.
            std::unique_lock<std::mutex> lock(mutexMessageAndPos);
            wake.wait_for(lock, std::chrono::milliseconds(passPeriodMs), [this] { return exitRequest; });
            if (exitRequest) return;
        }
        // Called with the lock released: runPass locks the same mutex, which is not recursive.
        runPass();
    }
}

bool ProcedureTunnel::takeOver(const CourseList* list, bool available, const ChartPosition& position,
                               double altitude) {
    std::lock_guard<std::mutex> lock(mutexMessageAndPos);
    // A null list means no change of course, so a list still waiting for the builder is kept. A
    // second list given before a pass replaces the first.
    if (list != nullptr) {
        courseList = *list;
        newCourseListAvailable = true;
    }
    posAltProcAvail = available;
    pos = position;
    alt = altitude;
    positionTolerance = 33.0f;
    altitudeTolerance = 33.0f;
    // Set even when no mesh is taken, so that the next build decision sees the new position.
    updateExecuted = true;
    if (!newMeshAvailable) return false;
    newMeshAvailable = false;
    // Position and altitude change here, before handOver runs beforeExchange, while `active` still
    // points to the old mesh until after that call.
    activeAltitude = usedHeight;
    activePosition = usedPos;
    // With X finished in `loading`, Y in `buffer` and Z in `active`, this gives Y to the builder
    // and X to `buffer`; handOver then shows X and parks Z. Z is written again only after another
    // hand-over.
    std::swap(loading, buffer);
    return true;
}

bool ProcedureTunnel::runPass() {
    ChartPosition position;
    double altitude = 0.0;
    bool available = false;
    bool handedOver = false;
    {
        // Everything the pass needs is copied here, so that the GUI thread never waits for a
        // build.
        std::lock_guard<std::mutex> lock(mutexMessageAndPos);
        if (exitRequest) return false;
        position = pos;
        altitude = alt;
        available = posAltProcAvail;
        scale = vector3df(positionTolerance, altitudeTolerance, gateDepth);
        // Done before the test for an untaken mesh and kept in listPending, so a course arriving
        // at an unsuitable moment is built by a later pass.
        if (newCourseListAvailable) {
            privateList = courseList;
            newCourseListAvailable = false;
            listPending = true;
        }
        // A mesh the GUI thread has not taken yet still owns `loading`: this pass counts as one
        // without a hand-over, and the hand-over that takes the mesh starts the next build.
        if (newMeshAvailable) return false;
        handedOver = updateExecuted;
        updateExecuted = false;
    }
    if (!available) return false;
    // A negative radius means nothing has been built yet, so the first hand-over with a position
    // counts as movement. A radius of 40000 sets the threshold at 20000, leaving gates ahead when
    // the rebuild starts.
    const bool moved = handedOver && (rebuildRadius < 0.0 || calcDistance2(lastBuildOrigin, position) > rebuildRadius * 0.5);
    if (!listPending && !moved) return false;
    const bool built = build(position, altitude);
    // A new course that gives no gates still replaces the tunnel: one of a course that has left
    // the plan must not stay on screen.
    const bool publish = built || listPending;
    // build may have returned before clearing anything, so the mesh is emptied here; otherwise
    // gates of an older tunnel would be published.
    if (!built && listPending) {
        for (unsigned i = 0; i < 2; ++i) {
            bufferOf(loading, i)->Vertices.set_used(0);
            bufferOf(loading, i)->Indices.set_used(0);
            bufferOf(loading, i)->setDirty(irr::scene::EBT_VERTEX_AND_INDEX);
            bufferOf(loading, i)->recalculateBoundingBox();
        }
        loading->setDirty(irr::scene::EBT_VERTEX_AND_INDEX);
        loading->recalculateBoundingBox();
    }
    listPending = false;
    if (!publish) return false;
    lastBuildOrigin = position;
    // From here until takeOver clears the flag, the builder must leave `loading` alone.
    std::lock_guard<std::mutex> lock(mutexMessageAndPos);
    newMeshAvailable = true;
    usedPos = position;
    usedHeight = static_cast<float>(altitude);
    return true;
}

void ProcedureTunnel::placeGate(SMeshBuffer* destination, const vector3df& at, float angle, SColor colour) {
    // Uses the scale that runPass set at the start of this pass.
    batchRect(scale, bufferOf(singleRect, 0), destination, at, angle, colour);
}

bool ProcedureTunnel::build(const ChartPosition& position, double altitude) {
    const CourseList& list = privateList;
    if (list.size() < 2) return false;
    // The segment closest to the aircraft, which sits at the origin of the frame.
    const irr::core::vector3d<double> aircraft(0.0, 0.0, 0.0);
    size_t closest = 0;
    double closestDistance = 0.0;
    // Compared with all heights at zero, so altitude has no say in which segment is closest. On a
    // tie the earlier segment wins.
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        const irr::core::vector3d<double> a = toFrame(position, list[i].position, 0.0);
        const irr::core::vector3d<double> b = toFrame(position, list[i + 1].position, 0.0);
        const double distance = closestOnSegment(a, b, aircraft).getLength();
        if (i == 0 || distance < closestDistance) {
            closest = i;
            closestDistance = distance;
        }
    }
    const CourseElement& A = list[closest];
    const CourseElement& B = list[closest + 1];
    const SColor colour = gateColour(A, B);

    SMeshBuffer* forward = bufferOf(loading, forwardBuffer);
    SMeshBuffer* reverse = bufferOf(loading, reverseBuffer);
    forward->Vertices.set_used(0);
    forward->Indices.set_used(0);
    reverse->Vertices.set_used(0);
    reverse->Indices.set_used(0);

    const irr::core::vector3d<double> S = toFrame(position, A.position, A.altitude);
    const irr::core::vector3d<double> E = toFrame(position, B.position, B.altitude);
    const irr::core::vector3d<double> P = closestOnSegment(S, E, {0.0, altitude, 0.0});
    const double L = (E - S).getLength();
    if (L <= shortestClosestSegment) return false;
    const irr::core::vector3d<double> u = (E - S) / L;
    // The aircraft's place along the segment, counted in gates from A: 1760 m along gives 2.2.
    const double q = (P - S).getLength() / gateSpacing;
    const int N = static_cast<int>(std::min(maxSingleCopyCount, gateLimit));
    // 500 gates at 800 m would give 400000, so the cap of 40000 applies.
    const double R = std::min(N * static_cast<double>(gateSpacing), longestRebuildRadius);

    int forwardCount = 0;
    // The forward row starts at the first gate position not behind the aircraft: 2.2 becomes 3, at
    // 2400 m. If the segment is only 2000 m long, k becomes 2.5 and the row starts on its end.
    double k = std::ceil(q);
    if (gateSpacing * k > L) k = L / gateSpacing;
    while (forwardCount < N) {
        const double t = gateSpacing * k;
        if (t > L) {
            if (closest + 2 == list.size()) placeGate(forward, toFloat(E), static_cast<float>(B.bearing), colour);
            break;
        }
        placeGate(forward, toFloat(S + u * t), blendBearing(A.bearing, B.bearing, t / L), colour);
        ++forwardCount;
        k += 1.0;
    }

    int reverseCount = 0;
    // The reverse row runs from the last position not ahead of the aircraft back to A: from 2.2 it
    // places gates at 1600, 800 and 0 m. The small negative bound lets k = 0 through.
    for (k = std::floor(q); k > -1e-8 && reverseCount < N; k -= 1.0) {
        const double t = gateSpacing * k;
        placeGate(reverse, toFloat(S + u * t), blendBearing(A.bearing, B.bearing, t / L), colour);
        ++reverseCount;
    }

    const SMeshBuffer* gate = bufferOf(singleRect, 0);
    size_t next = closest + 1;
    for (; next + 1 < list.size() && forwardCount < N; ++next)
        batchRectLine(scale, gate, forward, position, list[next], list[next + 1], N, forwardCount, gateSpacing);
    if (next + 1 >= list.size() && forwardCount < N) {
        const CourseElement& last = list.back();
        placeGate(reverse, toFloat(toFrame(position, last.position, last.altitude)), static_cast<float>(last.bearing),
                  gateColour(list[list.size() - 2], last));
    }
    // Segments are walked from their later point to their earlier one, so gates are laid outward
    // from the aircraft and the limit cuts off the farthest.
    for (size_t j = closest; j > 0 && reverseCount < N; --j)
        batchRectLine(scale, gate, reverse, position, list[j], list[j - 1], N, reverseCount, gateSpacing);

    for (SMeshBuffer* meshBuffer : {forward, reverse}) {
        meshBuffer->setDirty(irr::scene::EBT_VERTEX_AND_INDEX);
        meshBuffer->recalculateBoundingBox();
    }
    loading->setDirty(irr::scene::EBT_VERTEX_AND_INDEX);
    loading->recalculateBoundingBox();
    rebuildRadius = R;
    return true;
}
