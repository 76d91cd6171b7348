#pragma once
// The flight logbook: one entry of 11 texts per flight, kept in key order (date and departure
// time) in memory and as "data/logbook.csv". In the mode Auto a flight opens when the aircraft
// leaves an airport fast and high enough and closes when it is slow and low near one, judged
// once per frame from a real receiver (never a replay or a simulator); in the mode Manual only
// the pilot starts and stops flights.
#include <array>
#include <map>
#include <string>

#include "core/ILogbook.h"

class Context;
class IniFile;
struct NearbyAirport;

using LogbookEntry = std::array<std::string, 11>;

class LogbookManager : public ILogbook {
public:
    enum FieldType { TEXT = 0, MULTILINE_TEXT = 1, DATE = 2, TIME = 3, INTEGER = 4, DECIMAL = 5 };
    enum MergeOp { EQUAL = 0, KEEP_FIRST = 1, TAKE_SECOND = 2, COMBINE = 3 };
    enum Mode { Auto = 0, Manual = 1 };
    static constexpr int columnCount = 11;
    static const wchar_t* const labels[columnCount];
    static const FieldType types[columnCount];
    static const MergeOp mergeOps[columnCount];
    // The format of each field kind (a whole-text pattern) and the hint naming it.
    static const char* const patternText[6];
    static const wchar_t* const dauPattern[6];

    explicit LogbookManager(Context* context);
    // Completes a running flight (and writes the file).
    ~LogbookManager() override;
    LogbookManager(const LogbookManager&) = delete;
    LogbookManager& operator=(const LogbookManager&) = delete;

    // One step of automatic logging, at the end of every sensor frame update.
    void update() override;
    // Opens a flight from the airport (null: the closest one) and makes it the current one.
    void startLogging(bool showMessage, const NearbyAirport* airport);
    // Completes the current flight at the airport (null: the closest one) and saves; nothing
    // without a current flight.
    void stopLogging(bool showMessage, const NearbyAirport* airport);
    bool isLogging() const { return logging; }
    // The key of the running flight (empty while none runs).
    const std::string& getCurrentEntryKey() const { return currentKey; }

    static std::string getKeyFromEntry(const LogbookEntry& entry) { return entry[0] + entry[4]; }
    static void recalculateTotalTime(LogbookEntry& entry);
    // One flight from two: departure of the first, arrival of the second, times and landings added.
    // False (nothing changes) for a missing key, equal keys or differing date, model or registration.
    bool merge(const std::string& firstKey, const std::string& secondKey);
    // Removes one flight; removing the running one ends logging without completing it.
    bool removeEntry(const std::string& key);
    void removeAllEntries();
    // Stores an edited flight under its (possibly new) key; false when that key belongs to
    // another flight (nothing changes).
    bool replaceEntry(const std::string& oldKey, const LogbookEntry& entry);
    const std::map<std::string, LogbookEntry>& getEntries() const { return entries; }

    std::string exportCSV() const;
    bool exportCSVToFile(const std::string& path);
    // Writes "data/logbook.csv"; false (and a red message naming the file) when it failed.
    bool save();
    // The last save failure or kept-aside notice not yet shown, then empty: the logbook window
    // hides the toast messages, so it shows these in a box instead.
    std::string takeNotice();
    void importCSV(const std::string& text, bool merge);
    bool importCSVFromFile(const std::string& path, bool merge);

    IniFile* getCfg() { return cfg; }
    Mode getLogMode() const { return mode; }
    void setLogMode(Mode newMode);
    bool saveCfg();
    void reloadCfgSettings();
    void restoreDefaultConfig();
    double getStartSpeed() const { return startSpeed; }
    double getStopSpeed() const { return stopSpeed; }
    int getStartAltitudeAGL() const { return startAltitudeAGL; }
    int getStopAltitudeAGL() const { return stopAltitudeAGL; }

    // What one automatic step does for a ground speed (knots), an altitude (metres above sea
    // level) and the nearest airport's elevation (feet; -6000: not known).
    enum Step { NOTHING, START, STOP };
    Step decideAutomaticStep(double groundSpeed, double altitudeMetres, int airportElevationFeet) const;

    // Opens the logbook window in front of everything.
    void showLogbook();

    // The date and time a flight opens or closes at: those of the default GPS record when its
    // sensor is a real receiver and the record has both; else the receiver's time of day (or the
    // system's) and the date that goes with it (see utcDateFor).
    struct Moment {
        std::string date;  // YYYY-MM-DD
        int hours = 0, minutes = 0, seconds = 0;
    };
    Moment now() const;
    // The date that belongs to a receiver's time of day, given the system clock (seconds since
    // 1970): the system's date, moved by a day where the two times of day lie on either side of
    // midnight.
    static std::string utcDateFor(int64_t systemEpochSeconds, int hours, int minutes, int seconds);

private:
    bool closestAirport(NearbyAirport& airport) const;
    void keepDamagedFileAside();

    Context* context;
    std::map<std::string, LogbookEntry> entries;
    bool logging = false;
    std::string currentKey;
    Mode mode = Auto;
    IniFile* cfg = nullptr;
    double startSpeed = 30.0;
    double stopSpeed = 18.0;
    int startAltitudeAGL = 150;
    int stopAltitudeAGL = 125;
    // "data/logbook.csv" ended inside quotes when it was read: its bytes go aside before the next
    // write.
    bool damagedFilePending = false;
    std::string notice;
    void addNotice(const std::string& text);
    std::string damagedFileBytes;
};

// A time "HH:MM:SS" as hours with one decimal; "0" for a text that is no time.
std::string convertTimeToDecimalHours(const std::string& time);
// The sum of two times (hours may pass 24); one valid text alone is returned unchanged; neither:
// "00:00:00".
std::string addTimeFields(const std::string& a, const std::string& b);
// Reads "H:M:S" with any number of digits per part; true when the text held exactly two ':'.
// Parts read before a failure are kept, the others are 0.
bool parseTime(const std::string& text, int& hours, int& minutes, int& seconds);
std::string createTimeString(int hours, int minutes, int seconds);
// An airport for a place column: identifier and name on two lines, "-" for none.
std::string getAirportEntry(const NearbyAirport* airport);
