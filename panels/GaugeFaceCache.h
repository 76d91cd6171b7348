#pragma once
// The layers of a gauge that do not move (dial, bezel, frame, scales), drawn once per gauge size
// into a texture and from then on drawn as that one texture, so a frame shades each of their
// pixels once, from a texture at its own size, instead of every layer again.
//
// The layers are composed in the texture with premultiplied colour, so that the one texture drawn
// over whatever lies below gives the same picture as the layers drawn one by one: a first pass
// writes the colour channels with the layers' own blending, a second the coverage (alpha) with
// "source plus what the source leaves of the destination".
#include <SMaterial.h>
#include <rect.h>

#include <cstdint>

namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class Drawer2D;

namespace gauge {

class FaceCache {
public:
    FaceCache(irr::video::IVideoDriver* driver, Drawer2D* drawer);
    ~FaceCache();
    FaceCache(const FaceCache&) = delete;
    FaceCache& operator=(const FaceCache&) = delete;

    // Draws the layers at the square; the viewport must be the square (gauge::beginSquare), and
    // drawLayers draws them in its pixels, as it would every frame. key stands for whatever else
    // decides their look (skin mode, tints): a new key or a new size draws them again. The first
    // frame at a size draws them straight away (a gauge made for one frame, such as a preview,
    // never costs a texture); from the second on they come from the texture. Without render
    // targets, while caching is off or while a test records the placements, every frame draws them.
    template <typename DrawLayers>
    void draw(const irr::core::rect<int>& square, std::uint64_t key, DrawLayers&& drawLayers) {
        switch (prepare(square, key)) {
        case Step::Live:
            drawLayers();
            return;
        case Step::Record:
            beginPass(0);
            drawLayers();
            beginPass(1);
            drawLayers();
            endRecording();
            break;
        case Step::Cached:
            break;
        }
        drawCached();
    }

    // The texture holding the layers; null before they were recorded (tests).
    irr::video::ITexture* texture() const { return target; }

    // Off: every gauge draws every layer every frame (the reference of the tests).
    static bool enabled;

private:
    enum class Step { Live, Record, Cached };
    Step prepare(const irr::core::rect<int>& square, std::uint64_t key);
    void beginPass(int pass);
    void endRecording();
    void drawCached();

    irr::video::IVideoDriver* driver;
    Drawer2D* drawer;
    irr::video::ITexture* target = nullptr;
    bool unavailable = false;   // the driver cannot render into a texture of the size
    int width = 0, height = 0;  // of the recorded layers, or of the last frame drawn straight away
    std::uint64_t recordedKey = 0;
    bool recorded = false;
    irr::core::rect<int> viewport;  // the square on screen, while recording
    irr::video::SMaterial saved;    // the drawer's material, while recording or drawing
};

}  // namespace gauge
