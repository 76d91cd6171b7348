#include "common/Triangulate.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory_resource>
#include <numeric>
#include <set>
#include <type_traits>
#include <vector>

using irr::u32;
using irr::core::vector2df;

namespace {

constexpr float kEpsilon = 1e-10f;
// Working memory for outlines of up to this many corners stays with a thread between
// triangulations (some megabytes); larger outlines give theirs back.
constexpr size_t kKeptCorners = 65536;

struct Point {
    double x, y;
};

// Exact sign of (b - a) x (c - a) for points with float coordinates: each of the six products of
// the expanded determinant is exact in double (24-bit by 24-bit significands), and their sum is
// accumulated as a non-overlapping expansion whose largest component carries the sign.
int orientExact(const Point& a, const Point& b, const Point& c) {
    const double terms[6] = {b.x * c.y, -(b.x * a.y), -(a.x * c.y), -(b.y * c.x), b.y * a.x, a.y * c.x};
    double e[6];
    int m = 0;
    for (double q : terms) {
        for (int i = 0; i < m; ++i) {
            const double s = q + e[i];
            const double bv = s - q;
            const double av = s - bv;
            e[i] = (q - av) + (e[i] - bv);
            q = s;
        }
        e[m++] = q;
    }
    for (int i = m - 1; i >= 0; --i)
        if (e[i] != 0.0) return e[i] > 0.0 ? 1 : -1;
    return 0;
}

// Sign of (b - a) x (c - a): positive when a, b, c turn anticlockwise (+y up). The plain double
// result decides unless it lies within its rounding bound of zero.
int orient(const Point& a, const Point& b, const Point& c) {
    const double l = (b.x - a.x) * (c.y - a.y);
    const double r = (b.y - a.y) * (c.x - a.x);
    const double det = l - r;
    const double bound = 3.3306690738754716e-16 * (std::fabs(l) + std::fabs(r));
    if (det > bound) return 1;
    if (det < -bound) return -1;
    return orientExact(a, b, c);
}

// The sweep runs from the top (largest y) down; among corners of equal y the one with the smaller
// x comes first, which tilts the sweep line infinitesimally so that no edge is parallel to it.
// Corners are numbered anticlockwise 0..m-1; edge e runs from corner e to corner e + 1.
// One sweep serves a thread's triangulations one after another and keeps its working memory, so
// that a large outline does not fault in fresh pages for every array each time.
class MonotoneSweep {
public:
    // The outline's corners, anticlockwise, filled by the caller before run.
    std::vector<Point>& corners() { return P; }
    // Triangles as corner numbers, three per triangle, anticlockwise; false when the outline is
    // not simple (nothing then is usable).
    bool run(std::vector<int>& out);
    // Gives the working memory back when it grew beyond what ordinary outlines need.
    void trim();

private:
    int next(int v) const { return v + 1 == m ? 0 : v + 1; }
    int prev(int v) const { return v == 0 ? m - 1 : v - 1; }
    // Corner a is met before corner b (by their coordinates, before the sweep has ranked them).
    bool before(int a, int b) const {
        if (P[a].y != P[b].y) return P[a].y > P[b].y;
        if (P[a].x != P[b].x) return P[a].x < P[b].x;
        return a < b;
    }
    // The same once the corners are ranked.
    bool above(int a, int b) const { return rank[a] < rank[b]; }
    int top(int e) const { return above(e, next(e)) ? e : next(e); }
    int bottom(int e) const { return above(e, next(e)) ? next(e) : e; }
    // Positive when q lies left of edge e (seen upwards along it), negative right, 0 on its line.
    int side(int e, const Point& q) const { return orient(P[edgeBottom[e]], P[edgeTop[e]], q); }

