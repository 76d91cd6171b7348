/*
 * Supplies one factory per type of chart element, each able to make an element with default values
 * and to run the editor that suits it. makeChartElementFactories walks a single table and puts
 * each factory into the slot whose index is its type, and deleteChartElementFactories empties
 * those slots again. The edit methods pass the form descriptions of the element classes to an
 * editor and run it on the chart. Static assertions stop the build when the table misses a type or
 * names one twice.
 */
#include "chart/ChartElementFactories.h"

#include <utility>

#include "chart/AirportEditor.h"
#include "chart/AirportElement.h"
#include "chart/AirspaceElement.h"
#include "chart/AirwayElement.h"
#include "chart/ElementEditors.h"
#include "chart/GroundGeometryElement.h"
#include "chart/MarkElement.h"
#include "chart/NDBElement.h"
#include "chart/ObstructionElement.h"
#include "chart/POIElement.h"
#include "chart/Runway.h"
#include "chart/VORElement.h"
#include "chart/VertexListEditor.h"
#include "chart/WaypointElement.h"
#include "core/Context.h"

BasicChartElementFactory::BasicChartElementFactory(Context* context, const wchar_t* name, const char* descriptor)
    : context(context), name(name), descriptor(descriptor) {}

// Defines the constructor and Create of one factory class; edit is written out separately because
// the editors differ. The make argument is pasted in as an expression, so each call of Create
// evaluates its new and returns a separate element that the factory does not keep. The callback is
// not used.
#define VANTORA_FACTORY_BODY(Class, wname, desc, make) \
    Class::Class(Context* context) : BasicChartElementFactory(context, wname, desc) {} \
    IChartElement* Class::Create(IIndexCorrectionCallback*) { return make; }

// The third argument is the type word rather than the display name: the airway has
// "AIRWAY_SEGMENT", the same word AirwayElement::writeToIni stores under "Type".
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

// The editors build their forms from the element classes' tables. Those that take a map position
// fill "Long" and "Lat" from it; the airway's ends and the vertex lists are typed in.
namespace {
constexpr bool USES_POSITION = true;
constexpr bool NO_POSITION = false;

// Serves the elements that one form describes in full. ownRootKeys stays empty unless the caller
// sets root keys itself, as POIFactory does. The editor is a temporary and is destroyed once run
// returns.
void editWithOneForm(Context* context, const ElementForm& form, bool usesPosition, IChart* chart, bool isNew,
                     int elementIndex, ChartPosition* position, ElementEditor::RootKeys ownRootKeys = {}) {
    ElementEditor(context, {form}, usesPosition, std::move(ownRootKeys)).run(chart, isNew, elementIndex, position);
}
}  // namespace

// Takes two forms, one for the airspace's own keys and one for its vertices, so editWithOneForm
// does not fit.
void AirspaceFactory::edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) {
    VertexListEditor(context, AirspaceElement::settingsForm(), AirspaceElement::vertexForm(), "VCount", "")
        .run(chart, isNew, elementIndex, position);
}

void AirwayFactory::edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) {
    editWithOneForm(context, AirwayElement::settingsForm(), NO_POSITION, chart, isNew, elementIndex, position);
}

void ObstructionFactory::edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) {
    editWithOneForm(context, ObstructionElement::settingsForm(), USES_POSITION, chart, isNew, elementIndex, position);
}

void WaypointFactory::edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) {
    editWithOneForm(context, WaypointElement::settingsForm(), USES_POSITION, chart, isNew, elementIndex, position);
}

void MarkFactory::edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) {
    editWithOneForm(context, MarkElement::settingsForm(), USES_POSITION, chart, isNew, elementIndex, position);
}

void NDBFactory::edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) {
    editWithOneForm(context, NDBElement::settingsForm(), USES_POSITION, chart, isNew, elementIndex, position);
}

void VORFactory::edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) {
    editWithOneForm(context, VORElement::settingsForm(), USES_POSITION, chart, isNew, elementIndex, position);
}

// Runways and frequencies have forms of their own beside the airport's, hence the separate editor
// with three forms.
void AirportFactory::edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) {
    AirportEditor(context, AirportElement::settingsForm(), Runway::settingsForm(), AirportElement::frequencyForm())
        .run(chart, isNew, elementIndex, position);
}

namespace {

// The form's "width" is kept in the element's additionalData.
class GroundGeometryEditor : public VertexListEditor {
public:
    using VertexListEditor::VertexListEditor;

protected:
    // Counterpart of finishFile: this one brings the width out for the form and the other puts it
    // back, so a change to how either treats the width has to be matched in the other.
    void prepareFile() override { GroundGeometryElement::showWidthInForm(file()); }
    void finishFile() override { GroundGeometryElement::storeWidthFromForm(file()); }
};

}  // namespace

