#pragma once
// The attitude calibration screen of a GDL 90 AHRS: roll and pitch offsets in degrees with a live
// attitude indicator, and how the device's geometric altitude is read. Built hidden with the
// sensor, shown by GDL90Sensor::OnCalibrate; the values live in the sensor only.
#include <rect.h>

#include <string>

namespace irr {
namespace gui {
class IGUIButton;
class IGUIComboBox;
class IGUIEditBox;
class IGUIElement;
class IGUIWindow;
}  // namespace gui
}  // namespace irr
class Context;
class GDL90Sensor;
class GUI;

class GDL90CalibrationScreen {
public:
    // The texts of the altitude interpretations 0 (Auto), 1 (MSL) and 2 (WGS84 Ellipsoid).
    static const wchar_t* const interpretationLabels[3];

    // Builds the window from "media/GUI/gdl90Calib.gui", hidden.
    GDL90CalibrationScreen(Context* context, GDL90Sensor* sensor);
    ~GDL90CalibrationScreen();
    GDL90CalibrationScreen(const GDL90CalibrationScreen&) = delete;
    GDL90CalibrationScreen& operator=(const GDL90CalibrationScreen&) = delete;

    // The value in fixed notation with one decimal ("2.0"); a null box is left alone.
    static void putInEditBox(irr::gui::IGUIEditBox* box, double value);
    // An offset box's text as degrees: a text that does not start with a finite number gives 0.
    static double readEditBox(const wchar_t* text);

    // Builds the screen again for the current screen size, hidden.
    void rebuild();

    // The element of the definition with that id, or null.
    irr::gui::IGUIElement* getElement(const std::string& id) const;
    irr::gui::IGUIWindow* getWindow() const { return window; }
    // Where the attitude indicator is drawn while the screen is shown.
    irr::core::rect<int> getAttitudeRect() const { return attitudeRect; }
    // The address bgetonline opens; empty when none is configured (the button is then hidden).
    const std::string& getProductPage() const { return productPage; }

private:
    friend class GDL90Sensor;

    void build();
    void removeScreen();
    // Shows the window over everything else with bcancel as the back button.
    void show();
    // Hides the window and gives the back button and the focus back.
    void hide();

    Context* context;
    GDL90Sensor* sensor;
    std::string productPage;
    GUI* gui = nullptr;
    irr::gui::IGUIWindow* window = nullptr;
    irr::gui::IGUIEditBox* eroll = nullptr;
    irr::gui::IGUIEditBox* epitch = nullptr;
    irr::gui::IGUIButton* brollplus = nullptr;
    irr::gui::IGUIButton* brollminus = nullptr;
    irr::gui::IGUIButton* bpitchplus = nullptr;
    irr::gui::IGUIButton* bpitchminus = nullptr;
    irr::gui::IGUIComboBox* calt = nullptr;
    irr::gui::IGUIButton* bgetonline = nullptr;
    irr::gui::IGUIButton* bcancel = nullptr;
    irr::gui::IGUIButton* bok = nullptr;
    irr::core::rect<int> attitudeRect;
    irr::gui::IGUIButton* previousBackButton = nullptr;
};
