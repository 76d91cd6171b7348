#include "chart/ChartElementFactories.h"

#include "chart/AirportElement.h"
#include "chart/AirspaceElement.h"
#include "chart/AirwayElement.h"
#include "chart/GroundGeometryElement.h"
#include "chart/MarkElement.h"
#include "chart/NDBElement.h"
#include "chart/ObstructionElement.h"
#include "chart/POIElement.h"
#include "chart/VORElement.h"
#include "chart/WaypointElement.h"
#include "core/Context.h"
#include "core/StandardDialogs.h"

BasicChartElementFactory::BasicChartElementFactory(Context* context, const wchar_t* name, const char* descriptor)
    : context(context), name(name), descriptor(descriptor) {}

void BasicChartElementFactory::edit(IChart* /*chart*/, bool /*isNew*/, int /*elementIndex*/,
                                    ChartPosition* /*position*/) {
    showNotAvailableYet(context != nullptr ? context->device : nullptr, L"Editing chart elements");
}

// The element classes still to come make nothing yet, so their records load as no element.
#define VANTORA_FACTORY_BODY(Class, wname, desc, make) \
    Class::Class(Context* context) : BasicChartElementFactory(context, wname, desc) {} \
    IChartElement* Class::Create(IIndexCorrectionCallback*) { return make; }

VANTORA_FACTORY_BODY(AirspaceFactory, L"Airspace", "AIRSPACE", new AirspaceElement())
VANTORA_FACTORY_BODY(AirwayFactory, L"Airway", "AIRWAY_SEGMENT", new AirwayElement())
VANTORA_FACTORY_BODY(ObstructionFactory, L"Obstruction", "OBSTRUCTION", new ObstructionElement())
VANTORA_FACTORY_BODY(WaypointFactory, L"Waypoint", "WAYPOINT", new WaypointElement())
VANTORA_FACTORY_BODY(MarkFactory, L"Mark", "MARK", new MarkElement())
VANTORA_FACTORY_BODY(NDBFactory, L"NDB", "NDB", new NDBElement())
VANTORA_FACTORY_BODY(VORFactory, L"VOR", "VOR", new VORElement())
VANTORA_FACTORY_BODY(AirportFactory, L"Airport", "AIRPORT", new AirportElement())
VANTORA_FACTORY_BODY(GroundGeometryFactory, L"GroundGeometry", "GROUNDGEOMETRY", new GroundGeometryElement())
VANTORA_FACTORY_BODY(POIFactory, L"POI", "POI", new POIElement())
