#include "chart/PointCall.h"

PointCall::PointCall(ITerrainPointCallback* receiver, unsigned count, double areaPerPoint, double pathLength)
    : receiver(receiver),
      pointCount(count),
      positions(new ChartPosition[count]),
      pointFlags(new unsigned char[count]()),
      courseAltitudes(new float[count]()),
      heights(new float[count]()),
      areaPerPoint(areaPerPoint),
      pathLength(pathLength) {}
