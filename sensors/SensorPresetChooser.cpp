// The sensor preset chooser: a full-screen grid of one tile per registered preset, grouped under
// the section titles, shown modally before the sensors are loaded. Choosing a tile lets the
// preset rewrite the caller's settings, which are then saved to "data/config.ini".
#include <irrlicht.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/mathUtils.h"
#include "gui/AMLBox.h"
#include "gui/AggregatableGUIElementAdapter.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIImage.h"
#include "gui/BeautifulGUIText.h"
#include "gui/CMBox.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "gui/GUIUtils.h"
#include "sensors/IConfigOverride.h"
#include "core/IScreenServices.h"
#include "core/IUsageTracker.h"
#include "common/IniFile.h"
#include "core/Logger.h"
#include "core/ScreenLoop.h"
#include "gui/ScrollBar.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "common/StringHelpers.h"
#include "gui/WordWrap.h"

using namespace irr;

namespace {

const core::rect<s32> noRectangle;

// A row of tiles (or of titles) appended to the list.
AggregateGUIElement* addRow(gui::IGUIEnvironment* env, float space, AggregateGUIElement* parent) {
    auto* row = new AggregateGUIElement(env, space, 1.f, space, 1.f, false, true, false, {}, {}, false, 5, nullptr,
                                        nullptr, noRectangle);
    parent->addSubElement(row);
    return row;
}

// The vertical gap between two rows.
void addSpacer(gui::IGUIEnvironment* env, float space, AggregateGUIElement* parent) {
    parent->addSubElement(
        new EmptyGUIElement(env, 0.1f * space, 1.f, 0.1f * space, 1.f, false, false, 0, nullptr, nullptr, noRectangle));
}

// Fills the rest of a row that is not full, so its tiles keep their full width.
void finishRowWithEmpty(gui::IGUIEnvironment* env, float unit, float count, AggregateGUIElement* row) {
    if (count <= 0.f || row == nullptr) return;
    row->addSubElement(
        new EmptyGUIElement(env, unit * count, 1.f, unit * count, 1.f, false, false, 0, nullptr, nullptr, noRectangle));
}

long readSensorCount(IniFile* config) {
    return readInteger(config->get("", "SensorCount"), LONG_MIN, LONG_MAX);
}

void reportFailedSave(Context* context, const std::string& path) {
    logLine("Could not save the sensor settings to " + path);
    new CMBox(context->device, L"Error: The sensor settings could not be saved.", 0.75f, 0.75f, L"OK", nullptr);
}

// The chooser's sizes for one screen. Its lengths grow with the square root of the screen's area
// (the unit length).
struct ChooserLayout {
    int width = 0;  // the screen
    int height = 0;
    int margin = 0;           // round the window's contents: 1 % of the unit length
    int buttonHeight = 0;     // the heading above the list and the buttons below it
    int columns = 1;          // tiles per row: as many tiles of a quarter of the unit length as fit
    float columnWidth = 0.f;  // pixels
    float columnShare = 1.f;  // one column's share of a row
    float rowShare = 1.f;     // a row's height as a share of the list's height: 0.9 of a column's width
};

ChooserLayout chooserLayout(const core::dimension2du& screen, int buttonHeight) {
    ChooserLayout layout;
    layout.width = static_cast<int>(screen.Width);
    layout.height = static_cast<int>(screen.Height);
    const double unit = std::sqrt(static_cast<double>(layout.width) * static_cast<double>(layout.height));
    const int tileSize = roundHalfAway(0.25 * unit);
    layout.margin = roundHalfAway(0.01 * unit);
    // Narrower than one tile still gets one column rather than a division by zero.
    layout.columns = tileSize > 0 ? std::max(1, (layout.width - 2 * layout.margin) / tileSize) : 1;
    layout.buttonHeight = buttonHeight;
    layout.columnWidth = static_cast<float>(layout.width - 2 * layout.margin) / static_cast<float>(layout.columns);
    layout.columnShare = 1.f / static_cast<float>(layout.columns);
    const int listHeight = layout.height - 2 * layout.margin - 2 * buttonHeight;
    layout.rowShare = listHeight > 0 ? 0.9f * layout.columnWidth / static_cast<float>(listHeight) : 1.f;
    return layout;
}

// One build of the chooser's screen for one screen size.
struct ChooserScreen {
    gui::IGUIWindow* window = nullptr;
    gui::IGUIButton* lastSettingsButton = nullptr;
    gui::IGUIButton* helpButton = nullptr;
    std::vector<AggregateGUIElement*> tiles;
    std::vector<gui::IGUIButton*> detailButtons;
    // The open description box that offers the preset's web site, and that preset.
    CMBox* websiteBox = nullptr;
    unsigned websitePreset = 0;
};

// The window with its heading and the two buttons below the list.
ChooserScreen buildChooserWindow(gui::IGUIEnvironment* env, const ChooserLayout& layout, IniFile* config) {
    const int w = layout.width, h = layout.height, m = layout.margin, b = layout.buttonHeight;
    ChooserScreen s;
    s.window = env->addWindow(core::rect<s32>(0, 0, w, h), true, L"", nullptr, -1);
    s.window->getCloseButton()->setVisible(false);
    s.window->setDraggable(false);
    s.window->setDrawTitlebar(false);

    gui::IGUIStaticText* heading =
        env->addStaticText(L"What do you want to do?", core::rect<s32>(m, 0, w - m, b), false, false, s.window, -1);
    heading->setTextAlignment(gui::EGUIA_CENTER, gui::EGUIA_CENTER);

    s.lastSettingsButton =
        env->addButton(core::rect<s32>(w / 10, h - m - b, 2 * w / 5, h - m), s.window, -1, L"Use Last Settings");
    s.helpButton = env->addButton(core::rect<s32>(3 * w / 5, h - m - b, 9 * w / 10, h - m), s.window, -1, L"Help");
    if (readSensorCount(config) == 1) {
        // Only the null sensor is stored: there are no previous settings to use.
        s.lastSettingsButton->setVisible(false);
        s.helpButton->setRelativePosition(core::rect<s32>(w / 10, h - m - b, 9 * w / 10, h - m));
    }
    return s;
}

// The scrolling list of tiles, one per preset, in rows under the section titles. A section
// short enough shares its title row and tile row with the one before.
void buildPresetList(Context* context, const SensorManager& manager, const std::vector<unsigned>& sectionStarts,
                     const ChooserLayout& layout, ChooserScreen& s) {
    gui::IGUIEnvironment* env = context->device->getGUIEnvironment();
    const int w = layout.width, h = layout.height, m = layout.margin, b = layout.buttonHeight;
    const int columns = layout.columns;
    const float columnShare = layout.columnShare, rowShare = layout.rowShare;
    const unsigned n = manager.getConfigOverrideCount();
    const unsigned sectionCount = static_cast<unsigned>(sectionStarts.size());

    video::ITexture* gear = context->device->getVideoDriver()->getTexture(context->getPath("media/gear.png").c_str());

    auto* frame = new AggregateGUIElement(env, 1.f, 1.f, 1.f, 1.f, false, true, false, {}, {}, false, 4, nullptr,
                                          s.window, core::rect<s32>(m, b, w - m, h - 2 * m - b));
    auto* list = new AggregateGUIElement(env, 0.97f, 1.f, 1.f, 1.f, false, false, true, {}, {}, false, 4, nullptr,
                                         nullptr, noRectangle);
    frame->addSubElement(list);
    auto* bar = new ScrollBar(env, 0.015f, false, 10, nullptr, nullptr, noRectangle, true);
    bar->setCollapsed(true);
    frame->addSubElement(bar);
    bar->linkToScrollable(list);

    s.tiles.assign(n, nullptr);
    s.detailButtons.assign(n, nullptr);

    gui::IGUIFont* font = env->getSkin() ? env->getSkin()->getFont() : nullptr;
    float pos = static_cast<float>(columns);
    AggregateGUIElement* tileRow = nullptr;
    AggregateGUIElement* titleRow = nullptr;
    unsigned nextSection = 0;
    bool inlineSection = false;
    auto makeTitle = [&](unsigned section, float space) {
        return new BeautifulGUIText(manager.getConfigOverrideSectionTitle(section).c_str(), 0.f, nullptr, false, true,
                                    env, space, -1, 1.5f, nullptr, nullptr, noRectangle);
    };
    for (unsigned i = 0; i < n; ++i) {
        if (nextSection < sectionCount && sectionStarts[nextSection] == i) {
            if (inlineSection && titleRow != nullptr && tileRow != nullptr) {
                // This section shares the title row and the tile row of the one before.
                pos += 0.5f;
                titleRow->addSubElement(makeTitle(nextSection, (static_cast<float>(columns) - pos) * columnShare));
                tileRow->addSubElement(new EmptyGUIElement(env, 0.5f * columnShare, 1.f, 0.5f * columnShare, 1.f, false,
                                                           false, -1, nullptr, nullptr, noRectangle));
                inlineSection = false;
                ++nextSection;
                pos += 1.f;
            } else {
                if (i != 0) addSpacer(env, rowShare, list);
                const unsigned size = manager.getConfigOverrideSectionSize(nextSection);
                const unsigned following =
                    nextSection + 1 < sectionCount ? manager.getConfigOverrideSectionSize(nextSection + 1) : 0;
                inlineSection = static_cast<unsigned>(columns) > size + following;
                titleRow = new AggregateGUIElement(env, 0.3f * rowShare, 1.f, 0.3f * rowShare, 1.f, false, true, false,
                                                   {}, {}, false, 5, nullptr, nullptr, noRectangle);
                titleRow->addSubElement(makeTitle(nextSection, (static_cast<float>(size) + 0.5f) * columnShare));
                list->addSubElement(titleRow);
                ++nextSection;
                if (tileRow != nullptr)
                    finishRowWithEmpty(env, columnShare, static_cast<float>(columns) - pos, tileRow);
                tileRow = addRow(env, rowShare, list);
                pos = 1.f;
            }
        } else {
            pos += 1.f;
        }
        if (pos > static_cast<float>(columns) + 0.0001f || tileRow == nullptr) {
            if (tileRow != nullptr) addSpacer(env, rowShare, list);
            tileRow = addRow(env, rowShare, list);
            pos = 1.f;
        }

        IConfigOverride* preset = manager.getConfigOverride(i);
        video::ITexture* icon = preset->getIcon();
        if (icon == nullptr) icon = gear;
        gui::IGUIButton* more = env->addButton(noRectangle, nullptr, -1, L"More Details");
        s.detailButtons[i] = more;
        const std::wstring name = preset->getName();
        const std::wstring label =
            font ? makeWordWrappedText(name, static_cast<unsigned>(layout.columnWidth), font, true, true) : name;

        auto* tile = new AggregateGUIElement(env, columnShare, 1.f, columnShare, 1.f, false, false, false, {}, {}, true,
                                             5, nullptr, nullptr, noRectangle);
        tile->addSubElement(new BeautifulGUIImage(context->getDrawer(), icon, env, 3.f, true, 0,
                                                  video::SColor(255, 255, 255, 255), nullptr, nullptr, noRectangle));
        auto* caption =
            new BeautifulGUIText(label.c_str(), 0.f, nullptr, true, true, env, 1.7f, -1, 1.f, nullptr, nullptr, noRectangle);
        // A name of more lines than the place under the icon is drawn smaller, not cut at both ends.
        caption->setShrinkToFit(true);
        tile->addSubElement(caption);
        tile->addSubElement(
            new AggregatableGUIElementAdapter(env, 1.125f, 4.f, true, more, false, 0, nullptr, nullptr, noRectangle));
        tileRow->addSubElement(tile);
        s.tiles[i] = tile;
    }
    if (tileRow != nullptr) finishRowWithEmpty(env, columnShare, static_cast<float>(columns) - pos, tileRow);
    addSpacer(env, rowShare, list);
}

// A short introduction that covers the chooser on a first start until it is dismissed.
void showWelcome(Context* context) {
    std::printf("Create AMLBox\n");
    std::fflush(stdout);
    auto* welcome = new AMLBox(context, 4, 4, 10, nullptr, "", 1.f, 1.f, L"OK", -1, true, -1, nullptr);
    welcome->gotoFile(context->getPath("media/amlDoc/welcome.aml"));
    welcome->setNotClipped(true);
    if (welcome->getParent()) welcome->getParent()->bringToFront(welcome);
    if (context->skin) welcome->getButton()->setID(context->skin->getButtonStyle("confirmation"));
}

// The answer to one event: help and descriptions open in boxes, the web-site button of a
// description follows the preset's address. True when the pilot keeps the last settings.
bool handleChooserEvent(const SEvent& event, Context* context, const SensorManager& manager, ChooserScreen& s) {
    irr::IrrlichtDevice* device = context->device;
    if (event.EventType != EET_GUI_EVENT) return false;
    gui::IGUIElement* caller = event.GUIEvent.Caller;
    if (event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED) {
        if (caller == s.helpButton) {
            new CMBox(device,
                      L"Here you can select the most common sensor configuration profiles.\n"
                      L"In case you need a more sophisticated configuration (e.g. combinations of "
                      L"multiple sensor data sources, more configuration parameters, etc..) please select "
                      L"\"Custom\" and set up your configuration in the Advanced Sensor Setup.",
                      0.75f, 0.75f, L"OK", nullptr);
            return false;
        }
        if (caller == s.lastSettingsButton) return true;
        for (unsigned j = 0; j < s.detailButtons.size(); ++j) {
            if (caller != s.detailButtons[j]) continue;
            IConfigOverride* preset = manager.getConfigOverride(j);
            if (preset->isApplicableWebsiteURL()) {
                const std::wstring website = preset->getWebsiteButtonLabel();
                s.websiteBox = new CMBox(device, preset->getDescription(), 0.75f, 0.75f, L"Ok", website.c_str());
                s.websitePreset = j;
            } else {
                new CMBox(device, preset->getDescription(), 0.75f, 0.75f, L"OK", nullptr);
            }
            break;
        }
        return false;
    }
    if (s.websiteBox != nullptr && caller == s.websiteBox) {
        s.websiteBox = nullptr;
        if (event.GUIEvent.EventType == gui::EGET_MESSAGEBOX_NO)
            context->gotoURL(manager.getConfigOverride(s.websitePreset)->getWebsiteURL());
    }
    return false;
}

// The preset of a tapped tile rewrites the settings, which are then saved. True when a preset
// took the choice; false when no tile was tapped or the preset's own dialog was abandoned (the
// pilot chooses again).
bool applyTappedPreset(Context* context, const SensorManager& manager, ChooserScreen& s, IniFile* config) {
    for (unsigned i = 0; i < s.tiles.size(); ++i) {
        AggregateGUIElement* tile = s.tiles[i];
        if (tile == nullptr || !tile->isActive()) continue;
        tile->setActive(false);
        s.window->setVisible(false);
        bool chosen = true;
        if (manager.getConfigOverride(i)->OnConfigChosen(config)) {
            const std::string path = context->getPath("data/config.ini");
            if (!config->save(path)) reportFailedSave(context, path);
        } else {
            chosen = false;
        }
        s.window->setVisible(true);
        return chosen;
    }
    return false;
}

}  // namespace

