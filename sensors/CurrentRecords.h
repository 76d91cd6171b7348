#pragma once
// The one road from a sensor's record to whatever reads it or sends it on: a record counts only
// while its sensor calls its type current. A sensor keeps its last record after its source fell
// silent and holds start values before the first one, so a writer that took getData as it stands
// would record, forward or steer on a value nothing measures any more. The sensor manager's
// currentRecord goes this way for the default sensors; the forwarders, the autopilot sentences
// and the service reports take the records of the sensors they are given through it too.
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

// The types whose records the sensor's latest Update renewed and that are current, in ascending type
// order, into out (emptied first). What leaves the program is chosen from these
// alone; the sensor manager asks once per update and hands the same list to every forwarder, as
// asking a sensor whether a type was renewed is not guaranteed to give the same answer twice.
void renewedCurrentTypes(ISensor& sensor, std::vector<ISensorData::Type>& out);
std::vector<ISensorData::Type> renewedCurrentTypes(ISensor& sensor);
