#pragma once
// A TCP listener on 127.0.0.1 for client tests: accepts on demand, reads what a connection sends
// until a condition holds, writes back. Every wait has a real-time limit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

class LoopbackTCPServer {
public:
    // Port 0 lets the system choose; listen() is called at once unless told not to.
    explicit LoopbackTCPServer(int port = 0, bool listenNow = true, std::string address = "127.0.0.1")
        : port_(port), address_(std::move(address)) {
        if (listenNow) listen();
    }
    ~LoopbackTCPServer() {
        closeConnection();
        if (listener_ >= 0) ::close(listener_);
    }
    LoopbackTCPServer(const LoopbackTCPServer&) = delete;
    LoopbackTCPServer& operator=(const LoopbackTCPServer&) = delete;

    bool listen() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, address_.c_str(), &a.sin_addr);
        a.sin_port = htons(static_cast<uint16_t>(port_));
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        socklen_t length = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        return ::listen(listener_, 8) == 0;
    }
    int port() const { return port_; }

    // Waits for the next connection; false after the limit.
    bool accept(std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) return false;
        closeConnection();
        connection_ = ::accept(listener_, nullptr, nullptr);
        return connection_ >= 0;
    }
    void closeConnection() {
        if (connection_ >= 0) ::close(connection_);
        connection_ = -1;
    }
    bool connected() const { return connection_ >= 0; }

    // Appends what arrives to received() until it holds at least count bytes or the limit passes.
    bool readAtLeast(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (received_.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(left)) return received_.size() >= count;
        }
        return true;
    }
    // Reads for the whole period, whatever comes.
    void readFor(std::chrono::milliseconds period) {
        const auto end = std::chrono::steady_clock::now() + period;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return;
            readSome(left);
        }
    }
    std::string& received() { return received_; }
    bool write(const std::string& bytes) {
        return connection_ >= 0 && ::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

private:
    bool readSome(std::chrono::milliseconds limit) {
        if (connection_ < 0) return false;
        pollfd p{connection_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) return false;
        char buffer[65536];
        const ssize_t n = ::recv(connection_, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        received_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    int port_;
    std::string address_;
    int listener_ = -1;
    int connection_ = -1;
    std::string received_;
};
