#pragma once
// The panel factories, one per panel kind.
#include "IPanelFactory.h"

class AttitudeIndicatorFactory : public IPanelFactory {
public:
    explicit AttitudeIndicatorFactory(Context* context);
    std::string getName() override;
};

class TurnRateIndicatorFactory : public IPanelFactory {
public:
    explicit TurnRateIndicatorFactory(Context* context);
    std::string getName() override;
};

class Map2DFactory : public IPanelFactory {
public:
    explicit Map2DFactory(Context* context);
    std::string getName() override;
};

class Map3DFactory : public IPanelFactory {
public:
    explicit Map3DFactory(Context* context);
    std::string getName() override;
};

class AltimeterFactory : public IPanelFactory {
public:
    explicit AltimeterFactory(Context* context);
    std::string getName() override;
};

class CompassFactory : public IPanelFactory {
public:
    explicit CompassFactory(Context* context);
    std::string getName() override;
};

class OneSegmentPanelFactory : public IPanelFactory {
public:
    explicit OneSegmentPanelFactory(Context* context);
    std::string getName() override;
};

class WarningLampFactory : public IPanelFactory {
public:
    explicit WarningLampFactory(Context* context);
    std::string getName() override;
};

class VerticalSpeedIndicatorFactory : public IPanelFactory {
public:
    explicit VerticalSpeedIndicatorFactory(Context* context);
    std::string getName() override;
};

class SpeedIndicatorFactory : public IPanelFactory {
public:
    explicit SpeedIndicatorFactory(Context* context);
    std::string getName() override;
};

class SlipIndicatorFactory : public IPanelFactory {
public:
    explicit SlipIndicatorFactory(Context* context);
    std::string getName() override;
};

class GMeterFactory : public IPanelFactory {
public:
    explicit GMeterFactory(Context* context);
    std::string getName() override;
};

class BatteryPanelFactory : public IPanelFactory {
public:
    explicit BatteryPanelFactory(Context* context);
    std::string getName() override;
};

class CheckListPanelFactory : public IPanelFactory {
public:
    explicit CheckListPanelFactory(Context* context);
    std::string getName() override;
};

class GliderPanelFactory : public IPanelFactory {
public:
    explicit GliderPanelFactory(Context* context);
    std::string getName() override;
};

class DetailsPanelFactory : public IPanelFactory {
public:
    explicit DetailsPanelFactory(Context* context);
    std::string getName() override;
};

class SideViewPanelFactory : public IPanelFactory {
public:
    explicit SideViewPanelFactory(Context* context);
    std::string getName() override;
};

class GlideInfoPanelFactory : public IPanelFactory {
public:
    explicit GlideInfoPanelFactory(Context* context);
    std::string getName() override;
};

class EngineIndicatorFactory : public IPanelFactory {
public:
    explicit EngineIndicatorFactory(Context* context);
    std::string getName() override;
};

class TextPanelFactory : public IPanelFactory {
public:
    explicit TextPanelFactory(Context* context);
    std::string getName() override;
};

class BarPanelFactory : public IPanelFactory {
public:
    explicit BarPanelFactory(Context* context);
    std::string getName() override;
};
