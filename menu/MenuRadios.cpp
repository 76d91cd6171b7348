// The radios window: which use each receiver of the active radio manager serves.
#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIListBox.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstdlib>

#include "common/IniFile.h"
#include "common/TextHelpers.h"
#include "common/flightMath.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/Skin.h"
#include "menu/Menu.h"
#include "panels/PanelManager.h"
#include "sensors/radio/IRadioManager.h"
#include "sensors/SensorManager.h"

namespace {
// These values are both the row numbers of listUsage and the indexes into the plans table in
// updateRadios. Reordering one of the three without the others would switch the receivers to a
// different use than the one selected.
enum UsageEntry { OFF = 0, ADSB_UAT = 1, ADSB = 2, ILS = 3, ADSB_LOC = 4, LOC = 5 };

std::wstring mhzText(uint64_t hz) {
    return roundToString<wchar_t>(static_cast<double>(hz) / 1e6, 3);
}

// The edit box's MHz in whole Hz; unreadable text and negative values read as 0.
uint64_t editHz(irr::gui::IGUIEditBox* edit) {
    // The box may be absent from the window's definition; a missing box then counts as frequency
    // 0.
    if (edit == nullptr) return 0;
    const std::string text = convertWStringToUtf8String(edit->getText());
    char* end = nullptr;
    const double mhz = std::strtod(text.c_str(), &end);
    // An end pointer that has not moved means that no number was found. The finite test rejects
    // "inf" and "nan", which strtod accepts as numbers.
    if (end == text.c_str() || !std::isfinite(mhz) || mhz <= 0.0) return 0;
    // Rounded, not truncated: a decimal such as 110.3 has no exact binary form, and cutting off
    // the fraction could lose one hertz.
    return static_cast<uint64_t>(std::llround(mhz * 1e6));
}
}  // namespace

// Creates the window and its elements from a definition file, then looks the elements up by name
// and keeps pointers to them. An element the definition lacks gives a null pointer, which is why
// the later code tests them before use.
void Menu::buildRadiosWindow() {
    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(), context->getPath("media/GUI/radios.gui"), definition);
    radiosWindow = addWindowForRatio(guiEnvironment, &definition,
                                     irr::core::rect<int>(0, topBarBottom, screenWidth, barTop), false, nullptr, -1);
    keep(radiosWindow);
    if (auto* window = dynamic_cast<irr::gui::IGUIWindow*>(radiosWindow)) {
        window->setDrawTitlebar(false);
        window->getCloseButton()->setVisible(false);
    }
    // Remembered as the place to which the window returns each time it is opened.
    radiosRect = radiosWindow->getRelativePosition();
    const int w = radiosRect.getWidth();
    const int h = radiosRect.getHeight();
    radiosGUI = new GUI(guiEnvironment, &definition, irr::core::rect<int>(0, 0, w, h), radiosWindow, false);
    editFreq = static_cast<irr::gui::IGUIEditBox*>(radiosGUI->getElement("editFreq"));
    if (editFreq != nullptr) editFreq->setID(-2);
    listUsage = static_cast<irr::gui::IGUIListBox*>(radiosGUI->getElement("listUsage"));
    if (listUsage != nullptr) {
        listUsage->setItemHeight(context->recommendedButtonHeight);
        // The order must match UsageEntry.
        for (const wchar_t* item :
             {L"Off", L"ADS-B 1090 + 978 Mhz", L"ADS-B 1090 Mhz", L"ILS (LOC+GS)", L"ADS-B 1090 Mhz + LOC", L"LOC"})
            listUsage->addItem(item);
    }
    butHelp = radiosGUI->getElement("butHelp");
    radiosOk = radiosGUI->getElement("bok");
    if (radiosOk != nullptr) radiosOk->setID(styleId("confirmation"));
    // In the same order as the step sizes in onRadiosButton: three that raise the frequency, then
    // three that lower it, each from the smallest to the largest step.
    const char* steps[6] = {"bp", "bpp", "bppp", "bm", "bmm", "bmmm"};
    for (int i = 0; i < 6; ++i) freqSteps[i] = radiosGUI->getElement(steps[i]);
    outsideCloseWindows.push_back(radiosWindow);
    radiosWindow->setVisible(false);
}

