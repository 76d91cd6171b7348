#pragma once
// The radio manager of the RTL-SDR dongles plugged into this machine: one receiver task per
// dongle in use (ADS-B or localizer/glideslope), chosen by the use the radios window sets.
#include <cstdint>
#include <memory>
#include <vector>

#include "sensors/radio/IRadioManager.h"
#include "sensors/radio/IReceiverTask.h"
#include "sensors/radio/ISoftwareDefinedRadio.h"

class RTLSDRManager : public IRadioManager {
public:
    static constexpr uint64_t kCapabilities = 15;
    static constexpr uint64_t kStartFrequency = 109500000;

    // On the dongles librtlsdr finds.
    RTLSDRManager();
    // On another set of radios (a fake or recorded one).
    explicit RTLSDRManager(std::unique_ptr<ISoftwareDefinedRadio> sdr);
    ~RTLSDRManager() override;
    RTLSDRManager(const RTLSDRManager&) = delete;
    RTLSDRManager& operator=(const RTLSDRManager&) = delete;

    int getRadioCount() override { return radioCount; }
    uint64_t getReceiverCapabilities(int index) override;
    void setUsedReceiverCapability(int index, ReceiverCapability use, uint64_t frequencyHz) override;
    ReceiverCapability getUsedCapability(int index) override;
    uint64_t getUsedFrequency(int index) override;
    unsigned getReceiverDataTypeCount(int index) override;
    ISensorData* getReceiverData(int index, unsigned n) override;
    bool isReceiverDataCurrent(int index, unsigned n) override;
    void Update() override;

    IReceiverTask* getTask(int index) { return valid(index) ? tasks[static_cast<size_t>(index)].get() : nullptr; }

private:
    bool valid(int index) const { return index >= 0 && index < radioCount; }

    std::unique_ptr<ISoftwareDefinedRadio> sdr;
    int radioCount = 0;
    std::vector<std::unique_ptr<IReceiverTask>> tasks;
    std::vector<uint64_t> frequencies;
};
