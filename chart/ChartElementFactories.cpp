#include "chart/ChartElementFactories.h"

#include "chart/AirportElement.h"
#include "chart/AirwayElement.h"
#include "chart/ElementEditors.h"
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

// The element classes still to come make nothing yet, so their records load as no element.
#define VANTORA_FACTORY_BODY(Class, wname, desc, make) \
    Class::Class(Context* context) : BasicChartElementFactory(context, wname, desc) {} \
    IChartElement* Class::Create(IIndexCorrectionCallback*) { return make; }

VANTORA_FACTORY_BODY(AirspaceFactory, L"Airspace", "AIRSPACE", nullptr)
VANTORA_FACTORY_BODY(AirwayFactory, L"Airway", "AIRWAY_SEGMENT", new AirwayElement())
VANTORA_FACTORY_BODY(ObstructionFactory, L"Obstruction", "OBSTRUCTION", new ObstructionElement())
VANTORA_FACTORY_BODY(WaypointFactory, L"Waypoint", "WAYPOINT", new WaypointElement())
VANTORA_FACTORY_BODY(MarkFactory, L"Mark", "MARK", new MarkElement())
VANTORA_FACTORY_BODY(NDBFactory, L"NDB", "NDB", new NDBElement())
VANTORA_FACTORY_BODY(VORFactory, L"VOR", "VOR", new VORElement())
VANTORA_FACTORY_BODY(AirportFactory, L"Airport", "AIRPORT", new AirportElement())
VANTORA_FACTORY_BODY(GroundGeometryFactory, L"GroundGeometry", "GROUNDGEOMETRY", nullptr)
VANTORA_FACTORY_BODY(POIFactory, L"POI", "POI", new POIElement())

// The editors. Those that take a map position fill "Long" and "Lat" from it; the airway's ends
// are typed in, and the vertex lists start from their own defaults.
namespace {
constexpr bool USES_POSITION = true;

void notAvailableYet(Context* context) {
    showNotAvailableYet(context != nullptr ? context->device : nullptr, L"Editing chart elements");
}
}  // namespace

void AirspaceFactory::edit(IChart*, bool, int, ChartPosition*) {
    notAvailableYet(context);
}

void AirwayFactory::edit(IChart*, bool, int, ChartPosition*) {
    notAvailableYet(context);
}

void ObstructionFactory::edit(IChart*, bool, int, ChartPosition*) {
    notAvailableYet(context);
}

void WaypointFactory::edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) {
    ElementEditor(context, {WaypointElement::settingsForm()}, USES_POSITION).run(chart, isNew, elementIndex, position);
}

void MarkFactory::edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) {
    ElementEditor(context, {MarkElement::settingsForm()}, USES_POSITION).run(chart, isNew, elementIndex, position);
}

void NDBFactory::edit(IChart*, bool, int, ChartPosition*) {
    notAvailableYet(context);
}

void VORFactory::edit(IChart*, bool, int, ChartPosition*) {
    notAvailableYet(context);
}

void AirportFactory::edit(IChart*, bool, int, ChartPosition*) {
    notAvailableYet(context);
}

void GroundGeometryFactory::edit(IChart*, bool, int, ChartPosition*) {
    notAvailableYet(context);
}

void POIFactory::edit(IChart*, bool, int, ChartPosition*) {
    notAvailableYet(context);
}
