/*
 * Turns a side image whose rows are each one colour, plus two flat images, into a box of coloured
 * vertices and draws it around the camera. fromImages checks the images, reduces the side to the
 * heights at which its gradient bends and builds vertices and indices once. draw then sets
 * transform and material, passing the box through cutBelow when its lower part is covered.
 * cutBelow relies on the vertex order fromImages writes: four sides row by row, then the top, then
 * the bottom.
 */
#include "map3d/SkyGradient.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace skygradient {

namespace {

// Row r has its centre at v = (r + 0.5) / n, so p counts rows from the first centre. With 4 rows,
// v = 0.5 gives p = 1.5, halfway between rows 1 and 2. Needs at least one row.
irr::video::SColorf lookup(const std::vector<irr::video::SColor>& rows, float v) {
    const float p = v * static_cast<float>(rows.size()) - 0.5f;
    // Beyond the outer centres the end rows' colours hold, which also keeps rows[i + 1] in range
    // below.
    if (p <= 0.f) return irr::video::SColorf(rows.front());
    if (p >= static_cast<float>(rows.size() - 1)) return irr::video::SColorf(rows.back());
    const std::size_t i = static_cast<std::size_t>(p);
    const float f = p - static_cast<float>(i);
    const irr::video::SColorf a(rows[i]), b(rows[i + 1]);
    return irr::video::SColorf(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, 1.f);
}

// Checks only the candidates strictly between the two: the gradient is straight from one to the
// next, so its largest distance from the line falls on one of them. Neighbours pass untested. The
// v values must rise strictly, or f divides by zero.
bool linearWithin(const std::vector<Knot>& all, std::size_t from, std::size_t to, float tolerance) {
    const Knot& a = all[from];
    const Knot& b = all[to];
    for (std::size_t k = from + 1; k < to; ++k) {
        const float f = (all[k].v - a.v) / (b.v - a.v);
        const float off[] = {a.colour.r + (b.colour.r - a.colour.r) * f - all[k].colour.r,
                             a.colour.g + (b.colour.g - a.colour.g) * f - all[k].colour.g,
                             a.colour.b + (b.colour.b - a.colour.b) * f - all[k].colour.b};
        for (float o : off)
            if (std::fabs(o) * 255.f > tolerance) return false;
    }
    return true;
}

}  // namespace

// Greedy: from each kept knot it goes on to the last candidate before the straight line first
// fails. Greys 0, 10, 20, 30 with inset 0.01 and tolerance 1 give six candidates, of which v =
// 0.01, 0.125, 0.875 and 0.99 stay.
std::vector<Knot> columnKnots(const std::vector<irr::video::SColor>& rows, float inset, float tolerance) {
    std::vector<Knot> all;
    if (rows.empty()) return all;
    // Between the rows' centres the lookup is linear: the candidates are the two ends and the
    // centres between them.
    const float first = inset, last = 1.f - inset;
    all.push_back({first, lookup(rows, first)});
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const float v = (static_cast<float>(r) + 0.5f) / static_cast<float>(rows.size());
        // Strict on both sides: a centre that falls on an end would otherwise appear twice and
        // leave a span of no height.
        if (v > first && v < last) all.push_back({v, lookup(rows, v)});
    }
    all.push_back({last, lookup(rows, last)});
    std::vector<Knot> kept{all.front()};
    std::size_t from = 0;
    while (from + 1 < all.size()) {
        std::size_t to = from + 1;
        while (to + 1 < all.size() && linearWithin(all, from, to + 1, tolerance)) ++to;
        kept.push_back(all[to]);
        from = to;
    }
    return kept;
}

namespace {

// The colour is written before the scan, so it is a result only when this returns true.
bool oneColour(irr::video::IImage* image, irr::video::SColor& colour) {
    if (image == nullptr) return false;
    const irr::core::dimension2d<irr::u32> size = image->getDimension();
    if (size.Width == 0 || size.Height == 0) return false;
    colour = image->getPixel(0, 0);
    for (irr::u32 y = 0; y < size.Height; ++y)
        for (irr::u32 x = 0; x < size.Width; ++x)
            if (image->getPixel(x, y) != colour) return false;
    return true;
}

irr::video::SColor rounded(const irr::video::SColorf& c) {
    auto level = [](float f) { return static_cast<irr::u32>(std::lround(std::clamp(f, 0.f, 1.f) * 255.f)); };
    return irr::video::SColor(255, level(c.r), level(c.g), level(c.b));
}

}  // namespace

}  // namespace skygradient

