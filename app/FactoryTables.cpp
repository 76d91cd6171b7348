/*
 * Holds compile-time tables that tie a number, a label and a maker function to each sensor,
 * forwarder, panel, procedure and chart element renderer, plus a table of sensor presets grouped
 * under section titles. AppContext walks them at start-up, calls the makers with itself as the
 * context, and hands each object to its manager or puts it in the slot named by the row's number.
 * Static assertions check the numbering during compilation, so a misplaced row stops the build
 * before it can disturb saved settings. The arrays stay private here; callers get a pointer and a
 * length through the accessors at the end.
 */
#include "app/FactoryTables.h"

#include "app/RPCSensorProtocolNegotiation.h"

#include "chart/IChartElement.h"
#include "chart/render/ChartElementRenderers.h"
#include "core/Context.h"
#include "map2d/Map2DFactory.h"
#include "map3d/Map3DFactory.h"
#include "menu/ConfigOverrides.h"
#include "panels/Altimeter.h"
#include "panels/AttitudeIndicator.h"
#include "panels/BatteryPanel.h"
#include "panels/CheckListPanel.h"
#include "panels/Compass.h"
#include "panels/DetailsPanel.h"
#include "panels/EngineIndicator.h"
#include "panels/GMeter.h"
#include "panels/GlideInfoPanel.h"
#include "panels/GliderPanel.h"
#include "panels/OneSegmentPanel.h"
#include "panels/PanelFactories.h"
#include "panels/SideViewPanel.h"
#include "panels/SlipIndicator.h"
#include "panels/SpeedIndicator.h"
#include "panels/TextBarPanels.h"
#include "panels/TurnRateIndicator.h"
#include "panels/VerticalSpeedIndicator.h"
#include "panels/WarningLamp.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureFactories.h"
#include "sensors/FlightGearSensorFactory.h"
#include "sensors/GDL90SensorFactory.h"
#include "sensors/LogFileForwarder.h"
#include "sensors/LogFileSensor.h"
#include "sensors/PositionSimulationSensor.h"
#include "sensors/RPCSensor.h"
#include "sensors/SensorFactories.h"
#include "sensors/UDPForwarder.h"
#include "sensors/UDPSensorFactory.h"
#include "sensors/XPlaneSensorFactory.h"

