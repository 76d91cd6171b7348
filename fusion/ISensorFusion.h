#pragma once
// A fusion engine as its owning sensor sees it: the built-in engine over a raw source, or the
// client of the WiFi sensor unit, behind one pointer. The engine owns the installation angles:
// the calibration screen only makes angles current, restores or stores them, and starts the gyro
// calibration. Everything is called on the GUI thread; an engine hands new values to its own
// fusion thread under its own lock.
#include <vector3d.h>

#include <string>
#include <vector>

#include "fusion/ISensor.h"
#include "fusion/ISensorData.h"

class ISensorFusion {
public:
    enum CALIBRATION_EVENT {
        // Runs the gyro calibration (the device must be at rest); no values.
        CALIBRATE_GYRO = 0,
        // Three values, pitch, yaw and roll in degrees: they become the current installation
        // angles (the installation matrix yaw x pitch x roll goes to the fusion), not stored.
        SET_INSTALLATION = 1,
        // The stored angles become current again; no values.
        REVERT_INSTALLATION = 2,
        // The current angles are stored permanently; no values.
        SAVE_INSTALLATION = 3
    };

    virtual ~ISensorFusion() = default;

    // The speed (knots) estimators assume when none is measured.
    virtual void setFallbackSpeed(double knots) = 0;
    // The engine's latest record of the type, or null; ACCELERATION gives its Acceleration_Data
    // (metres per second squared along the sensor axes).
    virtual ISensorData* getData(ISensorData::Type type) = 0;
    virtual bool isDataTypeSupported(ISensorData::Type type) = 0;
    virtual std::vector<ISensorData::Type> getSupportedDataTypes() = 0;
    virtual ISensor::WarningLevel getWarning(ISensorData::Type type) = 0;
    // Lines about the engine's state for the sensor's details view.
    virtual std::string getSensorDetails() = 0;
    virtual int getCalibrationVersion() = 0;
    // The current installation angles in degrees: x pitch, y yaw, z roll.
    virtual irr::core::vector3d<double> getInstallationCalibration() = 0;
    // values holds count doubles (null with count 0). An event the engine does not know, or
    // SET_INSTALLATION with fewer than three values, is ignored.
    virtual void OnCalibrationEvent(CALIBRATION_EVENT event, double* values, unsigned count) = 0;
    // Once per frame on the GUI thread: publishes the newest records; a message for the user,
    // with its duration in milliseconds and whether it warns, comes out through the arguments.
    // True when there is data.
    virtual bool Update(std::string& message, int& messageDuration, bool& messageIsWarning) = 0;
    // A gyro calibration was run with this engine.
    virtual bool manualGyroCalibrationDone() = 0;
    // An engine-specific operation; -1 when the engine has no such operation.
    virtual int doGenericOp(unsigned op, void* data) {
        (void)op;
        (void)data;
        return -1;
    }
    // Whether the record of the type stands for the present (ISensor::hasCurrentData): made from
    // inputs the engine received within its time-out, and never before the first of them.
    virtual bool hasCurrentData(ISensorData::Type type) = 0;
};
