/*
 * Joins a connected USB unit, the radio dongles and an ADS-B source into one sensor, and holds the
 * factory that makes it. Update collects the dongles' records, steps the fusion engine, copies
 * staged engine and Flarm data under dataMutex into published members, merges all traffic and last
 * notes which records are new. The getters answer from the published members, the fusion engine
 * and the dongles' records without taking that lock, so they depend on Update having done the
 * copying.
 */
#include "sensors/USBSensor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

#include "common/IniFile.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/IniEditor.h"
#include "fusion/InternalSensorFusion.h"
#include "sensors/SensorManager.h"
#include "sensors/USBSensorPrivate.h"
#include "sensors/radio/ADSB.h"
#include "sensors/radio/ISoftwareDefinedRadio.h"

// Ranks how much an element tells. Fields at their unset values (-360 for the angles, invalidInt
// for velocity, altitude and climb rate) add nothing, and a position needs both coordinates. Any
// one test of the first group gives 32, more than altitude and climb rate together (16 + 1 = 17);
// position with altitude gives 48.
unsigned calcTrafficElementScore(const TrafficElement& e) {
    unsigned score = 0;
    const bool position = std::fabs(e.longitude + 360.0) > 0.0001 && std::fabs(e.latitude + 360.0) > 0.0001;
    if (position || e.velocity != TrafficElement::invalidInt || e.capabilityIndex == 1000 ||
        std::fabs(e.groundtrack + 360.0) > 0.0001)
        score |= 32;
    if (std::fabs(e.altitude - static_cast<double>(TrafficElement::invalidInt)) > 0.0001) score |= 16;
    if (e.climbRate != TrafficElement::invalidInt) score |= 1;
    return score;
}

void mergeTraffic(std::map<uint32_t, TrafficElement>& traffic, const TrafficElement& element) {
    const auto it = traffic.find(element.icaoAddress);
    if (it == traffic.end()) {
        traffic.emplace(element.icaoAddress, element);
        return;
    }
    // Strictly greater, so on a tie the element already there stays and the order of merging in
    // Update decides. Elements are replaced whole, not field by field: with 48 stored, a 49
    // replaces it and another 48 does not.
    if (calcTrafficElementScore(element) > calcTrafficElementScore(it->second)) it->second = element;
}

USBSensor::USBSensor(Context* context_, ISensorFactory* factory_, bool forceGroundtrack,
                     const USBSensorDevices& devices)
    : ASensorWithFullCalibration(context_, factory_, "\r\n", -1.0) {
    link = new USBSensorPrivate(context_, forceGroundtrack, devices.usb,
                                devices.makeRadios ? devices.makeRadios() : nullptr);
    sensorFusion = link->getFusion();
    setShowAutopilotSettings(true);
}

USBSensor::~USBSensor() {
    // sensorFusion borrows the engine inside link, so it is cleared before link goes and
    // destructors that run after this body do not find a dangling pointer.
    sensorFusion = nullptr;
    delete link;
}

std::string USBSensor::getName() { return USBSensorPrivate::kName; }