namespace {

// Returning the interface pointer gives every instantiation for one table the same signature,
// whatever class it makes, so all of them fit one row type. T has to derive from Made and have a
// constructor that accepts a Context pointer.
template <class Made, class T>
Made* create(Context* context) {
    // Nothing is constructed until a row's maker is called, and each call makes a new object that
    // the caller has to take over.
    return new T(context);
}

// Every RPC sensor shares the program's one negotiation object.
ISensorFactory* createRPCSensorFactory(Context* context) {
    // The constructor needs a second argument, which create cannot pass, hence a function of its
    // own.
    return new RPCSensorFactory(context, rpcSensorNegotiation());
}

// The factory is built without a context; the unused parameter is there only to match the
// signature of the other makers.
IProcedureFactory* createNullProcedureFactory(Context*) {
    return new NullProcedureFactory();
}

// A new sensor goes at the end with the next number. The registration loop passes on the made
// object without its storedIndex, so row order is also the order in which the sensor manager
// receives the factories.
constexpr FactoryEntry<ISensorFactory> sensorFactories[] = {
    {0, "Vadevavi ZazidoDoruzu", create<ISensorFactory, FlightStateIMUFactory>},
    {1, "LogFile", create<ISensorFactory, LogFileSensorFactory>},
    {2, "UDP (forwarded data)", create<ISensorFactory, UDPSensorFactory>},
    {3, "Flybox Autopilot + Sensors", create<ISensorFactory, FlyBoxSensorFactory>},
    {4, "FlightGear Flight Simulator", create<ISensorFactory, FlightGearSensorFactory>},
    {5, "XPlane Flight Simulator", create<ISensorFactory, XPlaneSensorFactory>},
    {6, "GDL90 compatible device", create<ISensorFactory, GDL90SensorFactory>},
    {7, "Position Simulation", create<ISensorFactory, PositionSimulationSensorFactory>},
    {8, "RPCSensor", createRPCSensorFactory},
    {9, "DAR Idazoru / Mirvak 2", create<ISensorFactory, USBSensorFactory>},
};

// A row is either a title with a null maker or a preset with a null title. Registration follows
// row order, so a preset belongs under the nearest title above it, and moving a row across a title
// changes its group. These rows carry no number, and no assertion below covers them.
constexpr PresetEntry sensorPresets[] = {
    {L"1. Flight Planning:", nullptr},
    {nullptr, create<IConfigOverride, PositionSimulatorConfig>},
    {L"2. Go Flying (no extra hardware):", nullptr},
    {nullptr, create<IConfigOverride, InternalSensorConfig>},
    {nullptr, create<IConfigOverride, InternalGNSSConfig>},
    {L"3. Go Flying (with extra hardware):", nullptr},
    {nullptr, create<IConfigOverride, QuelmoAvionicsMirvakConfig>},
    {nullptr, create<IConfigOverride, Mirvak2Config>},
    {nullptr, create<IConfigOverride, TalosConfig>},
    {nullptr, create<IConfigOverride, LevilConfig>},
    {nullptr, create<IConfigOverride, GDL90Config>},
    {nullptr, create<IConfigOverride, GLD90WeatherTraffic>},
    {nullptr, create<IConfigOverride, PilotAwareConfig>},
    {nullptr, create<IConfigOverride, FlyBoxConfig>},
    {nullptr, create<IConfigOverride, ElektraSolarConfig>},
    {L"4. Flight Review / Simulation / Other:", nullptr},
    {nullptr, create<IConfigOverride, LogFileConfig>},
    {nullptr, create<IConfigOverride, FlightSimulatorConfig>},
    {nullptr, create<IConfigOverride, CustomConfig>},
};

constexpr FactoryEntry<ISensorForwarderFactory> forwarderFactories[] = {
    {0, "Flight Recording", create<ISensorForwarderFactory, LogFileForwarderFactory>},
    {1, "UDP", create<ISensorForwarderFactory, UDPForwarderFactory>},
};

constexpr FactoryEntry<IPanelFactory> panelFactories[] = {
    {0, "AttitudeIndicator", create<IPanelFactory, AttitudeIndicatorFactory>},
    {1, "TurnCoordinator", create<IPanelFactory, TurnRateIndicatorFactory>},
    {2, "2D-Map", create<IPanelFactory, Map2DFactory>},
    {3, "3D-Map", create<IPanelFactory, Map3DFactory>},
    {4, "Altimeter", create<IPanelFactory, AltimeterFactory>},
    {5, "Compass", create<IPanelFactory, CompassFactory>},
    {6, "OneSegmentPanel", create<IPanelFactory, OneSegmentPanelFactory>},
    {7, "WarningLamp", create<IPanelFactory, WarningLampFactory>},
    {8, "VerticalSpeedIndicator", create<IPanelFactory, VerticalSpeedIndicatorFactory>},
    {9, "Ground/AirSpeedIndicator", create<IPanelFactory, SpeedIndicatorFactory>},
    {10, "Slip/Skid Indicator", create<IPanelFactory, SlipIndicatorFactory>},
    {11, "G-Meter", create<IPanelFactory, GMeterFactory>},
    {12, "BatteryPanel", create<IPanelFactory, BatteryPanelFactory>},
    {13, "CheckListPanel", create<IPanelFactory, CheckListPanelFactory>},
    {14, "GliderPanel", create<IPanelFactory, GliderPanelFactory>},
    {15, "Details", create<IPanelFactory, DetailsPanelFactory>},
    {16, "SideViewPanel", create<IPanelFactory, SideViewPanelFactory>},
    {17, "GlideInfoPanel", create<IPanelFactory, GlideInfoPanelFactory>},
    {18, "EngineIndicator", create<IPanelFactory, EngineIndicatorFactory>},
    {19, "TextPanel", create<IPanelFactory, TextPanelFactory>},
    {20, "BarPanel", create<IPanelFactory, BarPanelFactory>},
};

constexpr FactoryEntry<IProcedureFactory> procedureFactories[] = {
    {0, "Unspecified", createNullProcedureFactory},
    {1, "Direct", create<IProcedureFactory, DirectProcedureFactory>},
    {2, "Holding", create<IProcedureFactory, HoldingProcedureFactory>},
    {3, "Approach", create<IProcedureFactory, ApproachProcedureFactory>},
    {4, "Intercept Airway/Radial", create<IProcedureFactory, InterceptProcedureFactory>},
};

// Here the number is the array slot the renderer is stored in, so rows may stand in any order,
// unlike the tables above.
constexpr FactoryEntry<IChartElementRenderer> chartElementRenderers[] = {
    {IChartElement::AIRSPACE, "Airspace", create<IChartElementRenderer, AirspaceRenderer>},
    {IChartElement::VOR, "VOR", create<IChartElementRenderer, VORRenderer>},
    {IChartElement::AIRPORT, "Airport", create<IChartElementRenderer, AirportRenderer>},
    {IChartElement::OBSTRUCTION, "Obstruction", create<IChartElementRenderer, ObstructionRenderer>},
    {IChartElement::AIRWAY_SEGMENT, "Airway", create<IChartElementRenderer, AirwayRenderer>},
    {IChartElement::WAYPOINT, "Waypoint", create<IChartElementRenderer, WaypointRenderer>},
    {IChartElement::MARK, "Mark", create<IChartElementRenderer, MarkRenderer>},
    {IChartElement::NDB, "NDB", create<IChartElementRenderer, NDBRenderer>},
    {IChartElement::GROUNDGEOMETRY, "GroundGeometry", create<IChartElementRenderer, GroundGeometryRenderer>},
    {IChartElement::POI, "POI", create<IChartElementRenderer, POIRenderer>},
};

// True when each row's number equals its position: numbers 0, 1, 3 fail at i = 2, because 3 is not
// 2. Only numbers are compared, so exchanging the makers of two rows while leaving the numbers in
// place still compiles, yet gives existing settings a different meaning.
template <class Entry, std::size_t N>
constexpr bool inIndexOrder(const Entry (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].storedIndex != static_cast<int>(i)) return false;
    return true;
}

