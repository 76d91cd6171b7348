#pragma once
// The usage profiles (what the maps show for a kind of flying) and the chart colour styles as the
// whole program names them, the preview picture of each combination, what each profile sets in
// the 2D map and the 3D view (as data, read by those panels), and the record of the chosen
// profile in "data/preferences.ini".
#include <rect.h>

#include <string>

#include "chart/IChartElementRenderer.h"
#include "panels/IPanel.h"

namespace irr {
namespace gui {
class IGUIElement;
class IGUIEnvironment;
class IGUIWindow;
}  // namespace gui
namespace video {
class ITexture;
}
}  // namespace irr
class Context;

namespace usageprofiles {

// Profiles 0 to 4; 5 is what "data/preferences.ini" stores while nothing was chosen.
constexpr int profileCount = 5;
constexpr int noProfileChosen = 5;
constexpr int styleCount = 3;
constexpr int noStyleChosen = 3;

// The file the preferences dialog and setProfilePreference share, relative to the application.
constexpr const char* preferencesFile = "data/preferences.ini";

// Picture names under media/, indexed by style * 5 + profile.
extern const char* const previews[styleCount * profileCount];

// One display option of a map panel and its value for profiles 1 to 4 (index profile - 1).
struct ProfileOption {
    const char* key;
    bool value[4];
};
// The 24 options of the 2D map and the 10 of the 3D view; profile 0 restores the panel's own
// configured values instead.
extern const ProfileOption map2DOptions[24];
extern const ProfileOption map3DOptions[10];
// The 2D map's background chart type that profiles other than 0 select under style 2.
constexpr int autoBackgroundType = 4;

// The value of an option for the profile; false for an unknown key or a profile outside 1..4.
bool profileOptionValue(const ProfileOption* table, int count, const std::string& key, int profile);

}  // namespace usageprofiles

// "Custom", "UL/Glider", "VFR", "IFR", "IFR high"; "" for any other value.
std::string optSettingsToString(IPanel::OptimizedSettings profile);

// The preview picture of the combination, or null (out of range, or the picture is missing).
irr::video::ITexture* getPreviewTex(Context* context, IChartElementRenderer::Style2D style,
                                    IPanel::OptimizedSettings profile);

// Records the profile as "settings" in data/preferences.ini, keeping the other keys; nothing is
// applied. False (and logged) when the file could not be saved.
bool setProfilePreference(Context* context, IPanel::OptimizedSettings profile);

// A text word-wrapped to the rectangle's width in the skin's font and button-text colour, a child
// of the window filling the rectangle.
irr::gui::IGUIElement* createFittingText(irr::gui::IGUIEnvironment* environment, const std::wstring& text,
                                         irr::core::rect<int> rectangle, irr::gui::IGUIWindow* window);
