/*
 * Runs one TCP connection on a worker thread and hands whole buffers between it and the callers.
 * Callers leave parameters, callbacks and outgoing buffers under the mutex; each pass of run()
 * copies or takes them, does the socket work with the mutex released, then publishes the state and
 * the received chunks. The socket, the pending list and the own... copies belong to the worker and
 * are used without the lock. ownState goes from 0 (idle) through 1 (connecting) to 2 (connected)
 * or 3 (waiting to retry).
 */
#include "common/SimpleTCPClient.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>

#include "common/SimpleSockets.h"
#include "common/timing.h"

SimpleQueuedBuffer::SimpleQueuedBuffer(const unsigned char* bytes, unsigned length_, SimpleQueuedBuffer* next_)
    : data(new unsigned char[length_ ? length_ : 1]), length(length_), next(next_) {
    if (length_ && bytes) std::memcpy(data, bytes, length_);
}

SimpleQueuedBuffer::SimpleQueuedBuffer(unsigned length_, SimpleQueuedBuffer* next_)
    : data(new unsigned char[length_ ? length_ : 1]), length(length_), next(next_) {}

SimpleQueuedBuffer::~SimpleQueuedBuffer() { delete[] data; }

void deleteBufferQueue(SimpleQueuedBuffer* queue) {
    while (queue) {
        // The link is read before the delete, since it lives in the buffer being freed.
        SimpleQueuedBuffer* next = queue->next;
        delete queue;
        queue = next;
    }
}

SimpleTCPClient::SimpleTCPClient() : scratch(kChunkSize) {
    // The socket must exist before the thread starts, because run() uses it without a null check.
    socket = new IPv4TCPSocket();
    thread = std::thread([this] { run(); });
}

SimpleTCPClient::~SimpleTCPClient() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_all();
    // The join comes before the queues are freed: until run() returns, the worker may still take
    // from one list and append to the other.
    if (thread.joinable()) thread.join();
    deleteBufferQueue(sendHead);
    deleteBufferQueue(recvHead);
}

// Only stores the request; the worker picks it up on its next pass. On a live connection the
// receive time-out changes at once, while the address and port wait for the next connect.
void SimpleTCPClient::tryConnect(const std::string& address_, int port_, float connectTimeout_, float retryDelay_,
                                 float receiveTimeout_) {
    std::lock_guard<std::mutex> lock(mutex);
    address = address_;
    port = port_;
    connectTimeout = connectTimeout_;
    retryDelay = retryDelay_;
    receiveTimeout = receiveTimeout_;
    parametersChanged = true;
}

void SimpleTCPClient::setKeepAlive(const unsigned char* data, unsigned length, float period) {
    std::lock_guard<std::mutex> lock(mutex);
    // Null or empty data turns the keep-alive off.
    if (data && length)
        keepAlive.assign(data, data + length);
    else
        keepAlive.clear();
    keepAlivePeriod = period;
    keepAliveChanged = true;
}

// Copies the data into the queue, so the caller keeps its own buffer. Without force it refuses
// when not connected or when kMaxQueued buffers wait; forced buffers stay queued until a
// connection takes them. True means queued, not sent, even when the wait runs out.
bool SimpleTCPClient::send(const unsigned char* data, unsigned length, bool force, float waitSeconds) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!force && (state != 2 || sendCount >= kMaxQueued)) return false;
    auto* buffer = new SimpleQueuedBuffer(data, length, nullptr);
    if (sendTail)
        sendTail->next = buffer;
    else
        sendHead = buffer;
    sendTail = buffer;
    ++sendCount;
    if (waitSeconds > 0.1f) {
        // A hand-over between threads: bounded in real time, whatever clock the program reads.
        const unsigned long long take = queueTakes;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
        // queueTakes moves when the worker takes the queue, which is before the bytes reach the
        // socket.
        while (queueTakes == take && !stop && std::chrono::steady_clock::now() < end)
            wake.wait_for(lock, std::chrono::milliseconds(2));
    }
    return true;
}

// Detaches the whole list in arrival order; the caller then owns it and frees it with
// deleteBufferQueue. Null means nothing has arrived. Resetting the count lets the worker hand over
// more.
SimpleQueuedBuffer* SimpleTCPClient::recv() {
    std::lock_guard<std::mutex> lock(mutex);
    SimpleQueuedBuffer* list = recvHead;
    recvHead = recvTail = nullptr;
    recvCount = 0;
    return list;
}

bool SimpleTCPClient::isConnected() {
    std::lock_guard<std::mutex> lock(mutex);
    return state == 2;
}

void SimpleTCPClient::addCallback(ISimpleTCPCallback* callback) {
    std::lock_guard<std::mutex> lock(mutex);
    // Removing an earlier entry first keeps a callback added twice from being called twice per
    // event.
    callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
    callbacks.push_back(callback);
    callbacksChanged = true;
}

void SimpleTCPClient::removeCallback(ISimpleTCPCallback* callback) {
    std::lock_guard<std::mutex> lock(mutex);
    callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
    callbacksChanged = true;
}

unsigned SimpleTCPClient::getSocketReplacements() {
    std::lock_guard<std::mutex> lock(mutex);
    return socketReplacements;
}

