// The altimeter-setting window: automatic QNH from the pressure sensor or a manual setting.
#include <IGUICheckBox.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>

#include "common/IniFile.h"
#include "common/TextHelpers.h"
#include "core/Context.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "menu/Menu.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"

namespace {
constexpr double hgPerHPa = 0.02953;
// The range altimeters can be set to (about 25.10 to 32.48 inches of mercury): a setting far
// outside it only comes from holding a step button down, and would show an altitude thousands
// of feet off.
constexpr double leastManualHPa = 850.0;
constexpr double mostManualHPa = 1100.0;
}

void Menu::buildQnhWindow() {
    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(), context->getPath("media/GUI/qnh.gui"), definition);
    const int W = screenWidth;
    const int H = screenHeight;
    const irr::core::rect<int> r =
        context->portrait ? irr::core::rect<int>(0, static_cast<int>(0.2 * H), W, static_cast<int>(0.8 * H))
                          : irr::core::rect<int>(static_cast<int>(0.15 * W), static_cast<int>(0.15 * H),
                                                 static_cast<int>(0.85 * W), static_cast<int>(0.85 * H));
    qnhWindow = addPlainWindow(r);
    qnhGUI = new GUI(guiEnvironment, &definition, irr::core::rect<int>(10, 10, r.getWidth() - 20, r.getHeight() - 20),
                     qnhWindow, false);
    autoQnhBox = static_cast<irr::gui::IGUICheckBox*>(qnhGUI->getElement("cautoQnh"));
    useGNSSBox = static_cast<irr::gui::IGUICheckBox*>(qnhGUI->getElement("cuseGNSS"));
    fallbackTitle = qnhGUI->getElement("tfallback");
    fallbackValue = qnhGUI->getElement("tfallbackValue");
    fallbackValueHg = qnhGUI->getElement("tfallbackValueHg");
    currentAltText = qnhGUI->getElement("tcurAlt");
    qnhOk = qnhGUI->getElement("bok");
    const char* steps[8] = {"bmuchless",   "bless",   "bmore",   "bmuchmore",
                            "bmuchlessHg", "blessHg", "bmoreHg", "bmuchmoreHg"};
    for (int i = 0; i < 8; ++i) qnhSteps[i] = qnhGUI->getElement(steps[i]);
    updateFallbackIndication(0);
    qnhWindow->setVisible(false);
}

void Menu::showAltimeterSettings() {
    SensorManager* sensors = context->sensorManager;
    if (autoQnhBox != nullptr) autoQnhBox->setChecked(!sensors->getForceAltimeterFallback());
    PanelManager* panels = context->panelManager;
    panels->hideAllPanelGUI();
    mainWindow->setVisible(false);
    chartElementsWindow->setVisible(false);
    forwardersWindow->setVisible(false);
    flightPlanWindow->setVisible(false);
    qnhWindow->setVisible(true);
    if (qnhWindow->getParent() != nullptr) qnhWindow->getParent()->bringToFront(qnhWindow);
    const irr::core::rect<int> r = qnhWindow->getAbsolutePosition();
    panels->updateNonMessageYArea(r.UpperLeftCorner.Y, r.LowerRightCorner.Y);
    updateFallbackIndication(0);
}

void Menu::updateFallbackIndication(double delta) {
    SensorManager* sensors = context->sensorManager;
    const double before = sensors->getFallbackSeaLevelPressure();
    double p = before + delta;
    // A step stops at the end of the range; a setting already outside it (made elsewhere) is
    // only stepped towards it.
    if (delta < 0.0 && p < leastManualHPa) p = std::min(before, leastManualHPa);
    if (delta > 0.0 && p > mostManualHPa) p = std::max(before, mostManualHPa);
    sensors->setFallbackSeaLevelPressure(p);
    if (fallbackValue != nullptr)
        fallbackValue->setText((std::to_wstring(static_cast<long long>(p + 0.5)) + L" mbars").c_str());
    if (fallbackValueHg != nullptr)
        fallbackValueHg->setText((roundToString<wchar_t>(p * hgPerHPa, 2) + L" Hg").c_str());
}

void Menu::updateResultingAltimeterSetting() {
    SensorManager* sensors = context->sensorManager;
    bool automatic = autoQnhBox != nullptr && autoQnhBox->isChecked();
    // A static pressure briefly silent keeps the automatic choice: its record is not current, but
    // the source is there (the altimeter flags the reading meanwhile).
    const bool hasData = sensors->hasStaticPressureSource();
    bool fallback;
    bool useGNSSVisible;
    if (autoQnhBox != nullptr) autoQnhBox->setVisible(hasData);
    if (!hasData) {
        if (autoQnhBox != nullptr) autoQnhBox->setChecked(false);
        automatic = false;
        fallback = true;
        useGNSSVisible = false;
    } else {
        fallback = !automatic;
        useGNSSVisible = !automatic;
    }
    // Switched to the manual setting, it starts at the setting in use: the altimeter keeps its
    // reading (a jump to the standard pressure would be some 30 ft per hPa, unannounced).
    if (fallback && !sensors->getForceAltimeterFallback()) {
        const double inUse = sensors->getSeaLevelPressure();
        if (std::isfinite(inUse) && inUse > 0.0) {
            sensors->setFallbackSeaLevelPressure(inUse);
            updateFallbackIndication(0);
        }
    }
    sensors->setForceAltimeterFallback(fallback);
    if (currentAltText != nullptr) currentAltText->setVisible(automatic);
    if (fallbackTitle != nullptr) fallbackTitle->setVisible(fallback);
    for (irr::gui::IGUIElement* step : qnhSteps)
        if (step != nullptr) step->setVisible(fallback);
    if (fallbackValue != nullptr) fallbackValue->setVisible(fallback);
    if (fallbackValueHg != nullptr) fallbackValueHg->setVisible(fallback);
    if (useGNSSBox != nullptr) {
        useGNSSBox->setVisible(useGNSSVisible);
        if (useGNSSVisible) sensors->setForceGNSSAltitude(useGNSSBox->isChecked());
    }
    if (!fallback && currentAltText != nullptr) {
        const double p = sensors->getSeaLevelPressure();
        currentAltText->setText((L"=> resulting QNH/Altimeter setting: " + roundToString<wchar_t>(p, 0) + L" mbars, " +
                                 roundToString<wchar_t>(p * hgPerHPa, 2) + L" Hg")
                                    .c_str());
    }
}
