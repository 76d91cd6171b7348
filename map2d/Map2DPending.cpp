// Operations of the map whose own source files have not landed yet: each does nothing. Every
// group moves out of this file with its concern.
#include "map2d/Map2D.h"


// ---- Input ----

bool Map2D::processEvent(irr::SEvent) { return true; }

void Map2D::modifyZoom(double, bool, bool) {}

// ---- Panel events and page changes ----

void Map2D::OnPageChange() {}

void Map2D::OnHideGUI() {}

void Map2D::applyOptimizedSettings(OptimizedSettings) {}

void Map2D::processPanelEvent(const std::string&, const std::unordered_map<std::string, std::string>&) {}

void Map2D::setButtonsVisibility(bool) {}

