// Toast messages: one per owner, merged every frame into one box above the panels.
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/Context.h"
#include "core/EventReceiver.h"
#include "panels/PanelManager.h"
#include "core/IDownloadIndicator.h"
#include "gui/GUIUtils.h"
#include "gui/WordWrap.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "common/utf8.h"

namespace {
// Box fill per colour class, GREEN to RED.
const irr::video::SColor messageClassColours[] = {irr::video::SColor(0x8000ff00), irr::video::SColor(0xc8c8c8c8),
                                                  irr::video::SColor(0xc8ffff00), irr::video::SColor(0xc8ff0000)};
// Bounds for clamping a message's colour before it indexes messageClassColours. A class added
// outside them needs both a new bound here and a colour in that table.
constexpr int lowestClass = PanelManager::GREEN;
constexpr int highestClass = PanelManager::RED;
// How long the merged box outlives the last frame that renewed it; also its fade time.
constexpr int mergedBoxDurationMs = 1000;

// The cast keeps the low 32 bits, so stamps wrap around. Compare two stamps through their
// difference, as renderMessage does, and not by size.
unsigned int nowMs() {
    return static_cast<unsigned int>(getMilliSecs());
}

bool inside(const irr::core::rect<int>& r, int x, int y) {
    return r.UpperLeftCorner.X <= x && x <= r.LowerRightCorner.X && r.UpperLeftCorner.Y <= y &&
           y <= r.LowerRightCorner.Y;
}
}  // namespace

// Stores or replaces the entry of this owner: a repeated call swaps text and colour and restarts
// the time. The pointer serves as the key, and the toast appears once renderMessage has merged the
// entries.
void PanelManager::setMessage(void* owner, std::wstring text, MESSAGECOLOR colour, int durationMs) {
    if (!acceptMessages) return;
    MessageContent& message = messages[owner];
    message.text = std::move(text);
    message.colour = colour;
    message.start = nowMs();
    // A negative duration exempts the entry from the expiry test in renderMessage, so it stays
    // until it is replaced, removed or tapped away.
    message.duration = durationMs;
}

void PanelManager::setMessage(void* owner, std::string text, MESSAGECOLOR colour, int durationMs) {
    if (!acceptMessages) return;
    setMessage(owner, convertUtf8ToWString(text), colour, durationMs);
}

// Drops the entry, not the box on screen. If other owners still have messages, the next merge
// leaves this text out; if none has, the last box fades out within mergedBoxDurationMs.
void PanelManager::removeMessage(void* owner) {
    messages.erase(owner);
}

void PanelManager::removeAllMessages() {
    messages.clear();
}

// The result points into the container, so it must not be kept: renderMessage erases entries on
// its own when they expire. An owner without an entry gives nullptr.
const PanelManager::MessageContent* PanelManager::getMessage(void* owner) const {
    const auto found = messages.find(owner);
    return found == messages.end() ? nullptr : &found->second;
}

// Widens the band of rows that the message box should avoid. Gaps are swallowed: 100 to 200
// followed by 300 to 400 gives 100 to 400.
void PanelManager::updateNonMessageYArea(int top, int bottom) {
    messageFreeTop = std::min(messageFreeTop, top);
    messageFreeBottom = std::max(messageFreeBottom, bottom);
}

// A top below the bottom marks the band as empty. setMessage then ignores it, and the first
// updateNonMessageYArea call takes over its arguments through min and max.
void PanelManager::clearNonMessageYArea() {
    messageFreeTop = screenHeight;
    messageFreeBottom = 0;
}