bool USBSensor::Update() {
    USBSensorPrivate& l = *link;

    // Radios: this frame's records of the dongles.
    USBSensorRTLSDRManager* radios = l.getRadioManager();
    radios->Update();
    l.radioRecords.fill(nullptr);
    l.radioTraffic.clear();
    for (int radio = 0; radio < radios->getRadioCount(); ++radio) {
        const unsigned slots = radios->getReceiverDataTypeCount(radio);
        for (unsigned slot = 0; slot < slots; ++slot) {
            ISensorData* record = radios->getReceiverData(radio, slot);
            if (record == nullptr) continue;
            const int type = record->getType();
            if (type < 0 || type >= ISensorData::TYPE_COUNT) continue;
            // If several slots deliver one type, the last one wins here, while the traffic records
            // of all of them are kept for merging.
            l.radioRecords[static_cast<size_t>(type)] = record;
            if (type == ISensorData::TRAFFIC) l.radioTraffic.push_back(static_cast<Traffic_Data*>(record));
        }
    }

    updateAutopilotPackages();

    std::string message;
    int duration = 0;
    bool warning = false;
    const bool result = l.getFusion()->Update(message, duration, warning);
    if (!message.empty() && context && context->screen)
        context->screen->setMessage(this, message, warning ? IScreenServices::RED : IScreenServices::GREEN, duration);

    const double now = getSecs();
    const int sensitivity = context && context->sensorManager ? context->sensorManager->getIAQSensitivity() : 0;
    bool badAir = false;
    {
        std::lock_guard<std::mutex> guard(l.dataMutex);
        l.publishedEngine = l.stagedEngine;
        l.publishedNewEngineData = l.newEngineData;
        if (l.publishedNewEngineData) receipts.mark(ISensorData::ENGINE);
        // Cleared once copied, so lastTimeUpdated reports new engine data for one Update.
        l.newEngineData = false;
        l.analogSamples = 0;
        l.signedSamples = 0;

        for (auto it = l.incomingFlarm.begin(); it != l.incomingFlarm.end();) {
            if (now - it->second.receiveTime > kFlarmLifetime) {
                // publishedFlarm is replaced as a whole only when flarmChanged is set, so a lapsed
                // element has to be taken out of it here too, before the iterator that supplies
                // the key is erased.
                l.publishedFlarm.erase(it->first);
                it = l.incomingFlarm.erase(it);
            } else {
                ++it;
            }
        }
        if (l.flarmChanged) {
            l.publishedFlarm = l.incomingFlarm;
            l.flarmChanged = false;
        }

        // Readings below accuracy 2 raise nothing. Either limit suffices: at sensitivity 1 a
        // breathVocTimes10 of 700 is bad air, while 699 with an iaqTimes10 of 2009 is not. Without
        // a context the sensitivity is 0, which has the lowest limits.
        if (l.iaqAccuracy >= 2) {
            uint32_t vocLimit = 1400, iaqLimit = 2510;
            if (sensitivity == 0) {
                vocLimit = 300;
                iaqLimit = 1510;
            } else if (sensitivity == 1) {
                vocLimit = 700;
                iaqLimit = 2010;
            }
            badAir = l.breathVocTimes10 >= vocLimit || l.iaqTimes10 >= iaqLimit;
        }
    }
    // Handled after the lock is released, and at most once in 60 seconds. The message has an owner
    // address of its own, unlike the fusion message, which is set with this.
    if (badAir && now - l.lastAirQualityWarning > 60.0) {
        l.lastAirQualityWarning = now;
        if (context && context->screen)
            context->screen->setMessage(&airQualityOwner, std::string(kAirQualityText), IScreenServices::RED,
                                        kAirQualityMs);
    }

    ADSB* adsb = l.getADSB();
    adsb->Update();
    l.traffic.version = adsb->trafficData().version;
    // Starting afresh from the ADS-B map drops what earlier Updates merged in, so entries no
    // longer delivered vanish.
    l.traffic.traffic = adsb->trafficData().traffic;

    for (auto& entry : l.publishedFlarm) {
        USBSensorPrivate::FlarmTrafficElement& target = entry.second;
        // The element is moved in place, so each step covers only the time since the last one:
        // Updates at 10.0 and 10.1 s add 0.1 s, not the whole age again.
        const double seconds = now - target.extrapolationTime;
        extrapolateTrafficElement(&target.element, seconds, seconds);
        target.extrapolationTime = now;
        mergeTraffic(l.traffic.traffic, target.element);
    }

    for (Traffic_Data* record : l.radioTraffic) {
        for (const auto& entry : record->traffic) {
            if (l.dataLines.print("merge traffic from SDR", "merge traffic from SDR:")) entry.second.print();
            mergeTraffic(l.traffic.traffic, entry.second);
        }
    }
    // Comes last because it looks at the records through getData, the merged traffic included.
    noteRenewedRecords();
    return result;
}

void USBSensor::noteRenewedRecords() {
    renewed.note([this](ISensorData::Type type) {
        return type == ISensorData::ENGINE || !isDataTypeSupported(type) ? nullptr : getData(type);
    });
}

bool USBSensor::lastTimeUpdated(ISensorData::Type type) {
    if (type == ISensorData::ENGINE) return link->publishedNewEngineData;
    return renewed.renewed(type);
}

ISensorData* USBSensor::getData(ISensorData::Type type) {
    if (type == ISensorData::ENGINE) return &link->publishedEngine;
    if (type == ISensorData::TRAFFIC) return &link->traffic;
    // The fusion engine goes before the dongles, so a dongle's record shows only for a type the
    // engine has none of. The range test can follow because only the array below is indexed by
    // type.
    if (ISensorData* record = link->getFusion()->getData(type)) return record;
    if (type < 0 || type >= ISensorData::TYPE_COUNT) return nullptr;
    return link->radioRecords[static_cast<size_t>(type)];
}

