#pragma once
// What the calibration screen of an inertial sensor asks of the sensor's fusion engine (the
// internal engine or the client of the WiFi sensor unit). The engine owns the installation
// angles: the screen only makes angles current, restores or stores them, and starts the
// gyro-rate measurement. Everything is called on the GUI thread; an engine hands new angles to
// its own fusion thread under its own lock.
#include "fusion/ISensorData.h"

class ISensorFusion {
public:
    enum CALIBRATION_EVENT {
        // Runs the gyro-rate calibration (the device must be at rest); no values.
        GYRO_RATE = 0,
        // Three values, pitch, yaw and roll in degrees: they become the current installation
        // angles (the installation matrix yaw x pitch x roll goes to the fusion), not stored.
        SET_INSTALLATION = 1,
        // The stored angles become current again; no values.
        RESTORE_INSTALLATION = 2,
        // The current angles are stored permanently; no values.
        STORE_INSTALLATION = 3
    };

    // The current installation angles in degrees.
    struct InstallationAngles {
        double pitch = 0.0;
        double yaw = 0.0;
        double roll = 0.0;
    };

    virtual ~ISensorFusion() = default;

    // The engine's latest record of the type, or null; ACCELERATION gives its Acceleration_Data
    // (metres per second squared along the sensor axes).
    virtual ISensorData* getData(ISensorData::Type type) = 0;
    virtual InstallationAngles getInstallationCalibration() = 0;
    // values holds count doubles (null with count 0). An event the engine does not know, or
    // SET_INSTALLATION with fewer than three values, is ignored.
    virtual void OnCalibrationEvent(CALIBRATION_EVENT event, const double* values, unsigned count) = 0;
};
