/*
 * Shows a full-screen form for picking a chart profile, a 2D style and the license agreement, then
 * applies the choice to the running program. Each showing is one stack object: its constructor
 * loads the stored values, build creates the window, and run either applies a stored choice at
 * once or loops until the user confirms. Events from the loop reach onGUIEvent, which refreshes
 * the preview or leads to confirm, where the boxes are checked, saved and applied. A screen change
 * ends the loop too; the ticks then travel through the preferences file to a new dialog laid out
 * for the new size.
 */
#include "menu/PreferenceDialog.h"

#include <irrlicht.h>

#include <array>
#include <string>

#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/ScreenLoop.h"
#include "gui/AMLBox.h"
#include "gui/BeautifulGUIImage.h"
#include "gui/CMBox.h"
#include "gui/CallbackInsertGUIElement.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/Skin.h"
#include "gui/WordWrap.h"
#include "core/Logger.h"
#include "menu/UsageProfiles.h"
#include "online/VantoraAppTracker.h"
#include "panels/PanelManager.h"

using namespace irr;

namespace {

constexpr int versionMajor = 3;
constexpr int versionMinor = 3;
constexpr unsigned profileField = 28;

// The position in this table is the number saved as "settings" and cast to
// IPanel::OptimizedSettings, so "cvfr" is 2 both in the file and in the panels. Reordering it
// would change the meaning of files already saved. profileRects and profileTexts run parallel to
// it.
const char* const profileBoxes[usageprofiles::profileCount] = {"cdefault", "cglider", "cvfr", "cifr", "cifrhigh"};
// The position is the number saved as "style" and cast to ChartStyle::Style2D; checkedStyle
// repeats this order by hand.
const char* const styleBoxes[usageprofiles::styleCount] = {"cdark", "clight", "clighttiles"};
const char* const profileRects[usageprofiles::profileCount] = {"sdefault", "sglider", "svfr", "sifr", "sifrhigh"};
const wchar_t* const profileTexts[usageprofiles::profileCount] = {
    L"see also: Synthetic Vision / Moving Map Render Options and Menu -> Setup -> Panel Setup.",
    L"Like VFR Profile but with glider and ultralight / experimental airports.",
    L"Enables VFR typical chart elements (airspaces, landmarks, ...) but disables IFR airways/waypoints.",
    L"Enables low IFR airways/waypoints but disables VFR typical chart elements.",
    L"Enables high IFR airways/waypoints but disables VFR typical chart elements.",
};

// The absent value stands in for a missing key only; a key that is present is converted whatever
// it holds, so callers do their own range checks.
int readPreferenceInt(const IniFile& file, const char* key, int absent) {
    return file.isAvailable("", key) ? convertStringTo<int>(file.get("", key)) : absent;
}

// A missing element counts as unticked. The cast is unchecked, so the ids passed in must name
// check boxes.
bool isChecked(gui::IGUIElement* box) {
    return box != nullptr && static_cast<gui::IGUICheckBox*>(box)->isChecked();
}

void setChecked(gui::IGUIElement* box, bool checked) {
    if (box != nullptr) static_cast<gui::IGUICheckBox*>(box)->setChecked(checked);
}

// build hides the menu as its last step and close shows it again, so the two calls form a pair.
void setMenuVisible(Context* context, bool visible) {
    if (context->panelManager != nullptr && context->panelManager->getMenu() != nullptr)
        context->panelManager->getMenu()->setVisible(visible);
}

// A style outside the table leaves the current 2D style as it is while the profile is still
// applied: style 7 with profile 2 changes the profile alone.
void applyChoice(Context* context, int style, int profile) {
    // Only a hand-edited file holds another style; the renderers know these three.
    if (style >= 0 && style < usageprofiles::styleCount) context->setStyle2D(static_cast<ChartStyle::Style2D>(style));
    if (context->panelManager != nullptr)
        context->panelManager->applyOptimizedSettings(static_cast<IPanel::OptimizedSettings>(profile));
}

void reportPreferenceSaveFailure(Context* context, const std::string& path) {
    logLine("Could not save " + path);
    new CMBox(context->device, L"Error: Could not save the preferences (" + convertUtf8ToWString(path) + L").", 0.75f,
              0.75f, L"OK", nullptr);
}

// One showing of the dialog: its window and screen, its elements and its state.
class PreferenceDialog {
public:
    PreferenceDialog(Context* context, bool automatic, bool afterReload)
        : context(context), automatic(automatic), afterReload(afterReload),
          path(context->getPath(usageprofiles::preferencesFile)), stored(path) {}
    // Whichever way run returns, this takes the window down and brings the menu back. After an
    // explicit close it does nothing, because the pointers are null by then.
    ~PreferenceDialog() { close(); }

