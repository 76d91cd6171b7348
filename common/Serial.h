#pragma once
// A serial terminal device (USB serial adapters, modems, built-in UARTs) as a byte-stream
// endpoint: fixed speed, raw 8-bit mode. With auto-reconnect it moves on to the next device of
// its list when the current one stays silent.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "common/SimpleSockets.h"

struct SerialTerminal;

class Serial : public ICommunicationEndpoint {
public:
    Serial();
    ~Serial() override;
    Serial(const Serial&) = delete;
    Serial& operator=(const Serial&) = delete;

    // Starts over with this single device, auto-reconnect off. False for a speed the terminal
    // cannot take or a device that cannot be opened or configured.
    bool open(int baudRate, const std::string& devicePath, bool hardwareFlowControl, bool blockingRead);
    // Opens the current device again with the stored speed and flags.
    bool openWithFields();
    // Called after open: adds devices to cycle through after `seconds` without data.
    void setAutoReconnect(bool enable, double seconds, const std::vector<std::string>& moreDevices);

    // Bytes read; -1 when closed (without auto-reconnect) or when the read failed.
    int recv(void* buffer, int size) override;
    // True when every byte was written.
    bool send(const void* data, int length) override;
    void close();

    bool isOpen() const { return terminal != nullptr; }
    // The device in use or last tried; empty before the first open.
    std::string getCurrentDevice() const;

private:
    bool openCurrentDevice();

    bool autoReconnect = false;
    int baudRate = 0;
    // A list, so the path a terminal record points at stays put while devices are added.
    std::list<std::string> devices;
    std::list<std::string>::iterator currentDevice;
    double reconnectSeconds = 0.0;
    double lastDataTime = 0.0;
    bool hardwareFlowControl = false;
    bool blockingRead = false;
    std::unique_ptr<SerialTerminal> terminal;
};

// Candidate serial devices (names containing "ttyACM", "ttyUSB" or "ttyS") in a folder, as full
// paths in directory order; empty when the folder cannot be read.
std::vector<std::string> findSerialPorts(const std::string& folder = "/dev");
