#pragma once
// The procedure factories of the real procedure kinds.
#include "procedures/GeneralProcedureFactory.h"

#include "common/ChartPosition.h"

class Context;
namespace irr {
namespace gui {
class IGUIButton;
class IGUICheckBox;
class IGUIEditBox;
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

class ApproachProcedureFactory : public GeneralProcedureFactory {
public:
    explicit ApproachProcedureFactory(Context* context) : GeneralProcedureFactory(context) {}
    IProcedure* Create() override { return nullptr; }
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override { return "Approach"; }
    int getType() override { return 3; }
};

class InterceptProcedureFactory : public GeneralProcedureFactory {
public:
    explicit InterceptProcedureFactory(Context* context) : GeneralProcedureFactory(context) {}
    IProcedure* Create() override { return nullptr; }
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override { return "Intercept Airway/Radial"; }
    int getType() override { return 4; }
};
