/*
 * Keeps the flights in memory under a key of date and departure time, opens and closes them by
 * hand or from sensor data, and reads and writes them as CSV. In Auto mode update() gathers speed,
 * altitude and the closest airport, decideAutomaticStep() weighs them, and startLogging() or
 * stopLogging() acts on the result. While logging is true, currentKey names the open flight, so
 * code that removes or re-keys entries must keep the two in step. stopLogging() saves by itself;
 * merging, removing, replacing and importing change memory and leave save() to their caller.
 */
#include "aircraft/LogbookManager.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <sstream>

#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "aircraft/LogbookElement.h"
#include "common/CSVParser.h"
#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/TextHelpers.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/IChartElementLookup.h"
#include "core/IScreenServices.h"
#include "core/Logger.h"
#include "core/SettingsFileCheck.h"
#include "gui/CMBox.h"
#include "fusion/Altitude_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/ISensor.h"
#include "fusion/Position_Data.h"
#include "sensors/SensorManager.h"

namespace {

constexpr int kSecondsPerDay = 86400;

std::string dateText(int64_t epochSeconds) {
    const time_t t = static_cast<time_t>(epochSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::snprintf(text, sizeof text, "%d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    return text;
}

// A UTC stamp without colons or blanks, fit for a file name: 2024-03-09 07:05:02 gives
// 20240309-070502.
std::string stampText(int64_t epochSeconds) {
    const time_t t = static_cast<time_t>(epochSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

// Writes one CSV field. Quotes inside are doubled, so 6" prop becomes "6"" prop", and commas or
// line feeds in a value cannot end the field.
void appendQuoted(std::string& out, const std::string& value) {
    out += '"';
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// A text that ends inside a quoted field: an odd number of quotes in all.
bool endsInsideQuotes(const std::string& text) {
    // A quote inside a field is written twice and leaves the parity alone, so an odd count means
    // that a field was opened and not closed, as in a file cut short.
    size_t quotes = 0;
    for (char c : text) quotes += c == '"' ? 1 : 0;
    return quotes % 2 != 0;
}

// Joins two column values for a merge. Texts get a blank or a line feed between them, but not when
// one side is empty, so no stray separator appears; numbers and times are added. A type without a
// case of its own keeps the first value.
std::string combine(const std::string& first, const std::string& second, LogbookManager::FieldType type) {
    switch (type) {
        case LogbookManager::TEXT:
        case LogbookManager::MULTILINE_TEXT: {
            if (first.empty()) return second;
            if (second.empty()) return first;
            return first + (type == LogbookManager::TEXT ? " " : "\n") + second;
        }
        case LogbookManager::TIME:
            return addTimeFields(first, second);
        case LogbookManager::INTEGER: {
            const long long a = convertStringTo<long long>(first), b = convertStringTo<long long>(second);
            long long sum;
            // Two operands can overflow only when they have the same sign, so the sign of a tells
            // which limit the sum stops at.
            if (__builtin_add_overflow(a, b, &sum)) sum = a > 0 ? INT64_MAX : INT64_MIN;
            return std::to_string(sum);
        }
        case LogbookManager::DECIMAL:
            return convertToString(convertStringTo<double>(first) + convertStringTo<double>(second));
        default:
            return first;
    }
}

}  // namespace

// The position in this table is the column number that the code uses directly, such as entry[4]
// for the departure time and entry[6] for the arrival. types and mergeOps follow the same order,
// so a column that moves must move in all three and in those literal indices.
const wchar_t* const LogbookManager::labels[columnCount] = {
    L"Date",         L"Aircraft Model",         L"Registration",        L"Departure Place",
    L"Departure Time\n(UTC)", L"Arrival Place", L"Arrival Time\n(UTC)", L"Total Time",
    L"Total Time\n(decimal)", L"#Landings",     L"Remarks"};
const LogbookManager::FieldType LogbookManager::types[columnCount] = {
    DATE, TEXT, TEXT, MULTILINE_TEXT, TIME, MULTILINE_TEXT, TIME, TIME, DECIMAL, INTEGER, MULTILINE_TEXT};
// EQUAL columns must match or merge() refuses. What the table yields for the two total time
// columns does not last, because merge() recalculates both from the merged departure and arrival.
const LogbookManager::MergeOp LogbookManager::mergeOps[columnCount] = {
    EQUAL, EQUAL, EQUAL, KEEP_FIRST, KEEP_FIRST, TAKE_SECOND, TAKE_SECOND, KEEP_FIRST, COMBINE, COMBINE, COMBINE};
// These check the shape and not the range: 99:99:99 fits the time pattern and 2024-13-45 the date
// pattern. The second differs from the first by also taking line feeds. Matched against a whole
// text, the decimal pattern takes .5 but not 5. with nothing behind the point.
const char* const LogbookManager::patternText[6] = {
    ".*", "[\\s\\S]*", "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]", "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]", "[+-]?[0-9]+",
    "[+-]?([0-9]*[.])?[0-9]+"};
// The readable form of patternText, index for index; the two text kinds have none because they
// take anything.
const wchar_t* const LogbookManager::dauPattern[6] = {L"",
                                                      L"",
                                                      L"YYYY-MM-DD (Y=year, M=month, D=day)",
                                                      L"HH:MM:SS (H=hour, M=minute, S=second)",
                                                      L"integer number",
                                                      L"decimal number"};

// Reads H:M:S in one pass, storing a part at each colon. Empty text counts as 00:00:00 and
// succeeds. Success otherwise needs digits and exactly two colons, while the ranges are left
// unchecked, so 25:70:00 passes. After a failure the outputs may hold the parts read so far.
bool parseTime(const std::string& text, int& hours, int& minutes, int& seconds) {
    hours = minutes = seconds = 0;
    if (text.empty()) return true;
    int colons = 0;
    long long part = 0;
    auto store = [&](long long value) {
        const int v = static_cast<int>(value);
        if (colons == 0) hours = v;
        else if (colons == 1) minutes = v;
        else seconds = v;
    };
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // Parts are not limited to their ranges; a giant one stops growing instead of overflowing.
            if (part < 100000000) part = part * 10 + (c - '0');
        } else if (c == ':') {
            store(part);
            part = 0;
            ++colons;
        } else {
            return false;
        }
    }
    // The part behind the last colon always goes to seconds, so colons is set to 2 for store() and
    // the real count is kept for the result. For "5" the seconds become 5 and the result is false.
    const int saved = colons;
    colons = 2;
    store(part);
    return saved == 2;
}

std::string createTimeString(int hours, int minutes, int seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
    return text;
}

namespace {

// Hours are not wrapped at a day, so that sums can grow: 90000 seconds give 25:00:00. The total
// must not be negative.
std::string timeOfSeconds(long long total) {
    return createTimeString(static_cast<int>(total / 3600), static_cast<int>(total / 60 % 60),
                            static_cast<int>(total % 60));
}

long long secondsOf(int h, int m, int s) { return 3600LL * h + 60LL * m + s; }

}  // namespace

// Decimal hours of a time: 01:30:00 is 5400 seconds, and 5400 / 3600 is 1.5. Text that parseTime()
// refuses gives "0", while empty text is read as zero time.
std::string convertTimeToDecimalHours(const std::string& time) {
    int h, m, s;
    if (!parseTime(time, h, m, s)) return "0";
    return roundToString<char>(static_cast<double>(secondsOf(h, m, s)) / 3600.0, 1);
}

// Adds in seconds so that carries work out: 23:30:00 and 01:45:00 give 25:15:00. If one side
// cannot be read, the other comes back as it was written; if neither can, the result is zero time.
std::string addTimeFields(const std::string& a, const std::string& b) {
    int ha, ma, sa, hb, mb, sb;
    const bool okA = parseTime(a, ha, ma, sa);
    const bool okB = parseTime(b, hb, mb, sb);
    if (okA && okB) return timeOfSeconds(secondsOf(ha, ma, sa) + secondsOf(hb, mb, sb));
    if (okA) return a;
    if (okB) return b;
    return "00:00:00";
}

// The place text of a flight: identifier and name on two lines, or whichever of them is not empty.
// A null airport, meaning none was found, gives "-".
std::string getAirportEntry(const NearbyAirport* airport) {
    if (airport == nullptr) return "-";
    if (airport->name.empty()) return airport->identifier;
    if (airport->identifier.empty()) return airport->name;
    return airport->identifier + "\n" + airport->name;
}

// Derives both total time columns from departure and arrival, overwriting what they held. Call it
// after either time changes. No date of arrival is stored, so a flight is taken to last less than
// 24 hours.
void LogbookManager::recalculateTotalTime(LogbookEntry& entry) {
    int h, m, s;
    parseTime(entry[4], h, m, s);
    const long long departure = secondsOf(h, m, s) % kSecondsPerDay;
    parseTime(entry[6], h, m, s);
    const long long arrival = secondsOf(h, m, s) % kSecondsPerDay;
    long long duration = arrival - departure;
    // An arrival earlier in the day than the departure lies past midnight: 23:50:00 to 00:20:00 is
    // 1200 - 85800 = -84600, and adding 86400 gives 1800 seconds, 00:30:00. Equal times give zero,
    // not a full day.
    if (arrival < departure) duration += kSecondsPerDay;
    entry[7] = timeOfSeconds(duration);
    entry[8] = roundToString<char>(static_cast<double>(duration) / 3600.0, 1);
}

LogbookManager::LogbookManager(Context* context) : context(context) {
    // Without a context (a tool, a fuzz target) the logbook lives in memory only.
    if (context == nullptr) {
        cfg = new IniFile();
        reloadCfgSettings();
        return;
    }
    std::string bytes;
    if (files::readWholeFile(context->getPath("data/logbook.csv"), bytes)) {
        // The bytes are kept from before the import, because the next save replaces the file with
        // what the parser could make of it. keepDamagedFileAside() writes them out then.
        if (endsInsideQuotes(bytes)) {
            damagedFilePending = true;
            damagedFileBytes = bytes;
        }
        importCSV(bytes, false);
    }
    cfg = new IniFile();
    SettingsFileRules rules;
    // Restoring the defaults writes empty settings.
    rules.emptyIsSound = true;
    context->readSettingsFile(context->getPath("data/logbookConfig.ini"), *cfg, rules);
    reloadCfgSettings();
}

LogbookManager::~LogbookManager() {
    // Closes and saves a flight still open, so that ending the program in flight does not lose it.
    stopLogging(true, nullptr);
    delete cfg;
}

void LogbookManager::showLogbook() {
    if (context == nullptr || context->device == nullptr) return;
    bringToFrontRecursive(new LogbookElement(context, this));
}

// Finds the date that belongs to the receiver's time of day when the system clock is on the other
// side of midnight. With the system at 00:01:00 and the receiver at 23:59:00, the difference of
// 86280 seconds exceeds half a day, so the date is the day before. It holds while the two clocks
// differ by less than twelve hours.
std::string LogbookManager::utcDateFor(int64_t systemEpochSeconds, int hours, int minutes, int seconds) {
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again; times before 1970 then also fall in 0 to 86399.
    const long long systemOfDay = ((systemEpochSeconds % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    const long long receiverOfDay = secondsOf(hours, minutes, seconds) % kSecondsPerDay;
    int64_t day = systemEpochSeconds - systemOfDay;
    if (receiverOfDay - systemOfDay > kSecondsPerDay / 2) day -= kSecondsPerDay;  // the receiver is before midnight
    if (systemOfDay - receiverOfDay > kSecondsPerDay / 2) day += kSecondsPerDay;  // the receiver is past midnight
    return dateText(day);
}

// The UTC date and time to enter for a flight. It starts from the sensor manager's time, or the
// system clock without one, with a date fitted to it, and replaces all of it when a GPS record
// qualifies.
LogbookManager::Moment LogbookManager::now() const {
    Moment moment;
    const int64_t epoch = getEpochSecs();
    if (context != nullptr && context->sensorManager != nullptr) {
        context->sensorManager->getUTCTime(moment.hours, moment.minutes, moment.seconds);
    } else {
        const long long ofDay = ((epoch % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
        moment.hours = static_cast<int>(ofDay / 3600);
        moment.minutes = static_cast<int>(ofDay / 60 % 60);
        moment.seconds = static_cast<int>(ofDay % 60);
    }
    moment.date = utcDateFor(epoch, moment.hours, moment.minutes, moment.seconds);
    // A real receiver's own date and time win over the system clock, which a unit without a
    // clock may have wrong; a replay or a simulator would date the flight when it was recorded,
    // and a receiver that has stopped when it last had a fix.
    if (context != nullptr && context->sensorManager != nullptr) {
        ISensor* sensor = context->sensorManager->getDefaultSensor(ISensorData::GPS);
        auto* gps = context->sensorManager->currentRecord<GPS_Data>(ISensorData::GPS);
        if (gps != nullptr && sensor->isUsableForAutomaticLogging() && gps->timeAvail && gps->dateAvail) {
            // A two-digit year is taken as 20xx, so 24 becomes 2024.
            const int year = gps->year >= 0 && gps->year < 100 ? gps->year + 2000 : gps->year;
            const bool plausible = year >= 1970 && year <= 9999 && gps->month >= 1 && gps->month <= 12 &&
                                   gps->day >= 1 && gps->day <= 31 && gps->hour >= 0 && gps->hour <= 23 &&
                                   gps->minute >= 0 && gps->minute <= 59 && gps->second >= 0 && gps->second <= 60;
            if (plausible) {
                char text[32];
                std::snprintf(text, sizeof text, "%d-%02d-%02d", year, gps->month, gps->day);
                moment.date = text;
                moment.hours = gps->hour;
                moment.minutes = gps->minute;
                // A leap second, 60, passes the check above but is entered as 59, which keeps the
                // seconds within 0 to 59.
                moment.seconds = std::min(gps->second, 59);
            }
        }
    }
    return moment;
}

// False means that no airport is known, whether for want of sensors, charts, a current position or
// a match; callers then use no airport.
bool LogbookManager::closestAirport(NearbyAirport& airport) const {
    if (context == nullptr || context->sensorManager == nullptr || !context->chartLookup) return false;
    // A position that is not current (a start record, or the last fix of a receiver that stopped)
    // names no airport.
    auto* position = context->sensorManager->currentRecord<Position_Data>(ISensorData::POSITION);
    if (position == nullptr) return false;
    return context->chartLookup->findClosestAirport(ChartPosition{position->longitude, position->latitude}, airport);
}

// One step of automatic logging. Anything missing on the way (a usable sensor, a current value, an
// airport) ends the step with the flight state as it was, so a gap in the data neither opens nor
// closes a flight.
void LogbookManager::update() {
    if (mode != Auto || context == nullptr || context->sensorManager == nullptr) return;
    SensorManager* sensors = context->sensorManager;
    ISensor* speedSensor = sensors->getDefaultSensor(ISensorData::GROUND_SPEED);
    ISensor* altitudeSensor = sensors->getDefaultSensor(ISensorData::ALTITUDE);
    if (speedSensor == nullptr || altitudeSensor == nullptr || !speedSensor->isUsableForAutomaticLogging() ||
        !altitudeSensor->isUsableForAutomaticLogging())
        return;
    // Only measured values open or close a flight: a receiver that stopped keeps its last ones.
    auto* speed = sensors->currentRecord<GroundSpeed_Data>(ISensorData::GROUND_SPEED);
    auto* altitude = sensors->currentRecord<Altitude_Data>(ISensorData::ALTITUDE);
    if (speed == nullptr || altitude == nullptr) return;
    NearbyAirport airport;
    if (!closestAirport(airport)) return;
    switch (decideAutomaticStep(speed->groundSpeed, altitude->altitude, airport.elevationFeet)) {
        case START:
            startLogging(true, &airport);
            break;
        case STOP:
            stopLogging(true, &airport);
            break;
        default:
            break;
    }
}

// Speed and height must both pass their thresholds. With the default settings a flight opens above
// 30 and 150 and closes below 18 and 125; values between the pairs change nothing, which stops a
// flight from flickering open and closed near one limit.
LogbookManager::Step LogbookManager::decideAutomaticStep(double groundSpeed, double altitudeMetres,
                                                         int airportElevationFeet) const {
    // An elevation of exactly -6000 gives no decision, and neither does a value that is not
    // finite, which could not be rounded to a height.
    if (airportElevationFeet == -6000 || !std::isfinite(altitudeMetres) || !std::isfinite(groundSpeed))
        return NOTHING;
    // Feet above the airport, halves away from zero; a value at its threshold changes nothing.
    const long height = std::lround(altitudeMetres / 0.3048 - airportElevationFeet);
    if (logging) return groundSpeed < stopSpeed && height < stopAltitudeAGL ? STOP : NOTHING;
    return groundSpeed > startSpeed && height > startAltitudeAGL ? START : NOTHING;
}

void LogbookManager::startLogging(bool showMessage, const NearbyAirport* airport) {
    Moment moment = now();
    const Aircraft* aircraft = nullptr;
    if (context != nullptr && context->aircraftManager != nullptr)
        aircraft = context->aircraftManager->getAircraft(context->aircraftManager->getCurrentAircraftIndex());
    // Two flights opened in the same second get departure times a second apart.
    std::string departure = createTimeString(moment.hours, moment.minutes, moment.seconds);
    // Entries are keyed by date and departure, so a second flight with the same pair would
    // overwrite the first. The limit on tries ends the search if every second of the day is taken.
    for (int tries = 0; entries.count(moment.date + departure) != 0 && tries < kSecondsPerDay; ++tries) {
        if (++moment.seconds >= 60) {
            moment.seconds = 0;
            if (++moment.minutes >= 60) {
                moment.minutes = 0;
                if (++moment.hours > 23) moment.hours = 0;
            }
        }
        departure = createTimeString(moment.hours, moment.minutes, moment.seconds);
    }
    NearbyAirport closest;
    // A caller without an airport passes null and the closest one is looked up here. closest is
    // declared outside the condition because airport may point to it until the end of the method.
    if (airport == nullptr && closestAirport(closest)) airport = &closest;
    LogbookEntry entry;
    entry[0] = moment.date;
    entry[1] = aircraft != nullptr ? aircraft->name : std::string();
    entry[2] = aircraft != nullptr ? aircraft->callsign : std::string();
    entry[3] = getAirportEntry(airport);
    entry[4] = departure;
    currentKey = getKeyFromEntry(entry);
    // The flight enters the map at once, without arrival, total time or landings. stopLogging()
    // fills those in, and it finds the flight through currentKey.
    entries[currentKey] = entry;
    logging = true;
    // One line per opened and closed flight: what the log shows of automatic logging.
    logLine("Logbook: flight " + currentKey + " opened at " + (airport != nullptr ? airport->identifier : "-"));
    if (showMessage && context != nullptr && context->screen != nullptr)
        context->screen->setMessage(this, std::string("Logbook: Logging started"), IScreenServices::GREY, 10000);
}

// Closes the open flight and does nothing when none is open, so callers need not check first. A
// null airport is looked up as in startLogging().
void LogbookManager::stopLogging(bool showMessage, const NearbyAirport* airport) {
    if (!logging) return;
    logging = false;
    auto found = entries.find(currentKey);
    currentKey.clear();
    if (found == entries.end()) return;
    const Moment moment = now();
    NearbyAirport closest;
    if (airport == nullptr && closestAirport(closest)) airport = &closest;
    // The entry is changed in place. That is sound because the columns written here are not the
    // date or the departure, so its key stays valid.
    LogbookEntry& entry = found->second;
    entry[5] = getAirportEntry(airport);
    entry[6] = createTimeString(moment.hours, moment.minutes, moment.seconds);
    recalculateTotalTime(entry);
    entry[9] = "1";
    logLine("Logbook: flight " + found->first + " closed at " + (airport != nullptr ? airport->identifier : "-"));
    save();
    if (showMessage && context != nullptr && context->screen != nullptr)
        context->screen->setMessage(this, std::string("Logbook: Logging stopped"), IScreenServices::GREY, 10000);
}

// Joins two flights into one from the first's departure to the second's arrival. The time on the
// ground between them counts: 10:00 to 11:00 and 12:00 to 12:30 give 02:30:00, with the landings
// added. On false nothing has changed.
bool LogbookManager::merge(const std::string& firstKey, const std::string& secondKey) {
    if (firstKey == secondKey) return false;
    auto first = entries.find(firstKey);
    auto second = entries.find(secondKey);
    if (first == entries.end() || second == entries.end()) return false;
    for (int i = 0; i < columnCount; ++i)
        if (mergeOps[i] == EQUAL && first->second[i] != second->second[i]) return false;
    LogbookEntry result = first->second;
    for (int i = 0; i < columnCount; ++i) {
        if (mergeOps[i] == TAKE_SECOND) result[i] = second->second[i];
        else if (mergeOps[i] == COMBINE) result[i] = combine(first->second[i], second->second[i], types[i]);
    }
    // Both go before the result is stored, since the result may have the key of the first and
    // would otherwise be erased with it. The result is a copy, so it outlives them.
    entries.erase(first);
    entries.erase(second);
    recalculateTotalTime(result);
    const std::string key = getKeyFromEntry(result);
    // If one of the two was still open, logging goes on in the merged flight, and stopLogging()
    // will find it there.
    if (logging && (currentKey == firstKey || currentKey == secondKey)) currentKey = key;
    entries[key] = result;
    return true;
}

bool LogbookManager::removeEntry(const std::string& key) {
    if (entries.erase(key) == 0) return false;
    // Removing the open flight also ends logging, without a message or an arrival entry.
    if (logging && currentKey == key) {
        logging = false;
        currentKey.clear();
    }
    return true;
}

void LogbookManager::removeAllEntries() {
    entries.clear();
    logging = false;
    currentKey.clear();
}

// Stores an edited flight, whose key changes along with its date or departure. It refuses,
// changing nothing, when another flight already has the new key. An oldKey that no flight has
// makes this an insertion.
bool LogbookManager::replaceEntry(const std::string& oldKey, const LogbookEntry& entry) {
    const std::string key = getKeyFromEntry(entry);
    if (key != oldKey && entries.count(key) != 0) return false;
    entries.erase(oldKey);
    entries[key] = entry;
    if (logging && currentKey == oldKey) currentKey = key;
    return true;
}

// One row of labels, then one row per flight, each ended by CR LF. Every field is quoted, because
// labels and places can contain line feeds.
std::string LogbookManager::exportCSV() const {
    std::string text;
    text.reserve(64 + entries.size() * 128);
    for (int i = 0; i < columnCount; ++i) {
        if (i > 0) text += ',';
        appendQuoted(text, convertWStringToUtf8String(labels[i]));
    }
    text += "\r\n";
    for (const auto& [key, entry] : entries) {
        for (int i = 0; i < columnCount; ++i) {
            if (i > 0) text += ',';
            appendQuoted(text, entry[static_cast<size_t>(i)]);
        }
        text += "\r\n";
    }
    return text;
}

bool LogbookManager::exportCSVToFile(const std::string& path) { return files::replaceFileAtomically(path, exportCSV()); }

// Writes the bytes read at start to a stamped file beside the logbook. They come from memory and
// are released only after success, so a failed attempt can be repeated even when save() has
// replaced the logbook since.
void LogbookManager::keepDamagedFileAside() {
    if (!damagedFilePending || context == nullptr) return;
    const std::string aside = context->getPath("data/logbook.csv") + ".damaged-" + stampText(getEpochSecs());
    if (!files::replaceFileAtomically(aside, damagedFileBytes)) return;  // tried again at the next save
    damagedFilePending = false;
    damagedFileBytes.clear();
    const std::string text = "Logbook: data/logbook.csv was damaged (it ends inside quotes); the file was kept as " +
                             aside + ".";
    logLine(text);
    addNotice(text);
    if (context->screen != nullptr) context->screen->setMessage(this, text, IScreenServices::YELLOW, 20000);
}

void LogbookManager::addNotice(const std::string& text) {
    if (notice.find(text) != std::string::npos) return;  // one box for repeated failures
    notice += (notice.empty() ? "" : "\n\n") + text;
}

// Hands over the collected notices and leaves none, so each is delivered once; the same text can
// be collected again afterwards.
std::string LogbookManager::takeNotice() {
    std::string taken;
    taken.swap(notice);
    return taken;
}

// Without a context there is no file and the result is true. A failure is reported here, in the
// log, as a notice and on the screen, so callers may ignore the result.
bool LogbookManager::save() {
    if (context == nullptr) return true;
    // This has to come before the export, which replaces the damaged file.
    keepDamagedFileAside();
    const std::string path = context->getPath("data/logbook.csv");
    if (exportCSVToFile(path)) return true;
    const std::string text = "Error: the logbook could not be saved to " + path + ".";
    logLine(text);
    addNotice(text);
    if (context != nullptr && context->screen != nullptr)
        context->screen->setMessage(this, text, IScreenServices::RED, 20000);
    return false;
}

// Reads flights from CSV text, replacing all flights or, with merge, adding to them. A row whose
// key is already present overwrites that flight, and of two such rows in the text the later one
// stays.
void LogbookManager::importCSV(const std::string& text, bool merge) {
    // The open flight is closed first: clearing or overwriting entries could otherwise leave
    // currentKey naming a flight that is gone.
    stopLogging(true, nullptr);
    if (!merge) entries.clear();
    CSVParser parser(',');
    auto take = [this, &parser] {
        const std::vector<std::string>& line = parser.getCurrentCSVLine();
        LogbookEntry entry;
        // Both sizes bound the copy: a short row leaves its last columns empty and surplus fields
        // are dropped.
        for (size_t i = 0; i < entry.size() && i < line.size(); ++i) entry[i] = line[i];
        entries[getKeyFromEntry(entry)] = entry;
    };
    for (char c : text)
        if (parser.parse(c)) take();
    // A last row without a line feed is a flight too.
    if (parser.finish()) take();
}

// False means that the file could not be read, and the flights are then untouched. True says
// nothing about how many rows were found.
bool LogbookManager::importCSVFromFile(const std::string& path, bool merge) {
    std::string bytes;
    if (!files::readWholeFile(path, bytes)) return false;
    importCSV(bytes, merge);
    return true;
}

void LogbookManager::setLogMode(Mode newMode) {
    // Choosing the current mode again does not write the settings file.
    if (newMode == mode) return;
    mode = newMode;
    cfg->set("", "logMode", std::to_string(static_cast<int>(mode)));
    saveCfg();
}

bool LogbookManager::saveCfg() {
    if (context == nullptr) return true;
    const std::string path = context->getPath("data/logbookConfig.ini");
    if (cfg->save(path)) return true;
    const std::string text = "Error: the logbook settings could not be saved to " + path + ".";
    logLine(text);
    if (context != nullptr && context->screen != nullptr)
        context->screen->setMessage(this, text, IScreenServices::RED, 20000);
    return false;
}

// Copies the settings from cfg into the members used for decisions; changes to cfg have no effect
// on them until this runs. The defaults stand here as the fallbacks of get().
void LogbookManager::reloadCfgSettings() {
    // Any number other than Manual's gives Auto, so a stray value in the file cannot produce a
    // third mode.
    mode = convertStringTo<int>(cfg->get("", "logMode", "0")) == Manual ? Manual : Auto;
    startSpeed = convertStringTo<double>(cfg->get("AutoLog", "startSpeed", "30.0"));
    stopSpeed = convertStringTo<double>(cfg->get("AutoLog", "stopSpeed", "18.0"));
    startAltitudeAGL = convertStringTo<int>(cfg->get("AutoLog", "startAltitudeAGL", "150"));
    stopAltitudeAGL = convertStringTo<int>(cfg->get("AutoLog", "stopAltitudeAGL", "125"));
}

// An empty IniFile makes every get() in reloadCfgSettings() fall back to its default, so the
// values are not repeated here. The logging mode is reset along with the thresholds.
void LogbookManager::restoreDefaultConfig() {
    delete cfg;
    cfg = new IniFile();
    reloadCfgSettings();
    saveCfg();
}
