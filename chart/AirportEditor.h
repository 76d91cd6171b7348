#pragma once
// The airport editor: the airport form on the root section, then one runway form per runway
// (sections Run0, Run1, ...) and one frequency form per frequency group (Freq0, Freq1, ...), as
// many as the airport form's counts ask for. The last OK commits the whole file.
#include "chart/ElementEditors.h"

class AirportEditor : public ElementEditor {
public:
    // The three form tables: airport, runway, frequency group.
    AirportEditor(Context* context, ElementForm airport, ElementForm runway, ElementForm frequency);

protected:
    bool onConfirmed(std::size_t form) override;

private:
    // Opens the first frequency form; true when there is none and the edit commits.
    bool startFrequencies();
    void openGroup();

    int runwayCount = 0;
    int currentRunway = 0;
    int groupCount = 0;
    int currentGroup = 0;
};
