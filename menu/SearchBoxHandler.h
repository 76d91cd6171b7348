#pragma once
// The destination search over chart elements that the location and procedure dialogs share.
// Placeholder until the search lands: it binds to the dialog's widgets and finds nothing yet, so
// no element is ever selected.
#include "core/ISearchBoxHandler.h"

class Context;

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

private:
    [[maybe_unused]] Context* context;
    [[maybe_unused]] irr::gui::IGUIEditBox* searchBox = nullptr;
    [[maybe_unused]] irr::gui::IGUIListBox* resultList = nullptr;
};
