#pragma once
// The full-screen details page of a chart element. For now it only keeps the element and its
// open/closed state; the page content grows here.
#include "panels/IPanel.h"

class Context;
class IChartElement;

class DetailsPanel : public IPanel {
public:
    // fullScreen: the panel manager's one details panel covering the screen.
    DetailsPanel(Context* context, bool fullScreen);

    // backState false opens the details page of the element (which may be null); true closes it.
    // The element belongs to the chart's cache: it is kept only while the page is open.
    void setChartElement(bool backState, IChartElement* element, int elementId);
    // True while no details page is open.
    bool getBackPressedState() const { return backPressed; }
    IChartElement* getChartElement() const { return element; }
    int getChartElementId() const { return elementId; }

    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    // The back key (or Escape) closes an open page; every other event goes on.
    bool processEvent(irr::SEvent event) override;
    std::string getName() override { return "Details"; }

private:
    [[maybe_unused]] Context* context;
    [[maybe_unused]] bool fullScreen;
    bool backPressed = true;
    IChartElement* element = nullptr;
    int elementId = 0;
};