// Runs on the worker with the mutex released, since it locks the mutex itself. The retry delay
// counts from now.
void SimpleTCPClient::disconnect(double now) {
    std::cout << "Disconnected\n" << std::flush;
    delete socket;
    socket = new IPv4TCPSocket();
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++socketReplacements;
    }
    for (ISimpleTCPCallback* callback : ownCallbacks) callback->OnDisconnect();
    lastAttempt = now;
    ownState = 3;
}

void SimpleTCPClient::run() {
    for (;;) {
        const double now = getSecs();
        std::unique_lock<std::mutex> lock(mutex);
        if (stop) {
            lock.unlock();
            delete socket;
            socket = nullptr;
            deleteBufferQueue(pendingHead);
            pendingHead = pendingTail = nullptr;
            return;
        }
        if (callbacksChanged) {
            ownCallbacks = callbacks;
            callbacksChanged = false;
        }
        // Kept in a local because the connect step below needs it after the mutex is released.
        const bool newParameters = parametersChanged;
        parametersChanged = false;
        if (newParameters) {
            ownAddress = address;
            ownPort = port;
            ownConnectTimeout = connectTimeout;
            ownRetryDelay = retryDelay;
            ownReceiveTimeout = receiveTimeout;
        }
        if (keepAliveChanged) {
            keepAliveChanged = false;
            ownKeepAlive = keepAlive;
            ownKeepAlivePeriod = keepAlivePeriod;
        }

        if (ownState == 2) {
            SimpleQueuedBuffer* queue = sendHead;
            // Taking the whole list under the lock lets callers queue more while the slow sends
            // run.
            sendHead = sendTail = nullptr;
            sendCount = 0;
            ++queueTakes;
            lock.unlock();
            wake.notify_all();

            int result = 2;
            if (!ownKeepAlive.empty() && now - lastKeepAlive > ownKeepAlivePeriod) {
                if (!socket->send(ownKeepAlive.data(), static_cast<int>(ownKeepAlive.size()))) result = 3;
                lastKeepAlive = getSecs();
            }
            while (queue) {
                SimpleQueuedBuffer* next = queue->next;
                if (!socket->send(queue->data, static_cast<int>(queue->length))) result = 3;
                delete queue;
                queue = next;
            }
            // When the reader falls behind, pending chunks stop at kMaxChunks and further bytes
            // stay in the system's receive buffer.
            while (pendingCount < kMaxChunks) {
                const int n = socket->recv(scratch.data(), static_cast<int>(scratch.size()), false);
                if (n <= 0) break;
                auto* chunk = new SimpleQueuedBuffer(scratch.data(), static_cast<unsigned>(n), nullptr);
                if (pendingTail)
                    pendingTail->next = chunk;
                else
                    pendingHead = chunk;
                pendingTail = chunk;
                ++pendingCount;
                lastReceived = now;
            }
            // Checked after reading, so bytes that arrived before a failed send are still
            // delivered. A receive time-out of 0 disables the silence check.
            if ((ownReceiveTimeout != 0 && now - lastReceived > ownReceiveTimeout) || result == 3) disconnect(now);
        } else {
            lock.unlock();
            if (ownState == 0) {
                if (newParameters) ownState = 1;
            } else if (ownState == 3) {
                // With a last attempt at 10 s and a delay of 2 s, the next try comes once now
                // passes 12 s; new parameters skip the wait.
                if (now - lastAttempt > ownRetryDelay || newParameters) ownState = 1;
            }
            if (ownState == 1) {
                const IPv4Address peer(ownAddress, static_cast<uint16_t>(ownPort));
                // Seconds become milliseconds, so 0.5 gives 500. Only the worker blocks here, as
                // the mutex is free.
                const bool connected = socket->connect(peer, static_cast<int>(ownConnectTimeout * 1000.0f));
                lastAttempt = getSecs();
                if (connected) {
                    failedConnects = 0;
                    lastReceived = getSecs();
                    std::cout << "Connected\n" << std::flush;
                    // The shared state is not yet 2 during OnConnect, so a send from there needs
                    // force to be queued.
                    for (ISimpleTCPCallback* callback : ownCallbacks) callback->OnConnect();
                    ownState = 2;
                } else {
                    // Five failures in a row keep the socket; the sixth replaces it and restarts
                    // the count.
                    if (++failedConnects > 5) {
                        delete socket;
                        socket = new IPv4TCPSocket();
                        failedConnects = 0;
                        std::lock_guard<std::mutex> countLock(mutex);
                        ++socketReplacements;
                    }
                    ownState = 3;
                }
            }
        }

        lock.lock();
        state = ownState;
        // Moves chunks in order until the reader's list holds kMaxChunks; the rest stay pending
        // for a later pass.
        while (pendingHead && recvCount < kMaxChunks) {
            SimpleQueuedBuffer* chunk = pendingHead;
            pendingHead = chunk->next;
            if (!pendingHead) pendingTail = nullptr;
            chunk->next = nullptr;
            --pendingCount;
            if (recvTail)
                recvTail->next = chunk;
            else
                recvHead = chunk;
            recvTail = chunk;
            ++recvCount;
        }
        // A real millisecond between passes: the pace of the link, not a measured time, so a
        // test's manual clock does not spin it.
        if (!stop) wake.wait_for(lock, std::chrono::milliseconds(1));
    }
}