// Every chart element type has exactly one slot entry.
template <class Entry, std::size_t N>
constexpr bool eachTypeOnce(const Entry (&table)[N]) {
    // With the row count equal to the type count and each type found once below, no row is left
    // over that could hold a number outside the slot array.
    if (static_cast<int>(N) != Context::chartElementTypeCount) return false;
    for (int type = 0; type < Context::chartElementTypeCount; ++type) {
        int found = 0;
        for (const Entry& entry : table)
            if (entry.storedIndex == type) ++found;
        // Listing VOR twice and leaving out NDB keeps ten rows and passes the size test, but VOR
        // is then found twice and the build stops. At run time the second renderer would overwrite
        // the first one's pointer, and the NDB slot would get none.
        if (found != 1) return false;
    }
    return true;
}

// Ties the slot count in Context to the last chart element type. A type added after POI needs a
// larger count, a renderer row and its own name here in place of POI.
static_assert(Context::chartElementTypeCount == IChartElement::POI + 1, "one table slot per chart element type");
static_assert(inIndexOrder(sensorFactories), "sensor factory indices are stored: append only");
static_assert(inIndexOrder(forwarderFactories), "forwarder factory indices are stored: append only");
static_assert(inIndexOrder(panelFactories), "panel factory indices are stored: append only");
static_assert(inIndexOrder(procedureFactories), "procedure types are stored: append only");
static_assert(eachTypeOnce(chartElementRenderers), "one chart element renderer per type");

// Taking the array by reference lets the compiler deduce N, so the length follows the table when
// rows are added.
template <class Entry, std::size_t N>
FactoryTable<Entry> view(const Entry (&table)[N]) {
    // The pointer stays valid for the whole run, since the tables have static storage.
    return FactoryTable<Entry>{table, N};
}

}  // namespace

FactoryTable<FactoryEntry<ISensorFactory>> sensorFactoryTable() {
    return view(sensorFactories);
}

// Callers have to test sectionTitle before using make, which is null in title rows.
FactoryTable<PresetEntry> sensorPresetTable() {
    return view(sensorPresets);
}

FactoryTable<FactoryEntry<ISensorForwarderFactory>> forwarderFactoryTable() {
    return view(forwarderFactories);
}

FactoryTable<FactoryEntry<IPanelFactory>> panelFactoryTable() {
    return view(panelFactories);
}

FactoryTable<FactoryEntry<IProcedureFactory>> procedureFactoryTable() {
    return view(procedureFactories);
}

// Used on every start, even when AppContext is told not to load everything; the other tables are
// read only on a full load.
FactoryTable<FactoryEntry<IChartElementRenderer>> chartElementRendererTable() {
    return view(chartElementRenderers);
}
