#pragma once
// A serial terminal device (USB serial adapters, modems, built-in UARTs) as a byte-stream
// endpoint: fixed speed, raw 8-bit mode. With auto-reconnect it moves on to the next device of
// its list when the current one stays silent.
//
// A device that goes away (a USB adapter unplugged: the read or write fails, or the line is hung
// up) is closed at once, for an open descriptor of a removed device never reads again; it is
// opened again by its path, so an adapter plugged back at the same path is read again. With
// auto-reconnect that is the next reconnect cycle; without it, one attempt a second while its
// path exists.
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

    // Bytes read; -1 when closed (without auto-reconnect) or when the device was lost.
    int recv(void* buffer, int size) override;
    // True when every byte was written; false when closed (nothing is written) or lost now.
    bool send(const void* data, int length) override;
    // Closes the device; it is not opened again without auto-reconnect.
    void close();

    // Seconds between the attempts to open a lost device again without auto-reconnect.
    static constexpr double kReopenSeconds = 1.0;

    bool isOpen() const { return terminal != nullptr; }
    // The device in use or last tried; empty before the first open.
    std::string getCurrentDevice() const;

private:
    bool openCurrentDevice();
    // Closes a device that went away and notes when, so it is opened again by its path.
    void loseDevice();
    // Without auto-reconnect: opens a lost device again when its time has come and its path is
    // there again, and reads from it; -1 otherwise.
    int reopenLostDevice(void* buffer, int size);

    bool autoReconnect = false;
    int baudRate = 0;
    // A list, so the path a terminal record points at stays put while devices are added.
    std::list<std::string> devices;
    std::list<std::string>::iterator currentDevice;
    double reconnectSeconds = 0.0;
    double lastDataTime = 0.0;
    bool hardwareFlowControl = false;
    bool blockingRead = false;
    // The device was lost (not closed by the owner) and is to be opened again; since when, or
    // since the last attempt.
    bool lost = false;
    double lostTime = 0.0;
    std::unique_ptr<SerialTerminal> terminal;
};

// Candidate serial devices (names containing "ttyACM", "ttyUSB" or "ttyS") in a folder, as full
// paths in directory order; empty when the folder cannot be read.
std::vector<std::string> findSerialPorts(const std::string& folder = "/dev");
