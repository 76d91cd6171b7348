/*
 * Shows a titled column of buttons and waits in a nested loop until one is chosen.
 * createChooseFromListDialog sizes and builds the window and fills the button list;
 * ChooseFromListEventReceiver looks a click up in that list and stops the loop.
 * startChooseFromListDialog joins the two: it installs the receiver, runs the loop, rebuilds the
 * dialog after a screen-size change, then removes it and restores the previous receiver. The
 * result is the entry's position in the texts, not its id, or -1 without a choice.
 */
#include "gui/ChooseFromListDialog.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>

#include "gui/AggregatableGUIElementAdapter.h"
#include "gui/AggregateGUIElement.h"
#include "common/ICommonAppContext.h"
#include "gui/ModalLoop.h"
#include "gui/OutsideCancelWindow.h"
#include "common/timing.h"

using namespace irr;

namespace {

// A new screen size must hold this long before the dialog is rebuilt for it.
constexpr double rebuildDelay = 0.33;

// Without a font every text counts as zero wide, so the dialog shrinks to its margins instead of
// failing.
int textWidth(gui::IGUIFont* font, const std::wstring& text) {
    return font ? static_cast<int>(font->getDimension(text.c_str()).Width) : 0;
}

void sendToBackOfParent(gui::IGUIElement* element) {
    if (gui::IGUIElement* parent = element->getParent()) parent->sendToBack(element);
}

}  // namespace

ChooseFromListEventReceiver::~ChooseFromListEventReceiver() = default;

bool ChooseFromListEventReceiver::OnEvent(const SEvent& event) {
    // Keys go to keyReceiver and its answer is returned; a key it consumes does not reach the
    // dialog's buttons. Other events are answered with false and are not passed to keyReceiver.
    if (event.EventType == EET_KEY_INPUT_EVENT) return keyReceiver ? keyReceiver->OnEvent(event) : false;
    if (event.EventType != EET_GUI_EVENT || event.GUIEvent.EventType != gui::EGET_BUTTON_CLICKED) return false;
    const auto found = std::find(buttons.begin(), buttons.end(), event.GUIEvent.Caller);
    if (found != buttons.end()) {
        // The button list is filled in the order of the texts, so the offset is the entry's index:
        // a click on the third button gives 2.
        chosen = static_cast<int>(found - buttons.begin());
        running = false;
    }
    return false;
}

gui::IGUIWindow* createChooseFromListDialog(IrrlichtDevice* device, std::vector<gui::IGUIButton*>& buttons,
                                            const std::vector<int>& ids, const std::vector<std::wstring>& texts,
                                            const std::wstring& title, int layoutId, int spacerId, bool modal,
                                            bool outsideCancel) {
    gui::IGUIEnvironment* env = device ? device->getGUIEnvironment() : nullptr;
    if (!env) return nullptr;
    const core::dimension2d<u32> screen = device->getVideoDriver()->getScreenSize();
    // Sizes follow the square root of the screen's area, so they suit portrait and landscape
    // alike. On 1280 x 720 the unit is 960, a row r is 47 pixels and a margin m is 10.
    const double unit = std::sqrt(static_cast<double>(static_cast<u32>(screen.Width * screen.Height)));
    // Rows as high as the program's recommended buttons.
    const int r = static_cast<int>(0.049410625 * unit + 0.5);
    const int m = static_cast<int>(0.01 * unit + 0.5);
    const int n = static_cast<int>(texts.size());

    gui::IGUISkin* skin = env->getSkin();
    gui::IGUIFont* font = skin ? skin->getFont() : nullptr;
    int widest = textWidth(font, title);
    for (const std::wstring& text : texts) widest = std::max(widest, textWidth(font, text));
    const int w = widest + 4 * m;
    // Room for n buttons of height r, n + 1 gaps of 0.2 r, the caption row and the margins. Three
    // entries with r = 47 and m = 10 give 255.
    const int h = static_cast<int>(1.2 * r * n + 1.2 * r + 3 * m);
    // One button's share of the entry area; a screen too small for any area gives none.
    const int areaHeight = h - m - (r + 2 * m);
    // With those numbers the area is 178 and q about 0.264. Three buttons of q and four spacers of
    // 0.2 q then add up to about one, the whole column; changing the height formula or the spacer
    // factor alone breaks that sum.
    const float q = areaHeight > 0 ? static_cast<float>(r) / static_cast<float>(areaHeight) : 0.f;

    const int halfW = static_cast<int>(screen.Width >> 1);
    const int halfH = static_cast<int>(screen.Height >> 1);
    const int halfDialogW = static_cast<int>(static_cast<u32>(w) >> 1);
    const int halfDialogH = static_cast<int>(static_cast<u32>(h) >> 1);
    gui::IGUIWindow* window = env->addWindow(
        core::rect<s32>(halfW - halfDialogW, halfH - halfDialogH, halfW + halfDialogW, halfH + halfDialogH), modal,
        nullptr, nullptr, -1);
    // With the close button hidden, no title bar and no dragging, the window offers no way out of
    // its own besides the entries.
    if (gui::IGUIButton* close = window->getCloseButton()) close->setVisible(false);
    window->setDraggable(false);
    window->setDrawTitlebar(false);

    gui::IGUIStaticText* caption =
        env->addStaticText(title.c_str(), core::rect<s32>(m, m, w - m, r + m), false, false, window, -1, false);
    caption->setTextAlignment(gui::EGUIA_CENTER, gui::EGUIA_CENTER);

    auto* column = new AggregateGUIElement(env, 1.f, 1.f, 1.f, 1.f, false, false, true, {}, {}, false, layoutId,
                                           nullptr, window, core::rect<s32>(m, r + 2 * m, w - m, h - m));
    const core::rect<s32> none(0, 0, 0, 0);
    const auto addSpacer = [&] {
        column->addSubElement(
            new EmptyGUIElement(env, 0.2f * q, 1.f, 0.2f * q, 1.f, false, false, spacerId, nullptr, nullptr, none));
    };
    addSpacer();
    // On a rebuild this also replaces the pointers to the former dialog's buttons, so clicks are
    // matched against the new ones.
    buttons.assign(texts.size(), nullptr);
    for (size_t i = 0; i < texts.size(); ++i) {
        // Missing ids become -1 and surplus ones are ignored; the texts alone set the number of
        // entries.
        const int id = i < ids.size() ? ids[i] : -1;
        gui::IGUIButton* button = env->addButton(none, nullptr, id, texts[i].c_str(), nullptr);
        // Made outside the window, every button would get the same tab order and Tab would
        // never leave the first one: the keyboard walks the entries in list order.
        button->setTabOrder(static_cast<s32>(i));
        buttons[i] = button;
        column->addSubElement(
            new AggregatableGUIElementAdapter(env, q, 4.f, false, button, false, spacerId, nullptr, nullptr, none));
        addSpacer();
    }
    column->updateAbsolutePosition();

    if (!outsideCancel) return window;
    // The caller gets the wrapper here, not the inner window.
    return new OutsideCancelWindow(env, window, -1);
}

