#pragma once
// Told by a fusion engine after every save of its calibration file or of the external-sensor
// file, so an owner can pass the files on.
class IConfigSaveCallback {
public:
    virtual ~IConfigSaveCallback() = default;
    virtual void OnConfigSaved() = 0;
};