    void run();

private:
    bool build();
    void close();
    void onGUIEvent(const SEvent& event);
    void confirm();
    void updatePreview();
    int checkedProfile() const;
    int checkedStyle() const;
    bool anyChecked(const char* const* ids, int count) const;
    bool writeBoxes(int profile, int style, bool accepted, bool remember);

    // Gives null before build and after close, which isChecked reads as unticked; boxes must
    // therefore be read while the screen exists.
    gui::IGUIElement* element(const std::string& id) const { return screen ? screen->getElement(id) : nullptr; }

    Context* context;
    bool automatic;
    bool afterReload;
    // Must stay declared before stored: members are initialised in declaration order, and stored
    // is loaded from this path.
    std::string path;
    IniFile stored;
    gui::IGUIWindow* window = nullptr;
    GUI* screen = nullptr;
    BeautifulGUIImage* preview = nullptr;
    video::ITexture* previewTexture = nullptr;
    // Kept relative to the window; the click handler adds the window's position before comparing
    // with the mouse.
    std::array<core::rect<int>, usageprofiles::profileCount> descriptionRects{};
    core::rect<int> totals[2];
    video::SColor frameColour{0xFF000000};
    video::SColor background{0xFF000000};
    bool running = true;
    // Tells run why the loop ended: true for a screen change, false after confirm.
    bool rebuild = false;
};

// Returns false when the definition lacks an element or rectangle. The window may be half built by
// then; the destructor clears it away.
bool PreferenceDialog::build() {
    IrrlichtDevice* device = context->device;
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    const core::dimension2du size = device->getVideoDriver()->getScreenSize();
    const int w = static_cast<int>(size.Width);
    const int h = static_cast<int>(size.Height);

    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(), context->getPath("media/GUI/optimized_new.gui"), definition);

