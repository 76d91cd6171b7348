#pragma once
// Byte-stream links to external devices. IComSocket is the contract; RFCommSocket the Bluetooth
// serial socket, which on this system has no Bluetooth to reach and reports failure for every
// operation; ConcurrentComSocket gives any socket a worker thread that makes the (possibly
// seconds-long) connection, so its caller never blocks on it.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class IComSocket {
public:
    virtual ~IComSocket() = default;
    // True when connected to the address.
    virtual bool connectSocket(std::string address) = 0;
    // Bytes sent.
    virtual int send(char* buffer, int length) = 0;
    // Bytes received into the buffer; 0 when nothing came.
    virtual int recv(char* buffer, int capacity) = 0;
    virtual int getAvailableBytes() = 0;
    virtual void closeSocket() = 0;
    // Platform-dependent details of the link; none here.
    virtual void* getPlatformDependentInformation() { return nullptr; }
    virtual void setMTSendRecvInformation(void* /*information*/) {}
};

// The Bluetooth RFCOMM socket: no Bluetooth access on this system.
class RFCommSocket : public IComSocket {
public:
    bool connectSocket(std::string) override { return false; }
    int send(char*, int) override { return 0; }
    int recv(char*, int) override { return 0; }
    int getAvailableBytes() override { return 0; }
    void closeSocket() override {}
};

// Connects the inner socket (not owned; its creator deletes it after the wrapper) on a worker
// thread. States: IDLE (never connected or the last attempt failed), CONNECTED (the I/O calls
// reach the inner socket), ESTABLISHED (the worker's attempt succeeded, not yet taken over by a
// caller), CONNECTING (an attempt is requested or running).
class ConcurrentComSocket : public IComSocket {
public:
    enum State { IDLE = 0, CONNECTED = 1, ESTABLISHED = 2, CONNECTING = 3 };

    explicit ConcurrentComSocket(IComSocket* inner);
    // Waits for an attempt in progress; does not delete the inner socket.
    ~ConcurrentComSocket() override;
    ConcurrentComSocket(const ConcurrentComSocket&) = delete;
    ConcurrentComSocket& operator=(const ConcurrentComSocket&) = delete;

    // Non-blocking: CONNECTING when an attempt has been started or still runs (a connected
    // socket is reconnected), ESTABLISHED when the last attempt succeeded (now connected).
    int tryConnectSocket(const std::string& address);
    int getCurrentState();

    // Blocks until the attempt ends (polling every 100 ms); true unless it failed.
    bool connectSocket(std::string address) override;
    // 0 unless connected.
    int send(char* buffer, int length) override;
    int recv(char* buffer, int capacity) override;
    int getAvailableBytes() override;
    // The worker closes the inner socket within about a millisecond; the state stays.
    void closeSocket() override;

private:
    void work();

    IComSocket* inner;
    std::mutex stateMutex;
    std::mutex ioMutex;
    int state = IDLE;
    bool exitRequested = false;
    bool closeRequested = false;
    std::string address;
    std::thread worker;
};
