/*
 * Carries a gauge's picture from image file to screen: loadImage fetches a texture and measures
 * once which part of it is visible, and drawImage later shades only that part where the result is
 * the same. Image positions count from the corner of the square set by beginSquare, whereas texts
 * and failure flags are in screen coordinates and belong after endSquare. The list of measured
 * parts, the recorders, the cropping switch and the page's render target are state shared by the
 * whole program, with no locking here.
 */
#include "panels/GaugeDrawing.h"

#include <IFileSystem.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Context.h"
#include "common/IniFile.h"
#include "gui/Drawer2D.h"
#include "gui/Drawer2DCall.h"
#include "gui/FlexibleFont.h"
#include "core/IniEditor.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "common/flightMath.h"
#include "panels/IPanel.h"
#include "panels/PanelManager.h"

namespace gauge {

std::vector<TextDraw>* textRecorder = nullptr;
std::vector<FlagDraw>* flagRecorder = nullptr;
bool cropToCoverage = true;

namespace {

// The part of a gauge image that is not fully transparent, as shares of its size, with a margin
// that keeps the blurred edge of the smaller mipmap levels inside. Most pointers and needles
// cover a few percent of the dial-sized square they are drawn in; shading only this part draws
// the same picture, since fully transparent pixels leave the screen as it is.
struct Coverage {
    const irr::video::ITexture* texture = nullptr;
    irr::io::path name;  // a texture made later at the same address is not this one
    irr::core::rect<irr::f32> share;
};

// Texels of margin; enough for mipmap levels up to 2 (images drawn at a quarter of their size
// and larger), with trilinear filtering reaching into level 3.
constexpr int coverageMargin = 16;

// Entries are only ever appended, and an append may move the list's storage. A pointer from
// findCoverage therefore holds only until the next image is measured; drawImage uses it up within
// one call.
std::vector<Coverage>& coverages() {
    static std::vector<Coverage> list;
    return list;
}

// The stored texture pointer is compared but never dereferenced, so an entry may outlive its
// texture. Null means the image was not measured, and drawImage then draws it whole.
const Coverage* findCoverage(const irr::video::ITexture* texture) {
    for (const Coverage& c : coverages())
        if (c.texture == texture && c.name == texture->getName().getPath()) return &c;
    return nullptr;
}

// Measured once per image from its pixels; images without an alpha channel, or covered nearly
// to the edges, are drawn whole.
void measureCoverage(irr::video::ITexture* texture) {
    // Render targets are passed over because their pixels change after a measurement. The lookup
    // keeps the repeated loads of a preview from scanning the pixels again.
    if (!texture || texture->isRenderTarget() || findCoverage(texture)) return;
    // The scan below reads 32-bit pixels with alpha in the top byte, which holds for this format
    // only. Textures in other formats get no entry.
    if (texture->getColorFormat() != irr::video::ECF_A8R8G8B8) return;
    const irr::core::dimension2d<irr::u32> size = texture->getSize();
    const int w = static_cast<int>(size.Width);
    const int h = static_cast<int>(size.Height);
    if (w <= 0 || h <= 0) return;
    const auto* pixels = static_cast<const unsigned char*>(texture->lock(irr::video::ETLM_READ_ONLY));
    if (!pixels) return;
    // The pitch is the length of a row in bytes and can be more than 4 * w, so each row's start is
    // worked out from it and not from the width.
    const irr::u32 pitch = texture->getPitch();
    // The box starts inside out, so the first visible pixel sets all four edges. If x1 is still -1
    // after the scan, no pixel was visible.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const irr::u32* row = reinterpret_cast<const irr::u32*>(pixels + static_cast<std::size_t>(y) * pitch);
        for (int x = 0; x < w; ++x) {
            // Only an alpha of exactly 0 counts as empty; even an alpha of 1 widens the box, as
            // such a pixel still changes the screen a little.
            if ((row[x] >> 24) == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    texture->unlock();
    if (x1 < 0) {
        x0 = y0 = 0;  // nothing visible: an empty share would draw nothing at all
        x1 = y1 = 0;
    }
    x0 = std::max(0, x0 - coverageMargin);
    y0 = std::max(0, y0 - coverageMargin);
    // The + 1 turns the last visible column into an edge just past it. With w = 256 and visible
    // columns 100 to 119, x0 becomes 84 and x1 becomes 136, a share from 0.328 to 0.531; the
    // clamps keep the margin inside the image.
    x1 = std::min(w, x1 + 1 + coverageMargin);
    y1 = std::min(h, y1 + 1 + coverageMargin);
    Coverage c;
    c.texture = texture;
    c.name = texture->getName().getPath();
    c.share = irr::core::rect<irr::f32>(static_cast<irr::f32>(x0) / static_cast<irr::f32>(w),
                                        static_cast<irr::f32>(y0) / static_cast<irr::f32>(h),
                                        static_cast<irr::f32>(x1) / static_cast<irr::f32>(w),
                                        static_cast<irr::f32>(y1) / static_cast<irr::f32>(h));
    // Nearly whole: not worth the bookkeeping.
    if (c.share.getArea() > 0.8f) c.share = irr::core::rect<irr::f32>(0.f, 0.f, 1.f, 1.f);
    // Images to be drawn whole are entered too, with the full share, so that they are not measured
    // again at the next load.
    coverages().push_back(c);
}

// True only if the drawer maps the whole image upright onto the quad. With any other mapping the
// shares of a Coverage would pick the wrong part, so drawImage does not crop then. The corners run
// upper left, upper right, lower left, lower right, the same order as tc in drawImage.
bool hasDefaultTextureCoordinates(const Drawer2D* drawer) {
    static const irr::core::vector2d<irr::f32> corners[4] = {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}};
    const irr::core::vector2d<irr::f32>* tc = drawer->getTextureCoordinates();
    for (int i = 0; i < 4; ++i)
        if (tc[i] != corners[i]) return false;
    return true;
}

}  // namespace

// A null result needs no check before drawing, since drawImage leaves such a layer out. Measuring
// belongs here, as drawImage only looks the coverage up.
irr::video::ITexture* loadImage(Context* context, const std::string& relativePath) {
    irr::IrrlichtDevice* device = context->getIrrlichtDevice();
    const std::string path = context->getPath(relativePath);
    // Asking the driver for a missing file logs an error on every call, and previews build their
    // gauge every frame.
    if (!device->getFileSystem()->existFile(path.c_str())) return nullptr;
    irr::video::ITexture* texture = device->getVideoDriver()->getTexture(path.c_str());
    measureCoverage(texture);
    return texture;
}

// The caller's rect is changed in place, so that the later steps, flags and texts included, work
// with the square and not with the panel's original rectangle.
void beginSquare(irr::video::IVideoDriver* driver, irr::core::rect<int>& rect) {
    rect = makeQuadratic(rect);
    driver->setViewPort(rect);
}

// Without this step the texts and flags that follow, given in screen coordinates, would still be
// subject to the gauge's viewport.
void endSquare(irr::video::IVideoDriver* driver) {
    const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
    driver->setViewPort(irr::core::rect<int>(0, 0, static_cast<int>(screen.Width), static_cast<int>(screen.Height)));
}

irr::video::ITexture* pageTarget = nullptr;

// Neither the colour nor the depth buffer is cleared, because the panels drawn earlier into the
// page must survive the switch back.
void restoreRenderTarget(irr::video::IVideoDriver* driver) {
    driver->setRenderTarget(pageTarget, false, false);
}

void drawImage(Drawer2D* drawer, irr::video::ITexture* texture, irr::core::vector2d<irr::f32> pos,
               irr::core::dimension2d<irr::f32> size, irr::f32 rotation, irr::core::vector2d<irr::f32> pivot) {
    // Without its picture a layer is left out: an untextured quad would cover the layers below
    // with a solid block.
    if (!texture || !drawer) {
        // The recorder gets the placement even though nothing is drawn, so a missing image file
        // does not change the sequence of recorded calls. The call's texture is left at its
        // default.
        if (Drawer2D::recorder) {
            Drawer2DCall call;
            call.pos = pos;
            call.size = size;
            call.rotation = rotation;
            call.pivot = pivot;
            if (drawer) call.color = drawer->getColor(0);
            Drawer2D::recorder->record(call);
        }
        return;
    }
    // Only the covered part of the image, where that draws the same pixels: the drawer's texture
    // coordinates are the whole image and the image is not shrunk past the mipmap levels the
    // margin allows for.
    const Coverage* coverage = cropToCoverage && !Drawer2D::recorder ? findCoverage(texture) : nullptr;
    const irr::core::dimension2d<irr::u32> texels = texture->getSize();
    // The size test allows cropping down to a quarter of the image's size: a 512-texel image is
    // cropped at 128 pixels but drawn whole at 100, since 4 * 100 is below 512. Smaller mipmap
    // levels blur further than the margin reaches, and the crop would cut off a visible edge.
    if (!coverage || coverage->share.getArea() >= 1.f || !hasDefaultTextureCoordinates(drawer) ||
        4.f * size.Width < static_cast<irr::f32>(texels.Width) ||
        4.f * size.Height < static_cast<irr::f32>(texels.Height)) {
        drawer->draw(texture, pos, size, rotation, pivot);
        return;
    }
    const irr::core::rect<irr::f32>& s = coverage->share;
    const irr::f32 sw = s.getWidth();
    const irr::f32 sh = s.getHeight();
    const irr::core::vector2d<irr::f32> tc[4] = {{s.UpperLeftCorner.X, s.UpperLeftCorner.Y},
                                                 {s.LowerRightCorner.X, s.UpperLeftCorner.Y},
                                                 {s.UpperLeftCorner.X, s.LowerRightCorner.Y},
                                                 {s.LowerRightCorner.X, s.LowerRightCorner.Y}};
    // The same pivot point of the image, now as a share of the covered part.
    const irr::core::vector2d<irr::f32> partPivot((pivot.X - s.UpperLeftCorner.X) / sw,
                                                  (pivot.Y - s.UpperLeftCorner.Y) / sh);
    // Size and pivot have to change together to keep the picture in place. For a share from
    // 0.328125 to 0.53125 and a width of 512, the part is 104 pixels wide and a pivot of 0.5
    // becomes 0.846, which is 88 pixels from the part's left edge; uncropped, that edge also lies
    // 256 - 168 = 88 pixels from the pivot. The new pivot can fall outside 0 to 1 when the turning
    // point lies in a transparent area.
    drawer->draw(texture, pos, irr::core::dimension2d<irr::f32>(size.Width * sw, size.Height * sh), rotation,
                 partPivot, tc);
}

// Only the size of the square is used, not its position, so the viewport must already be set to
// it. Centre and size are cut to whole pixels separately: a 401-pixel square has its centre at
// 200, and at the default fraction the image is 336 pixels wide.
void drawCentred(Drawer2D* drawer, irr::video::ITexture* texture, const irr::core::rect<int>& square, irr::f32 rotation,
                 irr::f32 fraction, irr::core::vector2d<irr::f32> offset) {
    const int w = square.getWidth();
    const int h = square.getHeight();
    const irr::f32 cx = static_cast<irr::f32>(static_cast<int>(0.5 * w));
    const irr::f32 cy = static_cast<irr::f32>(static_cast<int>(0.5 * h));
    const irr::f32 dw = static_cast<irr::f32>(static_cast<int>(fraction * static_cast<irr::f32>(w)));
    const irr::f32 dh = static_cast<irr::f32>(static_cast<int>(fraction * static_cast<irr::f32>(h)));
    drawImage(drawer, texture, irr::core::vector2d<irr::f32>(cx + offset.X, cy + offset.Y),
              irr::core::dimension2d<irr::f32>(dw, dh), rotation, irr::core::vector2d<irr::f32>(0.5f, 0.5f));
}

void drawFullSquare(Drawer2D* drawer, irr::video::ITexture* texture, const irr::core::rect<int>& square) {
    drawImage(drawer, texture, irr::core::vector2d<irr::f32>(0.f, 0.f),
              irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(square.getWidth()),
                                               static_cast<irr::f32>(square.getHeight())),
              0.f, irr::core::vector2d<irr::f32>(0.f, 0.f));
}

// Without a skin the frame is drawn.
bool drawsFrame(Context* context) {
    return !(context->skin && context->skin->getMode() == Skin::MODERN_DARK);
}

void drawFrame(Context* context, irr::video::ITexture* frame, const irr::core::rect<int>& square) {
    if (!drawsFrame(context)) return;
    drawFullSquare(context->getDrawer(), frame, square);
}

std::wstring formatValue(double value) {
    std::wstring text;
    formatValue(value, text);
    return text;
}

// NaN and both infinities give "---". Otherwise the sign is judged after rounding: -0.04 is
// printed as "-0.0" and shown as "0.0", while -0.06 stays "-0.1".
void formatValue(double value, std::wstring& out) {
    out.clear();
    if (!std::isfinite(value)) {
        out.append(L"---");
        return;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    // A value that rounds to zero from below reads as a plain zero.
    const char* text = std::strcmp(buffer, "-0.0") == 0 ? buffer + 1 : buffer;
    // The decimal separator of snprintf follows the C locale, so a comma is turned into a point to
    // give the same text everywhere.
    for (const char* c = text; *c; ++c) out.push_back(*c == ',' ? L'.' : static_cast<wchar_t>(*c));
}

void drawText(irr::gui::IGUIFont* font, const std::wstring& text, const irr::core::rect<int>& position,
              irr::video::SColor colour, const irr::core::rect<int>* clip) {
    if (!font) return;
    if (auto* scalable = dynamic_cast<FlexibleFont*>(font))
        scalable->draw(text.c_str(), position, colour, false, false, clip);
    else
        font->draw(irr::core::stringw(text.c_str()), position, colour, false, false, clip);
}

namespace {
// The far edges are the near ones plus the full size, so halving an odd size loses no pixel: a
// width of 7 runs from c.X - 3 to c.X + 4. A text larger than rect is not shrunk but stands out on
// both sides.
irr::core::rect<int> centredIn(const irr::core::dimension2d<irr::u32>& size, const irr::core::rect<int>& rect) {
    const int w = static_cast<int>(size.Width);
    const int h = static_cast<int>(size.Height);
    const irr::core::vector2d<int> c = rect.getCenter();
    return irr::core::rect<int>(c.X - w / 2, c.Y - h / 2, c.X - w / 2 + w, c.Y - h / 2 + h);
}
}  // namespace

// Recording comes before the font check, and the entry holds the rectangle asked for, not the
// smaller one the text finally takes up.
void drawCentredText(irr::gui::IGUIFont* font, const std::wstring& text, const irr::core::rect<int>& rect,
                     irr::video::SColor colour) {
    if (textRecorder) textRecorder->push_back(TextDraw{text, rect, colour});
    if (!font) return;
    const irr::core::dimension2d<irr::u32> size = font->getDimension(text.c_str());
    drawText(font, text, centredIn(size, rect), colour, nullptr);
}

void drawCentredText(FlexibleFont* font, const std::wstring& text, const irr::core::rect<int>& rect,
                     irr::video::SColor colour) {
    if (textRecorder) textRecorder->push_back(TextDraw{text, rect, colour});
    if (!font) return;
    const irr::core::dimension2d<irr::u32> size = font->getDimension(text.c_str());
    font->draw(text.c_str(), centredIn(size, rect), colour, false, false);
}

// The clip only limits the drawing: the text is still centred in rect, and the recorded entry does
// not mention the clip.
void drawCentredText(FlexibleFont* font, const std::wstring& text, const irr::core::rect<int>& rect,
                     irr::video::SColor colour, const irr::core::rect<int>& clip) {
    if (textRecorder) textRecorder->push_back(TextDraw{text, rect, colour});
    if (!font) return;
    const irr::core::dimension2d<irr::u32> size = font->getDimension(text.c_str());
    font->draw(text.c_str(), centredIn(size, rect), colour, false, false, &clip);
}

// Null when there is no GUI environment, skin or font; the drawing functions here that take a font
// accept that and draw nothing.
irr::gui::IGUIFont* defaultFont(Context* context) {
    irr::gui::IGUIEnvironment* gui = context->getIrrlichtDevice()->getGUIEnvironment();
    if (!gui || !gui->getSkin()) return nullptr;
    return gui->getSkin()->getFont(irr::gui::EGDF_DEFAULT);
}

bool hasSource(SensorManager* sensors, ISensorData::Type type) {
    return sensors && sensors->hasCurrentData(type);
}

// The record comes back as its base type. The currentRecord template casts it, so a record of an
// unexpected class ends up as null, just like no data.
ISensorData* currentData(SensorManager* sensors, ISensorData::Type type) {
    return sensors ? sensors->currentRecord(type) : nullptr;
}

// The factor 0.7071 is one over the square root of 2, the side of a square inscribed in a circle
// of diameter 1. For a 400-pixel gauge at the origin that gives 0.8393 * 0.7071 * 400, cut to 237
// pixels, spanning 82 to 319 each way.
irr::core::rect<int> dialFlagArea(const irr::core::rect<int>& square) {
    // The square inside the round dial, so the cross ends on the dial and not on the bezel.
    const int w = static_cast<int>(dialFraction * 0.70710678f * static_cast<float>(square.getWidth()));
    const int h = static_cast<int>(dialFraction * 0.70710678f * static_cast<float>(square.getHeight()));
    const irr::core::vector2d<int> c(square.UpperLeftCorner.X + static_cast<int>(0.5 * square.getWidth()),
                                     square.UpperLeftCorner.Y + static_cast<int>(0.5 * square.getHeight()));
    return irr::core::rect<int>(c.X - w / 2, c.Y - h / 2, c.X - w / 2 + w, c.Y - h / 2 + h);
}

// The flag is recorded before the early return, so a recorder sees it even for an empty area or
// without a device.
void drawFailureFlag(Context* context, const irr::core::rect<int>& area, const std::wstring& label) {
    if (flagRecorder) flagRecorder->push_back(FlagDraw{label, area});
    const int w = area.getWidth();
    const int h = area.getHeight();
    if (w <= 0 || h <= 0 || !context || !context->getIrrlichtDevice()) return;
    irr::video::IVideoDriver* driver = context->getIrrlichtDevice()->getVideoDriver();
    const irr::video::SColor red(0xFFFF0000);
    const irr::video::SColor black(0xFF000000);

    // Each bar is a bundle of lines moved across its direction: sideways for a steep bar,
    // up and down for a flat one.
    const int thickness = std::max(2, std::min(w, h) / 20);
    const bool flat = w > h;
    const irr::core::vector2d<int> a = area.UpperLeftCorner;
    const irr::core::vector2d<int> b = area.LowerRightCorner;
    // The bundle is symmetric about the diagonal. An area of 237 by 237 has a thickness of 11 and
    // gets 11 lines, from -5 to 5; the least thickness of 2 gives 3 lines.
    for (int i = -thickness / 2; i <= thickness / 2; ++i) {
        const irr::core::vector2d<int> step = flat ? irr::core::vector2d<int>(0, i) : irr::core::vector2d<int>(i, 0);
        driver->draw2DLine(a + step, b + step, red);
        driver->draw2DLine(irr::core::vector2d<int>(a.X, b.Y) + step, irr::core::vector2d<int>(b.X, a.Y) + step, red);
    }

    // The box follows the area's width but never exceeds the area's height or width. For 237 by
    // 237 it is 52 high and 145 wide; a wide, low area limits it to its own height.
    const int boxHeight = std::max(1, std::min(h, static_cast<int>(0.22 * w)));
    const int boxWidth = std::min(w, static_cast<int>(2.8 * boxHeight));
    const irr::core::vector2d<int> c = area.getCenter();
    const irr::core::rect<int> box(c.X - boxWidth / 2, c.Y - boxHeight / 2, c.X - boxWidth / 2 + boxWidth,
                                   c.Y - boxHeight / 2 + boxHeight);
    // Drawn after the bars, so the black box hides their crossing and the label stands on a plain
    // ground.
    driver->draw2DRectangle(black, box);
    driver->draw2DRectangleOutline(box, red);
    const int margin = std::max(1, boxHeight / 8);
    const irr::core::rect<int> inner(box.UpperLeftCorner.X + margin, box.UpperLeftCorner.Y + margin,
                                     box.LowerRightCorner.X - margin, box.LowerRightCorner.Y - margin);
    if (FlexibleFont* scalable = context->getFlexibleFont()) {
        // The margin is at least one pixel on every side, so a box up to 2 pixels high has no
        // inside left. The label is then left out, while cross and box stay.
        if (inner.getWidth() > 0 && inner.getHeight() > 0)
            scalable->drawWithOptimalScale(irr::core::stringw(label.c_str()), red, inner, &box, false);
    } else if (irr::gui::IGUIFont* font = defaultFont(context)) {
        // The engine font cannot be fitted to the box, so the label keeps its own size, centred
        // and cut at the box's edges.
        font->draw(irr::core::stringw(label.c_str()), box, red, true, true, &box);
    }
}

void addLookKey(Context* context, PictureKey& key) {
    // A missing skin is entered as -1 so that the key still has a value in this place. The skin's
    // address follows, which tells apart two skins with the same mode.
    key.add(context->skin ? static_cast<int>(context->skin->getMode()) : -1);
    key.add(context->skin);
    key.add(defaultFont(context));
    // The scale is added besides the address because a font object can stay the same while its
    // scale changes, and the texts then look different. A missing font is entered as null, without
    // scales.
    auto addFont = [&](FlexibleFont* font) {
        key.add(font);
        if (!font) return;
        key.add(font->getDefaultScale().X);
        key.add(font->getDefaultScale().Y);
    };
    addFont(context->getFlexibleFont());
    addFont(context->panelManager ? context->panelManager->getFlexibleFont() : nullptr);
}

// keys, defaults and types must each hold at least count entries; labels may be null, which gives
// empty labels.
bool runSettingsForm(Context* context, IniFile* ini, const std::string& section, int count, std::string* keys,
                     std::string* labels, std::string* defaults, CommonIniEditor::ValueType* types) {
    // A negative count would make the array allocations below fail.
    if (count < 0) count = 0;
    // The form takes over arrays made with new[]; the caller's arrays stay the caller's.
    std::string* formKeys = new std::string[count];
    std::string* formLabels = new std::string[count];
    std::string* formDefaults = new std::string[count];
    CommonIniEditor::ValueType* formTypes = new CommonIniEditor::ValueType[count];
    for (int i = 0; i < count; ++i) {
        formKeys[i] = keys[i];
        formLabels[i] = labels ? labels[i] : std::string();
        formDefaults[i] = defaults[i];
        formTypes[i] = types[i];
    }
    IniEditor* form = new IniEditor(context, section, count, formKeys, formLabels, formDefaults, formTypes, nullptr);
    const bool confirmed = runIniEditorForm(context, form, ini, true);
    // The form is deleted only after its loop has ended and the answer is stored. The four copied
    // arrays are not deleted here, since they passed to the form.
    delete form;
    return confirmed;
}

// With a count of 2 it writes "Sensor0" and "Sensor1"; with 0, as the G-meter does, only
// "SensorCount". Keys with higher numbers already in the section stay as they are.
void writeSensorKeys(IniFile* ini, const std::string& section, int count) {
    ini->set(section, "SensorCount", std::to_string(count));
    for (int i = 0; i < count; ++i) ini->set(section, "Sensor" + std::to_string(i), "-1");
}

}  // namespace gauge
