#pragma once
// Triangulation of a simple polygon.
//
// A simple outline is split by one plane sweep into pieces monotone along the sweep and each piece
// is triangulated along its two chains: O(n log n) for n corners, so outlines of tens of thousands
// of corners (chart airspaces, lakes, coastlines) take milliseconds. Corners may lie on a line
// with their neighbours, and a corner repeated right after itself counts once. The decisions of
// the sweep use exact orientation tests, so rounding cannot turn a valid outline into a crossing
// one or the other way round. An outline that is not simple (edges that cross, touch or run back
// over each other, or corners that are not finite) is handed to ear clipping, which finds what
// triangles it can.

#include <irrArray.h>
#include <irrTypes.h>
#include <vector2d.h>

#include <vector>

class Triangulate {
public:
    using Contour = irr::core::array<irr::core::vector2df>;

    // Appends the triangles of the polygon (either orientation) to `result`, three points each.
    // `result` is never grown: the caller reserves its capacity. False for fewer than three
    // points, for a self-crossing or degenerate polygon, or when the capacity runs out; the
    // triangles found until then stay in `result`.
    static bool Process(const Contour& contour, Contour& result);
    // The triangles of the polygon (either orientation) as corner indices into `contour`, three
    // per triangle, each turning anticlockwise as a polygon of positive Area does (where three
    // corners of the outline lie on one line, a triangle between them may have no area at all).
    // `triangles` is replaced.
    // True with n - 2 triangles for a simple outline of n distinct corners; false for fewer than
    // three points. An outline that is not simple gets what EarClip gives it.
    static bool Indices(const Contour& contour, std::vector<irr::u32>& triangles);
    // Ear clipping alone, as Indices does it for an outline that is not simple: O(n^2) and more;
    // a corner of the remaining outline on a candidate ear's boundary blocks it, and after two
    // laps without an ear it gives up (false), keeping the triangles found.
    static bool EarClip(const Contour& contour, std::vector<irr::u32>& triangles);
    // Signed area, positive for an anticlockwise polygon (+y up); 0 for an empty contour.
    static float Area(const Contour& contour);
    // True when P lies inside triangle ABC or on its boundary (ABC anticlockwise).
    static bool InsideTriangle(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Px, float Py);
    // True when corner v of the remaining polygon V[0..n-1] is a convex ear.
    static bool Snip(const Contour& contour, int u, int v, int w, int n, const int* V);
};
