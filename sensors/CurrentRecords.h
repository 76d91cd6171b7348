#pragma once
// The one road from a sensor's record to whatever reads it or sends it on: a record counts only
// while its sensor calls its type current. A sensor keeps its last record after its source fell
// silent and holds start values before the first one, so a writer that took getData as it stands
// would record, forward or steer on a value nothing measures any more. The sensor manager's
// currentRecord goes this way for the default sensors; the forwarders, the autopilot sentences
// and the service reports take the records of the sensors they are given through it too.
#include <array>
#include <vector>

#include "fusion/GPS_Data.h"
#include "fusion/ISensor.h"

// The sensor's record of the type while the sensor calls it current; null otherwise (and for a
// null sensor).
ISensorData* currentRecordOf(ISensor* sensor, ISensorData::Type type);
template <class Record>
Record* currentRecordOf(ISensor* sensor, ISensorData::Type type) {
    return dynamic_cast<Record*>(currentRecordOf(sensor, type));
}

// Whether a part of the sensor's fix (POSITION, ALTITUDE, GROUND_SPEED, HEADING) is current: a
// sensor that hands out that type itself says so through it; for a sensor without it, the fix
// record's own flag is all there is.
bool fixPartCurrent(ISensor& sensor, ISensorData::Type part);

// The fix record with each of its position, altitude, speed and track flags kept only while that
// part is current: a fix keeps the flags of the sentences that brought its parts, also after one
// kind of sentence stopped while the others go on.
GPS_Data withCurrentFixFlags(ISensor& sensor, const GPS_Data& fix);

// The types whose records the sensor's latest Update renewed and that are current, in ascending
// type order, into out (emptied first). What leaves the program is chosen from these alone; the
// sensor manager asks once per update and hands the same list to every forwarder, as asking a
// sensor whether a type was renewed is not guaranteed to give the same answer twice.
void renewedCurrentTypes(ISensor& sensor, std::vector<ISensorData::Type>& out);
std::vector<ISensorData::Type> renewedCurrentTypes(ISensor& sensor);

// For a sensor whose engine hands over its whole set of records at every update: a record is
// renewed when its form differs from the one it had at the previous update, so a fix that came
// once is not reported as renewed at every frame until the next one.
class RenewedRecords {
public:
    // After the sensor's update: compares each type's record of the sensor (null: none) with its
    // form at the previous call.
    template <class RecordOf>
    void note(RecordOf recordOf) {
        for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) noteOne(t, recordOf(static_cast<ISensorData::Type>(t)));
    }
    bool renewed(ISensorData::Type type) const {
        return type >= 0 && type < ISensorData::TYPE_COUNT && renewedTypes[static_cast<size_t>(type)];
    }

private:
    void noteOne(int type, ISensorData* record);
    std::array<std::vector<unsigned char>, ISensorData::TYPE_COUNT> lastForms;
    std::array<bool, ISensorData::TYPE_COUNT> renewedTypes{};
};
