#pragma once
// NMEA 0183 input: a byte-stream parser that keeps one GNSS fix record current from GGA, GSA and
// RMC sentences, and offers every complete sentence to an optional hook first, so the owner of a
// link can handle sentences of its own (the knob unit, the FlyBox link). Also the standard
// checksum for the writers of sentences.
#include <string>
#include <vector>

#include "fusion/GPS_Data.h"

// The standard checksum: the exclusive-or of every character of the text, each taken as a
// signed char, leaving out a "$" at the first and a "*" at the last position; 0 for an empty
// text. Writers append its low eight bits as two upper-case hexadecimal digits.
int calculateNMEAChecksum(const std::string& sentence);

// A field of a sentence read as a number. It reads only when the whole field is a decimal
// number (an optional sign, digits and at most one point; no exponent, no "nan" or "inf", no
// trailing text) that lies within [low, high]; then value gets it and the answer is true.
// Otherwise the field is absent: false, and value keeps what it held, so the last good reading
// stays and no made-up 0 takes its place.
bool readNMEANumber(const std::string& field, double low, double high, double& value);
// The same for a whole number: an optional sign and digits only.
bool readNMEAInteger(const std::string& field, long low, long high, long& value);

// A link's own sentences.
class IAdditionalParser {
public:
    // Every complete sentence with at least one field (field 0 is the name without "$"), before
    // the parser's own handling; checksumOk tells whether its checksum matched (a sentence without
    // a checksum part is not checked and counts as matched). True: the sentence was taken.
    virtual bool parse(const std::vector<std::string>& fields, bool checksumOk) = 0;
    virtual ~IAdditionalParser() = default;
};

class NMEA_Parser {
public:
    // Which identifiers and field counts (the identifier included) are accepted.
    enum NMEA_VERSION {
        NMEA_GP = 0,          // "GPGGA" 15, "GPGSA" 18, "GPRMC" 12 or 13
        NMEA_GN = 1,          // "GNGGA" 15, "GNGSA" 18, "GNRMC" 12 or 13
        NMEA_GN_41 = 2,       // "GNGGA" 15, "GNGSA" 19 (system id appended), "GNRMC" 12 to 14
        NMEA_ANY_TALKER = 3,  // any name ending in GGA, GSA, RMC with at least 15, 18, 12 fields
    };

    // Sentences longer than this between the "$" and the line end are dropped unread.
    static constexpr size_t maxSentenceBytes = 1024;

    // intervalMs: how long a sentence without a fix waits since the last accepted one before it
    // may overwrite the record.
    NMEA_Parser(NMEA_VERSION variant, int intervalMs);
    NMEA_Parser(const NMEA_Parser&) = delete;
    NMEA_Parser& operator=(const NMEA_Parser&) = delete;

    // Not owned; null removes it.
    void setAdditionalParser(IAdditionalParser* hook) { additionalParser = hook; }
    // Feeds one byte; when it ends a sentence ("$" or a line feed), the result of evaluating that
    // sentence: true when the hook took it or a GGA, GSA or RMC was accepted.
    bool doStep(char byte);
    // Evaluates the sentence collected so far (doStep calls it).
    bool parse();
    // The fix so far. Its flags say what the sentences measured: once a sentence that reports
    // no fix is taken (GGA quality 0, RMC status V, GSA fix type 1), the position, altitude,
    // ground speed and track are not available until a sentence with a fix brings each again;
    // their values stay as the last known ones. Its brought set says which of them the last
    // evaluated sentence itself carried (a GGA no speed or track, an RMC no altitude, a GSA or
    // a sentence that was not taken nothing), while the flags keep what earlier ones carried,
    // each only as long as a sentence that carries its value keeps coming: once none has for the
    // interval, the flag is cleared when the next sentence is taken (the altitude of a GGA is not
    // kept available by RMC sentences alone, nor an RMC's speed and track by GGA sentences).
    GPS_Data getGPSData() const { return record; }

    // Readers of the time field and of a latitude/longitude pair (each followed by its
    // hemisphere field) of the current sentence into the record.
    void hlp_ParseTime(int fieldIndex);
    void hlp_ParseLatLong(int latitudeIndex, int longitudeIndex);

private:
    // Whether the current sentence is of the type ("GGA", "GSA", "RMC") with a field count
    // from minFields to maxFields as the variant names them.
    bool isSentence(const char* type, size_t minFields, size_t maxFields) const;
    bool isGGA() const;
    bool isGSA() const;
    bool isRMC() const;
    void startSentence(int newState);
    // The receiver reports no fix: nothing of a fix is available.
    void clearFix();
    // After a sentence was taken at now: the parts it brought are stamped, the flag of a part
    // that no sentence brought for longer than the interval is cleared.
    void ageFlags(double now);

    bool gsaRunOpen = false;
    int gsaSatellites = 0;
    int runningChecksum = 0;
    std::string checksumText;
    std::vector<std::string> fields;
    int state = 0;  // 0 before the first "$", 1 in a sentence, 2 after a line end, 3 in the checksum
    GPS_Data record;
    double minimumInterval;
    double lastAcceptance = 0.0;
    // When a sentence last brought the position, altitude, speed and track (getSecs).
    double positionBroughtAt = 0.0, altitudeBroughtAt = 0.0, speedBroughtAt = 0.0, trackBroughtAt = 0.0;
    IAdditionalParser* additionalParser = nullptr;
    NMEA_VERSION variant;
    // The current sentence began with "$" / had a "*". A sentence without a checksum part is
    // taken unchecked; the bytes between a line end and the next "$" are no sentence, and only
    // the hook sees them, with a false verdict unless they carry a matching checksum part.
    bool startedWithDollar = false;
    bool hasChecksumPart = false;
    // Bytes taken since the sentence began; past the limit the rest is not stored and the
    // sentence is dropped.
    size_t sentenceBytes = 0;
};
