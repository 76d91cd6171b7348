#include "menu/SearchBoxHandler.h"

#include <irrlicht.h>

using namespace irr;

SearchBoxHandler::SearchBoxHandler(Context* context) : context(context) {}

SearchBoxHandler::~SearchBoxHandler() = default;

void SearchBoxHandler::init(IChartElement* /*element*/, int /*elementIndex*/, gui::IGUIEditBox* searchBox,
                            gui::IGUIListBox* resultList, gui::IGUIStaticText* /*infoText*/,
                            gui::IGUICheckBox* /*positionBox*/, gui::IGUIButton* /*recentButton*/,
                            gui::IGUIButton* /*nearestButton*/, gui::IGUIButton* /*directButton*/,
                            gui::IGUIListBox* /*procedureList*/, gui::IGUIButton* /*insertButton*/,
                            bool /*keepSelection*/) {
    this->searchBox = searchBox;
    this->resultList = resultList;
    if (resultList != nullptr) {
        resultList->clear();
        resultList->setEnabled(true);
    }
}

bool SearchBoxHandler::processEvent(const SEvent& /*event*/) {
    return false;
}

int SearchBoxHandler::getSelectedChartElement() const {
    return invalidElementId;
}

void SearchBoxHandler::finish() {}
