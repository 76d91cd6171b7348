#pragma once
// The steps every image-stack gauge shares: loading its images, the gauge square and its
// viewport, the three image placements, value texts and the modal settings-form loop of the
// factories that have a form. Every image a gauge draws goes through drawImage, so a test can
// record the placements (Drawer2D::recorder) instead of reading pixels.
#include <SColor.h>
#include <dimension2d.h>
#include <rect.h>
#include <vector2d.h>

#include <string>
#include <vector>

#include "fusion/ISensorData.h"
#include "gui/CommonIniEditor.h"

namespace irr {
namespace gui {
class IGUIFont;
}
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class Context;
class Drawer2D;
class FlexibleFont;
class IniFile;
class PictureKey;
class SensorManager;

namespace gauge {

// Share of the gauge square that a centred dial image covers (512 of 610 pixels).
constexpr float dialFraction = 0.839344262295082f;

// One text drawn by drawCentredText: the text, the rectangle it was centred in (screen
// coordinates), its colour.
struct TextDraw {
    std::wstring text;
    irr::core::rect<int> rect;
    irr::video::SColor colour;
    // Where a gauge fits the text itself (the engine gauges): its lines as drawn and the
    // rectangle they were centred in; empty while nothing was drawn.
    std::wstring shown = {};
    irr::core::rect<int> shownIn = {};
};

// While non-null, every drawCentredText appends its text here (tests), also without a font.
extern std::vector<TextDraw>* textRecorder;

// The texture of "media/<name>" resolved through the context; null when it cannot be loaded.
irr::video::ITexture* loadImage(Context* context, const std::string& relativePath);

// Replaces rect by the largest square centred in it and sets the viewport to it.
void beginSquare(irr::video::IVideoDriver* driver, irr::core::rect<int>& rect);
// The viewport back to the whole screen.
void endSquare(irr::video::IVideoDriver* driver);

// The render target the page is being drawn into (the page picture cache), null for the screen.
// A gauge that draws into a texture of its own goes back to it afterwards (restoreRenderTarget),
// not to the screen.
extern irr::video::ITexture* pageTarget;
void restoreRenderTarget(irr::video::IVideoDriver* driver);

// Off: drawImage shades the whole quad of every image, also where its picture is fully
// transparent (the reference of the tests).
extern bool cropToCoverage;

// Draws one image: the texture's quad with its point pivot (a share of the size) at pos, turned
// by rotation degrees. A null texture is not drawn, but a recorder (Drawer2D::recorder) sees it
// as a draw of no texture. Only the part of the quad that the picture covers is shaded (see
// cropToCoverage), except while a recorder is set: it sees the whole image placed.
void drawImage(Drawer2D* drawer, irr::video::ITexture* texture, irr::core::vector2d<irr::f32> pos,
               irr::core::dimension2d<irr::f32> size, irr::f32 rotation, irr::core::vector2d<irr::f32> pivot);
// Pivot (0.5, 0.5) at (int(0.5 W), int(0.5 H)) of the square, size fraction × the square's
// size (truncated to whole pixels), plus an offset in pixels.
void drawCentred(Drawer2D* drawer, irr::video::ITexture* texture, const irr::core::rect<int>& square,
                 irr::f32 rotation, irr::f32 fraction = dialFraction,
                 irr::core::vector2d<irr::f32> offset = irr::core::vector2d<irr::f32>(0.f, 0.f));
// Pivot (0, 0) at (0, 0), the square's size, no rotation.
void drawFullSquare(Drawer2D* drawer, irr::video::ITexture* texture, const irr::core::rect<int>& square);
// Whether drawFrame draws anything: every skin mode but "Modern Dark".
bool drawsFrame(Context* context);
// "media/gauge_back_alpha.png" as a full-square image, except in the skin mode "Modern Dark".
void drawFrame(Context* context, irr::video::ITexture* frame, const irr::core::rect<int>& square);

// One digit after the decimal point, fixed notation ("1.0", "-0.5"); never "-0.0".
std::wstring formatValue(double value);
// The same into out, whose storage is reused: no allocation once it is large enough.
void formatValue(double value, std::wstring& out);
// The text at the position with the font's defaults, cut at clip (null: not cut); with the
// program's scalable font no engine string is made.
void drawText(irr::gui::IGUIFont* font, const std::wstring& text, const irr::core::rect<int>& position,
              irr::video::SColor colour, const irr::core::rect<int>* clip);
// The text centred both ways in rect with the engine font or the scalable font.
void drawCentredText(irr::gui::IGUIFont* font, const std::wstring& text, const irr::core::rect<int>& rect,
                     irr::video::SColor colour = irr::video::SColor(0xFFFFFFFF));
void drawCentredText(FlexibleFont* font, const std::wstring& text, const irr::core::rect<int>& rect,
                     irr::video::SColor colour = irr::video::SColor(0xFFFFFFFF));
// The same, cut at clip.
void drawCentredText(FlexibleFont* font, const std::wstring& text, const irr::core::rect<int>& rect,
                     irr::video::SColor colour, const irr::core::rect<int>& clip);
// The skin's default font of the device's GUI environment.
irr::gui::IGUIFont* defaultFont(Context* context);

// Adds to key what every gauge's picture depends on besides its own values: the skin mode and
// the fonts of texts and failure flags, with their scales.
void addLookKey(Context* context, PictureKey& key);

// ---- Values without a source ----
// A value whose sensor has nothing current (no sensor, nothing measured yet, a receiver gone
// silent) is never shown as a reading: the gauge leaves out what would show it (needle, pointer,
// card, text) and draws a failure flag over the area where it would stand. A gauge showing
// several values flags each in its own area; where one value makes the whole face, the flag
// covers the dial.

// Whether the default sensor of the type has current data; false without a sensor manager.
bool hasSource(SensorManager* sensors, ISensorData::Type type);
// The sensor manager's current record of the type (SensorManager::currentRecord), else null;
// also null without a sensor manager: what every panel reads a value from.
ISensorData* currentData(SensorManager* sensors, ISensorData::Type type);
template <class Record>
Record* currentRecord(SensorManager* sensors, ISensorData::Type type) {
    return dynamic_cast<Record*>(currentData(sensors, type));
}

// One failure flag drawn: the value's short name and the area the cross spans (screen
// coordinates).
struct FlagDraw {
    std::wstring label;
    irr::core::rect<int> area;
};

// While non-null, every drawFailureFlag appends its flag here (tests).
extern std::vector<FlagDraw>* flagRecorder;

// The flag area of a round gauge: the square inscribed in its dial, for the gauge square
// (screen coordinates).
irr::core::rect<int> dialFlagArea(const irr::core::rect<int>& square);

// A red cross from corner to corner of the area and, in a black box at its middle, the value's
// short name in red ("ATT", "ALT", "HDG", "IAS", "VS", "TRN", "SLIP", "G"). Screen coordinates:
// the viewport must be the whole screen.
void drawFailureFlag(Context* context, const irr::core::rect<int>& area, const std::wstring& label);

// The modal settings form of a gauge factory on the section: runs the form's frame loop until
// it closes and returns whether the user confirmed it (the form has then written its fields).
// The arrays stay the caller's; the form works on copies.
bool runSettingsForm(Context* context, IniFile* ini, const std::string& section, int count, std::string* keys,
                     std::string* labels, std::string* defaults, CommonIniEditor::ValueType* types);

// The sensor keys a gauge's setup leaves in its section: "SensorCount" = count and
// "Sensor<i>" = "-1" (the default sensor) for each of them. No gauge reads them back.
void writeSensorKeys(IniFile* ini, const std::string& section, int count);

}  // namespace gauge
