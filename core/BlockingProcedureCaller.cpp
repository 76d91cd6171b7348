#include "core/BlockingProcedureCaller.h"

#include <irrlicht.h>

#include <algorithm>
#include <cmath>

#include "gui/CMBox.h"
#include "gui/Drawer2D.h"
#include "gui/ModalLoop.h"
#include "common/RPCValues.h"
#include "common/timing.h"
#include "common/utf8.h"

namespace {
// Sleep between two passes of a wait.
constexpr unsigned passDelayMs = 40;

// Lies over the whole screen while a wait lasts: the pointer reaches nothing beneath it, it
// carries the Cancel button and, holding the focus, takes the Escape key. The application's
// event receiver is off during a wait, so the GUI environment delivers the input straight here.
class WaitCancelArea : public irr::gui::IGUIElement {
public:
    WaitCancelArea(irr::gui::IGUIEnvironment* env, const irr::core::rect<irr::s32>& screen,
                   const irr::core::rect<irr::s32>& buttonRect)
        : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, env, env->getRootGUIElement(), -1, screen) {
        button = env->addButton(buttonRect, this, -1, L"Cancel");
    }

    bool OnEvent(const irr::SEvent& event) override {
        switch (event.EventType) {
            case irr::EET_KEY_INPUT_EVENT:
                // On release, so no stray release reaches the application after the wait.
                if (event.KeyInput.Key == irr::KEY_ESCAPE && !event.KeyInput.PressedDown) cancelled = true;
                return true;
            case irr::EET_MOUSE_INPUT_EVENT:
                return true;
            case irr::EET_GUI_EVENT:
                if (event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED && event.GUIEvent.Caller == button) {
                    cancelled = true;
                    return true;
                }
                // Focus changes must go through.
                return false;
            default:
                return false;
        }
    }

    bool cancelled = false;

private:
    irr::gui::IGUIButton* button = nullptr;
};
}  // namespace