namespace {
// Besides the fusion engine's types, what the sensor itself hands out: merged traffic, the engine
// record and the dongles' localizer and glideslope.
bool ownType(ISensorData::Type type) {
    return type == ISensorData::TRAFFIC || type == ISensorData::ENGINE || type == ISensorData::LOCALIZER ||
           type == ISensorData::GLIDESLOPE;
}
}  // namespace

bool USBSensor::isDataTypeSupported(ISensorData::Type type) {
    return ownType(type) || link->getFusion()->isDataTypeSupported(type);
}

std::vector<ISensorData::Type> USBSensor::getSupportedDataTypes() {
    std::vector<ISensorData::Type> types;
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t)
        if (isDataTypeSupported(static_cast<ISensorData::Type>(t))) types.push_back(static_cast<ISensorData::Type>(t));
    return types;
}

bool USBSensor::hasCurrentData(ISensorData::Type type) {
    if (type == ISensorData::ENGINE) return receipts.isCurrent(type);
    if (type == ISensorData::TRAFFIC) return !link->traffic.traffic.empty();
    // The engine judges its inputs by their own time-outs; unplugged, the unit's values are gone
    // once the link notices the silence.
    InternalSensorFusion* fusion = link->getFusion();
    if (fusion->getData(type) != nullptr) return link->connected.load() && fusion->hasCurrentData(type);
    // A dongle's record as its radio judges it: a localizer's needle stays in its record after
    // the dongle stops delivering.
    ISensorData* record = getData(type);
    if (record == nullptr) return false;
    // radioRecords does not keep which slot a record came from, so the slot is found again by
    // comparing pointers.
    USBSensorRTLSDRManager* radios = link->getRadioManager();
    for (int radio = 0; radio < radios->getRadioCount(); ++radio)
        for (unsigned slot = 0; slot < radios->getReceiverDataTypeCount(radio); ++slot)
            if (radios->getReceiverData(radio, slot) == record) return radios->isReceiverDataCurrent(radio, slot);
    return false;
}

ISensor::WarningLevel USBSensor::getWarning(ISensorData::Type type) {
    if (!link->connected.load()) return WRONG;
    return levelWhileCurrent(type, link->getFusion()->getWarning(type));
}

void USBSensor::handleAutopilotPackages() {
    // Without the unit the sentences stay pending; a newer one replaces each.
    if (!link->connected.load()) return;
    std::vector<std::string> taken;
    for (std::string& sentence : *pendingSentences) {
        if (sentence.empty()) continue;
        // Sentences are copied out and cleared before the lock is taken, so each is passed on
        // once. The cut to kMaxSentence also bounds the copy into argument.data below.
        taken.push_back(sentence.substr(0, kMaxSentence));
        sentence.clear();
    }
    if (taken.empty()) return;
    std::lock_guard<std::mutex> guard(link->dataMutex);
    for (const std::string& sentence : taken) {
        UCRPC::String argument;
        argument.length = static_cast<uint16_t>(sentence.size());
        std::memcpy(argument.data, sentence.data(), sentence.size());
        link->getRpc()->callRemoteProcedure(20, argument, link);
    }
}

// ---- The factory ----

namespace {
std::vector<ISensorData::Type> allTypes() {
    std::vector<ISensorData::Type> types;
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) types.push_back(static_cast<ISensorData::Type>(t));
    return types;
}
}  // namespace

USBSensorFactory::USBSensorFactory(Context* context_) : context(context_) {}

void USBSensorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    // Reset first, so a missing file gives false rather than the value of an earlier load.
    forceGroundtrack = false;
    if (!ini) return;
    forceGroundtrack = getFromIniSection(ini->getSection(section), "forceGroundtrack", false);
}

bool USBSensorFactory::setup(IniFile* ini, std::string section) {
    if (!context || !context->getIrrlichtDevice() || !ini) return false;
    IniEditor form(context, section, kSetupForm, nullptr);
    return runIniEditorForm(context, &form, ini, false);
}

ISensor* USBSensorFactory::Create() { return new USBSensor(context, this, forceGroundtrack, devices); }

std::string USBSensorFactory::getName() { return USBSensorPrivate::kName; }

// The factory names every type, while a sensor it made asks its fusion engine and adds the few
// types it hands out itself.
std::vector<ISensorData::Type> USBSensorFactory::getSupportedDataTypes() { return allTypes(); }

bool USBSensorFactory::isDataTypeSupported(ISensorData::Type type) {
    return type >= 0 && type < ISensorData::TYPE_COUNT;
}
