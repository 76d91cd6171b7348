#pragma once
// A source of flight data. The sensor manager owns every sensor, calls its Update once per frame
// on the GUI thread and hands it to consumers as the default source of a data type; the records
// a sensor returns belong to it and are overwritten in place when new data arrive.
#include <string>
#include <vector>

#include "fusion/ISensorData.h"

class ISensor {
public:
    // Quality of one data type of a sensor; higher is worse.
    enum WarningLevel { GOOD = 0, MAYBE_WRONG = 1, WRONG = 2 };

    virtual std::string getName() = 0;
    // True when new data arrived since the previous Update.
    virtual bool Update() = 0;
    // True when the record of that type was renewed by the latest Update.
    virtual bool lastTimeUpdated(ISensorData::Type type) = 0;
    // The sensor's record of that type, or null.
    virtual ISensorData* getData(ISensorData::Type type) = 0;
    virtual bool isDataTypeSupported(ISensorData::Type type) = 0;
    virtual std::vector<ISensorData::Type> getSupportedDataTypes() = 0;
    // WRONG for a type that is not current (hasCurrentData); sensors answer through
    // levelWhileCurrent.
    virtual WarningLevel getWarning(ISensorData::Type type) = 0;
    // The advanced sensor setup screen opens / closes.
    virtual void OnSetup() {}
    virtual void OnSetupExit() {}
    // The calibration button was pressed; a sensor with its own calibration, placement or
    // playback screen runs it and returns true.
    virtual bool OnCalibrate() { return false; }
    // Lines about the sensor's state for the warning lamp's information box.
    virtual std::string getSensorDetails() { return "-"; }
    // The calibration button's label for this sensor, or null for the standard label.
    virtual const wchar_t* getCalibLabelOverride() const { return nullptr; }
    virtual void OnScreenChanged() {}
    // Whether this sensor's data may start and end automatic logbook entries.
    virtual bool isUsableForAutomaticLogging() const { return false; }
    // The device is about to be powered off.
    virtual void OnShutdown() {}
    // The warning lamp was tapped; true when the sensor handled the tap itself.
    virtual bool OnWarningLampClick() { return false; }
    // Whether the record of the type stands for the present: the sensor has measured it (not a
    // record still holding its initial values) and has not fallen silent by its own rule. The
    // instruments flag a value whose default sensor answers false instead of showing the record.
    // The default suits sensors that only hold records they have measured.
    virtual bool hasCurrentData(ISensorData::Type type) { return getData(type) != nullptr; }
    virtual ~ISensor() = default;

protected:
    // What getWarning answers for a type: the level the sensor judges while the type is current,
    // WRONG while it is not, however good its last record was. The warning lamp and the autopilot
    // read the warnings, so a value no longer measured never reads as trusted.
    WarningLevel levelWhileCurrent(ISensorData::Type type, WarningLevel level) {
        return hasCurrentData(type) ? level : WRONG;
    }
};

// A sensor that replays recorded data and can be positioned.
class ISeekableSensor : public ISensor {
public:
    // The replay position as a fraction of the recording, 0 at the start and 1 at the end.
    virtual float getPlayPosition() = 0;
    virtual void setPlayPosition(float position) = 0;
    // Whether the replay stands at the end of the recording and stays there (no loop).
    virtual bool hasEnded() { return false; }
};
