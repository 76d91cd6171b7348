#pragma once
// The working half of the USB sensor unit link. This file holds its traffic side so far: the ring
// of raw ADS-B frames the unit demodulates, the hook that turns the unit's FLARM sentences
// ("PFLAA") into targets, and the throttle that keeps the per-sample data lines readable.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fusion/GPS_Data.h"
#include "fusion/NMEA_Parser.h"
#include "fusion/Traffic_Data.h"
#include "sensors/radio/IRawADSBSource.h"

// Prints a data line of one kind at most once a second, with the number of lines of that kind
// held back since the last one printed; a unit sending 1000 samples a second would otherwise
// bury every other message of the log.
class DataLineThrottle {
public:
    // Writes "text" (and " (n more)" when n lines were held back) with a line end on standard
    // output when a second has passed since the last line of this kind; else counts it.
    // Returns whether the line was written.
    bool print(const std::string& kind, const std::string& text);
    // Lines of this kind held back since the last one written.
    unsigned heldBack(const std::string& kind) const;

private:
    struct Kind {
        double lastPrinted = -1.0;
        bool printed = false;
        unsigned held = 0;
    };
    std::map<std::string, Kind> kinds;
};

class USBSensorPrivate {
public:
    // One FLARM target kept by the link; both times in seconds on the getSecs clock.
    struct FlarmTrafficElement {
        TrafficElement element;
        double receiveTime = 0.0;
        double extrapolationTime = 0.0;
    };

    // Raw Mode S frames from the unit's function 3, for the ADS-B decoder.
    class ADSBSource : public IRawADSBSource {
    public:
        static constexpr unsigned frameBytes = 15;
        static constexpr unsigned ringSlots = 1000;

        void lock() override { mutex.lock(); }
        void unlock() override { mutex.unlock(); }
        const unsigned char* getNextPackage() override;
        // Takes the ADS-B mutex itself. A full ring loses its oldest frame, so at most 999 wait.
        void push(const unsigned char frame[frameBytes]);

        // The hexadecimal text parser of function 3 keeps its state here.
        int textState = 0;
        unsigned textIndex = 0;
        unsigned char textFrame[frameBytes] = {};

    private:
        std::mutex mutex;
        unsigned char ring[ringSlots][frameBytes] = {};
        unsigned readIndex = 0;
        unsigned writeIndex = 0;
    };

    // The FLARM sentences inside the unit's NMEA text.
    class USBSensorNMEA : public IAdditionalParser {
    public:
        explicit USBSensorNMEA(USBSensorPrivate* link) : link(link) {}
        // Always false: the NMEA parser goes on with its own handling.
        bool parse(const std::vector<std::string>& fields, bool checksumOk) override;

        USBSensorPrivate* link;
        // Set by any sentence with a correct checksum; the FLARM baud search clears it.
        bool goodSentence = false;
    };

    USBSensorPrivate();
    USBSensorPrivate(const USBSensorPrivate&) = delete;
    USBSensorPrivate& operator=(const USBSensorPrivate&) = delete;

    // The last GNSS fix; the FLARM targets are placed relative to it.
    GPS_Data gps;
    // Written by the NMEA hook (the caller holds the data mutex), published by the sensor.
    std::map<uint32_t, FlarmTrafficElement> incomingFlarm;
    std::map<uint32_t, FlarmTrafficElement> publishedFlarm;
    bool flarmChanged = false;

    ADSBSource adsbSource;
    USBSensorNMEA nmeaHook{this};
    DataLineThrottle dataLines;
};

// The hexadecimal digits of a FLARM id; any other character counts as the digit 0, and only the
// low 32 bits are kept.
uint32_t parseFlarmId(const std::string& text);
