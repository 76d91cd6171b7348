/*
 * Turns one device's byte stream into a fix that callers can fetch. The constructors only build
 * the inner socket, its wrapper and the parser; the first receiveAndLockData starts the
 * connection. Each such pass connects or retries when due, feeds the received bytes to the parser
 * and gathers finished sentences into the fix. It returns with the data mutex held, so the caller
 * reads the results and then calls unLock before the next pass.
 */
#include "sensors/ExternalRawDataSource.h"

#include <algorithm>
#include <iostream>

#include "common/mathUtils.h"
#include "common/timing.h"
#include "fusion/NMEA_Parser.h"
#include "sensors/BluetoothDevices.h"
#include "sensors/ComSockets.h"

ExternalRawDataSource::ExternalRawDataSource(IDeviceDescriptor* device, ThreadInfo* /*threadInfo*/, int bufferSize,
                                             int timeout, int nmeaValidityMs) {
    init(new RFCommSocket(), device, bufferSize, timeout, nmeaValidityMs);
}

ExternalRawDataSource::ExternalRawDataSource(IComSocket* innerSocket, IDeviceDescriptor* device,
                                             ThreadInfo* /*threadInfo*/, int bufferSize, int timeout,
                                             int nmeaValidityMs) {
    init(innerSocket, device, bufferSize, timeout, nmeaValidityMs);
}

void ExternalRawDataSource::init(IComSocket* innerSocket, IDeviceDescriptor* device, int bufferSize, int timeout,
                                 int nmeaValidityMs) {
    if (bufferSize < 1) {
        std::cout << "External sensor: receive buffer size " << bufferSize << " replaced by 512" << std::endl;
        bufferSize = 512;
    }
    buffer.resize(static_cast<std::size_t>(bufferSize));
    // A negative time-out becomes 0: cast as it stands, -1 would be over four billion milliseconds
    // and silence would never end the link.
    timeoutMs = timeout > 0 ? static_cast<unsigned>(timeout) : 0u;
    lastAttempt = static_cast<unsigned>(getMilliSecs());
    // Only Bluetooth devices exist; any other kind is treated as no device.
    const auto* bluetooth = device != nullptr && device->getType() == 0 ? static_cast<BluetoothDevice*>(device)
                                                                        : nullptr;
    inner.reset(innerSocket);
    if (bluetooth != nullptr) {
        hasDevice = true;
        address = bluetooth->address;
        details = "Bluetooth device: " + bluetooth->name + " | " + bluetooth->address;
    } else {
        details = "Bluetooth device: none";
    }
    socket = std::make_unique<ConcurrentComSocket>(inner.get());
    parser = std::make_unique<NMEA_Parser>(NMEA_Parser::NMEA_ANY_TALKER, nmeaValidityMs);
}

ExternalRawDataSource::~ExternalRawDataSource() {
    socket->closeSocket();
    socket.reset();  // stops and joins the worker before the inner socket goes
    inner.reset();
}

void ExternalRawDataSource::receiveAndLockData(ThreadInfo* /*threadInfo*/, unsigned int now) {
    // The first attempt does not wait for the retry interval; later ones need more than 1000 ms
    // since the last. A result of CONNECTING also gives WAITING, so a link still being built is
    // asked about again at the next attempt.
    if (hasDevice && (linkState == NEVER_TRIED || (linkState == WAITING && TimeDiff(now, lastAttempt) > retryIntervalMs))) {
        lastAttempt = now;
        const int result = socket->tryConnectSocket(address);
        if (result == ConcurrentComSocket::ESTABLISHED || result == ConcurrentComSocket::CONNECTED) {
            linkState = LINKED;
            linkUp = lastData = now;
        } else if (result == ConcurrentComSocket::CONNECTING) {
            linkState = WAITING;
        } else {
            linkState = WAITING;
            socket->closeSocket();
        }
    }
    lastText.clear();
    // The record handed over in this pass says what the sentences of this pass brought.
    fix.startPass();
    if (linkState == LINKED) {
        const int n = socket->recv(buffer.data(), static_cast<int>(buffer.size()));
        // A result of zero or less brings no bytes; the clamp keeps the copy and the loop inside
        // the buffer.
        const int received = std::min(std::max(n, 0), static_cast<int>(buffer.size()));
        lastText.assign(buffer.data(), static_cast<std::size_t>(received));
        for (int i = 0; i < received; ++i) {
            if (parser->doStep(buffer[static_cast<std::size_t>(i)])) {
                fix.takeSentence(parser->getGPSData());
                fixReceived = true;
                dataState = SENTENCES_SEEN;
            }
        }
        if (n > 0) lastData = now;
        // Both limits must have passed. With a time-out of 3000, a link that came up at 0 and
        // stayed silent is dropped after 13000 ms; one whose last bytes came at 20000 is dropped
        // after 23000.
        if (TimeDiff(now, lastData) > timeoutMs && TimeDiff(now, linkUp) > timeoutMs + 10000u) {
            if (dataState == NO_SENTENCE_YET) dataState = NO_SENTENCE_BEFORE_TIMEOUT;
            linkState = WAITING;
            socket->closeSocket();
            lastAttempt = now;
        }
    }
    dataMutex.lock();
}

void ExternalRawDataSource::unLock() {
    dataMutex.unlock();
}

// Once a sentence has been taken this stays true, also after the link is lost; getConnectivity
// tells whether the device is still linked.
bool ExternalRawDataSource::getGPS(GPS_Data& gps) {
    if (!fixReceived) return false;
    gps = fix;
    return true;
}