// Opens the window with the receivers' present use selected. Closing it is not a cancel: the
// selection is applied first, just as with the confirmation button.
void Menu::toggleRadiosWindow() {
    if (radiosWindow->isVisible()) {
        updateRadios();
        radiosWindow->setVisible(false);
        return;
    }
    hideGUIWindowsExcept(radiosWindow, radiosRect);
    IRadioManager* radios = context->sensorManager->getActiveRadioManager();
    const int n = radios != nullptr ? radios->getRadioCount() : 0;
    if (n <= 0) {
        // The window must not stay open without receivers to set; a message box takes its place.
        radiosWindow->setVisible(false);
        auto* box = new CMBox(device, L"Error: No radios connected (Mirvak required).", 0.75f, 0.75f, L"Ok",
                              L"Get the Mirvak online", -1, styleId("confirmation"), true, irr::gui::EGUIA_UPPERLEFT,
                              irr::gui::EGUIA_UPPERLEFT);
        noRadiosBox = box;
        return;
    }
    const int u0 = radios->getUsedCapability(0);
    // With a single receiver the second use counts as 0, which leads to the branches that look at
    // receiver 0 alone.
    const int u1 = n >= 2 ? radios->getUsedCapability(1) : 0;
    // Puts a receiver's frequency into the box. It is called only for a receiver tuned to a
    // localizer; otherwise the box keeps the text it had.
    auto setFreq = [&](int receiver) {
        if (editFreq != nullptr) editFreq->setText(mhzText(radios->getUsedFrequency(receiver)).c_str());
    };
    // Works back from the receivers' uses to a list row. The second receiver is looked at first,
    // since its use tells the combined modes apart; the first one decides only if the second has
    // none. Receiver 1 on the glide slope, for instance, selects ILS whatever receiver 0 does.
    int entry = OFF;
    if (u1 == IRadioManager::UAT_978) {
        entry = ADSB_UAT;
        if (u0 == IRadioManager::ILS_LOCALIZER) setFreq(0);
    } else if (u1 == IRadioManager::ILS_GLIDESLOPE) {
        entry = ILS;
        if (u0 == IRadioManager::ILS_LOCALIZER) setFreq(0);
    } else if (u1 == IRadioManager::ILS_LOCALIZER) {
        entry = ADSB_LOC;
        // Takes the localizer frequency from receiver 0 if that one is on a localizer as well,
        // else from receiver 1.
        setFreq(u0 == IRadioManager::ILS_LOCALIZER ? 0 : 1);
    } else if (u1 != 0) {
        entry = OFF;
        if (u0 == IRadioManager::ILS_LOCALIZER) setFreq(0);
    } else if (u0 == IRadioManager::ADSB_1090) {
        entry = ADSB;
    } else if (u0 == IRadioManager::ILS_LOCALIZER) {
        entry = LOC;
        setFreq(0);
    }
    if (listUsage != nullptr) listUsage->setSelected(entry);
}

