/*
 * Walks the user through a chain of forms over one settings file: the airport, each runway, then
 * each frequency group. Every OK lands in onConfirmed, which opens the next form and returns
 * false, or returns true once nothing is left to ask. Each count is read from the file as its
 * stage begins, and the current indices carry the position from one OK to the next.
 */
#include "chart/AirportEditor.h"

#include <string>

#include "common/IniFile.h"

namespace {
enum Form : std::size_t { AIRPORT = 0, RUNWAY = 1, FREQUENCY = 2 };
}

AirportEditor::AirportEditor(Context* context, ElementForm airport, ElementForm runway, ElementForm frequency)
    : ElementEditor(context, {airport, runway, frequency}, true) {}

bool AirportEditor::onConfirmed(std::size_t form) {
    switch (form) {
        case AIRPORT:
            runwayCount = parseCount(file().get("", "RunCnt"));
            if (runwayCount >= 1) {
                currentRunway = 0;
                open(RUNWAY, "Run0");
                return false;
            }
            currentRunway = runwayCount;
            return startFrequencies();
        case RUNWAY:
            ++currentRunway;
            // With RunCnt 2, the OK on Run0 raises the index to 1 and opens Run1; the OK on Run1
            // raises it to 2 and leads to the frequencies.
            if (currentRunway < runwayCount) {
                const std::string section = "Run" + std::to_string(currentRunway);
                // The approaches are not in the form; a runway without them says so.
                for (const char* key : {"App0Cnt", "App1Cnt"})
                    if (file().get(section, key).empty()) file().set(section, key, "0");
                open(RUNWAY, section);
                return false;
            }
            return startFrequencies();
        default:
            ++currentGroup;
            if (currentGroup < groupCount) {
                openGroup();
                return false;
            }
            return true;
    }
}

bool AirportEditor::startFrequencies() {
    groupCount = parseCount(file().get("", "FreqCnt"));
    if (groupCount < 1) {
        currentGroup = groupCount;
        return true;
    }
    currentGroup = 0;
    openGroup();
    return false;
}

void AirportEditor::openGroup() {
    const std::string section = "Freq" + std::to_string(currentGroup);
    // The form edits the group's first frequency only: the group keeps that one.
    file().set(section, "Count", "1");
    open(FREQUENCY, section);
}
