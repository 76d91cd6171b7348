#pragma once
// Turns one asynchronous server call into a blocking wait, and a one-shot receiver built from
// function objects.
#include <functional>
#include <string>

#include "core/IRPC.h"

class IRPC;
class IRPCValue;
class Drawer2D;
namespace irr {
class IrrlichtDevice;
class IEventReceiver;
namespace video {
class IVideoDriver;
class ITexture;
}  // namespace video
}  // namespace irr

class BlockingProcedureCaller : public IRemoteProcedureCaller {
public:
    using ResultCallback = std::function<bool(IRPCValue*, unsigned)>;
    using ErrorCallback = std::function<bool(int, const std::string&, IRPCValue*, unsigned)>;

    // How long a wait lasts at most before it gives up.
    static constexpr unsigned TIME_LIMIT_MS = 60000;
    // Error codes of a wait that ended without an answer; outside the ranges the JSON-RPC
    // protocol and the server use.
    static constexpr int TIMED_OUT_CODE = -33001;
    static constexpr int CANCELLED_CODE = -33002;

    // Nothing is owned; the waiting image may be null.
    BlockingProcedureCaller(IRPC* rpc, irr::IrrlichtDevice* device, Drawer2D* drawer,
                            irr::video::ITexture* waitingImage);
    ~BlockingProcedureCaller() override;

    // Waits for the reply to callId (already sent with this object as receiver) and returns what
    // the callback that handled it returned. The pilot can always get out: a "Cancel" button is
    // drawn under the turning image and the Escape key does the same. A cancelled wait, and one
    // that passes the time limit, hands onError CANCELLED_CODE or TIMED_OUT_CODE (no data) and
    // returns its verdict; the client then forgets the call. False when the device stops first.
    bool blockForResult(
        unsigned callId, const ResultCallback& onResult, const ErrorCallback& onError,
        const std::function<void()>& drawBackground = [] {});
    // The same with the default error handler.
    bool blockForResult(unsigned callId, const ResultCallback& onResult, const std::function<void()>& drawBackground);

    void OnProcedureResult(IRPCValue* result, unsigned callId) override;
    void OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId) override;

private:
    IRPC* rpc;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    Drawer2D* drawer;
    irr::video::ITexture* waitingImage;
    ErrorCallback defaultErrorHandler;
    ResultCallback onResult;
    ErrorCallback onError;
    unsigned awaitedCallId = 0;
    bool stillWaiting = false;
    bool lastResult = false;
};

// Created with new and handed to the RPC client; deletes itself after the first reply or error.
class ProcedureCallAdapter : public IRemoteProcedureCaller {
public:
    using ResultCallback = std::function<void(IRPCValue*, unsigned)>;
    using ErrorCallback = std::function<void(int, const std::string&, IRPCValue*, unsigned)>;

    // Errors are dropped: their data value is deleted.
    explicit ProcedureCallAdapter(const ResultCallback& onResult);

    void OnProcedureResult(IRPCValue* result, unsigned callId) override;
    void OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId) override;

private:
    ~ProcedureCallAdapter() override;

    ResultCallback onResult;
    ErrorCallback onError;
};
