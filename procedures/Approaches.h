#pragma once
// Approaches to one end of one runway: the final from the final approach fix (FAF) down to the
// threshold, reached straight in (FinalApproach) or through a traffic pattern joined where it
// is most convenient (TrafficPatternApproach).
#include <string>

#include "procedures/IProcedure.h"

class AirportElement;
class Context;
class Runway;

// The runway end landed on.
struct AppRunway {
    int airportIndex = 0;           // chart element index of the airport
    int runwayIndex = 0;            // in the airport's runway list
    double landingDirection = 0.0;  // degrees, the final course towards the threshold
    bool firstEnd = true;           // landing on the runway's first end (its stored direction)
};

// Three values read according to the FAF type (see IApproach::FAFType).
struct FinalApproachFix {
    double first = 0.0;   // NM from the threshold | chart element index | longitude
    double second = 0.0;  // final course | FAF altitude (m) | latitude
    double third = 0.0;   // FAF altitude (m) | - | FAF altitude (m)
};

class IApproach : public IProcedure {
public:
    // How a FinalApproachFix reads. (CHART_ELEMENT hides the location type of the same name:
    // the approach's code names that one IProcedure::CHART_ELEMENT.)
    enum FAFType { RELATIVE_TO_THRESHOLD = 0, CHART_ELEMENT = 1, GEO_POSITION = 2 };

    IApproach(Context* context, IChart* chart, AppRunway runway, const FinalApproachFix& faf, FAFType type,
              IProcedureFactory* factory);
    // Procedure number `index` of a saved plan: the runway end found again by its designator,
    // else by the nearest end to the stored threshold. When the airport or its runways are gone
    // the approach stays unbuilt (an empty course) and says so in red.
    IApproach(Context* context, IChart* chart, IniFile* ini, const std::string& section, unsigned index,
              IProcedureFactory* factory);
    // Takes the approach's messages off the screen: they speak of this approach, which is no
    // longer in the flight plan.
    ~IApproach() override;

    bool isDraggable() override { return false; }
    // The airport found again, its runway with it.
    bool findLocationElementAgain(IChart* chart) override;
    void insertInIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    ChartPosition getFinalPosition() override { return fafPosition; }
    // The final alone: from the FAF to the crossing height over the threshold.
    void calculateCourseList(ChartPosition start, double altitude, double heading) override;
    std::string getName() override { return name; }
    int getType() override { return APPROACH; }
    virtual const std::string& getAppId() const = 0;

    ChartPosition getThreshold() const { return threshold; }
    double getThresholdElevation() const { return thresholdElevation; }
    double getFafAltitude() const { return fafAltitude; }
    bool isBuilt() const { return built; }

protected:
    void init(AirportElement* airport, Runway* runway, bool firstEnd);
    IChart* getChart() const;
    // The final into courseList; false when the approach has nothing to fly.
    bool calculateFinal();
    void message(const void* owner, const std::string& text);

    Context* context;
    AppRunway runway;
    ChartPosition threshold;
    bool thresholdKnown = false;
    double thresholdElevation = 0.0;  // metres
    bool runwayLengthKnown = false;
    int accuracy = 0;
    ChartPosition fafPosition;
    double fafAltitude = 0.0;  // metres
    double finalLength = 0.0;  // metres
    std::string name;
    bool built = false;
    // Owner keys of the approach's messages.
    char thresholdOwner = 0;
    char accuracyOwner = 0;
    char invalidOwner = 0;
    char gradientOwner = 0;
};

class FinalApproach : public IApproach {
public:
    using IApproach::IApproach;
    // The entry to the FAF, arriving on the final course, then the final.
    void calculateCourseList(ChartPosition start, double altitude, double heading) override;
    static const std::string appId;
    const std::string& getAppId() const override { return appId; }
};

class TrafficPatternApproach : public IApproach {
public:
    TrafficPatternApproach(Context* context, IChart* chart, AppRunway runway, const FinalApproachFix& faf,
                           FAFType type, bool leftTraffic, double patternAltitude, IProcedureFactory* factory);
    TrafficPatternApproach(Context* context, IChart* chart, IniFile* ini, const std::string& section, unsigned index,
                           IProcedureFactory* factory);
    void insertInIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    // The circuit joined at its most convenient point, flown to the runway, and on around back
    // to the joining point. A FAF not above the threshold leaves the final alone, in red.
    void calculateCourseList(ChartPosition start, double altitude, double heading) override;
    static const std::string appId;
    const std::string& getAppId() const override { return appId; }
    bool isLeftTraffic() const { return leftTraffic; }
    double getPatternAltitude() const { return patternAltitude; }

private:
    bool leftTraffic = false;
    double patternAltitude = 0.0;  // metres
};
