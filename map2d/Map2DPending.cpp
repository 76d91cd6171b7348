// Operations of the map whose own source files have not landed yet: each does nothing. Every
// group moves out of this file with its concern.
#include "map2d/Map2D.h"


// ---- Selection and the long-tap menu ----

void Map2D::askForDirect(ChartPosition) {}

void Map2D::checkAreaSelection(IChart*, const irr::core::vector2d<int>&, int, ChartPosition, ChartPosition,
                               std::list<std::pair<int, int>>&) {}

void Map2D::removeLongTapWin() {}

// ---- Label placement and drawing ----

void Map2D::clearLabels() { labels.clear(); }

void Map2D::renderLabels(const irr::core::rect<int>&) {}

// ---- Input ----

bool Map2D::processEvent(irr::SEvent) { return true; }

void Map2D::modifyZoom(double, bool, bool) {}

// ---- Panel events and page changes ----

void Map2D::OnPageChange() {}

void Map2D::OnHideGUI() {}

void Map2D::applyOptimizedSettings(OptimizedSettings) {}

void Map2D::processPanelEvent(const std::string&, const std::unordered_map<std::string, std::string>&) {}

void Map2D::setButtonsVisibility(bool) {}

