#pragma once
// One TCP link to a peer kept alive on a thread of its own: it connects with a time-out, retries
// after a delay, sends what other threads queue and an optional keep-alive, collects what arrives
// for its owner, and declares the link dead after a receive time-out or a failed send. Every
// public operation may be called from any thread; the connect and disconnect notifications run on
// the connection thread, never under the client's lock, so a callback may call send().
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ISimpleTCPCallback {
public:
    virtual ~ISimpleTCPCallback() = default;
    virtual void OnConnect() {}
    virtual void OnDisconnect() {}
};

// One buffer of a singly linked chain.
class SimpleQueuedBuffer {
public:
    // Copies length bytes.
    SimpleQueuedBuffer(const unsigned char* bytes, unsigned length, SimpleQueuedBuffer* next);
    // Only allocates.
    SimpleQueuedBuffer(unsigned length, SimpleQueuedBuffer* next);
    ~SimpleQueuedBuffer();
    SimpleQueuedBuffer(const SimpleQueuedBuffer&) = delete;
    SimpleQueuedBuffer& operator=(const SimpleQueuedBuffer&) = delete;

    SimpleQueuedBuffer* getNext() const { return next; }

    unsigned char* data;
    unsigned length;
    SimpleQueuedBuffer* next;
};

// Frees a whole chain, bytes and elements (null is fine).
void deleteBufferQueue(SimpleQueuedBuffer* queue);

class IPv4TCPSocket;

class SimpleTCPClient {
public:
    // Starts the connection thread, which idles until tryConnect.
    SimpleTCPClient();
    ~SimpleTCPClient();
    SimpleTCPClient(const SimpleTCPClient&) = delete;
    SimpleTCPClient& operator=(const SimpleTCPClient&) = delete;

    // Times in seconds; a receive time-out of 0 disables it. A connected link keeps its connection
    // and uses the new values for its next connect (the receive time-out applies at once).
    void tryConnect(const std::string& address, int port, float connectTimeout, float retryDelay,
                    float receiveTimeout);
    // A copy of the bytes goes out every period seconds while connected (null or 0: none).
    void setKeepAlive(const unsigned char* data, unsigned length, float period);
    // Queues a copy when connected and fewer than 100 buffers wait, or always with force. With a
    // wait above 0.1 s the caller then waits until the thread took the queue or the time passed.
    // False when nothing was queued.
    bool send(const unsigned char* data, unsigned length, bool force, float waitSeconds);
    // Everything received so far, in arrival order; the caller frees it with deleteBufferQueue.
    SimpleQueuedBuffer* recv();
    bool isConnected();
    // Once per object, at the end of the list.
    void addCallback(ISimpleTCPCallback* callback);
    void removeCallback(ISimpleTCPCallback* callback);
    // How often the thread threw its socket away for a fresh one (after six refused connects in a
    // row, and on every disconnect).
    unsigned getSocketReplacements();

    static constexpr unsigned kMaxQueued = 100;
    static constexpr unsigned kMaxChunks = 100;
    static constexpr unsigned kChunkSize = 65536;

private:
    void run();
    void disconnect(double now);

    std::mutex mutex;
    std::condition_variable wake;

    // Shared state, under the mutex.
    std::vector<ISimpleTCPCallback*> callbacks;
    bool callbacksChanged = false;
    std::string address;
    int port = 0;
    float connectTimeout = 1, retryDelay = 1, receiveTimeout = 0;
    bool parametersChanged = false;
    std::vector<unsigned char> keepAlive;
    float keepAlivePeriod = 0;
    bool keepAliveChanged = false;
    bool stop = false;
    // Oldest buffer first, so buffers leave in the order queued.
    SimpleQueuedBuffer* sendHead = nullptr;
    SimpleQueuedBuffer* sendTail = nullptr;
    unsigned sendCount = 0;
    // Taken-queue generation, for send() with a wait.
    unsigned long long queueTakes = 0;
    // Oldest chunk first.
    SimpleQueuedBuffer* recvHead = nullptr;
    SimpleQueuedBuffer* recvTail = nullptr;
    unsigned recvCount = 0;
    int state = 0;
    unsigned socketReplacements = 0;

    // Thread-private state.
    std::vector<ISimpleTCPCallback*> ownCallbacks;
    std::string ownAddress;
    int ownPort = 0;
    float ownConnectTimeout = 1, ownRetryDelay = 1, ownReceiveTimeout = 0;
    std::vector<unsigned char> ownKeepAlive;
    float ownKeepAlivePeriod = 0;
    IPv4TCPSocket* socket = nullptr;
    std::vector<unsigned char> scratch;
    double lastReceived = 0, lastKeepAlive = 0, lastAttempt = 0;
    int failedConnects = 0;
    SimpleQueuedBuffer* pendingHead = nullptr;
    SimpleQueuedBuffer* pendingTail = nullptr;
    unsigned pendingCount = 0;
    int ownState = 0;

    std::thread thread;
};