    // Order of the edges that cut the sweep line, left to right. Of two edges, the one that
    // started later is placed against the other by its upper end (by its lower end when the upper
    // one lies on the other's line); for edges that neither cross nor touch this is their order
    // along the sweep line, which does not change while both cut it.
    struct EdgeOrder {
        using is_transparent = void;
        const MonotoneSweep* s;
        bool operator()(int e1, int e2) const {
            if (e1 == e2) return false;
            const int t1 = s->edgeTop[e1], t2 = s->edgeTop[e2];
            if (s->rank[t1] < s->rank[t2]) {
                int sd = s->side(e1, s->P[t2]);
                if (sd == 0) sd = s->side(e1, s->P[s->edgeBottom[e2]]);
                return sd != 0 ? sd < 0 : e1 < e2;
            }
            int sd = s->side(e2, s->P[t1]);
            if (sd == 0) sd = s->side(e2, s->P[s->edgeBottom[e1]]);
            return sd != 0 ? sd > 0 : e1 < e2;
        }
        // An edge against a corner on the sweep line: the edge lies wholly left of it.
        bool operator()(int e, const Point* q) const { return s->side(e, *q) < 0; }
        bool operator()(const Point* q, int e) const { return s->side(e, *q) > 0; }
    };
    using Status = std::pmr::set<int, EdgeOrder>;

    bool touches(int e1, int e2) const;
    bool decompose();
    bool addDiagonal(int a, int b);
    bool buildPieces(std::vector<int>& out);
    bool triangulatePiece(std::vector<int>& out);

    struct Corner {
        int v;
        bool left;  // on the left chain of its piece
    };

