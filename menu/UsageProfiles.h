#pragma once
// The usage profiles (what the maps show for a kind of flying) and the chart colour styles as the
// whole program names them and the preview picture of each combination. What each profile sets
// in the maps and the record of the chosen profile are in panels/UsageProfileOptions.h, where
// the map panels reach them too.
#include <rect.h>

#include <string>

#include "chart/IChartElementRenderer.h"
#include "panels/IPanel.h"
#include "panels/UsageProfileOptions.h"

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

// Picture names under media/, indexed by style * 5 + profile.
extern const char* const previews[styleCount * profileCount];

}  // namespace usageprofiles

// "Custom", "UL/Glider", "VFR", "IFR", "IFR high"; "" for any other value.
std::string optSettingsToString(IPanel::OptimizedSettings profile);

// The preview picture of the combination, or null (out of range, or the picture is missing).
irr::video::ITexture* getPreviewTex(Context* context, IChartElementRenderer::Style2D style,
                                    IPanel::OptimizedSettings profile);

// A text word-wrapped to the rectangle's width in the skin's font and button-text colour, a child
// of the window filling the rectangle; lines too many for its height are drawn a little smaller.
irr::gui::IGUIElement* createFittingText(irr::gui::IGUIEnvironment* environment, const std::wstring& text,
                                         irr::core::rect<int> rectangle, irr::gui::IGUIWindow* window);
