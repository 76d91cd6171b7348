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

// ---- Selection and the long-tap menu ----

void Map2D::askForDirect(ChartPosition) {}

void Map2D::checkAreaSelection(IChart*, const irr::core::vector2d<int>&, int, ChartPosition, ChartPosition,
                               std::list<std::pair<int, int>>&) {}

void Map2D::removeLongTapWin() {}

// ---- Label placement and drawing ----

void Map2D::clearLabels() { labels.clear(); }

void Map2D::renderLabels(const irr::core::rect<int>&) {}

// ---- Operations the input calls in other concerns ----

void Map2D::processLangTapGUIEvents(const irr::SEvent::SGUIEvent&) {}

IProcedure* Map2D::getDraggableProcedure(irr::core::vector2d<irr::f32>, float, IProcedure**) { return nullptr; }

IProcedure* Map2D::getClosestProcedure(irr::core::vector2d<irr::f32>, float, IProcedure**) { return nullptr; }

void Map2D::determineDragPosAndSnap() {}

void Map2D::dropDraggedProcedure(irr::core::vector2d<int>) {}

// ---- Options ----

void Map2D::applyCurrentConfiguration(IniFile*, const std::string&) {}