void PanelManager::setMessage(std::wstring text, irr::video::SColor boxColor, irr::video::SColor textColor,
                              int durationMs) {
    // An empty text leaves the current box running. renderMessage relies on this: once the last
    // entry has expired it passes an empty string, and the old box can fade out.
    if (text.empty() || context == nullptr || guiEnvironment == nullptr) return;
    irr::gui::IGUISkin* skin = guiEnvironment->getSkin();
    irr::gui::IGUIFont* font = skin != nullptr ? skin->getFont(irr::gui::EGDF_DEFAULT) : nullptr;
    // Without a font the box cannot be measured; showing nothing beats a box over the wrong rows.
    if (font == nullptr) return;

    const int W = screenWidth;
    const int BH = context->getRecommendedButtonHeight();
    messageText =
        makeWordWrappedText(text, static_cast<unsigned>(std::max(0, static_cast<int>(0.9 * W))), font, true, true);
    const irr::core::dimension2d<irr::u32> size = font->getDimension(messageText.c_str());
    const int tw = static_cast<int>(size.Width);
    const int th = static_cast<int>(size.Height);

    // Centres the text and rounds to whole pixels, but not past the left edge: a width of 1000 and
    // a text of 301 give 349.5, so L is 350.
    const double x = W / 2.0 - tw / 2.0;
    const int L = x > 0 ? static_cast<int>(x + 0.5) : 0;

    int B0 = panelAreaBottom();
    if (!context->portrait) B0 -= BH;
    if (const IDownloadIndicator* download = context->getDownloadIndicator())
        B0 = std::min(B0, download->getDownloadIndicationY());
    // B0 is the lower edge of the box, C and D are the bottom and top of the text. With B0 at 900
    // and a text 40 high, C is 895 and D is 855.
    int C = B0 - 5;
    int D = C - th;

    const int bandTop = messageFreeTop;
    const int bandBottom = messageFreeBottom;
    if (bandBottom > bandTop) {
        // The text meets the band if its top or its bottom lies in it, or if it encloses the band.
        // For a band from 800 to 900, the text at 855 to 895 moves up to 755 to 795.
        const bool overlaps =
            (bandTop <= D && D <= bandBottom) || (bandTop <= C && C <= bandBottom) || (D <= bandTop && bandBottom <= C);
        if (overlaps) {
            B0 = bandTop;
            C = bandTop - 5;
            D = C - th;
        }
    }

    messageBox = irr::core::rect<int>(L - 5, D - 5, L + tw + 10, B0);
    messageTextRect = irr::core::rect<int>(L, D, L + tw, C);
    messageStart = nowMs();
    messageDuration = durationMs;
    messageBoxColor = boxColor;
    messageTextColor = textColor;
    messageVisible = true;
    if (context->eventReceiver != nullptr) context->eventReceiver->setMessageOverlayBox(&messageBox);
}

// Runs once per frame: drops expired entries, merges the rest into one box, then ages, places and
// draws it. While an entry is alive the merge restamps the box each time, so fading sets in only
// after the last one has gone.
void PanelManager::renderMessage() {
    const unsigned int now = nowMs();
    if (!messages.empty()) {
        std::wstring combined;
        bool first = true;
        // The highest class among the live messages colours the whole box, so one RED message
        // turns it red whatever the others are.
        int colourClass = lowestClass;
        for (auto it = messages.begin(); it != messages.end();) {
            const MessageContent& message = it->second;
            if (message.duration >= 0 && static_cast<int64_t>(TimeDiff(now, message.start)) > message.duration) {
                it = messages.erase(it);
                continue;
            }
            if (!first) combined += L'\n';
            first = false;
            combined += message.text;
            // Keeps the table index in range whatever a caller cast into the enum.
            colourClass =
                std::max(colourClass, std::clamp(static_cast<int>(message.colour), lowestClass, highestClass));
            ++it;
        }
        setMessage(combined, messageClassColours[colourClass], irr::video::SColor(0xff000000), mergedBoxDurationMs);
    }

    EventReceiver* receiver = context != nullptr ? context->eventReceiver : nullptr;
    if (messageVisible && !messagesDisabled && !messagesHidden && !menuListOpen) {
        // The merged box above is stamped after `now` was read; when the clock ticked meanwhile
        // it is not a box from the far past (which hid every toast of a slow frame).
        const int64_t age = std::max<int64_t>(0, static_cast<int32_t>(now - messageStart));
        if (age > messageDuration) {
            messageVisible = false;
            messageTapArmed = false;
            if (receiver != nullptr) receiver->setMessageOverlayBox(nullptr);
            return;
        }
        // Seconds left. A box of 5000 ms at age 3000 has 2.0 left and is drawn in full; fading
        // begins in the last second.
        const float r = static_cast<float>(messageDuration - age) / 1000.f;
        const irr::u32 alphaBeforeFade = messageBoxColor.getAlpha();
        if (r <= 1.f) messageBoxColor.setAlpha(static_cast<irr::u32>(static_cast<int>(alphaBeforeFade * r + 0.5f)));

        // A window the pilot opened is never covered: the box makes way, or waits until it closes.
        messageUnderWindow = !keepMessageBoxClearOfWindows();
        // Repeated each frame because a window may have opened, closed or moved since the last
        // one.
        if (receiver != nullptr) receiver->setMessageOverlayBox(messageUnderWindow ? nullptr : &messageBox);
        if (!messageUnderWindow) {
            if (videoDriver != nullptr) {
                videoDriver->draw2DRectangle(messageBoxColor, messageBox);
                const irr::u32 outlineAlpha = r <= 1.f ? static_cast<irr::u32>(static_cast<int>(r * 255)) : 255u;
                videoDriver->draw2DRectangleOutline(messageBox, irr::video::SColor(outlineAlpha, 0, 0, 0));
            }
            irr::gui::IGUISkin* skin = guiEnvironment != nullptr ? guiEnvironment->getSkin() : nullptr;
            irr::gui::IGUIFont* font = skin != nullptr ? skin->getFont(irr::gui::EGDF_DEFAULT) : nullptr;
            if (font != nullptr) {
                irr::video::SColor textColour = messageTextColor;
                textColour.setAlpha(alphaBeforeFade);
                font->draw(messageText.c_str(), messageTextRect, textColour, true, true, nullptr);
            }
        }
    }
    if (receiver != nullptr) receiver->setMessageOverlayVisible(!messagesHidden && !menuListOpen);
}