    window = env->addWindow(core::rect<s32>(0, 0, w, h), false, L"", nullptr, -1);
    // The extra reference keeps the pointer valid until close has called remove; the drop there
    // gives it back.
    window->grab();
    if (context->appTracker != nullptr) context->appTracker->addGUIElementTracker("Prefs", window);
    window->setDraggable(false);
    window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);

    screen = new GUI(env, &definition, core::rect<int>(10, 10, w - 10, h - 10), window, false);
    // Code further down calls methods on several of these without a null test, so this check has
    // to come first.
    static const char* const required[] = {"ttitle", "cdefault", "cglider", "cvfr", "cifr", "cifrhigh", "cdark",
                                           "clight", "clighttiles", "cremember", "caccept", "beula", "bok"};
    for (const char* id : required) {
        if (element(id) == nullptr) {
            logLine(std::string("media/GUI/optimized_new.gui lacks the element ") + id);
            return false;
        }
    }
    static const char* const rectangles[] = {"sdefault", "sglider", "svfr", "sifr", "sifrhigh",
                                             "stotal0",  "stotal1", "spreview"};
    const auto& all = screen->getAllSpecialRectangles();
    for (const char* id : rectangles) {
        if (all.find(id) == all.end()) {
            logLine(std::string("media/GUI/optimized_new.gui lacks the rectangle ") + id);
            return false;
        }
    }

    // A label longer than its box goes on as many lines as it needs, left of nothing it would run under.
    if (gui::IGUISkin* skin = env->getSkin(); skin != nullptr && skin->getFont() != nullptr) {
        // Width left for the label beside the tick: a box 300 wide with a tick of 20 leaves 300 -
        // 25 = 275 pixels.
        const int box = skin->getSize(gui::EGDS_CHECK_BOX_WIDTH) + 5;
        for (const char* id : {"cdefault", "cglider", "cvfr", "cifr", "cifrhigh", "cdark", "clight", "clighttiles",
                               "caccept", "cremember"}) {
            gui::IGUIElement* check = element(id);
            const int room = check->getRelativePosition().getWidth() - box;
            // Labels that fit stay untouched. A room of zero or less is skipped as well, since a
            // negative value cast to unsigned would become a huge wrapping width.
            if (room <= 0 || static_cast<int>(skin->getFont()->getDimension(check->getText()).Width) <= room) continue;
            check->setText(
                makeWordWrappedText(check->getText(), static_cast<unsigned>(room), skin->getFont(), true, true).c_str());
        }
    }
    // The id carries the button's style here, so onGUIEvent recognises the button by its pointer
    // and not by its id.
    if (context->skin != nullptr) element("bok")->setID(context->skin->getButtonStyle(std::string("confirmation")));
    // In a dialog that was not opened automatically this box cannot be clicked and keeps the state
    // run gives it from the file.
    element("caccept")->setEnabled(automatic);
    element("ttitle")->setText((L"Vantora " + std::to_wstring(versionMajor) + L"." + std::to_wstring(versionMinor) +
                                L" - Preferences")
                                   .c_str());

    for (int p = 0; p < usageprofiles::profileCount; ++p)
        descriptionRects[static_cast<size_t>(p)] = screen->getSpecialRectangle(profileRects[p]);
    for (int t = 0; t < 2; ++t) {
        totals[t] = screen->getSpecialRectangle("stotal" + std::to_string(t));
        // Widens the frame by 5 pixels on each side, so 100 to 400 becomes 95 to 405.
        totals[t].UpperLeftCorner.X -= 5;
        totals[t].LowerRightCorner.X += 5;
    }
    if (env->getSkin() != nullptr) frameColour = env->getSkin()->getColor(gui::EGDC_SCROLLBAR);

    // A click anywhere in a profile's description toggles its box, as a click on the box does.
    auto* clicks = new CallbackInsertGUIElement(
        env, window, [] {},
        [this](const SEvent& event) {
            if (event.EventType != EET_MOUSE_INPUT_EVENT || event.MouseInput.Event != EMIE_LMOUSE_LEFT_UP)
                return false;
            const core::position2d<s32> point(event.MouseInput.X, event.MouseInput.Y);
            for (int p = 0; p < usageprofiles::profileCount; ++p) {
                const core::rect<int>& r = descriptionRects[static_cast<size_t>(p)];
                // Bounds inclusive, in screen coordinates like the event.
                const core::rect<int> onScreen = r + window->getAbsolutePosition().UpperLeftCorner;
                if (point.X < onScreen.UpperLeftCorner.X || point.X > onScreen.LowerRightCorner.X ||
                    point.Y < onScreen.UpperLeftCorner.Y || point.Y > onScreen.LowerRightCorner.Y)
                    continue;
                gui::IGUIElement* box = element(profileBoxes[p]);
                setChecked(box, !isChecked(box));
                // Setting a tick from code raises no event in Irrlicht, so one is made here;
                // without it the preview would not follow a click on the description.
                SEvent changed{};
                changed.EventType = EET_GUI_EVENT;
                changed.GUIEvent.Caller = box;
                changed.GUIEvent.Element = nullptr;
                changed.GUIEvent.EventType = gui::EGET_CHECKBOX_CHANGED;
                window->OnEvent(changed);
                return true;
            }
            return false;
        });
    // Irrlicht hit-tests the last child first, so from the back this element gets just those
    // clicks that the check boxes do not take.
    window->sendToBack(clicks);

    // Each sendToBack puts its element in front of the list, so counting down leaves the texts in
    // ascending order. They also end up behind the click element, which therefore still receives
    // clicks on the text.
    for (int p = usageprofiles::profileCount - 1; p >= 0; --p) {
        gui::IGUIElement* text =
            createFittingText(env, profileTexts[p], descriptionRects[static_cast<size_t>(p)], window);
        window->sendToBack(text);
    }

    auto* frames = new CallbackInsertGUIElement(env, window, [this, env] {
        auto* skin = env->getSkin();
        if (skin == nullptr) return;
        for (const core::rect<int>& r : totals) {
            const core::rect<int> onScreen = r + window->getAbsolutePosition().UpperLeftCorner;
            skin->draw3DSunkenPane(window, frameColour, true, false, onScreen);
        }
    });
    // Sent back last, hence drawn first: the panes lie under the texts and boxes.
    window->sendToBack(frames);

    if (context->skin != nullptr) background = context->skin->getColor(std::string("bg"));
    setMenuVisible(context, false);
    env->setFocus(window);
    return true;
}

