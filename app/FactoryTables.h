#pragma once
// The factory tables of the program, as data: what start-up registers with the sensor, panel and
// procedure managers and places in the context's chart renderer table (the chart element
// factories have their table in chart/ChartElementFactories.h). A new factory is one row here.
#include <cstddef>

class Context;
class ISensorFactory;
class ISensorForwarderFactory;
class IConfigOverride;
class IPanelFactory;
class IProcedureFactory;
class IChartElementRenderer;

template <class Made>
struct FactoryEntry {
    // The position the settings files store for what this factory makes (sensor and panel
    // factory indices, procedure types, chart element types).
    int storedIndex;
    // The name the made object goes by (its getName(), where it has one).
    const char* name;
    Made* (*make)(Context* context);
};

// A row of the sensor preset chooser: a section heading (title, no maker) or a preset (maker,
// no title).
struct PresetEntry {
    const wchar_t* sectionTitle;
    IConfigOverride* (*make)(Context* context);
};

// A read-only view of one table.
template <class Entry>
struct FactoryTable {
    const Entry* first;
    std::size_t count;
    const Entry* begin() const { return first; }
    const Entry* end() const { return first + count; }
    std::size_t size() const { return count; }
};

// In the order of registration. The tables with stored indices are in index order: append only,
// never reorder (a check at compile time holds them to it).
FactoryTable<FactoryEntry<ISensorFactory>> sensorFactoryTable();
FactoryTable<PresetEntry> sensorPresetTable();
FactoryTable<FactoryEntry<ISensorForwarderFactory>> forwarderFactoryTable();
FactoryTable<FactoryEntry<IPanelFactory>> panelFactoryTable();
FactoryTable<FactoryEntry<IProcedureFactory>> procedureFactoryTable();
// In the order of creation (their constructors load textures and read settings); the stored
// index is the chart element type, the slot each lands in. The chart element factories' own
// table is the chart's (chart/ChartElementFactories.h), which the exchange commands share.
FactoryTable<FactoryEntry<IChartElementRenderer>> chartElementRendererTable();
