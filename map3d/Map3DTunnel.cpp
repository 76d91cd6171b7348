// The procedure tunnel drawn gate by gate, while the tunnel builder has not yet handed over a
// mesh: one gate node moved, turned and coloured for every gate around the nearest segment.
#include <IMeshSceneNode.h>

#include <cmath>

#include "common/mathUtils.h"
#include "map3d/Map3D.h"
#include "map3d/Map3DMath.h"
#include "procedures/CourseElement.h"
#include "procedures/IProcedure.h"

// The height is passed as zero, so only the horizontal distance counts.
float Map3D::getCourseElementDistanceMetric(const CourseElement& element) const {
    return ChartPosition2Vector3df(position, element.position, 0.f).getLength();
}

// One node stands for every gate, so its colour has to be set before the gates of a segment are
// drawn. A transition at either end decides it.
void Map3D::setRectNodeColor(const CourseElement& a, const CourseElement& b) {
    if (gateNode == nullptr) return;
    const irr::video::SColor colour(a.isTransition || b.isTransition ? 0xFF0080FF : 0xFFFF00FF);
    for (irr::u32 i = 0; i < gateNode->getMaterialCount(); ++i) {
        irr::video::SMaterial& m = gateNode->getMaterial(i);
        m.AmbientColor = m.DiffuseColor = m.EmissiveColor = m.SpecularColor = colour;
    }
}

void Map3D::renderRectNode(irr::core::vector3df where, float yaw) {
    if (gateNode == nullptr) return;
    gateNode->setPosition(where);
    gateNode->setRotation(irr::core::vector3df(0.f, yaw, 0.f));
    renderNode(gateNode, false);
}

// Draws a gate at the start but none at the end, which leaves the joint to the next segment. A
// length of 250 at a spacing of 100 gives gates at 0, 100 and 200. counter runs on across calls,
// so maximum limits a whole run of segments.
void Map3D::renderRectLine(const CourseElement& from, const CourseElement& to, int maximum, int& counter) {
    const irr::core::vector3df f = ChartPosition2Vector3df(position, from.position, static_cast<float>(from.altitude));
    const irr::core::vector3df t = ChartPosition2Vector3df(position, to.position, static_cast<float>(to.altitude));
    setRectNodeColor(from, to);
    const double length = (t - f).getLength();
    // Coincident ends give no direction, and the division by length below would fail.
    if (length < 1e-7) return;
    const irr::core::vector3df u = (t - f) / static_cast<float>(length);
    for (double w = 0.0; counter < maximum && w < length; w += gateSpacing) {
        renderRectNode(f + u * static_cast<float>(w), map3dmath::blendYaw(from.bearing, to.bearing, w / length));
        ++counter;
    }
}

void Map3D::renderProcedure(IProcedure* procedure) {
    if (procedure == nullptr) return;
    const CourseList& list = procedure->getCourseList();
    if (list.empty()) return;
    const map3dmath::GateSize size = map3dmath::gateSize(procedure->checkCourse, procedure->positionTolerance,
                                                         procedure->checkAltitude, procedure->altitudeTolerance);
    if (gateNode != nullptr) gateNode->setScale(irr::core::vector3df(size.x, size.y, size.z));
    if (list.size() == 1) return;

    // The segment nearest to the aircraft in the horizontal plane (the first of equals).
    size_t nearest = 0;
    double best = INFINITY;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        const irr::core::vector3df a = ChartPosition2Vector3df(position, list[i].position, 0.f);
        const irr::core::vector3df b = ChartPosition2Vector3df(position, list[i + 1].position, 0.f);
        const irr::core::vector3df ab = b - a;
        const float l2 = ab.getLengthSQ();
        // The aircraft is the origin here, so s is the foot of its perpendicular, held to the
        // segment. From (-30, 0, 40) to (70, 0, 40), s is 3000 / 10000 = 0.3 and the distance 40.
        const float s = l2 > 0.f ? std::fmin(1.f, std::fmax(0.f, -a.dotProduct(ab) / l2)) : 0.f;
        const double d = (a + ab * s).getLength();
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    const CourseElement& A = list[nearest];
    const CourseElement& B = list[nearest + 1];
    setRectNodeColor(A, B);
    const irr::core::vector3df S = ChartPosition2Vector3df(position, A.position, static_cast<float>(A.altitude));
    const irr::core::vector3df E = ChartPosition2Vector3df(position, B.position, static_cast<float>(B.altitude));
    const double L = (E - S).getLength();
    if (L < 1e-7) return;
    const irr::core::vector3df u = (E - S) / static_cast<float>(L);
    const irr::core::vector3df eye(0.f, static_cast<float>(altitude), 0.f);
    const float along = std::fmin(static_cast<float>(L), std::fmax(0.f, (eye - S).dotProduct(u)));
    const irr::core::vector3df P = S + u * along;
    // Gates are counted in steps from S and not from the aircraft, so they keep their places while
    // it moves along the segment.
    const double q = (P - S).getLength() / gateSpacing;
    const bool lastSegment = nearest + 2 == list.size();

    int forward = 0;
    double k = std::ceil(q);
    // With L 250, a spacing of 100 and q 2.2, k would be 3 and its gate at 300; it is drawn back
    // to 2.5, the segment's end.
    if (k * gateSpacing > L) k = L / gateSpacing;
    for (;;) {
        const double t = k * gateSpacing;
        if (t > L) {
            if (lastSegment) renderRectNode(E, static_cast<float>(B.bearing));
            break;
        }
        renderRectNode(S + u * static_cast<float>(t), map3dmath::blendYaw(A.bearing, B.bearing, t / L));
        // Stops after 100 gates; forward then also keeps the later segments and the closing gate
        // from being drawn.
        if (++forward > 99) break;
        k += 1.0;
    }
    int backward = 0;
    // For q 2.2 the gates stand at steps 2, 1 and 0; the bound just below zero lets the one at S
    // through.
    for (k = std::floor(q); k > -1e-8; k -= 1.0) {
        const double t = k * gateSpacing;
        renderRectNode(S + u * static_cast<float>(t), map3dmath::blendYaw(A.bearing, B.bearing, t / L));
        if (++backward > 49) break;
    }
    if (forward <= 99) {
        for (size_t i = nearest + 1; i + 1 < list.size(); ++i) renderRectLine(list[i], list[i + 1], 100, forward);
        // renderRectLine leaves out end points, so the last element gets its own gate here, in the
        // colour of the segment leading to it.
        if (forward <= 99) {
            const CourseElement& last = list.back();
            setRectNodeColor(list[list.size() - 2], last);
            renderRectNode(ChartPosition2Vector3df(position, last.position, static_cast<float>(last.altitude)),
                           static_cast<float>(last.bearing));
        }
    }
    // Earlier segments are walked backwards, away from the aircraft, so the shared limit of 50
    // drops the gates farthest back along the course.
    for (size_t i = nearest; i > 0 && backward <= 49; --i) renderRectLine(list[i], list[i - 1], 50, backward);
}
