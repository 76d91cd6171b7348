#include "menu/UsageProfiles.h"

#include <irrlicht.h>

#include <cstring>

#include "common/IniFile.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "gui/BeautifulGUIText.h"
#include "gui/WordWrap.h"

using namespace irr;

namespace usageprofiles {

const char* const previews[styleCount * profileCount] = {
    "screen3.png",  "screen5.png",  "screen6.png",  "screen7.png",  "screen7.png",
    "screen8.png",  "screen9.png",  "screen10.png", "screen11.png", "screen11.png",
    "screen12.png", "screen13.png", "screen14.png", "screen15.png", "screen15.png",
};

}  // namespace usageprofiles

std::string optSettingsToString(IPanel::OptimizedSettings profile) {
    switch (static_cast<int>(profile)) {
        case 0:
            return "Custom";
        case 1:
            return "UL/Glider";
        case 2:
            return "VFR";
        case 3:
            return "IFR";
        case 4:
            return "IFR high";
        default:
            return "";
    }
}

video::ITexture* getPreviewTex(Context* context, IChartElementRenderer::Style2D style,
                               IPanel::OptimizedSettings profile) {
    const int s = static_cast<int>(style);
    const int p = static_cast<int>(profile);
    // Negative values come only from a damaged file; they are as far out of range as 3 or 5.
    if (s < 0 || s >= usageprofiles::styleCount || p < 0 || p >= usageprofiles::profileCount) return nullptr;
    if (context == nullptr || context->device == nullptr) return nullptr;
    const std::string path =
        context->getPath(std::string("media/") + usageprofiles::previews[s * usageprofiles::profileCount + p]);
    io::IFileSystem* files = context->device->getFileSystem();
    // A missing picture is no error: the preview stays empty (and the engine logs nothing).
    if (files != nullptr && !files->existFile(path.c_str())) return nullptr;
    return context->device->getVideoDriver()->getTexture(path.c_str());
}

gui::IGUIElement* createFittingText(gui::IGUIEnvironment* environment, const std::wstring& text,
                                    core::rect<int> rectangle, gui::IGUIWindow* window) {
    gui::IGUISkin* skin = environment->getSkin();
    gui::IGUIFont* font = skin != nullptr ? skin->getFont() : nullptr;
    const double width = static_cast<double>(std::max(0, rectangle.getWidth()));
    auto wrapAt = [&](double scale) {
        return font != nullptr ? makeWordWrappedText(text, static_cast<unsigned>(width / scale), font, true, true)
                               : text;
    };
    // Lines that do not fit the height are made a little smaller (wrapped anew to the wider measure)
    // rather than cut, down to three quarters of the font's size, where they stay readable.
    constexpr double smallest = 0.75;
    double scale = 1.0;
    std::wstring wrapped = wrapAt(scale);
    while (font != nullptr && scale > smallest &&
           static_cast<double>(font->getDimension(wrapped.c_str()).Height) * scale > rectangle.getHeight()) {
        scale = std::max(smallest, scale - 0.05);
        wrapped = wrapAt(scale);
    }
    const video::SColor colour = skin != nullptr ? skin->getColor(gui::EGDC_BUTTON_TEXT) : video::SColor(255, 0, 0, 0);
    auto* element = new BeautifulGUIText(wrapped.c_str(), colour, 0.0f, nullptr, false, false, environment, 1.0f, -1,
                                         static_cast<float>(scale), nullptr, window, rectangle);
    return element;
}
