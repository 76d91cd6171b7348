// The panel layout in "data/config.ini": the loader, the font settings, the layout operations of
// the layout editor and the sync, the write-back of run-time panel settings and the common
// settings form of the panel kinds.
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gui/CHyperTextElement.h"
#include "core/Context.h"
#include "panels/DetailsPanel.h"
#include "panels/EngineIndicator.h"
#include "chart/ExtendedChart.h"
#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "core/IKnobSettings.h"
#include "panels/IPanelFactory.h"
#include "core/IProgressCallback.h"
#include "core/IniEditor.h"
#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "core/Logger.h"
#include "panels/PanelManager.h"
#include "gui/Skin.h"
#include "common/StringHelpers.h"
#include "core/SystemManager.h"

namespace {

// Capacities of the chart container's element and background texture caches.
constexpr int chartElementCapacity = 100000;
constexpr int chartTextureCapacity = 80;

void logText(const std::string& text) {
    if (logger) logger->log(text, 3, 0);
}

// Base-10 strtol of the stored text: leading digits count, the rest is ignored, empty or
// non-numeric text gives 0. Kept one below INT_MAX so a page number plus one stays an int.
int readInt(const std::string& text) {
    return static_cast<int>(readInteger(text, INT_MIN, INT_MAX - 1));
}

double readDouble(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

std::string sectionName(int n) {
    return "P" + std::to_string(n);
}

// A section name of the form P<n> exactly as the layout writes it (decimal, no leading zeros).
bool parsePanelSectionName(const std::string& name, int& n) {
    if (name.size() < 2 || name.size() > 11 || name[0] != 'P') return false;
    if (name[1] == '0' && name.size() > 2) return false;
    long long value = 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        value = value * 10 + (name[i] - '0');
    }
    if (value > INT_MAX) return false;
    n = static_cast<int>(value);
    return true;
}

std::vector<std::string> sectionNames(const IniFile& ini) {
    std::vector<std::string> names;
    std::unique_ptr<IniIterator> it(ini.createNewIterator());
    for (; it->isSectionAvail(); it->gotoNextSection()) names.push_back(it->getCurrentSection());
    return names;
}

// The numbers n, ascending, of the sections P<n> with n below PanelCount. A number without its
// section is no panel: the file holds nothing for it, and a huge PanelCount costs nothing.
std::vector<int> panelSectionNumbers(const IniFile& ini) {
    const int count = readInt(ini.get("", "PanelCount"));
    std::vector<int> numbers;
    for (const std::string& name : sectionNames(ini)) {
        int n = 0;
        if (parsePanelSectionName(name, n) && n < count) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace

irr::core::rect<int> PanelManager::toScreenRect(const irr::core::rect<double>& f, int width, int top, int bottom) {
    const double W = width;
    const double span = bottom - top;
    return irr::core::rect<int>(
        static_cast<int>(W * f.UpperLeftCorner.X), static_cast<int>(f.UpperLeftCorner.Y * span + top),
        static_cast<int>(W * f.LowerRightCorner.X), static_cast<int>(f.LowerRightCorner.Y * span + top));
}

void PanelManager::fitEngineBands(std::vector<PlacedPanel>& placed, int span) {
    if (span <= 0) return;
    constexpr double edge = 1e-6;
    std::vector<int> pages;
    for (const PlacedPanel& p : placed)
        if (p.leastHeight > 0 && std::find(pages.begin(), pages.end(), p.page) == pages.end()) pages.push_back(p.page);
    for (int page : pages) {
        // The band: from the highest gauge's top down to the bottom of the area, every other
        // panel of the page above it.
        double top = 1.0, reach = 0.0;
        for (const PlacedPanel& p : placed)
            if (p.page == page && p.leastHeight > 0) {
                top = std::min(top, p.fractions.UpperLeftCorner.Y);
                reach = std::max(reach, p.fractions.LowerRightCorner.Y);
            }
        bool band = top > edge && top < 1.0 && reach >= 1.0 - edge;
        double grow = 1.0;
        for (const PlacedPanel& p : placed) {
            if (p.page != page) continue;
            if (p.leastHeight == 0) {
                band = band && p.fractions.LowerRightCorner.Y <= top + edge;
                continue;
            }
            // One pixel more, since the screen rectangle's edges are truncated.
            const double height = (p.fractions.LowerRightCorner.Y - p.fractions.UpperLeftCorner.Y) * span;
            if (height > 0.0) grow = std::max(grow, (p.leastHeight + 1) / height);
        }
        const double height = std::min((1.0 - top) * grow, 0.5);
        if (!band || height <= 1.0 - top) continue;
        const double newTop = 1.0 - height;
        for (PlacedPanel& p : placed) {
            if (p.page != page) continue;
            for (irr::core::vector2d<double>* corner : {&p.fractions.UpperLeftCorner, &p.fractions.LowerRightCorner})
                corner->Y =
                    p.leastHeight > 0 ? newTop + (corner->Y - top) * height / (1.0 - top) : corner->Y * newTop / top;
        }
    }
}

// The menu lives above the panels: the application registers its maker once.
static MainMenuFactory& registeredMenuFactory() {
    static MainMenuFactory factory;
    return factory;
}

void PanelManager::setMenuFactory(MainMenuFactory factory) {
    registeredMenuFactory() = std::move(factory);
}

void PanelManager::loadPanelSettingsFromIni(IniFile* iniArgument, IProgressCallback* callback, bool atStartup,
                                            bool withFonts) {
    IniFile empty;
    IniFile* ini = iniArgument != nullptr ? iniArgument : &empty;
    layoutLoaded = true;
    hasInterestingPoint = false;
    fullScreenPanel = nullptr;
    IProgressCallback* progress = callback != nullptr ? callback : standardLoadingCallback;

    if (context->skin != nullptr) context->skin->setMode(ini->get("", "skinMode", "Dark"));
    if (manualText != nullptr && guiEnvironment->getSkin() != nullptr)
        manualText->setStyleTextColor(guiEnvironment->getSkin()->getColor(irr::gui::EGDC_BUTTON_TEXT));

    irrelevantAirspaces.clear();
    for (const std::string& item : parseSeparatedString(ini->get("", "blacklist"), ',', false)) {
        std::printf("irrelevantAirspaces: %s\n", item.c_str());
        irrelevantAirspaces.insert(stripSpaces(item));
    }

    messagesDisabled = readInt(ini->get("", "messagesDisabled")) != 0;
    messagesHidden = false;
    menuListOpen = false;
    drawFPS = readInt(ini->get("", "drawFPS")) != 0;
    const std::string& detail = ini->get("", "terrainDetailLevel");
    terrainDetailLevel = detail == "MEDIUM" ? 1 : detail == "HIGH" ? 2 : 0;

    if (withFonts) loadFontSettingsFromIni(ini);
    progress->nextStep();

    if (chart == nullptr)
        chart = new ExtendedChart(context, atStartup, progress, chartElementCapacity, chartTextureCapacity);
    progress->nextStep();

    if (detailsPanel == nullptr) detailsPanel = new DetailsPanel(context, true);

    if (const MainMenuFactory& makeMenu = registeredMenuFactory())
        menu = makeMenu(context, readInt(ini->get("", "useColoredButtons")) != 0);
    const int top = panelAreaTop();
    const int bottom = panelAreaBottom();
    // The one rule the layout editor counts pages by: a section whose panel cannot be made
    // leaves its page empty, not missing, so the editor and the loaded pages agree.
    pageCount = calcPageCountFromIni(ini);
    std::vector<PlacedPanel> placed;

    for (int n : panelSectionNumbers(*ini)) {
        const std::string section = sectionName(n);
        if ((readInt(ini->get(section, "Portrait")) != 0) != context->portrait) continue;
        const int page = readInt(ini->get(section, "Page"));
        const int factoryIndex = readInt(ini->get(section, "FactoryIndex"));
        if (factoryIndex < 0 || factoryIndex >= static_cast<int>(panelFactories.size())) {
            logText("panel layout: section " + section + " names no panel kind (FactoryIndex " +
                    ini->get(section, "FactoryIndex") + "), skipped");
            continue;
        }
        IPanelFactory* factory = panelFactories[static_cast<std::size_t>(factoryIndex)];
        factory->loadSetupFromIni(ini, section);
        IPanel* panel = factory->Create();
        if (panel == nullptr) {
            logText("panel layout: the panel of section " + section + " could not be created, skipped");
            continue;
        }
        const irr::core::rect<double> fractions(
            readDouble(ini->get(section, "ViewPortSX")), readDouble(ini->get(section, "ViewPortSY")),
            readDouble(ini->get(section, "ViewPortTX")), readDouble(ini->get(section, "ViewPortTY")));
        const auto* gauge = dynamic_cast<EngineIndicator*>(panel);
        placed.push_back({page, fractions, gauge != nullptr ? std::max(1, gauge->leastHeight()) : 0});
        panelIndex[panel] = static_cast<int>(panels.size());
        panels.push_back(panel);
        panelSections.push_back(section);
        panelPage[panel] = page;
    }
    fitEngineBands(placed, bottom - top);
    for (const PlacedPanel& p : placed) panelRects.push_back(toScreenRect(p.fractions, screenWidth, top, bottom));

    // For each panel the later panels of its page that overlap it (strictly on every side),
    // sorted by their left edge.
    for (std::size_t k = 0; k < panels.size(); ++k) {
        std::vector<irr::core::rect<int>>& list = overlappingRects[panels[k]];
        list.clear();
        const irr::core::rect<int>& a = panelRects[k];
        for (std::size_t j = k + 1; j < panels.size(); ++j) {
            if (panelPage[panels[j]] != panelPage[panels[k]]) continue;
            const irr::core::rect<int>& b = panelRects[j];
            if (a.UpperLeftCorner.Y < b.LowerRightCorner.Y && b.UpperLeftCorner.Y < a.LowerRightCorner.Y &&
                a.UpperLeftCorner.X < b.LowerRightCorner.X && b.UpperLeftCorner.X < a.LowerRightCorner.X)
                list.push_back(b);
        }
        std::stable_sort(list.begin(), list.end(), [](const irr::core::rect<int>& l, const irr::core::rect<int>& r) {
            return l.UpperLeftCorner.X < r.UpperLeftCorner.X;
        });
    }
    progress->nextStep();

    createOverlays();
    runDevice();

    const IKnobSettings* knobs = context->getKnobSettings();
    const int startPage = knobs != nullptr ? knobs->getStartPageIndex() : 0;
    currentPage = (startPage % pageCount + pageCount) % pageCount;

    // The stored usage profile and chart style apply to the new layout (or the dialog asks).
    if (context->preferenceDialog) context->preferenceDialog(context, true, !atStartup);
}

void PanelManager::loadFontSettingsFromIni(IniFile* ini) {
    if (ini == nullptr || context->systemManager == nullptr || context->fontManager == nullptr) return;
    FlexibleFont* loaded = LoadFFont(context->systemManager, context->fontManager, ini->get("", "font"));
    // Without a new font the old one stays: the GUI must never be left without one.
    if (loaded == nullptr) {
        logText("font \"" + ini->get("", "font") + "\" could not be loaded; the font stays");
        return;
    }
    if (font != nullptr && font != loaded) context->fontManager->removeFont(font);
    font = loaded;

    const int BW = context->recommendedButtonWidth;
    const int BH = context->recommendedButtonHeight;
    const irr::core::dimension2d<unsigned> box(static_cast<unsigned>(std::max(BW, 0)),
                                               static_cast<unsigned>(std::max((11 * BH) / 16, 0)));
    const double scale = font->calculateOptimalScale(L"O_O_O_O_", box, -1) *
                         std::pow(1.1, static_cast<double>(readInt(ini->get("", "fontOffset"))));
    const irr::f32 s = static_cast<irr::f32>(scale);
    font->setDefaultScale(irr::core::vector2d<irr::f32>(s, s));

    if (irr::gui::IGUISkin* skin = guiEnvironment->getSkin()) skin->setFont(font, irr::gui::EGDF_DEFAULT);
    if (manualText != nullptr) manualText->setFlexibleFont(font);
    runDevice();
}

int PanelManager::calcPageCountFromIni(IniFile* ini) {
    int count = 1;
    for (int n : panelSectionNumbers(*ini)) {
        const std::string section = sectionName(n);
        if ((readInt(ini->get(section, "Portrait")) != 0) != context->portrait) continue;
        const int page = readInt(ini->get(section, "Page"));
        if (page >= count) count = page + 1;
    }
    return count;
}

std::vector<int> PanelManager::settings_readCurrentPagePanels(IniFile* ini, int page) {
    std::vector<int> result;
    for (int n : panelSectionNumbers(*ini)) {
        const std::string section = sectionName(n);
        if ((readInt(ini->get(section, "Portrait")) != 0) != context->portrait) continue;
        if (readInt(ini->get(section, "Page")) != page) continue;
        std::printf("sec: %s Page: %s Portrait: %s\n", section.c_str(), ini->get(section, "Page").c_str(),
                    ini->get(section, "Portrait").c_str());
        result.push_back(n);
    }
    return result;
}

std::vector<irr::core::rect<double>> PanelManager::settings_readCurrentRectangles(IniFile* ini,
                                                                                  const std::vector<int>& sections) {
    std::vector<irr::core::rect<double>> result;
    result.reserve(sections.size());
    for (int n : sections) {
        const std::string section = sectionName(n);
        result.emplace_back(readDouble(ini->get(section, "ViewPortSX")), readDouble(ini->get(section, "ViewPortSY")),
                            readDouble(ini->get(section, "ViewPortTX")), readDouble(ini->get(section, "ViewPortTY")));
    }
    return result;
}

bool PanelManager::cleanPage(IniFile* ini, int page) {
    const std::vector<int> numbers = panelSectionNumbers(*ini);
    if (readInt(ini->get("", "PanelCount")) < 1) return true;
    for (int n : numbers)
        if (readInt(ini->get(sectionName(n), "Page")) == page) return false;
    for (int n : numbers) {
        const std::string section = sectionName(n);
        const int stored = readInt(ini->get(section, "Page"));
        if (stored > page) ini->set(section, "Page", std::to_string(stored - 1));
    }
    return true;
}

std::string PanelManager::extractPanelConfig() {
    IniFile settings(context->getPath("data/config.ini"));
    for (const std::string& name : sectionNames(settings))
        if (!name.empty() && name[0] != 'P') settings.removeSection(name);
    const std::string panelCount = settings.get("", "PanelCount");
    const bool hasCount = settings.isAvailable("", "PanelCount");
    settings.removeSection("");
    if (hasCount) settings.set("", "PanelCount", panelCount);
    return settings.toString();
}

bool PanelManager::setPanelConfig(const std::string& text) {
    const std::string path = context->getPath("data/config.ini");
    IniFile settings(path);
    IniFile incoming;
    incoming.setFromString(text.c_str());

    // Only the layout changes hands: PanelCount and the panel sections. Every other key and
    // section of the stored settings stays as it is, whatever the text holds.
    int n = 0;
    for (const std::string& name : sectionNames(settings))
        if (parsePanelSectionName(name, n)) settings.removeSection(name);
    for (const std::string& name : sectionNames(incoming))
        if (parsePanelSectionName(name, n)) settings.setSection(name, incoming.getSection(name));
    settings.set("", "PanelCount", incoming.get("", "PanelCount", "0"));

    const bool saved = settings.save(path);
    if (!saved) logText("panel layout: could not save " + path);
    unload(false);
    loadPanelSettingsFromIni(&settings, nullptr, false, true);
    return saved;
}

bool PanelManager::applyToConfiguration(const std::vector<std::pair<std::string, std::string>>& filter,
                                        const std::function<void(IniFile*, const std::string&)>& fn, bool reload) {
    const std::string path = context->getPath("data/config.ini");
    IniFile settings(path);
    for (std::size_t i = 0; i < panels.size(); ++i) panels[i]->applyCurrentConfiguration(&settings, panelSections[i]);

    std::vector<std::string> names = sectionNames(settings);
    if (names.empty() || !names.front().empty()) names.insert(names.begin(), std::string());
    for (const std::string& name : names) {
        bool matches = true;
        for (const auto& condition : filter)
            matches = matches && settings.get(name, condition.first) == condition.second;
        if (matches && fn) fn(&settings, name);
    }

    const bool saved = settings.save(path);
    if (!saved) logText("panel layout: could not save " + path);
    if (reload) OnScreenChanged(&settings);
    return saved;
}

bool PanelManager::applyToConfiguration() {
    return applyToConfiguration({}, nullptr, false);
}

bool PanelManager::runIniSetup(IniFile* ini, const std::string& section, const std::wstring& definition) {
    IniEditor* editor = new IniEditor(context, section, definition, nullptr);
    const bool confirmed = runIniEditorForm(context, editor, ini, false);
    ini->set(section, "SensorCount", "0");
    delete editor;
    return confirmed;
}
