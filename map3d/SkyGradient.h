#pragma once
// The 3D view's sky box drawn from vertex colours. The sky's images are a gradient from the zenith
// to the nadir on the four sides (every row one colour) and one colour each on top and bottom:
// a software rasteriser pays for the filtered texture lookup at every sky pixel, while the same
// gradient comes out of colours at the rows where it bends, interpolated in between. The box has
// the engine's sky box's place and size (around the camera, halfway between its near and far
// plane) and its texture coordinates' inset of a third of a texel, so the pictures agree within a
// level or two.
#include <irrlicht.h>

#include <memory>
#include <vector>

namespace skygradient {

// A height on a side image, as its texture coordinate v (0 at the top row's upper edge), and the
// colour a bilinear lookup with clamped edges finds there.
struct Knot {
    float v = 0.f;
    irr::video::SColorf colour;
};

// The knots from v = inset to v = 1 - inset of a column of row colours (top row first) between
// which the lookup's colour, interpolated linearly, strays by at most `tolerance` levels of 255
// in any channel; the first and last knot at the two ends.
std::vector<Knot> columnKnots(const std::vector<irr::video::SColor>& rows, float inset, float tolerance);

}  // namespace skygradient

class SkyGradient {
public:
    // Null unless every row of `side` is one colour and `top` and `bottom` are one colour each.
    static std::unique_ptr<SkyGradient> fromImages(irr::video::IImage* side, irr::video::IImage* top,
                                                   irr::video::IImage* bottom);

    // Draws the box around the active camera of a perspective view, with the given depth test and
    // no depth writes; false (nothing drawn) for an orthogonal camera. With coveredBelow > 0, the
    // directions more than that tangent of depression below the horizontal, which something drawn
    // before is known to cover, are left out where whole rows of the box allow (see cutBelow).
    bool draw(irr::video::IVideoDriver* driver, irr::scene::ICameraSceneNode* camera,
              irr::video::E_COMPARISON_FUNC depthTest, float coveredBelow = -1.f);

    std::size_t triangleCount() const { return indices.size() / 3; }

    // The box without what lies below depression tangent t: the sides cut at the height below which
    // every point of them lies at least that far down (at their corners, sqrt 2 across from the
    // middle), their colour there interpolated between the rows on either side; no bottom. The box
    // whole when the cut would reach the bottom.
    void cutBelow(float t, std::vector<irr::video::S3DVertex>& cutVertices, std::vector<irr::u16>& cutIndices) const;

private:
    std::vector<irr::video::S3DVertex> vertices;
    std::vector<irr::u16> indices;
    // Per side, the vertices of its rows (two each, top row first); then top and bottom, four each.
    std::size_t rowsPerSide = 0;
    std::vector<irr::video::S3DVertex> cutVertices;
    std::vector<irr::u16> cutIndices;
    irr::video::SMaterial material;
};