// Applies the selected row and the typed frequency to the receivers. Problems are reported in a
// message box and end the call before a receiver is changed.
void Menu::updateRadios() {
    const uint64_t f = editHz(editFreq);
    const int sel = listUsage != nullptr ? listUsage->getSelected() : -1;
    IRadioManager* radios = context->sensorManager->getActiveRadioManager();
    const int n = radios != nullptr ? radios->getRadioCount() : 0;
    if (n <= 0) {
        messageBox(L"Error: No radio available.", L"OK", nullptr);
        return;
    }
    // One row for each list entry: the number of receivers it needs, the message shown, and the
    // use of the first two receivers. A fixed flag means that the receiver gets its built-in
    // frequency, 1090 MHz for the first and 978 MHz for the second, instead of the typed one.
    struct Plan {
        int minimum;
        const wchar_t* toast;
        IRadioManager::ReceiverCapability use0;
        bool fixed0;
        IRadioManager::ReceiverCapability use1;
        bool fixed1;
    };
    using R = IRadioManager;
    static const Plan plans[6] = {
        {1, L"Turning off Radios ...", R::OFF, false, R::OFF, false},
        {2, L"Switching to ADS-B 1090 + 978 Mhz ...", R::ADSB_1090, true, R::UAT_978, true},
        {1, L"Switching to ADS-B 1090 Mhz ...", R::ADSB_1090, true, R::OFF, false},
        {2, L"Switching to ILS (LOC+GS) ...", R::ILS_LOCALIZER, false, R::ILS_GLIDESLOPE, false},
        {2, L"Switching to ADS-B 1090 Mhz + LOC ...", R::ADSB_1090, true, R::ILS_LOCALIZER, false},
        {1, L"Switching to LOC ...", R::ILS_LOCALIZER, false, R::OFF, false},
    };
    // The range is tested before plans is indexed; a missing list or no selection arrives here as
    // -1.
    if (sel < 0 || sel > 5 || n < plans[sel].minimum) {
        messageBox(L"Error: Probably not enough radios available.", L"OK", nullptr);
        return;
    }
    const Plan& plan = plans[sel];
    context->panelManager->setMessage(&radioMessageOwner,
                                      std::wstring(plan.toast) + L"\nThis may take a few seconds ...",
                                      IScreenServices::GREY, 10000);
    // Draws the message now, because the receiver calls below run in this same call and would
    // otherwise delay it until they are done.
    renderAllStuffForMsgs(context);
    uint64_t f1 = f;
    if (sel == ILS) {
        // The user types the localizer frequency and the paired glide slope frequency is derived
        // from it. A result of 0 means that there is no pair, and the receivers are then left
        // alone.
        f1 = getGlideSlopeFrequency(f);
        if (f1 == 0) {
            messageBox(L"Error: Invalid localizer frequency.", L"OK", nullptr);
            return;
        }
    }
    // Goes over all receivers, not just the two a plan describes: a third or later one is switched
    // off so that it does not keep an earlier use.
    for (int i = 0; i < n; ++i) {
        if (i == 0)
            radios->setUsedReceiverCapability(0, plan.use0, plan.fixed0 ? 1090000000ULL : f);
        else if (i == 1)
            radios->setUsedReceiverCapability(1, plan.use1,
                                              plan.fixed1 ? 978000000ULL : (plan.use1 == R::ILS_GLIDESLOPE ? f1 : f));
        else
            radios->setUsedReceiverCapability(i, R::OFF, f);
    }
}

// Handles the menu's radio button and the buttons inside the window. The result is false only if
// the help page caused a rebuild.
bool Menu::onRadiosButton(irr::gui::IGUIElement* element) {
    if (element == radioButton) {
        if (!radiosWindow->isVisible()) count(5);
        toggleRadiosWindow();
        return true;
    }
    // While the window is hidden, its elements are ignored.
    if (element == nullptr || !radiosWindow->isVisible()) return true;
    if (element == butHelp) {
        bool rebuilt = false;
        showHelpPage("Radios.hti", true, &rebuilt);
        return !rebuilt;
    }
    // Step sizes in Hz, in the order of freqSteps.
    static const long long steps[6] = {50000, 100000, 1000000, -50000, -100000, -1000000};
    for (int i = 0; i < 6; ++i) {
        if (element == freqSteps[i] && editFreq != nullptr) {
            const std::string text = convertWStringToUtf8String(editFreq->getText());
            // Adds in whole hertz so that repeated steps do not pile up rounding errors: 110.3
            // plus the smallest step is 110300000 + 50000, shown as 110.350. Unreadable text
            // counts as 0. The receivers are not retuned until the window is confirmed or closed.
            const double hz = std::llround(std::strtod(text.c_str(), nullptr) * 1e6);
            editFreq->setText(roundToString<wchar_t>((hz + static_cast<double>(steps[i])) / 1e6, 3).c_str());
            return true;
        }
    }
    if (element == radiosOk) {
        updateRadios();
        radiosWindow->setVisible(false);
    }
    return true;
}
