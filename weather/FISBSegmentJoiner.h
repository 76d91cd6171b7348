#pragma once
// Joins the segments of FIS-B product files. A product too large for one APDU is sent as a
// product file in several APDUs (S flag set), each with the file's id, its segment count and its
// own segment number; the segments may arrive in any order, in different uplinks, and some may
// be lost. Only a whole file is given back, so a part never passes for a product of its own.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

struct UATFISBHeader;

class FISBSegmentJoiner {
public:
    // A ground station sends the segments of one file within seconds; a set still incomplete
    // after this long lost a segment, and the station's next broadcast brings the whole file again.
    static constexpr double holdSeconds = 60.0;
    // A receiver hears a few dozen files at a time; more sets than this are not held, the one
    // waiting longest gives way to a new one.
    static constexpr size_t maxPending = 256;

    // Takes the segment of an S-flagged APDU received from the ground station at the raw position
    // of its uplink header. When the segment completes its file, returns true with the file's
    // bytes (the segments' payloads in segment order) in file. A segment whose number is 0 or
    // above its count is refused; one repeated replaces the earlier copy.
    bool add(uint64_t station, const UATFISBHeader& segment, double now, std::vector<unsigned char>& file);
    // Drops, with a log line each, the sets whose first segment came more than holdSeconds ago.
    void dropExpired(double now);
    // Sets waiting for segments.
    size_t pendingCount() const { return pending.size(); }

private:
    struct Set {
        double firstTime = 0.0;
        unsigned count = 0;
        std::map<unsigned, std::vector<unsigned char>> parts;  // by segment number
    };
    // Ground station, product id, product file id.
    using Key = std::tuple<uint64_t, unsigned, unsigned>;
    std::map<Key, Set> pending;

    void drop(std::map<Key, Set>::iterator set, const std::string& why);
};
