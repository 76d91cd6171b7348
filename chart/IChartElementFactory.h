#pragma once
// Makes the chart elements of one type.
#include <string>

class IChartElementFactory {
public:
    virtual ~IChartElementFactory() = default;
    virtual std::string getName() = 0;
};