int startChooseFromListDialog(ICommonAppContext* context, const std::vector<int>& ids,
                              const std::vector<std::wstring>& texts, const std::wstring& title, int layoutId,
                              int spacerId, video::SColor background, bool modal) {
    IrrlichtDevice* device = context ? context->getIrrlichtDevice() : nullptr;
    if (!device || !device->getGUIEnvironment()) return -1;
    video::IVideoDriver* driver = device->getVideoDriver();

    IEventReceiver* previous = device->getEventReceiver();
    ChooseFromListEventReceiver receiver(previous);
    // The receiver is a local object, so the previous one must be back in place before this
    // function returns.
    device->setEventReceiver(&receiver);

    core::dimension2d<u32> size = driver->getScreenSize();
    double sizeChangeTime = getSecs();
    bool rebuildPending = false;

    const auto build = [&] {
        // Cannot be null here, since the GUI environment was checked above.
        gui::IGUIWindow* window =
            createChooseFromListDialog(device, receiver.buttons, ids, texts, title, layoutId, spacerId, modal, false);
        // Our own reference keeps the pointer valid even when someone else removes the dialog.
        window->grab();
        // Siblings under the same parent are then drawn over the dialog and are asked first about
        // the pointer.
        sendToBackOfParent(window);
        // Tab then steps into the entries, and Enter or Space chooses the one with the focus.
        device->getGUIEnvironment()->setFocus(window);
        return window;
    };
    gui::IGUIWindow* dialog = build();

    // Ends on a choice, or when the dialog has lost its parent because something else removed it.
    const auto keepRunning = [&] { return receiver.running && dialog->getParent(); };
    const auto afterFrame = [&] {
        // Tested before the size is compared, and each new size restarts the clock: changes at
        // 10.0 s and 10.2 s give one rebuild, in the first frame after 10.53 s.
        if (rebuildPending && getSecs() - sizeChangeTime > rebuildDelay) {
            dialog->remove();
            dialog->drop();
            // Assigned at once, because the drop may have destroyed the old window and keepRunning
            // reads this pointer next.
            dialog = build();
            rebuildPending = false;
        }
        const core::dimension2d<u32> now = driver->getScreenSize();
        if (now != size) {
            size = now;
            sizeChangeTime = getSecs();
            rebuildPending = true;
        }
    };
    ModalLoopOptions loop;
    loop.clearColour = background;
    loop.keepRunning = keepRunning;
    loop.frameWork = ModalFrameWork::AfterDraw;
    loop.yieldDevice = true;
    // Both callbacks hold references to locals of this function, so they must not be called after
    // it returns.
    loop.passEnd = afterFrame;
    runModalLoop(context, loop);

    const bool answered = !receiver.running;
    // Does nothing when the dialog was already removed; the drop then releases the reference taken
    // in build.
    dialog->remove();
    dialog->drop();
    device->setEventReceiver(previous);
    // The chosen index counts only when a click stopped the receiver; a loop that ended for
    // another reason gives -1.
    return answered ? receiver.chosen : -1;
}
