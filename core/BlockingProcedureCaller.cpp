#include "BlockingProcedureCaller.h"

#include <irrlicht.h>

#include <cmath>

#include "CMBox.h"
#include "Drawer2D.h"
#include "RPCValues.h"
#include "timing.h"
#include "utf8.h"

namespace {
// Sleep between two passes of a wait.
constexpr unsigned passDelayMs = 40;
}  // namespace

BlockingProcedureCaller::BlockingProcedureCaller(IRPC* rpc, irr::IrrlichtDevice* device, Drawer2D* drawer,
                                                 irr::video::ITexture* waitingImage)
    : rpc(rpc),
      device(device),
      driver(device != nullptr ? device->getVideoDriver() : nullptr),
      drawer(drawer),
      waitingImage(waitingImage) {
    defaultErrorHandler = [this](int code, const std::string& message, IRPCValue* data, unsigned callId) {
        if (this->device != nullptr && this->device->getGUIEnvironment() != nullptr) {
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
    if (driver != nullptr) {
        const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
        const double d = std::sqrt(static_cast<double>(screen.Width) * static_cast<double>(screen.Height));
        imageSize = static_cast<int>(d * 0.049410625 + 0.5);
    }

    // The server client delivers one answer for every accepted call, but a wait must end even when
    // the answer never comes (server gone, client broken).
    const uint64_t start = getMilliSecs();
    while (stillWaiting && device->run()) {
        if (driver != nullptr && device->isWindowActive()) {
            driver->beginScene(true, true, irr::video::SColor(0xFF000000));
            if (waitingImage != nullptr && drawer != nullptr) {
                const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
                const long turn = std::lround(getSecs() * 72.0) % 360;
                drawer->draw(
                    waitingImage,
                    irr::core::vector2d<int>(static_cast<int>(screen.Width / 2), static_cast<int>(screen.Height / 2)),
                    irr::core::dimension2d<int>(imageSize, imageSize), -static_cast<float>(turn),
                    irr::core::vector2d<float>(0.5f, 0.5f));
            }
            drawBackground();
            driver->endScene();
        }
        rpc->update();
        if (!stillWaiting) break;
        if (getMilliSecs() - start >= TIME_LIMIT_MS) break;
        delay(passDelayMs);
    }

    if (stillWaiting) {
        // Given up: the client forgets the call, so no late answer arrives for it.
        rpc->removeProcedureCaller(this);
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
