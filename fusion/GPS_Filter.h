#pragma once
// The GNSS plausibility filter's verdicts, which the attitude estimators receive every fusion
// iteration. The filter itself grows here.

class GPS_Filter {
public:
    // What became of the newest fix.
    enum FilterResult { ACCEPTED = 0, SAME_SAMPLE = 1, REJECTED = 2 };
    // The lowest rating of the filter's tests; higher is better.
    enum QualityRating { QUALITY_BAD = 0, QUALITY_MEDIUM = 1, QUALITY_GOOD = 2 };
};