// May be called twice. The screen was built onto the window, so it goes first, while the window
// still exists.
void PreferenceDialog::close() {
    delete screen;
    screen = nullptr;
    if (window != nullptr) {
        window->remove();
        window->drop();
        window = nullptr;
        preview = nullptr;
        setMenuVisible(context, true);
    }
}

bool PreferenceDialog::anyChecked(const char* const* ids, int count) const {
    for (int i = 0; i < count; ++i)
        if (isChecked(element(ids[i]))) return true;
    return false;
}

// The lowest ticked index wins: with 2 and 3 both ticked the result is 2. The value 4 means the
// fifth box or no box at all, which is why confirm and updatePreview ask anyChecked beforehand.
int PreferenceDialog::checkedProfile() const {
    for (int p = 0; p < 4; ++p)
        if (isChecked(element(profileBoxes[p]))) return p;
    return 4;
}

int PreferenceDialog::checkedStyle() const {
    if (isChecked(element("cdark"))) return 0;
    if (isChecked(element("clight"))) return 1;
    return 2;
}

// Changes four keys in the loaded copy and saves it. A failure is only returned, so that the
// caller can finish applying or closing before it shows the error.
bool PreferenceDialog::writeBoxes(int profile, int style, bool accepted, bool remember) {
    stored.set("", "settings", std::to_string(profile));
    stored.set("", "style", std::to_string(style));
    stored.set("", "acceptEULA", accepted ? "1" : "0");
    stored.set("", "remember", remember ? "1" : "0");
    return stored.save(path);
}

// Until both a profile and a style are ticked the old picture stays.
void PreferenceDialog::updatePreview() {
    if (!anyChecked(styleBoxes, usageprofiles::styleCount) ||
        !anyChecked(profileBoxes, usageprofiles::profileCount))
        return;
    const int profile = checkedProfile();
    const int style = checkedStyle();
    if (context->appTracker != nullptr)
        context->appTracker->setAdditionalField(
            profileField, optSettingsToString(static_cast<IPanel::OptimizedSettings>(profile)), true);
    // Taking the old texture out of the driver keeps previews from piling up there as the user
    // switches boxes.
    if (previewTexture != nullptr) context->device->getVideoDriver()->removeTexture(previewTexture);
    previewTexture = getPreviewTex(context, static_cast<ChartStyle::Style2D>(style),
                                   static_cast<IPanel::OptimizedSettings>(profile));
    if (preview != nullptr) preview->setTexture(previewTexture);
}

// Each failed check shows a message and returns with running still true, so the dialog stays open
// with its ticks.
void PreferenceDialog::confirm() {
    const auto message = [this](const wchar_t* text) {
        new CMBox(context->device, text, 0.75f, 0.75f, L"OK", nullptr);
    };
    if (!anyChecked(profileBoxes, usageprofiles::profileCount)) {
        message(L"Error: Please select your profile.");
        return;
    }
    if (!anyChecked(styleBoxes, usageprofiles::styleCount)) {
        message(L"Error: Please select your preferred style.");
        return;
    }
    // Confirming stores the agreement as accepted, so it must have been given.
    if (!isChecked(element("caccept"))) {
        message(L"Error: Please accept the license agreement.");
        return;
    }
    const int profile = checkedProfile();
    const int style = checkedStyle();
    const bool saved = writeBoxes(profile, style, true, isChecked(element("cremember")));
    // Applied even when saving failed: the choice then holds for this session and the user is told
    // about the file.
    applyChoice(context, style, profile);
    running = false;
    if (!saved) reportPreferenceSaveFailure(context, path);
}

void PreferenceDialog::onGUIEvent(const SEvent& event) {
    // Comes first so that updatePreview and confirm read the boxes after the screen has handled
    // the event.
    screen->Update(event.GUIEvent);
    gui::IGUIElement* caller = event.GUIEvent.Caller;
    if (event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED) {
        if (caller != nullptr && caller == element("bok")) {
            confirm();
        } else if (caller != nullptr && caller == element("beula")) {
            auto* box = new AMLBox(context, 4, 4, 10, nullptr, "", 1.0f, 1.0f, L"OK", -1, true, -1, nullptr);
            // As a child of the window the agreement text is removed together with the dialog.
            window->addChild(box);
            box->gotoFile(context->getPath("media/eula.aml"));
            box->setNotClipped(true);
        }
    } else if (event.GUIEvent.EventType == gui::EGET_CHECKBOX_CHANGED) {
        updatePreview();
    }
}

