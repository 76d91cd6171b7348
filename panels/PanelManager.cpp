#include "PanelManager.h"

#include "Context.h"
#include "ExtendedChart.h"
#include "IPanelFactory.h"
#include "IProgressCallback.h"
#include "IniFile.h"
#include "SystemManager.h"
#include "timing.h"
#include "utf8.h"

// Placeholder until the panel manager lands: it keeps its factories, the font, the chart
// container and the messages, and draws nothing yet.

namespace {
// Capacities of the chart container's element and texture caches.
constexpr int chartElementCapacity = 100000;
constexpr int chartTextureCapacity = 80;
}  // namespace

void PanelManager::SensorDataReceiver::OnSensorUpdate(SensorManager* manager) {}

PanelManager::PanelManager(Context* context) : context(context) {}

PanelManager::~PanelManager() {
    unload(true);
    for (IPanelFactory* factory : panelFactories) delete factory;
    panelFactories.clear();
}

void PanelManager::loadFontSettingsFromIni(IniFile* ini) {
    if (ini == nullptr || context == nullptr) return;
    const std::string& fontName = ini->get("", "font");
    if (fontName.empty()) return;
    FlexibleFont* loaded = LoadFFont(context->systemManager, context->fontManager, fontName);
    if (loaded != nullptr) font = loaded;
}

void PanelManager::addPanelFactory(IPanelFactory* factory) {
    panelFactories.push_back(factory);
}

void PanelManager::loadPanelSettingsFromIni(IniFile* ini, IProgressCallback* progress, bool atStartup, bool withFonts) {
    if (ini != nullptr) drawFPS = getFromIniSection(ini->getSection(""), "drawFPS", false);
    if (chart == nullptr)
        chart = new ExtendedChart(context, atStartup, progress, chartElementCapacity, chartTextureCapacity);
    if (progress != nullptr) progress->nextStep();
}

void PanelManager::unload(bool alsoChart) {
    if (alsoChart) {
        delete chart;
        chart = nullptr;
    }
}

void PanelManager::setMessage(void* owner, std::string text, MESSAGECOLOR colour, int durationMs) {
    MessageContent& message = messages[owner];
    message.text = convertUtf8ToWString(text);
    message.colour = colour;
    message.start = static_cast<unsigned int>(getMilliSecs());
    message.duration = durationMs;
}

const PanelManager::MessageContent* PanelManager::getMessage(void* owner) const {
    const auto found = messages.find(owner);
    return found == messages.end() ? nullptr : &found->second;
}

bool PanelManager::processEvent(const irr::SEvent& event) {
    return false;
}

void PanelManager::Render() {}

void PanelManager::renderInMenuPreview() {}

void PanelManager::RenderAfterGUI() {}

void PanelManager::OnScreenChanged(IniFile* ini) {}

void PanelManager::OnChartStyleChanged() {}

void PanelManager::OnMustFreeMemory() {
    if (chart != nullptr) chart->OnMustFreeMemory();
}

TerrainManager* PanelManager::getTerrainManager() {
    return chart == nullptr ? nullptr : chart->getTerrainManager();
}
