#include "chart/ChartElementFactories.h"

// Placeholders until the chart database lands: each factory knows only its name.

AirspaceFactory::AirspaceFactory(Context* context) : IChartElementFactory(context) {}
std::string AirspaceFactory::getName() {
    return "Airspace";
}

AirwayFactory::AirwayFactory(Context* context) : IChartElementFactory(context) {}
std::string AirwayFactory::getName() {
    return "Airway";
}

ObstructionFactory::ObstructionFactory(Context* context) : IChartElementFactory(context) {}
std::string ObstructionFactory::getName() {
    return "Obstruction";
}

WaypointFactory::WaypointFactory(Context* context) : IChartElementFactory(context) {}
std::string WaypointFactory::getName() {
    return "Waypoint";
}

MarkFactory::MarkFactory(Context* context) : IChartElementFactory(context) {}
std::string MarkFactory::getName() {
    return "Mark";
}

NDBFactory::NDBFactory(Context* context) : IChartElementFactory(context) {}
std::string NDBFactory::getName() {
    return "NDB";
}

VORFactory::VORFactory(Context* context) : IChartElementFactory(context) {}
std::string VORFactory::getName() {
    return "VOR";
}

AirportFactory::AirportFactory(Context* context) : IChartElementFactory(context) {}
std::string AirportFactory::getName() {
    return "Airport";
}

GroundGeometryFactory::GroundGeometryFactory(Context* context) : IChartElementFactory(context) {}
std::string GroundGeometryFactory::getName() {
    return "GroundGeometry";
}

POIFactory::POIFactory(Context* context) : IChartElementFactory(context) {}
std::string POIFactory::getName() {
    return "POI";
}
