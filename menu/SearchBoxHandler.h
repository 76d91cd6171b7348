#pragma once
// The destination search of the procedure dialog, the details page and the position simulation:
// the pilot types an identifier or name (or asks for the recent or the nearest destinations); the
// handler lists the matching chart elements nearest first, shows distance and bearing to the
// selected one and lists the procedures the procedure factories offer towards it. It binds to
// the widgets of the dialog that owns them. Distances are measured from the current position;
// while there is none, from the last known place, and the texts say so; before any fix there are
// no distances, no nearest list and the matches come by id.
#include <string>
#include <vector>

#include "common/ChartPosition.h"
#include "core/ISearchBoxHandler.h"
#include "menu/RecentDestinations.h"
#include "procedures/IndicatedProcedure.h"

namespace irr {
class IrrlichtDevice;
namespace core {
template <class T>
class rect;
}
}  // namespace irr
class Context;
class IChart;
class IProcedureFactory;
namespace units {
class UnitConverter;
}

// The one recent list of the program, shared by every handler.
extern RecentDestinations recent;

// The chart and own position the distance order uses (set by the sort's caller).
extern IChart* sortChart;
extern ChartPosition sortPos;
// Strict order for std::sort: nearer first, equal distances by descending id, ids the chart does
// not have after all others (among themselves by descending id).
bool distance_leq(int const& a, int const& b);

class SearchBoxHandler : public ISearchBoxHandler {
public:
    explicit SearchBoxHandler(Context* context);
    ~SearchBoxHandler() override;
    SearchBoxHandler(const SearchBoxHandler&) = delete;
    SearchBoxHandler& operator=(const SearchBoxHandler&) = delete;

    void init(IChartElement* element, int elementIndex, irr::gui::IGUIEditBox* searchBox,
              irr::gui::IGUIListBox* resultList, irr::gui::IGUIStaticText* infoText,
              irr::gui::IGUICheckBox* positionBox, irr::gui::IGUIButton* recentButton,
              irr::gui::IGUIButton* nearestButton, irr::gui::IGUIButton* directButton,
              irr::gui::IGUIListBox* procedureList, irr::gui::IGUIButton* insertButton, bool keepSelection) override;
    bool processEvent(const irr::SEvent& event) override;
    int getSelectedChartElement() const override;
    void finish() override;

    // The offered procedure selected in the procedure list, or null.
    IndicatedProcedure* getSelectedProcedure() override;
    // The selected procedure's preview (nothing in current-position mode or without selection).
    void renderPreview(irr::core::rect<int> rect) override;
    bool addDirect(bool afterCurrent);
    void calculateDestination(IChartElement* element, int elementIndex);
    void calculateProcedures();

    const std::vector<int>& getMatches() const { return matches; }
    const std::vector<IndicatedProcedure>& getOfferedProcedures() const { return offeredProcedures; }

    // Where distances are measured from.
    struct OwnPosition {
        ChartPosition position;
        bool known = false;      // there is a place to measure from
        bool lastKnown = false;  // it is the last known place, not a current fix
    };

protected:
    // What the search works on; the program's chart, position, factories and files by default.
    virtual IChart* getChart() const;
    // The current position, else the last known place (marked so), else none.
    virtual OwnPosition getOwnPosition() const;
    virtual std::vector<IProcedureFactory*> getProcedureFactories() const;
    virtual std::string getRecentPath() const;

    Context* context;
    irr::IrrlichtDevice* device = nullptr;
    units::UnitConverter* unitConverter = nullptr;

private:
    bool inCurrentPositionMode() const;
    // Whether the direct-to factory offers a direct-to for the element of the id (a waypoint,
    // navaid or airport; no airspace, obstacle or user flag).
    bool isDirectOffered(int id) const;

    std::vector<int> matches;
    std::vector<IndicatedProcedure> offeredProcedures;
    irr::gui::IGUIEditBox* searchBox = nullptr;
    irr::gui::IGUIListBox* resultList = nullptr;
    irr::gui::IGUIStaticText* infoText = nullptr;
    irr::gui::IGUICheckBox* positionBox = nullptr;
    irr::gui::IGUIButton* recentButton = nullptr;
    irr::gui::IGUIButton* nearestButton = nullptr;
    irr::gui::IGUIButton* directButton = nullptr;
    irr::gui::IGUIButton* insertButton = nullptr;
    irr::gui::IGUIListBox* procedureList = nullptr;
    IChartElement* element = nullptr;
    int elementIndex = invalidElementId;
    int previousProcedureSelection = 0;
    int previousElement = invalidElementId;
};
