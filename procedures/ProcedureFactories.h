#pragma once
// The procedure factories of the real procedure kinds.
#include "procedures/GeneralProcedureFactory.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/ChartPosition.h"
#include "procedures/Approaches.h"

class Context;
namespace irr {
namespace gui {
class IGUIButton;
class IGUICheckBox;
class IGUIEditBox;
class IGUIListBox;
class IGUIStaticText;
class IGUIWindow;
}  // namespace gui
}  // namespace irr

class DirectProcedureFactory : public GeneralProcedureFactory {
public:
    explicit DirectProcedureFactory(Context* context) : GeneralProcedureFactory(context) {}
    // A direct-to for a waypoint, NDB, VOR or airport.
    bool areProceduresPossible(IChartElement* element) override;
    std::list<IndicatedProcedure> getPossibleProcedures(IChartElement* element, int elementIndex) override;
    // No dialog: remembers the element and answers 1 (after the current procedure).
    int setup(IndicatedProcedure& procedure, IChartElement* element) override;
    IProcedure* Create() override;
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override { return "Direct"; }
    int getType() override { return 1; }

private:
    int chosenIndex = 0;
};

class HoldingProcedureFactory : public GeneralProcedureFactory {
public:
    explicit HoldingProcedureFactory(Context* context);
    ~HoldingProcedureFactory() override;
    // A holding at the present position (no element), a waypoint, an NDB or a VOR.
    bool areProceduresPossible(IChartElement* element) override;
    // One offer, "Holding"; its parameter "cpos" is "1" for the present position.
    std::list<IndicatedProcedure> getPossibleProcedures(IChartElement* element, int elementIndex) override;
    // The dialog: inbound course, leg length, turn direction. 0 cancelled, 1 "Add Directly"
    // (after the current procedure), 2 "Insert" (where the route grows least).
    int setup(IndicatedProcedure& procedure, IChartElement* element) override;
    // A holding of the last accepted setup.
    IProcedure* Create() override;
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override { return "Holding"; }
    int getType() override { return 2; }
    void OnScreenChanged() override;

    // The values of the last setup.
    double course = 0.0;     // inbound, degrees
    double legLength = 2.0;  // NM
    bool rightTurns = true;
    int atPresentPosition = 0;
    int elementIndex = 0;
    ChartPosition presentPosition;

    irr::gui::IGUIWindow* window = nullptr;
    irr::gui::IGUIStaticText* courseLabel = nullptr;
    irr::gui::IGUIEditBox* courseEdit = nullptr;
    irr::gui::IGUIStaticText* legLabel = nullptr;
    irr::gui::IGUIEditBox* legEdit = nullptr;
    irr::gui::IGUICheckBox* rightTurnsBox = nullptr;
    irr::gui::IGUICheckBox* leftTurnsBox = nullptr;
    irr::gui::IGUIButton* backButton = nullptr;
    irr::gui::IGUIButton* helpButton = nullptr;
    irr::gui::IGUIButton* addDirectlyButton = nullptr;
    irr::gui::IGUIButton* insertButton = nullptr;

private:
    void initScreenRelated();
    void removeScreenRelated();
};

class ApproachProcedureFactory;
class GUI;
class NumberEditBox;

// An approach profile of the setup dialog: what the dialog proposes and what it makes.
class IApproachProfile {
public:
    virtual ~IApproachProfile() = default;
    // Puts the profile's final length, the standard descent rate and the altitude for it into
    // the dialog.
    virtual void setGUI(ApproachProcedureFactory* factory) = 0;
    virtual IProcedure* create(ApproachProcedureFactory* factory) = 0;
    virtual std::wstring getLabel() = 0;
};

class AApproachProfile : public IApproachProfile {
public:
    explicit AApproachProfile(unsigned finalLength) : finalLength(finalLength) {}
    void setGUI(ApproachProcedureFactory* factory) override;

protected:
    unsigned finalLength;  // NM
};

// Straight in from a final approach fix the final length out.
class LongFinal : public AApproachProfile {
public:
    explicit LongFinal(unsigned finalLength);
    IProcedure* create(ApproachProcedureFactory* factory) override;
    std::wstring getLabel() override { return label; }

private:
    std::wstring label;
};

// A left or right traffic pattern with a 1 NM final.
class TrafficPattern : public AApproachProfile {
public:
    explicit TrafficPattern(bool leftTraffic);
    IProcedure* create(ApproachProcedureFactory* factory) override;
    std::wstring getLabel() override { return label; }

private:
    bool leftTraffic;
    std::wstring label;
};

