#pragma once
// The chart element factories, one per element type.
#include "chart/IChartElementFactory.h"

class Context;

// What the ten factories share: their names. Each runs its own element editor.
class BasicChartElementFactory : public IChartElementFactory {
public:
    BasicChartElementFactory(Context* context, const wchar_t* name, const char* descriptor);
    std::wstring getName() override { return name; }
    const std::string& getStringDescriptor() override { return descriptor; }

protected:
    Context* context;

private:
    std::wstring name;
    std::string descriptor;
};

#define VANTORA_CHART_FACTORY(Class)                                                              \
    class Class : public BasicChartElementFactory {                                               \
    public:                                                                                       \
        explicit Class(Context* context);                                                         \
        IChartElement* Create(IIndexCorrectionCallback*) override;                                \
        void edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) override; \
    };

VANTORA_CHART_FACTORY(AirspaceFactory)
VANTORA_CHART_FACTORY(AirwayFactory)
VANTORA_CHART_FACTORY(ObstructionFactory)
VANTORA_CHART_FACTORY(WaypointFactory)
VANTORA_CHART_FACTORY(MarkFactory)
VANTORA_CHART_FACTORY(NDBFactory)
VANTORA_CHART_FACTORY(VORFactory)
VANTORA_CHART_FACTORY(AirportFactory)
VANTORA_CHART_FACTORY(GroundGeometryFactory)
VANTORA_CHART_FACTORY(POIFactory)

#undef VANTORA_CHART_FACTORY

// The factory of each chart element type, for the program, the exchange commands and the tests:
// the type (the slot of the context's table it lands in), the name its factory goes by, and its
// maker. In the order of creation (their constructors load textures and read settings); every
// type exactly once.
struct ChartElementFactoryEntry {
    int type;
    const char* name;
    IChartElementFactory* (*make)(Context* context);
};
constexpr int kChartElementFactoryCount = 10;
const ChartElementFactoryEntry (&chartElementFactoryTable())[kChartElementFactoryCount];

// Every factory of the table made for the context into its slot of slots (indexed by element
// type, kChartElementFactoryCount of them), and deleted again (the slots left null).
void makeChartElementFactories(Context* context, IChartElementFactory** slots);
void deleteChartElementFactories(IChartElementFactory** slots);
