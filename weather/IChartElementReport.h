#pragma once
// A weather report attached to a chart element (an airport), whatever its source.
#include <string>

class IChartElementReport {
public:
    // The report kind; also its slot in a cache entry and the order readers list reports in.
    enum Type : int { METAR = 0, TAF = 1, WINDS = 2 };

    virtual ~IChartElementReport() = default;
    // Whether the report can be shown as decoded text.
    virtual bool isTranslatable() const { return true; }
    // As hypertext source: the report's own text with raw, else its decoded form.
    virtual std::string calcHTITranslation(bool raw) const = 0;
    // As AML text elements carrying the attributes.
    virtual std::string calcAMLTranslation(const std::string& textAttributes, bool raw) const = 0;
    virtual Type getType() const = 0;
    // An independent deep copy of the same kind; the caller owns it.
    virtual IChartElementReport* newCopy() const = 0;
};