void SensorManager::chooseSensorConfigOverride(IniFile* config) {
    if (config == nullptr || context == nullptr || device == nullptr) return;
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    video::IVideoDriver* driver = device->getVideoDriver();
    EventReceiver* receiver = context->eventReceiver;
    IScreenServices* services = context->screen;
    if (receiver) receiver->setMessageOverlayVisible(false);
    const bool wasModal = services ? services->getMessagesHidden() : false;
    if (services) services->setMessagesHidden(true);

    std::vector<unsigned> sectionStarts;
    for (const ConfigOverrideSection& section : configOverrideSections) sectionStarts.push_back(section.firstIndex);
    int pass = 0;
    bool rebuild = true;
    while (rebuild) {
        rebuild = false;

        // The driver's size is the one the last screen change left behind.
        const ChooserLayout layout = chooserLayout(driver->getScreenSize(), context->getRecommendedButtonHeight());
        ChooserScreen s = buildChooserWindow(env, layout, config);
        if (context->usageTracker != nullptr) context->usageTracker->addGUIElementTracker("SensorConfig", s.window);
        buildPresetList(context, *this, sectionStarts, layout, s);
        if (readSensorCount(config) <= 1) showWelcome(context);

        bool running = true;
        ScreenLoopOptions loop;
        loop.clearColour = video::SColor(255, 128, 128, 128);
        loop.keepRunning = [&] { return running; };
        loop.passStart = [&] {
            if (onChooserPass) onChooserPass(pass);
            ++pass;
        };
        // The chooser's events are its own: the panels and the menu behind it (opened from the
        // menu) would take its taps, wheel turns and keys as theirs.
        loop.events = ModalEvents::AllQueued;
        loop.onEvent = [&](const SEvent& event) {
            if (handleChooserEvent(event, context, *this, s)) running = false;
        };
        loop.afterEvents = [&] {
            if (running && applyTappedPreset(context, *this, s, config)) running = false;
        };
        loop.stopAfterEvents = true;
        // A screen change builds the chooser anew for the new size, after this last frame.
        loop.onFrameWork = [&](int screenChange) {
            if (screenChange == 1) {
                rebuild = true;
                running = false;
            }
            return false;
        };
        loop.textInput = true;
        loop.screenshot = true;
        runScreenLoop(context, loop);

        showState(device, L"Please wait...");
        s.window->remove();
    }

    if (services) services->setMessagesHidden(wasModal);
}
