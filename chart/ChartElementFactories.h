#pragma once
// The chart element factories, one per element type.
#include "chart/IChartElementFactory.h"

class Context;

class AirspaceFactory : public IChartElementFactory {
public:
    explicit AirspaceFactory(Context* context);
    std::string getName() override;
};

class AirwayFactory : public IChartElementFactory {
public:
    explicit AirwayFactory(Context* context);
    std::string getName() override;
};

class ObstructionFactory : public IChartElementFactory {
public:
    explicit ObstructionFactory(Context* context);
    std::string getName() override;
};

class WaypointFactory : public IChartElementFactory {
public:
    explicit WaypointFactory(Context* context);
    std::string getName() override;
};

class MarkFactory : public IChartElementFactory {
public:
    explicit MarkFactory(Context* context);
    std::string getName() override;
};

class NDBFactory : public IChartElementFactory {
public:
    explicit NDBFactory(Context* context);
    std::string getName() override;
};

class VORFactory : public IChartElementFactory {
public:
    explicit VORFactory(Context* context);
    std::string getName() override;
};

class AirportFactory : public IChartElementFactory {
public:
    explicit AirportFactory(Context* context);
    std::string getName() override;
};

class GroundGeometryFactory : public IChartElementFactory {
public:
    explicit GroundGeometryFactory(Context* context);
    std::string getName() override;
};

class POIFactory : public IChartElementFactory {
public:
    explicit POIFactory(Context* context);
    std::string getName() override;
};