void PreferenceDialog::run() {
    if (!build()) {
        // Without its screen the dialog cannot ask; a stored, accepted choice still applies.
        const int profile = readPreferenceInt(stored, "settings", usageprofiles::noProfileChosen);
        const int style = readPreferenceInt(stored, "style", usageprofiles::noStyleChosen);
        // A missing key reads as the "not chosen" value and fails these comparisons, so nothing is
        // applied when no choice was stored. The remember flag is not asked for here.
        if (automatic && readPreferenceInt(stored, "acceptEULA", 0) == 1 && profile < usageprofiles::noProfileChosen &&
            style < usageprofiles::noStyleChosen)
            applyChoice(context, style, profile);
        return;
    }
    const int settings = readPreferenceInt(stored, "settings", usageprofiles::noProfileChosen);
    const int style = readPreferenceInt(stored, "style", usageprofiles::noStyleChosen);
    const int accepted = readPreferenceInt(stored, "acceptEULA", 0);
    const int remember = readPreferenceInt(stored, "remember", 0);

    // With the agreement accepted, an automatic start skips the form if remember is 1 or the start
    // follows a reload. Accepted 1, remember 0 and no reload still shows it. The window already
    // built is removed by the destructor.
    if (automatic && accepted == 1 && (remember == 1 || afterReload)) {
        applyChoice(context, style, settings);
        return;
    }
    // With no stored profile all boxes stay empty, so the user has to choose.
    if (settings != usageprofiles::noProfileChosen) {
        // Numbers outside the first four tick the last box, so -1 and 9 both select index 4,
        // matching the fallback in checkedProfile. Styles do the same with index 2.
        setChecked(element(profileBoxes[settings >= 0 && settings < 4 ? settings : 4]), true);
        setChecked(element(styleBoxes[style >= 0 && style < 2 ? style : 2]), true);
        setChecked(element("caccept"), accepted != 0);
        setChecked(element("cremember"), remember != 0);
    }

    previewTexture = getPreviewTex(context, static_cast<ChartStyle::Style2D>(style),
                                   static_cast<IPanel::OptimizedSettings>(settings));
    preview = new BeautifulGUIImage(context->drawer, previewTexture, context->device->getGUIEnvironment(), 1.0f, true,
                                    0, video::SColor(0xFFFFFFFF), nullptr, window,
                                    screen->getSpecialRectangle("spreview"));

    ScreenLoopOptions loop;
    loop.clearColour = background;
    loop.deviceFirst = true;
    loop.keepRunning = [this] { return running; };
    loop.events = ModalEvents::OnePerPass;
    loop.onEvent = [this](const SEvent& event) {
        // Once confirm has cleared running, events still arriving are dropped.
        if (event.EventType == EET_GUI_EVENT && running && screen != nullptr) onGUIEvent(event);
    };
    loop.onFrameWork = [this](int screenChange) {
        if (screenChange != 1) return false;
        rebuild = true;
        return true;
    };
    runScreenLoop(context, loop);

    if (rebuild) {
        // Has to happen before close, after which every box would read as unticked.
        const bool saved = writeBoxes(checkedProfile(), checkedStyle(), isChecked(element("caccept")),
                                      isChecked(element("cremember")));
        // Explicit, because the destructor would run only after the nested dialog below has ended:
        // two windows would exist at once, and the menu would be hidden by the new dialog while
        // this one still stood.
        close();
        if (!saved) reportPreferenceSaveFailure(context, path);
        startPreferenceDialog(context, automatic, afterReload);
    }
}

}  // namespace

void startPreferenceDialog(Context* context, bool automatic, bool afterReload) {
    // Tested here because the PreferenceDialog constructor already uses the context to find its
    // file.
    if (context == nullptr || context->device == nullptr) return;
    PreferenceDialog dialog(context, automatic, afterReload);
    dialog.run();
}