    std::vector<Point> P;
    int m = 0;
    std::vector<int> rank;        // place of each corner in the sweep
    std::vector<int> edgeTop;     // upper and lower corner of each edge
    std::vector<int> edgeBottom;
    std::vector<int> diagonals;   // pairs of corners
    // Working memory of the steps.
    std::pmr::unsynchronized_pool_resource arena;  // the status' nodes
    std::vector<int> order, helper, start, outgoing, fill, position, piece;
    std::vector<char> merge, used;
    std::vector<Status::iterator> where;
    std::vector<Corner> sorted, stack;
};

// Two edges of the outline share a point they may not share: edges next to each other that run
// back over each other, or any other two edges that meet or cross.
bool MonotoneSweep::touches(int e1, int e2) const {
    if (next(e1) == e2 || next(e2) == e1) {
        const int a = next(e1) == e2 ? e1 : e2;  // a, b, c consecutive
        const int b = next(a);
        const int c = next(b);
        return orient(P[a], P[b], P[c]) == 0 && above(a, b) == above(c, b);
    }
    const Point& a = P[e1];
    const Point& b = P[next(e1)];
    const Point& c = P[e2];
    const Point& d = P[next(e2)];
    const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    // A corner on the other edge (its line and its box).
    const auto within = [](const Point& p, const Point& q, const Point& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    return (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) || (o3 == 0 && within(c, d, a)) ||
           (o4 == 0 && within(c, d, b));
}

bool MonotoneSweep::addDiagonal(int a, int b) {
    if (a < 0 || b < 0 || a == b) return false;
    diagonals.push_back(a);
    diagonals.push_back(b);
    return true;
}

// One sweep both checks that no two edges meet (each pair of edges that become neighbours along
// the sweep line is tested) and adds the diagonals that split the polygon into monotone pieces:
// every corner whose two edges both lead down (split) or both come from above (merge) on the
// inside of the polygon gets a diagonal to the last corner met between the same two edges.
bool MonotoneSweep::decompose() {
    order.resize(static_cast<size_t>(m));
    std::iota(order.begin(), order.end(), 0);
    // Merge sort: the corners of an outline come in long runs up and down, which leave quicksort
    // with poor pivots.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return before(a, b); });
    rank.assign(static_cast<size_t>(m), 0);
    for (int i = 0; i < m; ++i) rank[order[i]] = i;
    edgeTop.resize(static_cast<size_t>(m));
    edgeBottom.resize(static_cast<size_t>(m));
    for (int e = 0; e < m; ++e) {
        edgeTop[e] = top(e);
        edgeBottom[e] = bottom(e);
    }

    Status status(EdgeOrder{this}, &arena);
    where.assign(static_cast<size_t>(m), status.end());
    helper.assign(static_cast<size_t>(m), -1);
    merge.assign(static_cast<size_t>(m), 0);
    diagonals.clear();

    const auto remove = [&](int e) {
        const Status::iterator it = where[e];
        if (it == status.end()) return false;
        const Status::iterator right = std::next(it);
        const bool apart = it == status.begin() || right == status.end() || !touches(*std::prev(it), *right);
        status.erase(it);
        where[e] = status.end();
        return apart;
    };
    // An edge that starts at corner v goes in at hint, its place found by v's search.
    const auto insert = [&](Status::iterator hint, int e, int v) {
        const size_t count = status.size();
        const Status::iterator it = status.emplace_hint(hint, e);
        if (status.size() == count) return status.end();
        where[e] = it;
        helper[e] = v;
        if (it != status.begin() && touches(*std::prev(it), e)) return status.end();
        const Status::iterator right = std::next(it);
        if (right != status.end() && touches(e, *right)) return status.end();
        return it;
    };
    const auto connectMergeHelper = [&](int v, int e) {
        return e >= 0 && helper[e] >= 0 && (!merge[helper[e]] || addDiagonal(v, helper[e]));
    };

    for (int v : order) {
        const int pv = prev(v), nv = next(v);
        const bool prevBelow = above(v, pv);
        const bool nextBelow = above(v, nv);
        const int turn = orient(P[pv], P[v], P[nv]);
        const int ePrev = pv, eNext = v;  // the edges into and out of v
        if (prevBelow == nextBelow && turn == 0) return false;  // the edges run back over each other

        // The edges that end at v leave the status (the one on the left of the inside takes its
        // diagonal to a merge corner along); then v's place among the edges still cut serves the
        // edge left of v and the edges that start at v.
        if (!prevBelow && (!connectMergeHelper(v, ePrev) || !remove(ePrev))) return false;
        if (!nextBelow && !remove(eNext)) return false;
        const Status::iterator place = status.lower_bound(&P[v]);
        const int left = place == status.begin() ? -1 : *std::prev(place);

        if (prevBelow && nextBelow) {
            if (turn < 0) {  // split: the inside lies on both sides
                if (left < 0 || helper[left] < 0 || !addDiagonal(v, helper[left])) return false;
                helper[left] = v;
            }
            const Status::iterator first = insert(place, ePrev, v);
            if (first == status.end()) return false;
            const Status::iterator hint = EdgeOrder{this}(eNext, ePrev) ? first : std::next(first);
            if (insert(hint, eNext, v) == status.end()) return false;
        } else if (!prevBelow && !nextBelow) {
            if (turn < 0) {  // merge: the inside lies on both sides
                merge[v] = 1;
                if (!connectMergeHelper(v, left)) return false;
                helper[left] = v;
            }
        } else if (!prevBelow) {  // on a left boundary: the inside is to the right
            if (insert(place, eNext, v) == status.end()) return false;
        } else {  // on a right boundary
            if (!connectMergeHelper(v, left)) return false;
            helper[left] = v;
            if (insert(place, ePrev, v) == status.end()) return false;
        }
    }
    return status.empty();
}

// The pieces cut by the diagonals, each as its corners anticlockwise, triangulated one by one.
// Half-edges: 0..m-1 the outline's edges, m + 2d and m + 2d + 1 the two directions of diagonal d.
// Around each corner its outgoing half-edges are sorted anticlockwise from its outline edge; a
// piece continues from a half-edge arriving at w with w's outgoing half-edge just clockwise of the
// way back.
bool MonotoneSweep::buildPieces(std::vector<int>& out) {
    const int d = static_cast<int>(diagonals.size() / 2);
    const int halfEdges = m + 2 * d;
    const auto origin = [&](int h) { return h < m ? h : diagonals[h - m]; };
    const auto destination = [&](int h) { return h < m ? next(h) : diagonals[(h - m) ^ 1]; };

    start.assign(static_cast<size_t>(m) + 1, 0);
    for (int v = 0; v < m; ++v) start[v + 1] = 1;
    for (int h = m; h < halfEdges; ++h) ++start[origin(h) + 1];
    for (int v = 0; v < m; ++v) start[v + 1] += start[v];
    outgoing.resize(static_cast<size_t>(halfEdges));
    fill.assign(start.begin(), start.end() - 1);
    for (int v = 0; v < m; ++v) outgoing[fill[v]++] = v;
    for (int h = m; h < halfEdges; ++h) outgoing[fill[origin(h)]++] = h;

    position.resize(static_cast<size_t>(halfEdges));
    for (int v = 0; v < m; ++v) {
        const int first = start[v], last = start[v + 1];
        if (last - first > 2) {
            // Anticlockwise angle from the outline edge: the half-plane left of it first.
            const Point& c = P[v];
            const Point& ref = P[next(v)];
            const auto half = [&](int h) {
                const int to = destination(h);
                const int o = orient(c, ref, P[to]);
                return o > 0 || (o == 0 && above(to, v) == above(next(v), v)) ? 0 : 1;
            };
            std::sort(outgoing.begin() + first + 1, outgoing.begin() + last, [&](int h1, int h2) {
                const int a = half(h1), b = half(h2);
                if (a != b) return a < b;
                return orient(c, P[destination(h1)], P[destination(h2)]) > 0;
            });
        }
        for (int i = first; i < last; ++i) position[outgoing[i]] = i - first;
    }
    const auto following = [&](int h) {
        const int w = destination(h);
        if (h < m) return outgoing[start[w + 1] - 1];
        const int back = m + ((h - m) ^ 1);
        return outgoing[start[w] + position[back] - 1];
    };

    used.assign(static_cast<size_t>(halfEdges), 0);
    for (int h = 0; h < halfEdges; ++h) {
        if (used[h]) continue;
        piece.clear();
        for (int g = h; !used[g]; g = following(g)) {
            used[g] = 1;
            piece.push_back(origin(g));
        }
        if (!triangulatePiece(out)) return false;
    }
    return true;
}

// A piece monotone along the sweep: its two chains from the top corner to the bottom one are
// merged in sweep order, and each corner cuts off the triangles it closes with the chain of
// corners still waiting, which is always reflex (or straight).
bool MonotoneSweep::triangulatePiece(std::vector<int>& out) {
    const int k = static_cast<int>(piece.size());
    if (k < 3) return false;
    int t = 0, b = 0;
    for (int i = 1; i < k; ++i) {
        if (above(piece[i], piece[t])) t = i;
        if (above(piece[b], piece[i])) b = i;
    }
    // Anticlockwise from the top the left chain runs down to the bottom; clockwise, the right.
    sorted.clear();
    sorted.push_back({piece[t], true});
    int l = (t + 1) % k, r = (t + k - 1) % k;
    while (l != b || r != b) {
        const bool takeLeft = r == b || (l != b && above(piece[l], piece[r]));
        const Corner c = takeLeft ? Corner{piece[l], true} : Corner{piece[r], false};
        if (!above(sorted.back().v, c.v)) return false;  // not monotone
        sorted.push_back(c);
        if (takeLeft)
            l = (l + 1) % k;
        else
            r = (r + k - 1) % k;
    }
    sorted.push_back({piece[b], true});
    if (static_cast<int>(sorted.size()) != k) return false;

    const auto emit = [&](int a, int p, int q) {
        if (orient(P[a], P[p], P[q]) < 0) std::swap(p, q);
        out.push_back(a);
        out.push_back(p);
        out.push_back(q);
    };
    stack.assign({sorted[0], sorted[1]});
    for (int j = 2; j < k - 1; ++j) {
        const Corner u = sorted[j];
        if (u.left != stack.back().left) {
            for (size_t i = 0; i + 1 < stack.size(); ++i) emit(u.v, stack[i].v, stack[i + 1].v);
            const Corner previous = sorted[j - 1];
            stack.assign({previous, u});
            continue;
        }
        Corner last = stack.back();
        stack.pop_back();
        while (!stack.empty()) {
            const int upper = stack.back().v;
            // The corner between stays convex from u's side: cut it off.
            const bool convex = u.left ? orient(P[upper], P[last.v], P[u.v]) > 0
                                       : orient(P[u.v], P[last.v], P[upper]) > 0;
            if (!convex) break;
            if (u.left)
                emit(upper, last.v, u.v);
            else
                emit(u.v, last.v, upper);
            last = stack.back();
            stack.pop_back();
        }
        stack.push_back(last);
        stack.push_back(u);
    }
    for (size_t i = 0; i + 1 < stack.size(); ++i) emit(sorted[k - 1].v, stack[i].v, stack[i + 1].v);
    return true;
}

void MonotoneSweep::trim() {
    if (P.capacity() <= kKeptCorners) return;
    const auto drop = [](auto& v) { std::decay_t<decltype(v)>().swap(v); };
    drop(P);
    drop(rank);
    drop(edgeTop);
    drop(edgeBottom);
    drop(diagonals);
    drop(order);
    drop(helper);
    drop(start);
    drop(outgoing);
    drop(fill);
    drop(position);
    drop(piece);
    drop(merge);
    drop(used);
    drop(where);
    drop(sorted);
    drop(stack);
    arena.release();
}

bool MonotoneSweep::run(std::vector<int>& out) {
    out.clear();
    m = static_cast<int>(P.size());
    if (m < 3 || !decompose()) return false;
    out.reserve(3 * static_cast<size_t>(m - 2));
    if (!buildPieces(out) || out.size() != 3 * static_cast<size_t>(m - 2)) return false;
    // What the sweep guarantees for a simple outline, checked once more: every triangle turns
    // anticlockwise and together they cover the outline's area, no more.
    double sum = 0.0;
    for (size_t i = 0; i < out.size(); i += 3) {
        const Point& a = P[out[i]];
        const Point& b = P[out[i + 1]];
        const Point& c = P[out[i + 2]];
        if (orient(a, b, c) < 0) return false;
        sum += (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    }
    double area = 0.0;
    for (int v = 1; v + 1 < m; ++v)
        area += (P[v].x - P[0].x) * (P[v + 1].y - P[0].y) - (P[v].y - P[0].y) * (P[v + 1].x - P[0].x);
    return area > 0.0 && std::fabs(sum - area) <= 1e-6 * area;
}

}  // namespace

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

bool Triangulate::EarClip(const Contour& contour, std::vector<u32>& triangles) {
    triangles.clear();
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
            triangles.push_back(static_cast<u32>(V[u]));
            triangles.push_back(static_cast<u32>(V[v]));
            triangles.push_back(static_cast<u32>(V[w]));
            for (int s = v, t = v + 1; t < nv; ++s, ++t) V[s] = V[t];
            --nv;
            count = 2 * nv;
        }
    }
    return true;
}