std::unique_ptr<SkyGradient> SkyGradient::fromImages(irr::video::IImage* side, irr::video::IImage* top,
                                                     irr::video::IImage* bottom) {
    irr::video::SColor topColour, bottomColour;
    if (side == nullptr || !skygradient::oneColour(top, topColour) || !skygradient::oneColour(bottom, bottomColour))
        return nullptr;
    const irr::core::dimension2d<irr::u32> size = side->getDimension();
    if (size.Width == 0 || size.Height == 0) return nullptr;
    std::vector<irr::video::SColor> rows;
    for (irr::u32 y = 0; y < size.Height; ++y) {
        rows.push_back(side->getPixel(0, y));
        for (irr::u32 x = 1; x < size.Width; ++x)
            if (side->getPixel(x, y) != rows.back()) return nullptr;
    }
    // The engine's sky box insets its texture coordinates by a third of a texel of its width.
    const float inset = 1.f / (static_cast<float>(size.Width) * 1.5f);
    // One level of 255 off the lookup at most, before the colours are rounded to whole levels.
    const std::vector<skygradient::Knot> knots = skygradient::columnKnots(rows, inset, 1.f);

    std::unique_ptr<SkyGradient> sky(new SkyGradient());
    sky->rowsPerSide = knots.size();
    // The box's corners in x and z, round it and back to the first: side i runs from corner i to i + 1.
    const float corners[5][2] = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}, {-1.f, -1.f}};
    for (int side4 = 0; side4 < 4; ++side4) {
        // Each side stores its own corners, so edges shared by two sides appear twice and a side
        // is one block of 2 * rowsPerSide vertices.
        const irr::u16 base = static_cast<irr::u16>(sky->vertices.size());
        // A knot becomes a row of two vertices at one height and colour; v = 0.5 lands on y = 0,
        // level with the camera, whatever the inset.
        for (const skygradient::Knot& knot : knots) {
            // v = inset at the top edge (y = 1), 1 - inset at the bottom edge (y = -1).
            const float y = 1.f - 2.f * (knot.v - inset) / (1.f - 2.f * inset);
            const irr::video::SColor colour = skygradient::rounded(knot.colour);
            for (int end = 0; end < 2; ++end)
                sky->vertices.emplace_back(corners[side4 + end][0], y, corners[side4 + end][1], 0.f, 0.f, 0.f, colour,
                                           0.f, 0.f);
        }
        for (std::size_t k = 0; k + 1 < knots.size(); ++k) {
            const irr::u16 a = static_cast<irr::u16>(base + 2 * k), b = static_cast<irr::u16>(a + 1);
            const irr::u16 c = static_cast<irr::u16>(a + 2), d = static_cast<irr::u16>(a + 3);
            for (irr::u16 i : {a, b, d, a, d, c}) sky->indices.push_back(i);
        }
    }
    // The top goes first: cutBelow copies the four vertices right after the sides and leaves out
    // the last four.
    for (const auto& [y, colour] : {std::pair<float, irr::video::SColor>{1.f, topColour}, {-1.f, bottomColour}}) {
        const irr::u16 base = static_cast<irr::u16>(sky->vertices.size());
        for (int i = 0; i < 4; ++i)
            sky->vertices.emplace_back(corners[i][0], y, corners[i][1], 0.f, 0.f, 0.f, colour, 0.f, 0.f);
        for (irr::u16 i : {0, 1, 2, 0, 2, 3}) sky->indices.push_back(static_cast<irr::u16>(base + i));
    }
    irr::video::SMaterial& m = sky->material;
    m.MaterialType = irr::video::EMT_SOLID;
    m.Lighting = false;
    m.ZWriteEnable = false;
    // The camera stands inside the box, so no triangle may be dropped for its winding.
    m.BackfaceCulling = false;
    m.FogEnable = false;
    return sky;
}

