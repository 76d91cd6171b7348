#pragma once
// The Mirvak sensor unit on USB as a sensor. Its link (USBSensorPrivate) gathers the unit's data
// on the fusion thread; once per frame Update publishes it: engine values, traffic from the
// unit's ADS-B receiver, its FLARM and the RTL-SDR dongles merged into one record, air-quality
// warnings and the fusion engine's messages. Autopilot sentences go to the unit.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fusion/Freshness.h"
#include "fusion/Traffic_Data.h"
#include "sensors/ASensorWithFullCalibration.h"
#include "sensors/CurrentRecords.h"
#include "sensors/ISensorFactory.h"

class Context;
class ISoftwareDefinedRadio;
class UsbBackend;
class USBSensorPrivate;

// The score by which merged traffic keeps the better of two targets with one key: 32 for any
// position, speed, track or a FLARM target, 16 for an altitude, 1 for a climb rate.
unsigned calcTrafficElementScore(const TrafficElement& element);
// Inserts the element under its address, or replaces the present one when its score is
// strictly greater (on a tie the target merged first stays).
void mergeTraffic(std::map<uint32_t, TrafficElement>& traffic, const TrafficElement& element);

// Where the sensor's link finds its hardware: the USB library and the dongles' library. Both
// empty: libusb and librtlsdr. Tests put fakes here.
struct USBSensorDevices {
    std::shared_ptr<UsbBackend> usb;
    std::function<std::unique_ptr<ISoftwareDefinedRadio>()> makeRadios;
};

class USBSensor : public ASensorWithFullCalibration {
public:
    static constexpr const char* kAirQualityText = "WARNING: Bad air quality detected (VOC or CO)";
    static constexpr int kAirQualityMs = 60000;
    // A FLARM target without a sentence for longer than this is dropped.
    static constexpr double kFlarmLifetime = 10.0;
    // The longest autopilot sentence the unit takes.
    static constexpr size_t kMaxSentence = 256;

    USBSensor(Context* context, ISensorFactory* factory, bool forceGroundtrack,
              const USBSensorDevices& devices = USBSensorDevices());
    ~USBSensor() override;

    std::string getName() override;
    bool Update() override;
    bool lastTimeUpdated(ISensorData::Type type) override;
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    WarningLevel getWarning(ISensorData::Type type) override;
    // The fusion engine's types as the engine says while the link is connected, the engine
    // record while the unit sends engine values, traffic while the merged record holds targets,
    // the radios' types while the radio that hands the record out counts it current.
    bool hasCurrentData(ISensorData::Type type) override;
    bool isUsableForAutomaticLogging() const override { return true; }
    void handleAutopilotPackages() override;

    USBSensorPrivate* getLink() const { return link; }
    // The owner key of the air-quality toast, apart from the sensor's own.
    const void* airQualityKey() const { return &airQualityOwner; }

private:
    // After an Update: which records differ from their form at the previous Update. The engine
    // publishes its whole set at every update, so only a changed record is a renewed one.
    void noteRenewedRecords();

    USBSensorPrivate* link = nullptr;
    char airQualityOwner = 0;
    DataReceipts receipts;
    RenewedRecords renewed;
};

class USBSensorFactory : public ISensorFactory {
public:
    static constexpr const wchar_t* kSetupForm =
        L"forceGroundtrack,Always prefer groundtrack instead of magnetometer,0,BOOLEAN;";

    explicit USBSensorFactory(Context* context);
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    ISensor* Create() override;
    std::string getName() override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    bool isDataTypeSupported(ISensorData::Type type) override;

    bool getForceGroundtrack() const { return forceGroundtrack; }
    // The hardware the next sensors use (tests).
    void setDevices(const USBSensorDevices& given) { devices = given; }

private:
    Context* context;
    bool forceGroundtrack = false;
    USBSensorDevices devices;
};
