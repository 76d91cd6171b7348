#pragma once
// The magnetometer's hard-iron offset as the centre of a sphere fitted to raw readings: a
// bounded store of readings spread over a coarse grid, and a random-sample-consensus search over
// it with a model behind IRansacModel.
#include <vector3d.h>

#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

class IRansacModel {
public:
    virtual unsigned getRequiredSamples() = 0;
    // Fits the parameters to exactly these samples; false (parameters kept) when they give none.
    virtual bool calculateParameters(std::vector<irr::core::vector3d<double>>* samples) = 0;
    virtual bool isInsideConsensusSet(const irr::core::vector3d<double>& sample, const double& threshold) = 0;

protected:
    ~IRansacModel() = default;
};

class Ransac {
public:
    // Seeds the search's random numbers from the program clock's calendar time.
    Ransac(double radius, unsigned largestNumberOfSamples);

    // Stores a reading: it replaces the reading of its own cell, or takes a new cell; with the
    // store full, the closest stored reading within the radius (else the oldest) goes.
    void addSample(irr::core::vector3d<double> sample);
    // Runs the search; the model ends with the best candidate's parameters, and the result is
    // that candidate's samples (empty, the model untouched, with fewer stored than it needs).
    std::vector<irr::core::vector3d<double>> detectModel(IRansacModel* model, double threshold, unsigned iterations);
    // Every stored reading, by ascending cell id.
    std::vector<irr::core::vector3d<double>> getMeasurements() const;
    uint32_t calcId(const irr::core::vector3d<double>& sample) const;
    // Fills the 124 neighbour ids of a cell (the 5 x 5 x 5 block around it, itself left out).
    void calcNeighborGridIds(uint32_t id);
    const uint32_t* getNeighborGridIds() const { return neighbors; }
    int getSampleCount() const { return count; }

private:
    unsigned largestNumberOfSamples;
    std::list<uint32_t> insertionOrder;  // oldest first
    int count = 0;
    std::map<uint32_t, std::pair<std::list<uint32_t>::iterator, irr::core::vector3d<double>>> store;
    double cellSize;
    double radius;
    uint32_t neighbors[124] = {};
};

// A sphere through four readings; the centre is the hard-iron offset.
class SphereModel : public IRansacModel {
public:
    unsigned getRequiredSamples() override { return 4; }
    // The sphere through the first four samples, from the circumcircles of P0 P1 P2 and P1 P2 P3.
    // Fails, printing the values (at most one line a second), for points that are (nearly)
    // collinear, for two nearly parallel planes and for a result that is not finite.
    bool calculateParameters(std::vector<irr::core::vector3d<double>>* samples) override;
    bool isInsideConsensusSet(const irr::core::vector3d<double>& sample, const double& threshold) override;

    double radius = 0;
    double centerX = 0, centerY = 0, centerZ = 0;
};

// A sphere fit refined into an axis-aligned ellipsoid by gradient steps on the readings near it.
class EllipsoidModel {
public:
    EllipsoidModel(const SphereModel& sphere, const std::vector<irr::core::vector3d<double>>& readings,
                   unsigned iterations, double tolerance);

    irr::core::vector3d<double> transformToUnitSphere(const irr::core::vector3d<double>& sample) const;
    // The sum of (|transformToUnitSphere(reading)| - 1), signed; 0 for none.
    double evaluateCosts(const std::vector<irr::core::vector3d<double>>& readings) const;

    double centerX, centerY, centerZ;
    double radiusX, radiusY, radiusZ;
};
