/*
 * Condenses the tokens of a weather report into one SkyCondition: ceiling, wind, day or night, and
 * flags for weather and low visibility. getSkyCondition offers each token to a chain of parsers,
 * and the first match settles what it means. Cloud layers then pass through applyCeilingRule and
 * weather groups through applyPhenomenon. The result is stored, and skyConditionPending tells
 * whether it still has to be worked out.
 */
#include "weather/Metar.h"

#include <cmath>

namespace {

// Stands for a ceiling of unknown height: it loses to any real height, and qualifies lets it past
// the 20000 ft limit by name.
constexpr int noCeilingHeight = 1000000000;

// A layer (cover, height) takes the place of the stored one: broken or overcast below 20000 ft
// beats anything else, and between two of a kind the lower wins. An obscured sky (vertical
// visibility) comes as overcast at its height; when that height is not known (VV///) it is still
// a ceiling, beaten only by one whose height is known.
void applyCeilingRule(SkyCondition& sky, Ceiling::Type cover, int height) {
    auto qualifies = [](Ceiling::Type c, int h) {
        return c > Ceiling::SCATTERED && (h <= 19999 || h == noCeilingHeight);
    };
    const bool newQualifies = qualifies(cover, height);
    const bool storedQualifies = qualifies(sky.ceilingType, sky.ceilingHeight);
    // With scattered at 2000 stored, broken at 8000 wins although it is higher; broken at 12000
    // then changes nothing, and neither does few at 1000. At equal heights the stored layer stays.
    if ((newQualifies && !storedQualifies) || (newQualifies == storedQualifies && height < sky.ceilingHeight)) {
        sky.ceilingType = cover;
        sky.ceilingHeight = height;
    }
}

// The indices are positions within each Phenomena category and must follow any reordering there.
// heavyPrecipitation can be set and cleared again, so the last entry that touches it decides; the
// other flags are only set and add up over the report.
void applyPhenomenon(SkyCondition& sky, const Phenomena::Data& entry) {
    switch (entry.category) {
        case Phenomena::IntensityProximityCategory:
            if (entry.index == 0 || entry.index == 1) sky.heavyPrecipitation = false;
            if (entry.index == 2) sky.heavyPrecipitation = true;
            break;
        case Phenomena::DescriptorCategory:
            if (entry.index == 5) sky.heavyPrecipitation = true;
            if (entry.index == 6) sky.thunderstorm = true;
            if (entry.index == 7) sky.freezing = true;
            break;
        case Phenomena::PrecipitationCategory:
            if (entry.index == 0 || entry.index == 1) sky.rain = true;
            if (entry.index >= 2 && entry.index <= 7) sky.snow = true;
            break;
        case Phenomena::ObscurationCategory:
            if (entry.index >= 1 && entry.index <= 5) sky.lowVisibility = true;
            break;
        default:
            break;
    }
}

}  // namespace

IChartElementReport* Metar::newCopy() const {
    return new Metar(*this);
}

IChartElementReport* Taf::newCopy() const {
    return new Taf(*this);
}

// The longitude counts only in the call that does the work; later calls return the stored result
// whatever they pass.
SkyCondition& Metar::getSkyCondition(double longitude) {
    if (!skyConditionPending) return skyCondition;
    skyConditionPending = false;
    skyCondition = SkyCondition();
    SkyCondition& sky = skyCondition;
    std::list<Phenomena::Data> phenomena;
    const std::string* station = stationToken(lines);
    // All lines fold into one condition, change groups included: the last usable wind stays, while
    // ceilings compete under the rule.
    for (const std::list<std::string>& line : lines) {
        int visibility = -1;
        for (auto it = line.begin(); it != line.end(); ++it) {
            const std::string& token = *it;
            // Compares addresses, not text, so just the station's own token is skipped and its
            // letters are not taken for weather.
            if (&token == station) continue;
            int a, b, c, d;
            double speed, gust, setting;
            Ceiling::Type cover;
            int height;
            bool cumulonimbus;
            if (parseValidity(a, b, c, d, token) || parseFM(a, b, c, token)) continue;
            if (parseWind(a, speed, gust, token)) {
                // A direction of -1 leaves both the direction and the speed of an earlier wind in
                // place.
                if (a != -1) {
                    sky.windDirection = static_cast<float>(a);
                    sky.windSpeed = static_cast<float>(speed);
                }
                continue;
            }
            if (parseVariableWind(a, b, token)) continue;
            if (parseClouds(cover, height, cumulonimbus, token)) {
                applyCeilingRule(sky, cover, height);
                continue;
            }
            if (parseVerticalVisibility(height, token)) {
                // A negative height means unknown; passed on unchanged it would win as the lowest
                // ceiling.
                applyCeilingRule(sky, Ceiling::OVERCAST, height < 0 ? noCeilingHeight : height);
                continue;
            }
            if (token == "CAVOK") {
                sky.ceilingType = Ceiling::SKY_CLEAR;
                continue;
            }
            if (token == "TEMPO" || token == "BECMG" || token == "INTER" || token == "NOSIG" || token == "NSW" ||
                token == "TCU" || token == "CB")
                continue;
            if (parseProbability(a, token) || parseTempAndDewpoint(a, b, token) ||
                parseAltimeterSetting(setting, token))
                continue;
            if (parseIssueTime(a, b, c, token)) {
                // Approximates local solar time, one hour per 15 degrees, east positive. 04:00 at
                // longitude -75 gives -1; fmod keeps the sign, so 24 is added and 23 counts as
                // night. Exactly 8.0 and 20.0 are day.
                double h = std::fmod(b + c / 60.0 + longitude / 15.0, 24.0);
                if (h < 0) h += 24.0;
                sky.isNight = h < 8.0 || h > 20.0;
                continue;
            }
            if (parsePhenomena(phenomena, token)) {
                for (const Phenomena::Data& entry : phenomena) applyPhenomenon(sky, entry);
                // The list is shared by all tokens, so it is emptied before the next group.
                phenomena.clear();
                continue;
            }
            // The following token is passed along because a visibility can span two, as in "1
            // 1/2SM". A value of 4999 sets the flag, 5000 does not.
            if (std::next(it) != line.end() && parseVisibility(visibility, token, *std::next(it)) &&
                visibility <= 4999)
                sky.lowVisibility = true;
        }
    }
    return sky;
}
