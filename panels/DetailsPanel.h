#pragma once
// The details page of one chart element: its label on a button that opens a small search
// window, its radio frequencies, the sketch its renderer draws, its description and the weather
// the weather manager holds for it. A page panel follows the flight plan's destination until the
// pilot picks another element. The panel manager keeps one more, full-screen instance that it
// runs for an element chosen elsewhere (the map); only that one has the bottom Ok and the
// procedure button.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chart/IChartElement.h"
#include "panels/IPanel.h"
#include "panels/IPanelFactory.h"

namespace irr {
namespace gui {
class IGUIButton;
class IGUICheckBox;
class IGUIEditBox;
class IGUIEnvironment;
class IGUIWindow;
}  // namespace gui
namespace video {
class ITexture;
}  // namespace video
}  // namespace irr
class AMLGUIElement;
class BeautifulListBox;
class Context;
class IChart;
class ISearchBoxHandler;

namespace details {
// The element id no element has.
constexpr int noElement = -9999999;
// The page shown while there is no element.
extern const char* const noElementText;
// The weather view's text while nothing is cached for the element.
extern const char* const noWeatherText;

// Appends the rows of one frequency list; rows that show frequencies alternate, the odd ones
// carrying the colour attribute. A name whose list is the single frequency 0.000 is a row of
// the name alone.
void addFrequenciesToAML(std::stringstream& out, const std::map<std::string, std::vector<Frequency>>& frequencies,
                         const std::string& colourAttribute);
// The frequency view's page for the two lists; empty when both are empty.
std::string frequencyAML(const std::map<std::string, std::vector<Frequency>>& com,
                         const std::map<std::string, std::vector<Frequency>>& nav, const std::string& colourAttribute);
// The flight plan's destination from the current procedure on: the first airport, else the first
// NDB or VOR, else the first waypoint, else the current procedure. Its element id, or noElement
// when it leads to no chart element.
int destinationElementId(Context* context, IChart* chart);
}  // namespace details

class DetailsPanel : public IPanel {
public:
    // fullScreen: the panel manager's instance, with the bottom Ok and the procedure button.
    DetailsPanel(Context* context, bool fullScreen);
    ~DetailsPanel() override;
    DetailsPanel(const DetailsPanel&) = delete;
    DetailsPanel& operator=(const DetailsPanel&) = delete;

    // Shows the element (which may be null) from now on instead of the destination; backState
    // false opens the full-screen page.
    void setChartElement(bool backState, IChartElement* element, int elementId);
    // True while the full-screen page is closed (or was never opened).
    bool getBackPressedState() const { return backPressedState; }
    // The element chosen by the pilot or by setChartElement (noElement when none).
    int getChartElementId() const { return selectedElementId; }
    // The element whose page is built (noElement when none).
    int getShownElementId() const { return shownElementId; }
    bool isFollowingDestination() const { return followCurrentDestination; }
    bool areProceduresPossible() const { return proceduresPossible; }

    // Opens the shown element's position in the web map.
    void gotoMaps();
    void setVisible(bool visible);
    // Shows or hides the search widgets (edit box, result list, Recent and Nrst).
    void setSearchBoxEnabled(bool enabled);

    void OnPageChange() override { OnHideGUI(); }
    void render(irr::core::rect<int> rect) override;
    // The back key (or Escape) closes the open full-screen page, as the bottom Ok does.
    bool processEvent(irr::SEvent event) override;
    std::string getName() override { return "Details"; }
    void OnChartChanged() override;
    void OnProcedureChanged() override;
    void OnHideGUI() override;
    void OnFISDataChanged(bool flag) override { weatherDirty = true; }

    // The widgets, for tests (the description and weather views are null before the first render).
    irr::gui::IGUIButton* getElementButton() const { return elementButton; }
    irr::gui::IGUIButton* getMapsButton() const { return mapsButton; }
    irr::gui::IGUIButton* getProcedureButton() const { return procedureButton; }
    irr::gui::IGUIButton* getHelpButton() const { return helpButton; }
    irr::gui::IGUIButton* getOkButton() const { return okButton; }
    AMLGUIElement* getFrequencyView() const { return frequencyView; }
    AMLGUIElement* getDescriptionView() const { return descriptionView; }
    AMLGUIElement* getWeatherView() const { return weatherView; }
    irr::gui::IGUIWindow* getSearchWindow() const { return searchWindow; }
    irr::gui::IGUICheckBox* getDestinationCheckBox() const { return destinationBox; }
    irr::gui::IGUIEditBox* getSearchEdit() const { return searchEdit; }
    BeautifulListBox* getResultList() const { return resultList; }
    irr::gui::IGUIButton* getSearchCancelButton() const { return searchCancel; }
    irr::gui::IGUIButton* getSearchOkButton() const { return searchOk; }
    // Where the last sketch was asked for (empty before any).
    const irr::core::rect<int>& getSketchRect() const { return sketchRect; }

private:
    IChart* chart() const;
    IChartElement* elementOf(int id) const;
    ISearchBoxHandler* searchHandler() const;
    std::string rowColourAttribute() const;
    void rebuildWeather();

    Context* context;
    irr::gui::IGUIEnvironment* env;
    bool fullScreen;
    irr::gui::IGUIButton* elementButton = nullptr;
    irr::gui::IGUIButton* mapsButton = nullptr;
    irr::gui::IGUIButton* procedureButton = nullptr;
    irr::gui::IGUIButton* helpButton = nullptr;
    AMLGUIElement* frequencyView = nullptr;
    AMLGUIElement* descriptionView = nullptr;
    AMLGUIElement* weatherView = nullptr;
    irr::gui::IGUIButton* okButton = nullptr;
    irr::gui::IGUIWindow* searchWindow = nullptr;
    irr::gui::IGUICheckBox* destinationBox = nullptr;
    irr::gui::IGUIEditBox* searchEdit = nullptr;
    BeautifulListBox* resultList = nullptr;
    irr::gui::IGUIButton* recentButton = nullptr;
    irr::gui::IGUIButton* nearestButton = nullptr;
    irr::gui::IGUIButton* searchCancel = nullptr;
    irr::gui::IGUIButton* searchOk = nullptr;
    int margin = 0;
    bool proceduresPossible = false;
    int screenWidth = 0;
    int screenHeight = 0;
    bool followCurrentDestination = true;
    int selectedElementId = details::noElement;
    int shownElementId = details::noElement;
    bool backPressedState = true;
    bool weatherDirty = false;
    irr::core::rect<int> sketchRect;
};

class DetailsPanelFactory : public IPanelFactory {
public:
    explicit DetailsPanelFactory(Context* context);
    void loadSetupFromIni(IniFile* ini, std::string section) override {}
    bool setup(IniFile* ini, std::string section) override { return true; }
    IPanel* Create() override;
    std::string getName() override { return "Details"; }
    void renderPreview(irr::core::rect<int> rect) override;

private:
    irr::video::ITexture* preview = nullptr;
};
