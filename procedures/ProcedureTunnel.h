#pragma once
// The 3D view's tunnel: square gates every 800 m along the current procedure's course, copied
// from one small gate mesh into two large mesh buffers (ahead of the aircraft and behind it), so
// that the view draws the whole tunnel as one mesh. The building runs on its own thread, procMain;
// the GUI thread hands it the course, the position and the altitude (handOver) and takes finished
// meshes back. The procedure manager owns one; tests make as many as they like and drive single
// passes through runPass without the thread.
#include <S3DVertex.h>
#include <SColor.h>
#include <vector3d.h>

#include <condition_variable>
#include <mutex>

#include "common/ChartPosition.h"
#include "procedures/CourseElement.h"

namespace irr {
namespace scene {
class IMesh;
class IMeshManipulator;
class SMesh;
template <class T>
class CMeshBuffer;
using SMeshBuffer = CMeshBuffer<video::S3DVertex>;
}  // namespace scene
}  // namespace irr

// Appends one copy of source to destination: scaled per component, turned by angleDegrees about
// the vertical axis (a gate turned by a course faces along it: z north before, east after 90),
// moved by translation, and painted in colour.
void batchRect(const irr::core::vector3df& scale, const irr::scene::SMeshBuffer* source,
               irr::scene::SMeshBuffer* destination, const irr::core::vector3df& translation, float angleDegrees,
               irr::video::SColor colour);
// Gates every spacing metres along the straight segment from `from` to `to` (in the local frame
// of origin, each end at its own altitude), starting on `from`; the gate on `to` is the next
// segment's first. counter counts the gates placed and stops the row at maximumCount.
void batchRectLine(const irr::core::vector3df& scale, const irr::scene::SMeshBuffer* source,
                   irr::scene::SMeshBuffer* destination, const ChartPosition& origin, const CourseElement& from,
                   const CourseElement& to, int maximumCount, int& counter, float spacing);

class ProcedureTunnel {
public:
    static constexpr unsigned forwardBuffer = 0;
    static constexpr unsigned reverseBuffer = 1;
    static constexpr float gateSpacing = 800.0f;
    static constexpr float gateDepth = 66.0f;
    static constexpr unsigned periodMs = 1000;
    static constexpr uint32_t transitionColour = 0xFF7CB9F8;
    static constexpr uint32_t courseColour = 0xFFFF50FF;

    // manipulator: the engine's, for the gate's smooth normals; null (no device) skips them.
    // startThread: false for tests that drive runPass themselves; period: the builder's wait
    // between passes.
    ProcedureTunnel(irr::scene::IMeshManipulator* manipulator, bool startThread, unsigned period = periodMs);
    ~ProcedureTunnel();
    ProcedureTunnel(const ProcedureTunnel&) = delete;
    ProcedureTunnel& operator=(const ProcedureTunnel&) = delete;

    // GUI thread. Gives the builder the aircraft (available: a procedure other than the null
    // procedure is current and position and altitude are known) and, when courseList is not null,
    // a new course to build. Answers true when a finished mesh was taken over: it is the active
    // mesh from now on, and the caller tells the panels (the nodes on the old one go first:
    // beforeExchange runs between taking the mesh and making it active).
    template <typename BeforeExchange>
    bool handOver(const CourseList* courseList, bool available, const ChartPosition& position, double altitude,
                  BeforeExchange beforeExchange) {
        if (!takeOver(courseList, available, position, altitude)) return false;
        beforeExchange();
        std::swap(buffer, active);
        return true;
    }
    bool handOver(const CourseList* courseList, bool available, const ChartPosition& position, double altitude) {
        return handOver(courseList, available, position, altitude, [] {});
    }

    // One pass of the builder without the wait: what the thread does once a period. Answers
    // whether a mesh was published.
    bool runPass();

    // GUI thread: the mesh the 3D view shows, the place and altitude it was built around.
    irr::scene::IMesh* getActiveMesh() const;
    ChartPosition getActiveMeshPosition() const { return activePosition; }
    float getActiveMeshAltitude() const { return activeAltitude; }
    // The single gate, one unit wide and high, in the plane z = 0.
    irr::scene::IMesh* getSingleProcRectMesh() const;

    unsigned getSingleVertexCount() const { return singleVertexCount; }
    unsigned getSingleIndexCount() const { return singleIndexCount; }
    unsigned getMaxSingleCopyCount() const { return maxSingleCopyCount; }
    // The rebuild radius of the last build; -1 before the first.
    double getRebuildRadius() const { return rebuildRadius; }

private:
    static void* procMain(void* tunnel);
    void run();
    // Under the lock: the hand-over's data in, a finished mesh out (false when none waits).
    bool takeOver(const CourseList* courseList, bool available, const ChartPosition& position, double altitude);
    // Builds into `loading`; false when nothing is to be published.
    bool build(const ChartPosition& position, double altitude);
    void placeGate(irr::scene::SMeshBuffer* destination, const irr::core::vector3df& at, float angle,
                   irr::video::SColor colour);

    irr::scene::SMesh* singleRect = nullptr;
    unsigned singleVertexCount = 0;
    unsigned singleIndexCount = 0;
    unsigned maxSingleCopyCount = 0;
    irr::scene::SMesh* loading = nullptr;
    irr::scene::SMesh* buffer = nullptr;
    irr::scene::SMesh* active = nullptr;
    ChartPosition activePosition;
    float activeAltitude = 0.0f;

    // The hand-over area.
    std::mutex mutexMessageAndPos;
    std::condition_variable wake;
    CourseList courseList;
    bool newCourseListAvailable = false;
    ChartPosition pos;
    double alt = 0.0;
    bool posAltProcAvail = false;
    float positionTolerance = 33.0f;
    float altitudeTolerance = 33.0f;
    bool updateExecuted = false;
    bool exitRequest = false;
    bool newMeshAvailable = false;
    ChartPosition usedPos;
    float usedHeight = 0.0f;

    // The builder's own state (its thread, or the test driving runPass).
    CourseList privateList;
    bool listPending = false;  // a new list waits for a pass with a position
    double rebuildRadius = -1.0;
    ChartPosition lastBuildOrigin;
    irr::core::vector3df scale;

    unsigned passPeriodMs = periodMs;
    unsigned long procThread = 0;
    bool threadStarted = false;
};
