#pragma once
// Told by the sensor manager at the end of every frame update, in registration order.

class SensorManager;

class ISensorDataReceiver {
public:
    virtual ~ISensorDataReceiver() = default;
    virtual void OnSensorUpdate(SensorManager* manager) = 0;
};
