#include "panels/DetailsPanel.h"

#include "common/IrrCompat.h"

DetailsPanel::DetailsPanel(Context* context, bool fullScreen) : context(context), fullScreen(fullScreen) {}

void DetailsPanel::setChartElement(bool backState, IChartElement* chartElement, int id) {
    backPressed = backState;
    element = backState ? nullptr : chartElement;
    elementId = id;
}

void DetailsPanel::render(irr::core::rect<int> /*rect*/) {}

bool DetailsPanel::processEvent(irr::SEvent event) {
    if (backPressed || event.EventType != irr::EET_KEY_INPUT_EVENT || event.KeyInput.PressedDown) return true;
    if (event.KeyInput.Key != irrcompat::KEY_BROWSER_BACK && event.KeyInput.Key != irr::KEY_ESCAPE) return true;
    setChartElement(true, nullptr, elementId);
    return false;
}
