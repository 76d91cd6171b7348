#pragma once
// The raw source over an external Bluetooth device that streams NMEA 0183 sentences: its fix is
// the fusion engine's preferred GNSS fix while it is connected; it has no inertial data. The link
// is built on the socket wrapper's worker thread and retried every second; a device that stays
// silent longer than the time-out (and at least 10 s after the link came up) is disconnected and
// tried again, and one that never sent a whole sentence is reported incompatible.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fusion/GPS_Data.h"
#include "fusion/IRawSource.h"

class ConcurrentComSocket;
class IComSocket;
class IDeviceDescriptor;
class NMEA_Parser;

class ExternalRawDataSource : public IRawSource {
public:
    enum LinkState { NEVER_TRIED = 0, LINKED = 1, WAITING = 2 };
    enum DataState { SENTENCES_SEEN = 0, NO_SENTENCE_BEFORE_TIMEOUT = 1, NO_SENTENCE_YET = 2 };

    // The device must be a Bluetooth device; a null device has no address and never connects.
    ExternalRawDataSource(IDeviceDescriptor* device, ThreadInfo* threadInfo, int bufferSize, int timeoutMs,
                          int nmeaValidityMs);
    // The same over the given inner socket (owned) in place of the Bluetooth socket.
    ExternalRawDataSource(IComSocket* innerSocket, IDeviceDescriptor* device, ThreadInfo* threadInfo, int bufferSize,
                          int timeoutMs, int nmeaValidityMs);
    ~ExternalRawDataSource() override;
    ExternalRawDataSource(const ExternalRawDataSource&) = delete;
    ExternalRawDataSource& operator=(const ExternalRawDataSource&) = delete;

    void receiveAndLockData(ThreadInfo* threadInfo, unsigned int nowMs) override;
    void unLock() override;
    bool getCompatibility() override { return dataState != NO_SENTENCE_BEFORE_TIMEOUT; }
    bool getAcc(irr::core::vector3d<double>&) override { return false; }
    bool getGyro(irr::core::vector3d<double>&) override { return false; }
    bool getMag(irr::core::vector3d<double>&) override { return false; }
    bool getUnCalibratedMag(irr::core::vector3d<double>&) override { return false; }
    bool getGPS(GPS_Data& gps) override;
    bool getIntegratedMatrix(Matrix3x3&) override { return false; }
    bool getDeltaMatrix(Matrix3x3&, double&, double&) override { return false; }
    std::string getRawNMEA() override { return lastText; }
    void setInterpolatedMatrix(ThreadInfo*, const Matrix3x3&) override {}
    void setCalibrationBias(ThreadInfo*, double, double, double, double) override {}
    void setMagCalibration(ThreadInfo*, double, double, double) override {}
    void setCalibrationMatrix(ThreadInfo*, const Matrix3x3&) override {}
    bool receiveUnCorrectedAcc(ThreadInfo*, irr::core::vector3d<double>&) override { return false; }
    bool getConnectivity() override { return linkState == LINKED; }
    std::string getName() override { return details; }

    int getLinkState() const { return linkState; }
    int getDataState() const { return dataState; }

private:
    void init(IComSocket* innerSocket, IDeviceDescriptor* device, int bufferSize, int timeoutMs, int nmeaValidityMs);

    std::string address;
    bool hasDevice = false;
    std::string details;
    std::unique_ptr<IComSocket> inner;
    std::unique_ptr<ConcurrentComSocket> socket;
    std::vector<char> buffer;
    int linkState = NEVER_TRIED;
    unsigned int retryIntervalMs = 1000;
    unsigned int timeoutMs = 0;
    unsigned int lastAttempt = 0;
    unsigned int linkUp = 0;
    unsigned int lastData = 0;
    int dataState = NO_SENTENCE_YET;
    std::unique_ptr<NMEA_Parser> parser;
    GPS_Data fix;
    bool fixReceived = false;
    std::string lastText;
    std::mutex dataMutex;
};