bool Triangulate::Indices(const Contour& contour, std::vector<u32>& triangles) {
    triangles.clear();
    const u32 n = contour.size();
    if (n < 3) return false;

    // The distinct corners in order (a corner repeated right after itself counts once), turned
    // anticlockwise.
    const auto same = [&contour](u32 a, u32 b) {
        return contour[a].X == contour[b].X && contour[a].Y == contour[b].Y;  // exactly, not the engine's ==
    };
    thread_local MonotoneSweep sweep;
    thread_local std::vector<u32> kept;
    thread_local std::vector<int> found;
    kept.clear();
    bool finite = true;
    for (u32 i = 0; i < n; ++i) {
        finite = finite && std::isfinite(contour[i].X) && std::isfinite(contour[i].Y);
        if (kept.empty() || !same(kept.back(), i)) kept.push_back(i);
    }
    while (kept.size() > 1 && same(kept.back(), kept.front())) kept.pop_back();
    bool swept = false;
    if (finite && kept.size() >= 3) {
        std::vector<Point>& corners = sweep.corners();
        corners.resize(kept.size());
        for (size_t i = 0; i < kept.size(); ++i) corners[i] = {contour[kept[i]].X, contour[kept[i]].Y};
        // The lowest corner (then the rightmost) is convex in any simple outline: its turn is the
        // outline's orientation.
        const size_t k = kept.size();
        size_t low = 0;
        for (size_t i = 1; i < k; ++i)
            if (corners[i].y < corners[low].y || (corners[i].y == corners[low].y && corners[i].x > corners[low].x))
                low = i;
        const int turn = orient(corners[(low + k - 1) % k], corners[low], corners[(low + 1) % k]);
        if (turn < 0) {
            std::reverse(corners.begin(), corners.end());
            std::reverse(kept.begin(), kept.end());
        }
        if (turn != 0 && sweep.run(found)) {
            triangles.reserve(found.size());
            for (int c : found) triangles.push_back(kept[static_cast<size_t>(c)]);
            swept = true;
        }
        sweep.trim();
    }
    if (kept.capacity() > kKeptCorners) std::vector<u32>().swap(kept);
    if (found.capacity() > 3 * kKeptCorners) std::vector<int>().swap(found);
    if (swept) return true;
    return EarClip(contour, triangles);
}

bool Triangulate::Process(const Contour& contour, Contour& result) {
    std::vector<u32> triangles;
    const bool complete = Indices(contour, triangles);
    for (size_t t = 0; t < triangles.size(); t += 3) {
        // The caller reserves the room it is prepared to take; never grow the array here.
        if (result.allocated_size() - result.size() < 3) return false;
        for (size_t k = 0; k < 3; ++k) result.push_back(contour[triangles[t + k]]);
    }
    return complete;
}