BlockingProcedureCaller::BlockingProcedureCaller(IRPC* rpc, irr::IrrlichtDevice* device, Drawer2D* drawer,
                                                 irr::video::ITexture* waitingImage)
    : rpc(rpc),
      device(device),
      driver(device != nullptr ? device->getVideoDriver() : nullptr),
      drawer(drawer),
      waitingImage(waitingImage) {
    defaultErrorHandler = [this](int code, const std::string& message, IRPCValue* data, unsigned /*callId*/) {
        // The pilot who cancelled needs no box saying so.
        if (code != CANCELLED_CODE && this->device != nullptr && this->device->getGUIEnvironment() != nullptr) {
            new CMBox(this->device, convertUtf8ToWString(message), 0.75f, 0.75f, L"OK", nullptr, -1, -1, true,
                      irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
        }
        delete data;
        return false;
    };
}

BlockingProcedureCaller::~BlockingProcedureCaller() = default;

bool BlockingProcedureCaller::blockForResult(unsigned callId, const ResultCallback& onResult,
                                             const std::function<void()>& drawBackground) {
    return blockForResult(callId, onResult, defaultErrorHandler, drawBackground);
}

bool BlockingProcedureCaller::blockForResult(unsigned callId, const ResultCallback& onResult,
                                             const ErrorCallback& onError,
                                             const std::function<void()>& drawBackground) {
    if (rpc == nullptr || device == nullptr) return false;

    irr::IEventReceiver* previousReceiver = device->getEventReceiver();
    device->setEventReceiver(nullptr);

    awaitedCallId = callId;
    stillWaiting = true;
    lastResult = false;
    this->onResult = onResult;
    this->onError = onError;

    int imageSize = 0;
    irr::core::dimension2d<irr::u32> screen(0, 0);
    if (driver != nullptr) {
        screen = driver->getScreenSize();
        const double d = std::sqrt(static_cast<double>(screen.Width) * static_cast<double>(screen.Height));
        imageSize = static_cast<int>(d * 0.049410625 + 0.5);
    }

    // The Cancel button: a standard button, centred below the turning image.
    irr::gui::IGUIEnvironment* env = device->getGUIEnvironment();
    WaitCancelArea* cancelArea = nullptr;
    irr::gui::IGUIElement* previousFocus = nullptr;
    if (env != nullptr) {
        const int width = static_cast<int>(screen.Width);
        const int height = static_cast<int>(screen.Height);
        const int buttonWidth = static_cast<int>(
            std::lround(0.12649 * std::sqrt(static_cast<double>(width) * static_cast<double>(height))));
        const int top = std::min(height / 2 + imageSize, std::max(0, height - imageSize));
        const irr::core::rect<irr::s32> buttonRect(width / 2 - buttonWidth / 2, top,
                                                   width / 2 - buttonWidth / 2 + buttonWidth, top + imageSize);
        cancelArea = new WaitCancelArea(env, irr::core::rect<irr::s32>(0, 0, width, height), buttonRect);
        previousFocus = env->getFocus();
        if (previousFocus != nullptr) previousFocus->grab();
        env->setFocus(cancelArea);
    }

    // The server client delivers one answer for every accepted call, but a wait must end even when
    // the answer never comes (server gone, client broken): by the time limit or the pilot's Cancel.
    const uint64_t start = getMilliSecs();
    int endCode = 0;
    // No GUI pass and no application work: only the turning image, the caller's background and
    // the Cancel button, drawn unless minimised (without a window manager the window is never
    // active, and the Cancel button must be seen); the client is polled after each frame.
    ModalLoopOptions loop;
    loop.clearColour = irr::video::SColor(0xFF000000);
    loop.keepRunning = [&] { return stillWaiting && endCode == 0; };
    loop.frameWork = ModalFrameWork::None;
    loop.skipDrawWhenMinimised = true;
    loop.drawBeforeGUI = [&] {
        if (waitingImage != nullptr && drawer != nullptr) {
            const irr::core::dimension2d<irr::u32> now = driver->getScreenSize();
            const long turn = std::lround(getSecs() * 72.0) % 360;
            drawer->draw(waitingImage,
                         irr::core::vector2d<int>(static_cast<int>(now.Width / 2), static_cast<int>(now.Height / 2)),
                         irr::core::dimension2d<int>(imageSize, imageSize), -static_cast<float>(turn),
                         irr::core::vector2d<float>(0.5f, 0.5f));
        }
        drawBackground();
        if (cancelArea != nullptr) cancelArea->draw();
    };
    loop.drawGUI = false;
    loop.passEnd = [&] {
        rpc->update();
        if (!stillWaiting) return;
        if (cancelArea != nullptr && cancelArea->cancelled) {
            endCode = CANCELLED_CODE;
            return;
        }
        if (getMilliSecs() - start >= TIME_LIMIT_MS) {
            endCode = TIMED_OUT_CODE;
            return;
        }
        delay(passDelayMs);
    };
    runModalLoop(device, nullptr, loop);

    if (cancelArea != nullptr) {
        cancelArea->remove();
        cancelArea->drop();
        // The element that had the focus before, unless the wait's callbacks took it away.
        if (previousFocus != nullptr && previousFocus->getParent() != nullptr)
            env->setFocus(previousFocus);
        else
            env->removeFocus(env->getFocus());
        if (previousFocus != nullptr) previousFocus->drop();
    }

    if (stillWaiting) {
        // Given up: the client forgets the call, so no late answer arrives for it.
        rpc->removeProcedureCaller(this);
        if (endCode == TIMED_OUT_CODE)
            OnProcedureError(endCode, "The server did not answer in time.", nullptr, callId);
        else if (endCode == CANCELLED_CODE)
            OnProcedureError(endCode, "Cancelled.", nullptr, callId);
        stillWaiting = false;
    }
    // The callbacks belong to this wait only; an answer arriving between waits is just deleted.
    this->onResult = nullptr;
    this->onError = nullptr;
    device->setEventReceiver(previousReceiver);
    return lastResult;
}

void BlockingProcedureCaller::OnProcedureResult(IRPCValue* result, unsigned callId) {
    if (onResult) {
        const bool verdict = onResult(result, callId);
        // Once the awaited answer is in, answers to other calls change neither the verdict nor
        // the end of the wait.
        if (stillWaiting) lastResult = verdict;
    } else {
        delete result;
    }
    if (callId == awaitedCallId) stillWaiting = false;
}

void BlockingProcedureCaller::OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId) {
    if (onError) {
        const bool verdict = onError(code, message, data, callId);
        if (stillWaiting) lastResult = verdict;
    } else {
        delete data;
    }
    if (callId == awaitedCallId) stillWaiting = false;
}

ProcedureCallAdapter::ProcedureCallAdapter(const ResultCallback& onResult)
    : onResult(onResult), onError([](int, const std::string&, IRPCValue* data, unsigned) { delete data; }) {}

ProcedureCallAdapter::~ProcedureCallAdapter() = default;

void ProcedureCallAdapter::OnProcedureResult(IRPCValue* result, unsigned callId) {
    if (onResult) {
        onResult(result, callId);
    } else {
        delete result;
    }
    delete this;
}

void ProcedureCallAdapter::OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId) {
    onError(code, message, data, callId);
    delete this;
}