class ApproachProcedureFactory : public GeneralProcedureFactory {
public:
    explicit ApproachProcedureFactory(Context* context);
    ~ApproachProcedureFactory() override;
    // Any airport, with runways or not.
    bool areProceduresPossible(IChartElement* element) override;
    // Two offers per runway, one for each end ("RWY 09 Approach"), with the parameters "RWY"
    // (the runway's index) and "otherSide" ("0" for its first end).
    std::list<IndicatedProcedure> getPossibleProcedures(IChartElement* element, int elementIndex) override;
    // The dialog: profile, final length and fix altitude with the resulting descent rate. 0
    // cancelled (or an airport of unknown elevation), 1 after the current procedure, 2 where the
    // route grows least.
    int setup(IndicatedProcedure& procedure, IChartElement* element) override;
    // The approach of the selected profile (the first without a selection).
    IProcedure* Create() override;
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override { return "Approach"; }
    int getType() override { return 3; }
    void OnScreenChanged() override;
    // The base preview, then for an airport an arrow at the landing threshold along the landing
    // direction.
    void renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) override;
    // The descent rate from the two boxes, rounded to tens of ft/NM, and its text. A final of
    // 0 NM keeps the rate it had.
    void updateDescentRate();
    // The chosen airport's elevation, feet (-6000 unknown).
    int getElevation();

    std::vector<std::unique_ptr<IApproachProfile>> profiles;
    AppRunway choice;
    int descentRate = 500;  // ft/NM
    irr::gui::IGUIWindow* window = nullptr;
    GUI* screen = nullptr;
    irr::gui::IGUIListBox* profileList = nullptr;
    irr::gui::IGUIButton* backButton = nullptr;
    irr::gui::IGUIButton* helpButton = nullptr;
    irr::gui::IGUIButton* nextButton = nullptr;
    irr::gui::IGUIButton* insertButton = nullptr;
    irr::gui::IGUIStaticText* descentRateText = nullptr;
    NumberEditBox* finalBox = nullptr;
    NumberEditBox* altitudeBox = nullptr;
    irr::video::ITexture* runArrowTexture = nullptr;

private:
    void initScreenRelated();
    void removeScreenRelated();
};

class IArea;

// Appends the airway segments below `area` (walked down to its leaves) with an end point less than
// 100 m from `fix` to `result`, in the tree's order.
void appendAirwaysInVicinity(IChart* chart, IArea* area, ChartPosition fix, std::list<int>& result);

class InterceptProcedureFactory : public GeneralProcedureFactory {
public:
    explicit InterceptProcedureFactory(Context* context);
    ~InterceptProcedureFactory() override;
    // An intercept for a waypoint, NDB or VOR.
    bool areProceduresPossible(IChartElement* element) override;
    // One offer, "Intercept Airway/Radial", without parameters.
    std::list<IndicatedProcedure> getPossibleProcedures(IChartElement* element, int elementIndex) override;
    // The dialog: an airway ending at the fix or a radial, the to/from sense and the interception
    // angle (at least 25 degrees). 0 cancelled, 1 "next", 2 "binsert".
    int setup(IndicatedProcedure& procedure, IChartElement* element) override;
    // The intercept of the last accepted setup.
    IProcedure* Create() override;
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override { return "Intercept Airway/Radial"; }
    int getType() override { return 4; }
    void OnScreenChanged() override;
    // Airway mode, to sense, angle 45, radial 0, an empty airway list.
    void setDefaults();
    // The airway group shows exactly while airway mode is checked, the radial group likewise.
    void updateGuiVisibility();

    int elementIndex = 0;
    double courseToElement = 0.0;  // degrees
    double interceptOffset = 45.0;  // degrees
    bool to = true;
    GUI* gui = nullptr;
    irr::gui::IGUIWindow* window = nullptr;
    irr::gui::IGUICheckBox* airwayMode = nullptr;   // "cairway"
    irr::gui::IGUICheckBox* radialMode = nullptr;   // "cradial"
    irr::gui::IGUIStaticText* airwayCaption = nullptr;
    irr::gui::IGUIListBox* airwayList = nullptr;
    irr::gui::IGUICheckBox* airwayTo = nullptr;
    irr::gui::IGUICheckBox* airwayFrom = nullptr;
    irr::gui::IGUIStaticText* airwayOffsetCaption = nullptr;
    irr::gui::IGUIEditBox* airwayOffset = nullptr;
    irr::gui::IGUIStaticText* radialCaption = nullptr;
    irr::gui::IGUIEditBox* radialEdit = nullptr;
    irr::gui::IGUICheckBox* radialTo = nullptr;
    irr::gui::IGUICheckBox* radialFrom = nullptr;
    irr::gui::IGUIStaticText* radialOffsetCaption = nullptr;
    irr::gui::IGUIEditBox* radialOffset = nullptr;
    irr::gui::IGUIButton* backButton = nullptr;
    irr::gui::IGUIButton* helpButton = nullptr;
    irr::gui::IGUIButton* nextButton = nullptr;
    irr::gui::IGUIButton* insertButton = nullptr;
    std::map<std::string, int> airwayLabels;
    std::vector<int> airwayIndices;

private:
    void initScreenRelated();
    void removeScreenRelated();
};
