#pragma once
// Glide information for gliding flight: the glide ratio planned with (on a button that opens a
// small dialog for another one), the ratio achieved over the last 30 s, the altitudes at which the
// aircraft would arrive over the current procedure's location at either ratio, and the average
// vertical speed.
#include <SColor.h>

#include <climits>
#include <deque>
#include <string>

#include "panels/IPanel.h"
#include "panels/IPanelFactory.h"

namespace irr {
namespace gui {
class IGUIButton;
class IGUIEditBox;
class IGUIElement;
class IGUIEnvironment;
}  // namespace gui
namespace video {
class IVideoDriver;
}
}  // namespace irr
namespace units {
class UnitConverter;
}
class Context;
class Drawer2D;

// Samples of one value over time, averaged over a window ending now.
class SampleHistory {
public:
    SampleHistory(double minimumInterval, double maximumAge) : minimumInterval(minimumInterval), maximumAge(maximumAge) {}
    // Appends (value, now) when empty or the newest sample is at least the minimum interval old,
    // then drops samples older than the maximum age.
    void add(double value, double now);
    // The time-weighted mean over [now - window, now]: samples older than the window are dropped
    // first; the oldest left counts from the window's start, samples are joined by straight lines
    // and the newest holds until now. 0 without samples.
    double average(double now, double window);
    size_t size() const { return samples.size(); }

private:
    struct Sample {
        double value, time;
    };
    std::deque<Sample> samples;
    double minimumInterval, maximumAge;
};

class GlideInfoPanel : public IPanel {
public:
    GlideInfoPanel(Context* context, irr::video::SColor colour);
    ~GlideInfoPanel() override;

    void OnPageChange() override;
    void render(irr::core::rect<int> rect) override;
    bool processEvent(irr::SEvent event) override;
    std::string getName() override { return "GlideInfo"; }
    void OnProcedureChanged() override {}
    void OnHideGUI() override;

    // The four value texts for the ratio in use, the distance to the location (m), the altitude
    // (m; 0 for either: no arrival altitudes), the averaged speeds (m/s) and whether the vertical
    // speed is current; units null: metres and metres per second.
    struct Values {
        std::wstring current;      // A: the ratio achieved
        std::wstring arrivalUsed;  // B: arrival altitude at the ratio in use
        std::wstring arrivalNow;   // C: arrival altitude at the ratio achieved
        std::wstring verticalSpeed;  // D
    };
    static Values calcValues(int ratioInUse, double distance, double altitude, double groundSpeed,
                             double verticalSpeed, bool verticalSpeedCurrent, const units::UnitConverter* units);
    // The same into v, reusing the storage of its texts.
    static void calcValuesInto(Values& v, int ratioInUse, double distance, double altitude, double groundSpeed,
                               double verticalSpeed, bool verticalSpeedCurrent, const units::UnitConverter* units);

    // The value texts the last frame drew.
    const Values& getShownValues() const { return values; }
    int getEnteredRatio() const { return enteredRatio; }
    // The ratio the panel plans with: the entered one, else the current aircraft's (rounded).
    int ratioInUse() const;
    irr::gui::IGUIButton* getRatioButton() const { return ratioButton; }
    irr::gui::IGUIButton* getOkButton() const { return okButton; }
    irr::gui::IGUIButton* getCancelButton() const { return cancelButton; }
    irr::gui::IGUIEditBox* getEditBox() const { return editBox; }
    irr::gui::IGUIElement* getDialog() const { return dialog; }

private:
    Context* context;
    Drawer2D* drawer;
    irr::video::IVideoDriver* driver;
    irr::gui::IGUIEnvironment* env;
    irr::gui::IGUIButton* ratioButton = nullptr;
    irr::gui::IGUIButton* okButton = nullptr;
    irr::gui::IGUIButton* cancelButton = nullptr;
    irr::gui::IGUIEditBox* editBox = nullptr;
    irr::gui::IGUIElement* dialog = nullptr;
    irr::video::SColor colour;
    irr::video::SColor textColour;
    int enteredRatio = 0;
    // The texts of the last frame and the ratio the button shows, kept between frames.
    Values values;
    int shownRatio = INT_MIN;
    SampleHistory verticalSpeeds{0.1, 60.0};
    SampleHistory groundSpeeds{0.1, 60.0};
};

class GlideInfoPanelFactory : public IPanelFactory {
public:
    explicit GlideInfoPanelFactory(Context* context) : IPanelFactory(context) {}
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "GlideInfoPanel"; }
    void renderPreview(irr::core::rect<int> rect) override;
    irr::video::SColor getColour() const { return colour; }

private:
    irr::video::SColor colour{255, 0, 0, 128};
};
