/*
 * Runs connection attempts of a wrapped socket on a worker thread that looks for requests about
 * every millisecond. Callers only set the state, address and flags under stateMutex; the worker
 * picks them up, and calls on the inner socket are made under ioMutex. The two mutexes are never
 * held together, so asking for the state does not wait for a slow connect.
 */
#include "sensors/ComSockets.h"

#include <chrono>

// The thread may run at once and reads the other members; worker is declared last, so they are all
// initialized before it starts.
ConcurrentComSocket::ConcurrentComSocket(IComSocket* inner) : inner(inner), worker([this] { work(); }) {}

ConcurrentComSocket::~ConcurrentComSocket() {
    {
        std::lock_guard<std::mutex> guard(stateMutex);
        exitRequested = true;
    }
    worker.join();
}

void ConcurrentComSocket::work() {
    // Real time, not the program clock: the worker paces itself, it measures nothing.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bool exit = false, close = false, connect = false;
        std::string target;
        {
            std::lock_guard<std::mutex> guard(stateMutex);
            exit = exitRequested;
            // Taken and cleared under one lock, so a close requested during the following connect
            // is kept and carried out on the next pass.
            close = closeRequested;
            closeRequested = false;
            connect = state == CONNECTING;
            if (connect) target = address;
        }
        if (close && inner != nullptr) {
            std::lock_guard<std::mutex> io(ioMutex);
            inner->closeSocket();
        }
        if (connect) {
            bool connected = false;
            if (inner != nullptr) {
                std::lock_guard<std::mutex> io(ioMutex);
                // Drops an earlier link first, since CONNECTED may also go back to CONNECTING.
                inner->closeSocket();
                connected = inner->connectSocket(target);
            }
            std::lock_guard<std::mutex> guard(stateMutex);
            state = connected ? ESTABLISHED : IDLE;
        }
        // Checked last, so a close or connect taken in the same pass is still carried out before
        // the thread ends.
        if (exit) break;
    }
    if (inner != nullptr) {
        std::lock_guard<std::mutex> io(ioMutex);
        inner->closeSocket();
    }
}

// For polling: a first call from IDLE returns CONNECTING, as do later ones while the attempt runs;
// after success one call returns ESTABLISHED and opens the I/O calls. A further call would start a
// reconnect, so stop polling there. The target is read only when an attempt starts.
int ConcurrentComSocket::tryConnectSocket(const std::string& target) {
    std::lock_guard<std::mutex> guard(stateMutex);
    switch (state) {
        case IDLE:
        case CONNECTED:
            address = target;
            state = CONNECTING;
            return CONNECTING;
        case ESTABLISHED: state = CONNECTED; return ESTABLISHED;
        default: return CONNECTING;
    }
}

int ConcurrentComSocket::getCurrentState() {
    std::lock_guard<std::mutex> guard(stateMutex);
    return state;
}

bool ConcurrentComSocket::connectSocket(std::string target) {
    {
        std::lock_guard<std::mutex> guard(stateMutex);
        if (state == IDLE || state == CONNECTED) {
            address = target;
            state = CONNECTING;
        } else if (state == ESTABLISHED) {
            state = CONNECTED;
        }
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(stateMutex);
            if (state != CONNECTING) return state != IDLE;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int ConcurrentComSocket::send(char* buffer, int length) {
    // The state is tested before ioMutex is taken: during an attempt the worker holds that mutex,
    // and the call returns 0 instead of waiting.
    if (getCurrentState() != CONNECTED || inner == nullptr) return 0;
    std::lock_guard<std::mutex> io(ioMutex);
    return inner->send(buffer, length);
}

int ConcurrentComSocket::recv(char* buffer, int capacity) {
    if (getCurrentState() != CONNECTED || inner == nullptr) return 0;
    std::lock_guard<std::mutex> io(ioMutex);
    return inner->recv(buffer, capacity);
}

int ConcurrentComSocket::getAvailableBytes() {
    if (getCurrentState() != CONNECTED || inner == nullptr) return 0;
    std::lock_guard<std::mutex> io(ioMutex);
    return inner->getAvailableBytes();
}

void ConcurrentComSocket::closeSocket() {
    std::lock_guard<std::mutex> guard(stateMutex);
    closeRequested = true;
}
