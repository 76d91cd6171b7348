#pragma once
// Triangulation of a simple polygon by ear clipping.

#include <irrArray.h>
#include <vector2d.h>

class Triangulate {
public:
    using Contour = irr::core::array<irr::core::vector2df>;

    // Appends the triangles of the polygon (either orientation) to `result`, three points each.
    // `result` is never grown: the caller reserves its capacity. False for fewer than three
    // points, for a self-crossing or degenerate polygon, or when the capacity runs out; the
    // triangles found until then stay in `result`.
    static bool Process(const Contour& contour, Contour& result);
    // Signed area, positive for an anticlockwise polygon (+y up); 0 for an empty contour.
    static float Area(const Contour& contour);
    // True when P lies inside triangle ABC or on its boundary (ABC anticlockwise).
    static bool InsideTriangle(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Px, float Py);
    // True when corner v of the remaining polygon V[0..n-1] is a convex ear.
    static bool Snip(const Contour& contour, int u, int v, int w, int n, const int* V);
};