// The form's "type" is the element's kind: the file's "Type" is set apart. Of the keys the form
// does not show, the description and the weights start from nothing in every edit;
// additionalData keeps all but the width the form shows.
void GroundGeometryFactory::edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) {
    GroundGeometryEditor(
        context, GroundGeometryElement::settingsForm(), GroundGeometryElement::vertexForm(), "posCount", "p",
        {{"Type", "GROUNDGEOMETRY"}, {"description", ""}, {"maxWeight", "0"}, {"maxWeightPerTire", "0"}})
        .run(chart, isNew, elementIndex, position);
}

// The form's "type" is the kind of place: the file's "Type" is set apart.
void POIFactory::edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) {
    editWithOneForm(context, POIElement::settingsForm(), USES_POSITION, chart, isNew, elementIndex, position,
                    {{"Type", "POI"}});
}

namespace {

// A constructor has no address, so new is wrapped in a function. Each instance has the same
// signature whatever the factory class, which lets the table hold them as plain function pointers
// known at compile time.
template <class Factory>
IChartElementFactory* makeChartElementFactory(Context* context) {
    return new Factory(context);
}

// The order of the rows is free, because each row carries its type and that type picks the slot. A
// new element type needs a factory class, a row here and a larger kChartElementFactoryCount.
constexpr ChartElementFactoryEntry chartElementFactories[kChartElementFactoryCount] = {
    {IChartElement::AIRSPACE, "Airspace", makeChartElementFactory<AirspaceFactory>},
    {IChartElement::AIRWAY_SEGMENT, "Airway", makeChartElementFactory<AirwayFactory>},
    {IChartElement::WAYPOINT, "Waypoint", makeChartElementFactory<WaypointFactory>},
    {IChartElement::MARK, "Mark", makeChartElementFactory<MarkFactory>},
    {IChartElement::NDB, "NDB", makeChartElementFactory<NDBFactory>},
    {IChartElement::VOR, "VOR", makeChartElementFactory<VORFactory>},
    {IChartElement::AIRPORT, "Airport", makeChartElementFactory<AirportFactory>},
    {IChartElement::OBSTRUCTION, "Obstruction", makeChartElementFactory<ObstructionFactory>},
    {IChartElement::GROUNDGEOMETRY, "GroundGeometry", makeChartElementFactory<GroundGeometryFactory>},
    {IChartElement::POI, "POI", makeChartElementFactory<POIFactory>},
};

// Evaluated at compile time. The table has as many rows as there are types, so finding each type
// once also proves that no row carries a type outside 0 to kChartElementFactoryCount - 1. A row
// left out of the initialiser would be filled with zeros, and its type would then be found 0
// times.
constexpr bool eachChartElementTypeOnce() {
    for (int type = 0; type < kChartElementFactoryCount; ++type) {
        int found = 0;
        for (const ChartElementFactoryEntry& entry : chartElementFactories)
            if (entry.type == type) ++found;
        if (found != 1) return false;
    }
    return true;
}

// Keeps the count declared in Context and the length of this table from drifting apart.
static_assert(Context::chartElementTypeCount == kChartElementFactoryCount, "one factory per chart element type");
// Relies on POI being the last type: with ten rows its value has to be 9.
static_assert(IChartElement::POI + 1 == kChartElementFactoryCount, "one factory per chart element type");
static_assert(eachChartElementTypeOnce(), "one chart element factory per type");

}  // namespace

// A reference to the array keeps the length in its type, so a caller can use a range-based loop
// without passing a count. The table has static storage, so the reference stays valid.
const ChartElementFactoryEntry (&chartElementFactoryTable())[kChartElementFactoryCount] {
    return chartElementFactories;
}

// slots must have room for kChartElementFactoryCount pointers. Earlier contents are overwritten
// without being deleted, so filling the same slots again has to come after
// deleteChartElementFactories.
void makeChartElementFactories(Context* context, IChartElementFactory** slots) {
    for (const ChartElementFactoryEntry& entry : chartElementFactories) slots[entry.type] = entry.make(context);
}

void deleteChartElementFactories(IChartElementFactory** slots) {
    for (int type = 0; type < kChartElementFactoryCount; ++type) {
        // Deleting null does nothing, so empty slots are allowed, and clearing each slot
        // afterwards makes a second call harmless.
        delete slots[type];
        slots[type] = nullptr;
    }
}
