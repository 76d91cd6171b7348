#pragma once
// One flight value under its label: the label fills the upper half of the panel, the value the
// lower half, each scaled to fit. The value is read afresh every frame from the sensors, the
// current procedure, the chart and the terrain; a value without a current source reads "n/A".
#include <SColor.h>

#include <string>

#include "panels/IPanel.h"
#include "panels/IPanelFactory.h"

namespace irr {
class IrrlichtDevice;
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class ButtonTexture;
class Context;
class Drawer2D;
class SensorManager;

// The nine-slice background ("media/onesegment.png") the one-value and glide information panels
// share in the skin modes Dark and Light. Every panel that is not a preview holds a reference
// from its construction to its destruction; the texture is made by the first render that needs
// it and freed when the last holder goes, so destroying one panel never takes it from another.
namespace oneSegment {
void hold();
void release();
// The texture, made when there is none (the log says so); null without a context.
ButtonTexture* get(Context* context);
// How often the texture was made in this process (tests).
int creations();
}  // namespace oneSegment

class OneSegmentPanel : public IPanel {
public:
    enum SegmentType {
        HEADING = 0,
        BEARING = 1,
        ETE = 2,
        ETA = 3,
        DISTANCE = 4,
        NEXTWPT = 5,
        GROUNDSPEED = 6,
        ALTITUDE = 7,
        UTC = 8,
        DATE = 9,
        POSITION = 10,
        SATCOUNT = 11,
        PRESSURE_INSIDE = 12,
        PRESSURE_OUTSIDE = 13,
        TEMPERATURE_INSIDE = 14,
        TEMPERATURE_OUTSIDE = 15,
        PRESSURE_ALTITUDE = 16,
        ALTITUDE_AGL = 17
    };
    static constexpr int typeCount = 18;
    // The names stored under "Type", in enumeration order.
    static const char* const typeNames[typeCount];
    // The settings form of a one-value panel.
    static const wchar_t* const setupSpec;

    OneSegmentPanel(Context* context, irr::video::SColor colour, SegmentType type, bool drawRightBorder,
                    bool drawBottomBorder, bool preview);
    ~OneSegmentPanel() override;

    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    // Its texts change a few times a second at most: the picture is kept while they stay.
    bool pictureKey(const irr::core::rect<int>& rect, PictureKey& key) override;
    // In the skin mode Modern Dark the panel fills its rectangle with its colour, and draws its
    // separators on the rectangle's far edges, one pixel beyond it.
    bool opaquePicture(const irr::core::rect<int>& rect) const override;
    irr::core::rect<int> pictureArea(const irr::core::rect<int>& rect) const override;
    void renderPreview(irr::core::rect<int> rect) override;
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return "OneSegmentPanel"; }

    // The label and the value the panel shows now.
    void calcTexts(std::wstring& label, std::wstring& value) const;
    // The boxes of the label and the value inside the panel rectangle; Modern Dark insets them.
    static void textBoxes(const irr::core::rect<int>& panel, bool modernDark, irr::core::rect<int>& labelBox,
                          irr::core::rect<int>& valueBox);
    // "HH:MM:SS" of seconds; hours are not limited to a day.
    static std::wstring clockText(long long seconds);
    // The UTC time of day ete seconds after h:m:s, "HH:MM:SS".
    static std::wstring etaText(long long ete, int h, int m, int s);

    SegmentType getType() const { return type; }
    irr::video::SColor getColour() const { return colour; }

private:
    Context* context;
    Drawer2D* drawer;
    SensorManager* sensors;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    irr::video::SColor colour;
    SegmentType type;
    bool drawRightBorder;
    bool drawBottomBorder;
    bool preview;
    // Kept between frames so a frame allocates nothing once the texts have their length.
    mutable std::wstring label, value;
};

class OneSegmentPanelFactory : public IPanelFactory {
public:
    explicit OneSegmentPanelFactory(Context* context);

    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "OneSegmentPanel"; }
    void renderPreview(irr::core::rect<int> rect) override;

    irr::video::SColor getColour() const { return colour; }
    OneSegmentPanel::SegmentType getType() const { return type; }
    bool getDrawRightBorder() const { return drawRightBorder; }
    bool getDrawBottomBorder() const { return drawBottomBorder; }

private:
    irr::video::SColor colour{255, 0, 0, 128};
    OneSegmentPanel::SegmentType type = OneSegmentPanel::HEADING;
    bool drawRightBorder = false;
    bool drawBottomBorder = false;
};
