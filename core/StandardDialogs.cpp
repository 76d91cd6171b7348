/*
 * Builds the small windows and texts that dialogs share, and answers for features that are not
 * there yet. The window builder takes its sizes from the screen and the skin's font, hands back
 * the window and handles no events itself. The not-available answer goes to the log first and to a
 * message box second, so it leaves a trace without a GUI as well. No state is kept between calls.
 */
#include "core/StandardDialogs.h"

#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cwchar>

#include "common/utf8.h"
#include "core/Logger.h"
#include "gui/CMBox.h"

// Walks the tree depth first and compares pointers only, so element itself is never dereferenced;
// a null element gives false.
bool findGUIElement(irr::gui::IGUIElement* root, irr::gui::IGUIElement* element) {
    if (!root) return false;
    if (root == element) return true;
    for (irr::gui::IGUIElement* child : root->getChildren())
        if (findGUIElement(child, element)) return true;
    return false;
}

irr::gui::IGUIElement* addInputDialog(irr::gui::IGUIEnvironment* gui, const wchar_t* caption, const wchar_t* label,
                                      const wchar_t* text, bool modal, bool withCancel, int editId, int okId,
                                      int cancelId) {
    using irr::core::rect;
    if (!gui || !gui->getVideoDriver()) return nullptr;
    const irr::core::dimension2d<irr::u32> screen = gui->getVideoDriver()->getScreenSize();
    const int W = static_cast<int>(screen.Width);
    const int H = static_cast<int>(screen.Height);
    irr::gui::IGUISkin* skin = gui->getSkin();
    irr::gui::IGUIFont* font = skin ? skin->getFont(irr::gui::EGDF_DEFAULT) : nullptr;
    if (!font) font = gui->getBuiltInFont();
    // The rows hang on this text height: at 20 pixels the prompt spans 10 to 90 and the edit box
    // 110 to 134.
    const int fh = font ? static_cast<int>(font->getDimension(L"OK").Height) : 0;
    const int w = static_cast<int>(0.75 * W);
    const int h = static_cast<int>(0.5 * H);
    const auto x = [w](double share) { return static_cast<int>(share * w); };

    // Centred across, but its middle lies a third of the way down: a 1000 x 900 screen gives w =
    // 750 and h = 450, so the window spans 125 to 875 and 75 to 525.
    irr::gui::IGUIWindow* window = gui->addWindow(rect<int>(W / 2 - w / 2, H / 3 - h / 2, W / 2 + w / 2, H / 3 + h / 2),
                                                  modal, caption, nullptr, -1);
    if (window->getCloseButton()) window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);

    irr::gui::IGUIStaticText* prompt = gui->addStaticText(
        label ? label : L"", rect<int>(x(0.025), 10, x(0.975), 4 * fh + 10), false, true, window, -1, false);
    prompt->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
    gui->addEditBox(text ? text : L"", rect<int>(x(0.025), 5 * fh + 10, x(0.975), 6 * fh + 14), true, window, editId);
    const int buttonTop = static_cast<int>(0.8 * h);
    if (withCancel) gui->addButton(rect<int>(x(0.025), buttonTop, x(0.45), h - 10), window, cancelId, L"Cancel");
    gui->addButton(rect<int>(x(0.55), buttonTop, x(0.975), h - 10), window, okId, L"Ok");
    return window;
}

std::wstring getHumanReadableTime(std::uint64_t seconds, bool showDays) {
    const std::uint64_t days = seconds / 86400;
    std::uint64_t hours = (seconds % 86400) / 3600;
    const std::uint64_t minutes = (seconds % 3600) / 60;
    const std::uint64_t secs = seconds % 60;
    std::wstring result;
    if (showDays && days > 0) {
        result = std::to_wstring(days) + L"d ";
    } else {
        // The days go back into the hours here: 90061 seconds read 25:01:01 without showDays and
        // 1d 01:01:01 with it.
        hours += days * 24;
    }
    wchar_t clock[64];
    // swprintf takes the room in wide characters, not bytes, hence the division.
    std::swprintf(clock, sizeof clock / sizeof clock[0], L"%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(hours), static_cast<unsigned long long>(minutes),
                  static_cast<unsigned long long>(secs));
    return result + clock;
}

std::wstring notAvailableYetText(const std::wstring& feature) {
    return feature + L": this feature is not available in this version yet.";
}

irr::gui::IGUIElement* showNotAvailableYet(irr::IrrlichtDevice* device, const std::wstring& feature) {
    const std::wstring text = notAvailableYetText(feature);
    logLine(convertWStringToUtf8String(text));
    if (device == nullptr || device->getGUIEnvironment() == nullptr) return nullptr;
    return new CMBox(device, text, 0.75f, 0.75f, L"OK", nullptr, -1, -1, true);
}