// Returns false if no place above the windows is left; messageBox then stays where it was and the
// caller skips drawing it.
bool PanelManager::keepMessageBoxClearOfWindows() {
    irr::gui::IGUIElement* root = guiEnvironment != nullptr ? guiEnvironment->getRootGUIElement() : nullptr;
    if (root == nullptr) return true;
    // A window that fills the screen does not count as an obstacle, since no row above it would be
    // free. On a 1000 by 600 screen, one from 0,0 to 999,599 already qualifies.
    const auto opened = [this](const irr::gui::IGUIElement* window) {
        const irr::core::rect<int>& w = window->getAbsolutePosition();
        return !(w.UpperLeftCorner.X <= 0 && w.UpperLeftCorner.Y <= 0 && w.LowerRightCorner.X >= screenWidth - 1 &&
                 w.LowerRightCorner.Y >= screenHeight - 1);
    };
    // The search moves copies, so a failed attempt leaves the members unchanged.
    irr::core::rect<int> box = messageBox;
    irr::core::rect<int> text = messageTextRect;
    while (irr::gui::IGUIElement* window = findOverlappingWindow(root, box, opened)) {
        // The window's top lies at or above the box's bottom: each step moves the box up.
        const int windowTop = window->getAbsolutePosition().UpperLeftCorner.Y;
        // Puts the bottom of the box one pixel above the window: a window top of 500 and a box
        // bottom of 560 give a shift of -61, hence 499.
        const irr::core::vector2d<int> up(0, windowTop - 1 - box.LowerRightCorner.Y);
        box += up;
        text += up;
        if (box.UpperLeftCorner.Y < 0) return false;
    }
    messageBox = box;
    messageTextRect = text;
    return true;
}

// Returns true for events that belong to the box. A tap has to start inside it: the press arms the
// tap, and only an armed release inside dismisses the box.
bool PanelManager::processMessageBoxEvent(const irr::SEvent& event) {
    if (!messageVisible || messageUnderWindow || messagesDisabled || messagesHidden || menuListOpen ||
        event.EventType != irr::EET_MOUSE_INPUT_EVENT)
        return false;
    const bool in = inside(messageBox, event.MouseInput.X, event.MouseInput.Y);
    switch (event.MouseInput.Event) {
        case irr::EMIE_LMOUSE_PRESSED_DOWN:
            messageTapArmed = in;
            return in;
        case irr::EMIE_LMOUSE_LEFT_UP:
            if (!messageTapArmed) return false;
            if (in) {
                messageVisible = false;
                messageTapArmed = false;
                if (context != nullptr && context->eventReceiver != nullptr)
                    context->eventReceiver->setMessageOverlayBox(nullptr);
                // Without this the next renderMessage would rebuild the box from the entries. The
                // tap therefore dismisses the messages of all owners, including those without a
                // time limit.
                messages.clear();
            }
            return true;
        default:
            return messageTapArmed;
    }
}
