#pragma once
// The chart database as its users see it.

class TerrainManager;

class IChart {
public:
    virtual ~IChart() = default;
    // Null while there is none.
    virtual TerrainManager* getTerrainManager() = 0;
};
