#include "sensors/radio/RTLSDRManager.h"

#include <cstdio>

#include "sensors/radio/ADSB.h"
#include "sensors/radio/LocGsTask.h"
#include "sensors/radio/RtlSdr.h"

RTLSDRManager::RTLSDRManager() : RTLSDRManager(std::make_unique<RtlSdr>()) {}

RTLSDRManager::RTLSDRManager(std::unique_ptr<ISoftwareDefinedRadio> radios) : sdr(std::move(radios)) {
    radioCount = sdr != nullptr ? static_cast<int>(sdr->getDeviceCount()) : 0;
    std::printf("devCount: %i\n", radioCount);
    tasks.resize(static_cast<size_t>(radioCount));
    frequencies.assign(static_cast<size_t>(radioCount), kStartFrequency);
}

RTLSDRManager::~RTLSDRManager() {
    for (int i = 0; i < radioCount; ++i) setUsedReceiverCapability(i, OFF, 0);
}

uint64_t RTLSDRManager::getReceiverCapabilities(int index) { return valid(index) ? kCapabilities : 0; }

void RTLSDRManager::setUsedReceiverCapability(int index, ReceiverCapability use, uint64_t frequencyHz) {
    if (!valid(index)) return;
    const size_t i = static_cast<size_t>(index);
    const bool frequencyChanges = frequencies[i] != frequencyHz && use != ADSB_1090 && use != UAT_978;
    frequencies[i] = frequencyHz;
    if (tasks[i] != nullptr) {
        if (tasks[i]->getType() == use && !frequencyChanges) return;
        tasks[i].reset();  // stops its reading thread and closes the dongle
    }
    if (use == ADSB_1090) {
        frequencies[i] = 1090000000;
        tasks[i] = std::make_unique<ADSB>(sdr.get(), index);
    } else if (use == ILS_LOCALIZER || use == ILS_GLIDESLOPE) {
        tasks[i] = std::make_unique<LocGsTask>(use == ILS_LOCALIZER, sdr.get(), static_cast<unsigned>(index),
                                               static_cast<unsigned long>(frequencyHz));
    }
}

IRadioManager::ReceiverCapability RTLSDRManager::getUsedCapability(int index) {
    IReceiverTask* task = getTask(index);
    return task != nullptr ? task->getType() : OFF;
}

uint64_t RTLSDRManager::getUsedFrequency(int index) { return valid(index) ? frequencies[static_cast<size_t>(index)] : 0; }

unsigned RTLSDRManager::getReceiverDataTypeCount(int index) {
    IReceiverTask* task = getTask(index);
    return task != nullptr ? task->getSupportedDataCount() : 0;
}

ISensorData* RTLSDRManager::getReceiverData(int index, unsigned n) {
    IReceiverTask* task = getTask(index);
    return task != nullptr ? task->getData(n) : nullptr;
}

bool RTLSDRManager::isReceiverDataCurrent(int index, unsigned n) {
    IReceiverTask* task = getTask(index);
    return task != nullptr && task->hasCurrentData(n);
}

void RTLSDRManager::Update() {
    for (auto& task : tasks)
        if (task != nullptr) task->Update();
}
