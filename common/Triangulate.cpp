#include "common/Triangulate.h"

#include <vector>

using irr::core::vector2df;

namespace {
constexpr float kEpsilon = 1e-10f;
}

float Triangulate::Area(const Contour& contour) {
    const int n = static_cast<int>(contour.size());
    float sum = 0.0f;
    for (int p = n - 1, q = 0; q < n; p = q++) sum += contour[p].X * contour[q].Y - contour[q].X * contour[p].Y;
    return sum * 0.5f;
}

bool Triangulate::InsideTriangle(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Px, float Py) {
    const float aCrossBp = (Cx - Bx) * (Py - By) - (Cy - By) * (Px - Bx);
    const float cCrossAp = (Bx - Ax) * (Py - Ay) - (By - Ay) * (Px - Ax);
    const float bCrossCp = (Ax - Cx) * (Py - Cy) - (Ay - Cy) * (Px - Cx);
    return aCrossBp >= 0.0f && bCrossCp >= 0.0f && cCrossAp >= 0.0f;
}

bool Triangulate::Snip(const Contour& contour, int u, int v, int w, int n, const int* V) {
    const vector2df& A = contour[V[u]];
    const vector2df& B = contour[V[v]];
    const vector2df& C = contour[V[w]];
    if ((B.X - A.X) * (C.Y - A.Y) - (B.Y - A.Y) * (C.X - A.X) < kEpsilon) return false;
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w) continue;
        const vector2df& P = contour[V[p]];
        if (InsideTriangle(A.X, A.Y, B.X, B.Y, C.X, C.Y, P.X, P.Y)) return false;
    }
    return true;
}

bool Triangulate::Process(const Contour& contour, Contour& result) {
    const int n = static_cast<int>(contour.size());
    if (n < 3) return false;

    // Walk the corners in the direction of positive area whatever the given orientation.
    std::vector<int> V(n);
    if (Area(contour) > 0.0f) {
        for (int i = 0; i < n; ++i) V[i] = i;
    } else {
        for (int i = 0; i < n; ++i) V[i] = (n - 1) - i;
    }

    int nv = n;
    int count = 2 * nv;  // a full lap twice without an ear: self-crossing or degenerate
    for (int v = nv - 1; nv > 2;) {
        if (0 >= (count--)) return false;
        int u = v;
        if (nv <= u) u = 0;
        v = u + 1;
        if (nv <= v) v = 0;
        int w = v + 1;
        if (nv <= w) w = 0;

        if (Snip(contour, u, v, w, nv, V.data())) {
            // The caller reserves the room it is prepared to take; never grow the array here.
            if (result.allocated_size() - result.size() < 3) return false;
            result.push_back(contour[V[u]]);
            result.push_back(contour[V[v]]);
            result.push_back(contour[V[w]]);
            for (int s = v, t = v + 1; t < nv; ++s, ++t) V[s] = V[t];
            --nv;
            count = 2 * nv;
        }
    }
    return true;
}
