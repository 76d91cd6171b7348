// The sensor preset chooser: a full-screen grid of one tile per registered preset, grouped under
// the section titles, shown modally before the sensors are loaded. Choosing a tile lets the
// preset rewrite the caller's settings, which are then saved to "data/config.ini".
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/AMLBox.h"
#include "gui/AggregatableGUIElementAdapter.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIImage.h"
#include "gui/BeautifulGUIText.h"
#include "gui/CMBox.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "gui/GUIUtils.h"
#include "menu/IConfigOverride.h"
#include "core/IScreenServices.h"
#include "common/IniFile.h"
#include "core/Logger.h"
#include "core/ScreenLoop.h"
#include "gui/ScrollBar.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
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
    return std::strtol(config->get("", "SensorCount").c_str(), nullptr, 10);
}

int roundHalfAway(double value) {
    return static_cast<int>(std::lround(value));
}

void reportFailedSave(Context* context, const std::string& path) {
    const std::string text = "Could not save the sensor settings to " + path;
    if (logger)
        logger->log(text, 3, 0);
    else
        std::printf("%s\n", text.c_str());
    new CMBox(context->device, L"Error: The sensor settings could not be saved.", 0.75f, 0.75f, L"OK", nullptr);
}

// One build of the chooser's screen for one screen size.
struct ChooserScreen {
    gui::IGUIWindow* window = nullptr;
    gui::IGUIButton* lastSettingsButton = nullptr;
    gui::IGUIButton* helpButton = nullptr;
    std::vector<AggregateGUIElement*> tiles;
    std::vector<gui::IGUIButton*> detailButtons;
};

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

    const unsigned n = getConfigOverrideCount();
    const unsigned sectionCount = getConfigOverrideSectionCount();
    int pass = 0;
    bool rebuild = true;
    while (rebuild) {
        rebuild = false;

        // Layout metrics. The driver's size is the one the last screen change left behind.
        const core::dimension2du screen = driver->getScreenSize();
        const int w = static_cast<int>(screen.Width);
        const int h = static_cast<int>(screen.Height);
        const double u = std::sqrt(static_cast<double>(w) * static_cast<double>(h));
        const int t = roundHalfAway(0.25 * u);
        const int m = roundHalfAway(0.01 * u);
        // Narrower than one tile still gets one column rather than a division by zero.
        const int c = t > 0 ? std::max(1, (w - 2 * m) / t) : 1;
        const int b = context->getRecommendedButtonHeight();
        const float T = static_cast<float>(w - 2 * m) / static_cast<float>(c);
        const float r = 1.f / static_cast<float>(c);
        const int listHeight = h - 2 * m - 2 * b;
        const float q = listHeight > 0 ? 0.9f * T / static_cast<float>(listHeight) : 1.f;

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

        video::ITexture* gear = driver->getTexture(context->getPath("media/gear.png").c_str());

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
        float pos = static_cast<float>(c);
        AggregateGUIElement* tileRow = nullptr;
        AggregateGUIElement* titleRow = nullptr;
        unsigned nextSection = 0;
        bool inlineSection = false;
        auto makeTitle = [&](unsigned section, float space) {
            return new BeautifulGUIText(getConfigOverrideSectionTitle(section).c_str(), 0.f, nullptr, false, true, env,
                                        space, -1, 1.5f, nullptr, nullptr, noRectangle);
        };
        for (unsigned i = 0; i < n; ++i) {
            if (nextSection < sectionCount && configOverrideSections[nextSection].firstIndex == i) {
                if (inlineSection && titleRow != nullptr && tileRow != nullptr) {
                    // This section shares the title row and the tile row of the one before.
                    pos += 0.5f;
                    titleRow->addSubElement(makeTitle(nextSection, (static_cast<float>(c) - pos) * r));
                    tileRow->addSubElement(new EmptyGUIElement(env, 0.5f * r, 1.f, 0.5f * r, 1.f, false, false, -1,
                                                               nullptr, nullptr, noRectangle));
                    inlineSection = false;
                    ++nextSection;
                    pos += 1.f;
                } else {
                    if (i != 0) addSpacer(env, q, list);
                    const unsigned size = getConfigOverrideSectionSize(nextSection);
                    const unsigned following =
                        nextSection + 1 < sectionCount ? getConfigOverrideSectionSize(nextSection + 1) : 0;
                    inlineSection = static_cast<unsigned>(c) > size + following;
                    titleRow = new AggregateGUIElement(env, 0.3f * q, 1.f, 0.3f * q, 1.f, false, true, false, {}, {},
                                                       false, 5, nullptr, nullptr, noRectangle);
                    titleRow->addSubElement(makeTitle(nextSection, (static_cast<float>(size) + 0.5f) * r));
                    list->addSubElement(titleRow);
                    ++nextSection;
                    if (tileRow != nullptr) finishRowWithEmpty(env, r, static_cast<float>(c) - pos, tileRow);
                    tileRow = addRow(env, q, list);
                    pos = 1.f;
                }
            } else {
                pos += 1.f;
            }
            if (pos > static_cast<float>(c) + 0.0001f || tileRow == nullptr) {
                if (tileRow != nullptr) addSpacer(env, q, list);
                tileRow = addRow(env, q, list);
                pos = 1.f;
            }

            IConfigOverride* preset = configOverrides[i];
            video::ITexture* icon = preset->getIcon();
            if (icon == nullptr) icon = gear;
            gui::IGUIButton* more = env->addButton(noRectangle, nullptr, -1, L"More Details");
            s.detailButtons[i] = more;
            const std::wstring name = preset->getName();
            const std::wstring label =
                font ? makeWordWrappedText(name, static_cast<unsigned>(T), font, true, true) : name;

            auto* tile = new AggregateGUIElement(env, r, 1.f, r, 1.f, false, false, false, {}, {}, true, 5, nullptr,
                                                 nullptr, noRectangle);
            tile->addSubElement(new BeautifulGUIImage(context->getDrawer(), icon, env, 3.f, true, 0,
                                                      video::SColor(255, 255, 255, 255), nullptr, nullptr,
                                                      noRectangle));
            tile->addSubElement(new BeautifulGUIText(label.c_str(), 0.f, nullptr, true, true, env, 1.7f, -1, 1.f,
                                                     nullptr, nullptr, noRectangle));
            tile->addSubElement(new AggregatableGUIElementAdapter(env, 1.125f, 4.f, true, more, false, 0, nullptr,
                                                                  nullptr, noRectangle));
            tileRow->addSubElement(tile);
            s.tiles[i] = tile;
        }
        if (tileRow != nullptr) finishRowWithEmpty(env, r, static_cast<float>(c) - pos, tileRow);
        addSpacer(env, q, list);

        if (readSensorCount(config) <= 1) {
            // A first start: a short introduction covers the chooser until it is dismissed.
            std::printf("Create AMLBox\n");
            std::fflush(stdout);
            auto* welcome = new AMLBox(context, 4, 4, 10, nullptr, "", 1.f, 1.f, L"OK", -1, true, -1, nullptr);
            welcome->gotoFile(context->getPath("media/amlDoc/welcome.aml"));
            welcome->setNotClipped(true);
            if (welcome->getParent()) welcome->getParent()->bringToFront(welcome);
            if (context->skin) welcome->getButton()->setID(context->skin->getButtonStyle("confirmation"));
        }

        bool running = true;
        CMBox* websiteBox = nullptr;
        unsigned websitePreset = 0;
        ScreenLoopOptions loop;
        loop.clearColour = video::SColor(255, 128, 128, 128);
        loop.keepRunning = [&] { return running; };
        loop.passStart = [&] {
            if (onChooserPass) onChooserPass(pass);
            ++pass;
        };
        loop.events = ModalEvents::AllQueued;
        loop.eventsToScreen = true;
        loop.onEvent = [&](const SEvent& event) {
            if (event.EventType != EET_GUI_EVENT) return;
            gui::IGUIElement* caller = event.GUIEvent.Caller;
            if (event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED) {
                if (caller == s.helpButton) {
                    new CMBox(device,
                              L"Here you can select the most common sensor configuration profiles.\n"
                              L"In case you need a more sophisticated configuration (e.g. combinations of "
                              L"multiple sensor data sources, more configuration parameters, etc..) please select "
                              L"\"Custom\" and set up your configuration in the Advanced Sensor Setup.",
                              0.75f, 0.75f, L"OK", nullptr);
                    return;
                }
                if (caller == s.lastSettingsButton) {
                    running = false;
                    return;
                }
                for (unsigned j = 0; j < n; ++j) {
                    if (caller != s.detailButtons[j]) continue;
                    IConfigOverride* preset = configOverrides[j];
                    if (preset->isApplicableWebsiteURL()) {
                        const std::wstring website = preset->getWebsiteButtonLabel();
                        websiteBox = new CMBox(device, preset->getDescription(), 0.75f, 0.75f, L"Ok", website.c_str());
                        websitePreset = j;
                    } else {
                        new CMBox(device, preset->getDescription(), 0.75f, 0.75f, L"OK", nullptr);
                    }
                    break;
                }
                return;
            }
            if (websiteBox != nullptr && caller == websiteBox) {
                websiteBox = nullptr;
                if (event.GUIEvent.EventType == gui::EGET_MESSAGEBOX_NO)
                    context->gotoURL(configOverrides[websitePreset]->getWebsiteURL());
            }
        };
        loop.afterEvents = [&] {
            for (unsigned i = 0; i < n && running; ++i) {
                AggregateGUIElement* tile = s.tiles[i];
                if (tile == nullptr || !tile->isActive()) continue;
                tile->setActive(false);
                s.window->setVisible(false);
                running = false;
                if (configOverrides[i]->OnConfigChosen(config)) {
                    const std::string path = context->getPath("data/config.ini");
                    if (!config->save(path)) reportFailedSave(context, path);
                } else {
                    // The preset's own dialog was abandoned: the pilot chooses again.
                    running = true;
                }
                s.window->setVisible(true);
                break;
            }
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
