// Operations of the map whose own source files have not landed yet: each does nothing. Every
// group moves out of this file with its concern.
#include "map2d/Map2D.h"


// ---- Operations the input calls in other concerns ----

void Map2D::processLangTapGUIEvents(const irr::SEvent::SGUIEvent&) {}

IProcedure* Map2D::getDraggableProcedure(irr::core::vector2d<irr::f32>, float, IProcedure**) { return nullptr; }

IProcedure* Map2D::getClosestProcedure(irr::core::vector2d<irr::f32>, float, IProcedure**) { return nullptr; }

void Map2D::determineDragPosAndSnap() {}

void Map2D::dropDraggedProcedure(irr::core::vector2d<int>) {}

