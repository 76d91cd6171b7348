#pragma once
// The pictures and looks of the skin's buttons: ButtonTexture is one nine-slice image (corners
// keep their shape, edges and middle stretch), ButtonStyle the look of one kind of button in one
// colour mode.
#include <SColor.h>
#include <dimension2d.h>
#include <rect.h>

#include <string>

namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class Drawer2D;

class ButtonTexture {
public:
    // Loads path (passed to the driver as it is: callers make it absolute) through the driver's
    // texture cache; a file that does not load leaves a null texture, which draws nothing.
    // cornerShare: the part of the texture's width and height each corner takes, and the drawn
    // corner as a part of the target's smaller side; maxCornerShare: the largest drawn corner as a
    // part of the screen's smaller side.
    ButtonTexture(irr::video::IVideoDriver* driver, Drawer2D* drawer, const std::string& path, float cornerShare,
                  float maxCornerShare);

    // Draws the image so that it covers rect exactly, or with noInset so that its corners reach
    // out of rect by the corner size. Only colours[0] tints (null: opaque white).
    void drawButton(const irr::core::rect<int>& rect, const irr::core::rect<int>* clip,
                    const irr::video::SColor* colours, bool noInset);
    // The same pixels, with the part that shows the image's one-coloured inside (white, with any
    // alpha) filled plainly: cheaper for large boxes on a software rasteriser. Anything else is
    // drawn as drawButton draws it.
    void drawButtonPlainMiddle(const irr::core::rect<int>& rect, const irr::core::rect<int>* clip,
                               irr::video::SColor colour);

    irr::video::ITexture* getTexture() const { return texture; }
    float getCornerShare() const { return cornerShare; }
    float getMaxCornerShare() const { return maxCornerShare; }

    // The drawn corner size in pixels for rect on a screen of that size.
    int getCornerSize(const irr::core::rect<int>& rect, const irr::core::dimension2d<irr::u32>& screen) const;

private:
    irr::video::IVideoDriver* driver;
    Drawer2D* drawer;
    irr::video::ITexture* texture;
    float cornerShare;
    float maxCornerShare;
    // The image's one-coloured white inside: its alpha (-1: none; -2: not looked at yet) and the
    // band of texels around it.
    int insideAlpha = -2;
    int insideBand = 0;
    void measureInside();
};

class ButtonStyle {
public:
    enum Style {
        NINE_SLICE = 0,  // the skin's nine-slice button image tinted with the first colour
        STRETCHED = 1,   // the plain button image stretched over the rectangle, four corner colours
        GRADIENT = 2     // a plain rectangle with four corner colours, no image
    };

    ButtonStyle() = default;
    // colours: four corner colours (upper-left, upper-right, lower-left, lower-right) or null;
    // textColour: the text colour of engine buttons or null. The icon is not owned.
    ButtonStyle(ButtonStyle::Style kind, const irr::video::SColor* colours, irr::video::ITexture* icon,
                const irr::video::SColor* textColour, float rotation);

    Style style = NINE_SLICE;
    irr::video::SColor colors[4] = {};
    bool hasColors = false;
    irr::video::ITexture* icon = nullptr;
    irr::video::SColor textColor = irr::video::SColor(0);
    bool hasTextColor = false;
    float rotation = 0.f;  // degrees, of the icon
};

// Rounds half away from zero in single precision, as every pixel size of the skin does.
int roundSkinPixels(float value);
// The corner of a nine-slice picture drawn into rect: cornerShare of rect's smaller side, at most
// maxCornerShare of the screen's smaller side.
int nineSliceCornerSize(const irr::core::rect<int>& rect, const irr::core::dimension2d<irr::u32>& screen,
                        float cornerShare, float maxCornerShare);
