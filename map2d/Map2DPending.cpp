// Operations of the map whose own source files have not landed yet: each does nothing. Every
// group moves out of this file with its concern.
#include "map2d/Map2D.h"

// ---- The panel and its frame ----

void Map2D::render(irr::core::rect<int>) {}

// ---- Backgrounds, map tiles and 2D terrain ----

void Map2D::renderBackgroundAndTerrain() {}

void Map2D::requestTerrainImage() {}

void Map2D::OnTerrainImageResult(const ChartPosition&, const ChartPosition&, irr::video::IImage*, bool, float, float,
                                 float) {}

// ---- Chart drawing into render targets ----

void Map2D::createRTTs() {}

void Map2D::renderIntoRTTs() {}

void Map2D::continueRTTRender(double) {}

void Map2D::drawRTTs() {}

bool Map2D::areRTTsFitting() { return true; }

void Map2D::renderChartContents(bool) {}

// ---- Procedures on the map and the drag overlay ----

void Map2D::drawAllProcedures(bool, int) {}

bool Map2D::renderOnTop(int, const irr::core::rect<int>&) { return false; }

// ---- Input ----

bool Map2D::processEvent(irr::SEvent) { return true; }

void Map2D::modifyZoom(double, bool, bool) {}

// ---- Panel events and page changes ----

void Map2D::OnPageChange() {}

void Map2D::OnHideGUI() {}

void Map2D::applyOptimizedSettings(OptimizedSettings) {}

void Map2D::processPanelEvent(const std::string&, const std::unordered_map<std::string, std::string>&) {}

void Map2D::setButtonsVisibility(bool) {}

// ---- Options ----

void Map2D::applyCurrentConfiguration(IniFile*, const std::string&) {}
