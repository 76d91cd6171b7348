#pragma once
// The device's own battery: a battery picture filled to the charge level and coloured from red
// through yellow to green, or one bar per battery when a sensor reports several. A tap tells the
// status, the measured rate and the time until full or empty.
#include <SColor.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "panels/IPanel.h"
#include "panels/IPanelFactory.h"
#include "fusion/ISensor.h"

namespace irr {
class IrrlichtDevice;
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class Context;
class Drawer2D;

// One step of a colour scale.
struct ColorStep {
    irr::video::SColor colour;
    float value;
};

// The colour at x on a scale of steps sorted by value: the first colour up to the first value,
// the last beyond the last, linear in every channel (rounded, halves up) in between.
template <std::size_t N>
irr::video::SColor interpolateColor(const ColorStep (&steps)[N], float x) {
    static_assert(N > 0, "a colour scale needs a step");
    if (!(x > steps[0].value)) return steps[0].colour;  // also NaN: the lowest colour
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const ColorStep& a = steps[i];
        const ColorStep& b = steps[i + 1];
        if (a.value <= x && x <= b.value) {
            float t = b.value > a.value ? (x - a.value) / (b.value - a.value) : 1.f;
            t = t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
            const auto mix = [t](irr::u32 ca, irr::u32 cb) {
                return static_cast<irr::u32>(
                    std::floor(static_cast<float>(ca) * (1.f - t) + static_cast<float>(cb) * t + 0.5f));
            };
            return irr::video::SColor(
                mix(a.colour.getAlpha(), b.colour.getAlpha()), mix(a.colour.getRed(), b.colour.getRed()),
                mix(a.colour.getGreen(), b.colour.getGreen()), mix(a.colour.getBlue(), b.colour.getBlue()));
        }
    }
    return steps[N - 1].colour;
}

class BatteryPanel : public IPanel {
public:
    BatteryPanel(Context* context, bool fillBackground);

    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    void renderPreview(irr::core::rect<int> rect) override { render(rect); }
    bool processEvent(irr::SEvent event) override;
    std::string getName() override { return "BatteryPanel"; }

    // Red at 0.2, yellow at 0.5, green at 1.0.
    static const ColorStep colourSteps[3];
    // The fill colour of the picture looks: red up to 0.2, yellow at 0.5, green from 0.8.
    static irr::video::SColor pictureFillColour(double fill);

    // One coloured bar of the "Modern Dark" look.
    struct Bar {
        irr::core::rect<int> area;
        irr::video::SColor colour;
    };
    // The bars inside the battery rectangle, one per level, stacked top to bottom; a battery
    // with an entry in warnings takes its warning colour instead of the scale colour.
    static std::vector<Bar> modernBars(const irr::core::rect<int>& battery, const std::vector<float>& levels,
                                       const std::vector<ISensor::WarningLevel>& warnings);
    // The same into bars, whose storage is reused.
    static void modernBars(const irr::core::rect<int>& battery, const std::vector<float>& levels,
                           const std::vector<ISensor::WarningLevel>& warnings, std::vector<Bar>& bars);
    // The battery rectangles of the two looks inside the panel rectangle.
    static irr::core::rect<int> pictureBatteryRect(const irr::core::rect<int>& panel);
    static irr::core::rect<int> modernBatteryRect(const irr::core::rect<int>& panel);

    // The message box text. state: 0 unknown, 1 discharging, 2 not discharging. rate: fill
    // fraction per second, null before two samples; ageMinutes: age of the newest sample.
    static std::wstring statusText(int state, double fill, const double* rate, double ageMinutes);

private:
    void renderPictureLook(const irr::core::rect<int>& rect, int state, double fill, const std::vector<float>& levels,
                           bool hideUnknown);
    void renderModernLook(const irr::core::rect<int>& rect, int state, double fill, const std::vector<float>& levels,
                          const std::vector<ISensor::WarningLevel>& warnings, bool hideUnknown);
    bool hideUnknown() const;

    Context* context;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    Drawer2D* drawer;
    bool fillBackground;
    // Kept between frames, so a frame allocates nothing: the bars and the one level of the
    // battery fill.
    std::vector<Bar> bars;
    std::vector<float> fillLevel;
    irr::core::rect<int> tapArea;

    irr::video::ITexture* chargingPicture;
    irr::video::ITexture* fillPicture;
    irr::video::ITexture* glossPicture;
    irr::video::ITexture* bodyPicture;
    irr::video::ITexture* unknownSymbol;
    irr::video::ITexture* modernOutline;
    irr::video::ITexture* modernCharging;
};

class BatteryPanelFactory : public IPanelFactory {
public:
    explicit BatteryPanelFactory(Context* context) : IPanelFactory(context) {}

    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "BatteryPanel"; }
    void renderPreview(irr::core::rect<int> rect) override;

    bool getFillBackground() const { return fillBackground; }

private:
    bool fillBackground = false;
};