bool SkyGradient::draw(irr::video::IVideoDriver* driver, irr::scene::ICameraSceneNode* camera,
                       irr::video::E_COMPARISON_FUNC depthTest, float coveredBelow) {
    if (driver == nullptr || camera == nullptr || camera->isOrthogonal() || indices.empty()) return false;
    irr::core::matrix4 world;
    world.setTranslation(camera->getAbsolutePosition());
    // Halfway between the near and the far plane, as the engine's sky box.
    const float distance = (camera->getNearValue() + camera->getFarValue()) * 0.5f;
    irr::core::matrix4 scale;
    scale.setScale(irr::core::vector3df(distance, distance, distance));
    // The scale applies first, then the move. With near 1 and far 1001 the box reaches 501 along
    // each axis and its corners lie about 868 away, still short of the far plane.
    driver->setTransform(irr::video::ETS_WORLD, world * scale);
    material.ZBuffer = static_cast<irr::u8>(depthTest);
    driver->setMaterial(material);
    const std::vector<irr::video::S3DVertex>* v = &vertices;
    const std::vector<irr::u16>* i = &indices;
    if (coveredBelow > 0.f) {
        cutBelow(coveredBelow, cutVertices, cutIndices);
        v = &cutVertices;
        i = &cutIndices;
    }
    driver->drawVertexPrimitiveList(v->data(), static_cast<irr::u32>(v->size()), i->data(),
                                    static_cast<irr::u32>(i->size() / 3), irr::video::EVT_STANDARD,
                                    irr::scene::EPT_TRIANGLES, irr::video::EIT_16BIT);
    return true;
}

void SkyGradient::cutBelow(float t, std::vector<irr::video::S3DVertex>& cutVertices,
                           std::vector<irr::u16>& cutIndices) const {
    // A side's point at height y, d across from the middle (1 to sqrt 2), lies -y / d down: all of
    // the side below -t sqrt 2 lies at least t down.
    const float cut = -t * std::sqrt(2.f);
    const std::size_t rows = rowsPerSide;
    // For t = 0.5 the cut is about -0.707: a tangent of 0.707 at mid-side and of 0.5 at a corner,
    // 1.414 away. From a t of about 0.707 on it reaches the bottom and the box is copied whole.
    // The size check guards the block offsets used below.
    if (!(cut > -1.f) || rows < 2 || vertices.size() != 4 * 2 * rows + 8) {
        cutVertices = vertices;
        cutIndices = indices;
        return;
    }
    cutVertices.clear();
    cutIndices.clear();
    for (std::size_t side = 0; side < 4; ++side) {
        const irr::video::S3DVertex* row = &vertices[side * 2 * rows];
        const irr::u16 base = static_cast<irr::u16>(cutVertices.size());
        std::size_t kept = 0;
        for (std::size_t k = 0; k < rows; ++k, ++kept) {
            if (row[2 * k].Pos.Y >= cut) {
                cutVertices.push_back(row[2 * k]);
                cutVertices.push_back(row[2 * k + 1]);
                continue;
            }
            // Between row k - 1 (at or above the cut; the top row is at 1) and row k.
            const irr::video::S3DVertex& above = row[2 * (k - 1)];
            // The share runs from 0 at the upper row to 1 at the lower, and getInterpolated
            // weights the colour it is called on by it. With rows at 0 and -1 and the cut at
            // -0.707, the lower row counts 0.707.
            const float share = (above.Pos.Y - cut) / (above.Pos.Y - row[2 * k].Pos.Y);
            const irr::video::SColor colour = row[2 * k].Color.getInterpolated(above.Color, share);
            for (int end = 0; end < 2; ++end) {
                irr::video::S3DVertex at = row[2 * k + end];
                at.Pos.Y = cut;
                at.Color = colour;
                cutVertices.push_back(at);
            }
            // Counts the row at the cut, as break skips the loop's own increment. Rows at 1, 0 and
            // -1 with a cut at -0.5 keep three rows, hence two quads.
            ++kept;
            break;
        }
        for (std::size_t k = 0; k + 1 < kept; ++k) {
            const irr::u16 a = static_cast<irr::u16>(base + 2 * k), b = static_cast<irr::u16>(a + 1);
            const irr::u16 c = static_cast<irr::u16>(a + 2), d = static_cast<irr::u16>(a + 3);
            for (irr::u16 i : {a, b, d, a, d, c}) cutIndices.push_back(i);
        }
    }
    // The top; the bottom lies wholly below the cut.
    const irr::u16 base = static_cast<irr::u16>(cutVertices.size());
    for (std::size_t k = 0; k < 4; ++k) cutVertices.push_back(vertices[4 * 2 * rows + k]);
    for (irr::u16 i : {0, 1, 2, 0, 2, 3}) cutIndices.push_back(static_cast<irr::u16>(base + i));
}
