#include "common/Serial.h"

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "common/serial.h"
#include "common/timing.h"

namespace {

// A read that brings nothing from a line that was hung up: the device behind it went away (a
// hung-up terminal reads as an endless end of file, never as an error).
bool isHungUp(const SerialTerminal& terminal) {
    pollfd p{terminal.fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

Serial::Serial() : currentDevice(devices.end()) {}

Serial::~Serial() {
    close();
}

bool Serial::open(int rate, const std::string& devicePath, bool flowControl, bool blocking) {
    close();
    autoReconnect = false;
    devices.clear();
    devices.push_back(devicePath);
    currentDevice = devices.begin();
    baudRate = rate;
    hardwareFlowControl = flowControl;
    blockingRead = blocking;
    return openCurrentDevice();
}

bool Serial::openWithFields() {
    close();
    return openCurrentDevice();
}

bool Serial::openCurrentDevice() {
    if (currentDevice == devices.end()) return false;
    speed_t flag = 0;
    if (getBaudFlag(baudRate, &flag) != 0) return false;
    auto opened = std::make_unique<SerialTerminal>();
    if (openTerm(currentDevice->c_str(), flag, opened.get(), hardwareFlowControl ? 1 : 0, blockingRead ? 1 : 0) != 0)
        return false;
    terminal = std::move(opened);
    return true;
}

void Serial::setAutoReconnect(bool enable, double seconds, const std::vector<std::string>& moreDevices) {
    devices.insert(devices.end(), moreDevices.begin(), moreDevices.end());
    autoReconnect = enable && !devices.empty();
    reconnectSeconds = seconds;
    lastDataTime = getSecs();
}

int Serial::recv(void* buffer, int size) {
    int result = -1;
    if (terminal) {
        result = recvTermData(terminal.get(), buffer, size);
        if (result > 0) {
            lastDataTime = getSecs();
            return result;
        }
        if (result < 0 || (size > 0 && buffer && isHungUp(*terminal))) {
            loseDevice();
            result = -1;
        }
        if (!autoReconnect) return result;
    } else if (!autoReconnect) {
        return reopenLostDevice(buffer, size);
    }
    if (getSecs() - lastDataTime < reconnectSeconds) return result;

    // Silence for too long: try every device once, starting after the current one and ending with it.
    close();
    auto candidate = currentDevice;
    for (size_t tried = 0; tried < devices.size(); ++tried) {
        if (candidate == devices.end() || ++candidate == devices.end()) candidate = devices.begin();
        currentDevice = candidate;
        if (openCurrentDevice()) break;
    }
    lastDataTime = getSecs();
    if (terminal) return recvTermData(terminal.get(), buffer, size);
    return result;
}

bool Serial::send(const void* data, int length) {
    if (!terminal) return false;
    if (sendWholeTermData(terminal.get(), data, length) == length) return true;
    // The write failed (it reported why): later frames would only fail the same way.
    if (length > 0 && data) loseDevice();
    return false;
}

void Serial::close() {
    lost = false;
    if (!terminal) return;
    closeTerm(terminal.get());
    terminal.reset();
}

void Serial::loseDevice() {
    std::fprintf(stderr, "Serial: lost the device %s; it is opened again when it is back\n",
                 getCurrentDevice().c_str());
    close();
    lost = true;
    lostTime = getSecs();
}

int Serial::reopenLostDevice(void* buffer, int size) {
    if (!lost || getSecs() - lostTime < kReopenSeconds) return -1;
    lostTime = getSecs();
    // Quiet while the device is missing: one failed open a second would fill the log.
    if (currentDevice == devices.end() || ::access(currentDevice->c_str(), F_OK) != 0) return -1;
    if (!openCurrentDevice()) return -1;
    lost = false;
    return recvTermData(terminal.get(), buffer, size);
}

std::string Serial::getCurrentDevice() const {
    return currentDevice == devices.end() ? std::string() : *currentDevice;
}

std::vector<std::string> findSerialPorts(const std::string& folder) {
    std::vector<std::string> ports;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return ports;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.find("ttyACM") != std::string::npos || name.find("ttyUSB") != std::string::npos ||
            name.find("ttyS") != std::string::npos)
            ports.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    return ports;
}
