#include "PanelFactories.h"

// Placeholders until the instruments land: each factory knows only its name.

AttitudeIndicatorFactory::AttitudeIndicatorFactory(Context* context) : IPanelFactory(context) {}
std::string AttitudeIndicatorFactory::getName() {
    return "AttitudeIndicator";
}

TurnRateIndicatorFactory::TurnRateIndicatorFactory(Context* context) : IPanelFactory(context) {}
std::string TurnRateIndicatorFactory::getName() {
    return "TurnCoordinator";
}

Map2DFactory::Map2DFactory(Context* context) : IPanelFactory(context) {}
std::string Map2DFactory::getName() {
    return "2D-Map";
}

Map3DFactory::Map3DFactory(Context* context) : IPanelFactory(context) {}
std::string Map3DFactory::getName() {
    return "3D-Map";
}

AltimeterFactory::AltimeterFactory(Context* context) : IPanelFactory(context) {}
std::string AltimeterFactory::getName() {
    return "Altimeter";
}

CompassFactory::CompassFactory(Context* context) : IPanelFactory(context) {}
std::string CompassFactory::getName() {
    return "Compass";
}

OneSegmentPanelFactory::OneSegmentPanelFactory(Context* context) : IPanelFactory(context) {}
std::string OneSegmentPanelFactory::getName() {
    return "OneSegmentPanel";
}

WarningLampFactory::WarningLampFactory(Context* context) : IPanelFactory(context) {}
std::string WarningLampFactory::getName() {
    return "WarningLamp";
}

VerticalSpeedIndicatorFactory::VerticalSpeedIndicatorFactory(Context* context) : IPanelFactory(context) {}
std::string VerticalSpeedIndicatorFactory::getName() {
    return "VerticalSpeedIndicator";
}

SpeedIndicatorFactory::SpeedIndicatorFactory(Context* context) : IPanelFactory(context) {}
std::string SpeedIndicatorFactory::getName() {
    return "Ground/AirSpeedIndicator";
}

SlipIndicatorFactory::SlipIndicatorFactory(Context* context) : IPanelFactory(context) {}
std::string SlipIndicatorFactory::getName() {
    return "Slip/Skid Indicator";
}

GMeterFactory::GMeterFactory(Context* context) : IPanelFactory(context) {}
std::string GMeterFactory::getName() {
    return "G-Meter";
}

BatteryPanelFactory::BatteryPanelFactory(Context* context) : IPanelFactory(context) {}
std::string BatteryPanelFactory::getName() {
    return "BatteryPanel";
}

CheckListPanelFactory::CheckListPanelFactory(Context* context) : IPanelFactory(context) {}
std::string CheckListPanelFactory::getName() {
    return "CheckListPanel";
}

GliderPanelFactory::GliderPanelFactory(Context* context) : IPanelFactory(context) {}
std::string GliderPanelFactory::getName() {
    return "GliderPanel";
}

DetailsPanelFactory::DetailsPanelFactory(Context* context) : IPanelFactory(context) {}
std::string DetailsPanelFactory::getName() {
    return "Details";
}

SideViewPanelFactory::SideViewPanelFactory(Context* context) : IPanelFactory(context) {}
std::string SideViewPanelFactory::getName() {
    return "SideViewPanel";
}

GlideInfoPanelFactory::GlideInfoPanelFactory(Context* context) : IPanelFactory(context) {}
std::string GlideInfoPanelFactory::getName() {
    return "GlideInfoPanel";
}

EngineIndicatorFactory::EngineIndicatorFactory(Context* context) : IPanelFactory(context) {}
std::string EngineIndicatorFactory::getName() {
    return "EngineIndicator";
}

TextPanelFactory::TextPanelFactory(Context* context) : IPanelFactory(context) {}
std::string TextPanelFactory::getName() {
    return "TextPanel";
}

BarPanelFactory::BarPanelFactory(Context* context) : IPanelFactory(context) {}
std::string BarPanelFactory::getName() {
    return "BarPanel";
}
