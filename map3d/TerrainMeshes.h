#pragma once
// The terrain meshes of the 3D view, in a local metric frame around their centre (x east, y up in
// metres, z north): the near mesh, a square of 20 km side sampled densely near its centre, and the
// wide mesh, rings from 5 km out to about 223 km growing coarser outwards. Layouts are made once;
// rebuilds refill positions, normals, texture coordinates and boxes, never the indices. A sample
// without known height lies at 0 with vertex alpha 0 (the terrain shader draws nothing there).
#include <irrlicht.h>

#include "common/ChartPosition.h"

class ITerrainNode;

namespace terrainmesh {

constexpr int kWideRings = 142;
constexpr int kWideRingVertices = 230;
constexpr double kWideInnerRadius = 5000.0;
constexpr double kWideRingFactor = 1.0273147992630516;
// The radius reported for the wide mesh, and its fixed bounding box's half side.
constexpr double kWideTerrainRange = 10258245.76766247;
constexpr double kNearHalfSide = 10000.0;

// What a rebuild found.
struct MeshStatistics {
    double lowest = 0.0;
    double adjustedHighest = 1.0;  // max(1, highest, lowest + 1)
    double average = 0.0;          // of the known samples
    bool wholeUndefined = true;    // no sample had a known height
    bool partlyUndefined = false;  // some sample had none
    ChartPosition centre;
};

// The near layout of n x n vertices; owned by the caller (drop()).
irr::scene::SMesh* createNearTerrainMesh(int n);
// The wide layout; owned by the caller.
irr::scene::SMesh* createWideTerrainMesh();

// The samples per square kilometre at unit radius rho of the near mesh.
double nearSampleDensity(double rho, int n, double sigma);
// The radial remap of a near-mesh unit position (u, v) that gathers samples at the centre.
void concentrate(double& u, double& v, double sigma);

// Moves the grid origin by whole cells of g when the centre is more than two cells away.
void relocateGridOriginIfRequired(const ChartPosition& centre, double g, ChartPosition& origin);

// Centre of a rebuild at p: away from the previous build's position by `lead` metres, or p when
// there was none or it is p itself.
ChartPosition rebuildCentre(const ChartPosition& p, const ChartPosition* previous, double lead);

// Refills the near mesh around centre from the tree.
MeshStatistics buildNearMesh(irr::scene::SMesh* mesh, int n, double sigma, ITerrainNode* tree,
                             const ChartPosition& centre, double gridSize, ChartPosition& gridOrigin);
// Refills the wide mesh around centre; manipulator (may be null) recalculates its normals.
MeshStatistics buildWideMesh(irr::scene::SMesh* mesh, ITerrainNode* tree, const ChartPosition& centre,
                             double gridSize, ChartPosition& gridOrigin, irr::scene::IMeshManipulator* manipulator);

}  // namespace terrainmesh
