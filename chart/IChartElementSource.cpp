/*
 * Answers the area queries by handing them to the areaquery functions, together with a short-lived
 * adapter that presents this source through the interface they expect. The queries call back
 * through the adapter into getArea and getChartElement, so data flows from the subclass to the
 * library and the results return to the caller.
 */
#include "chart/IChartElementSource.h"

#include "chart/AirportElement.h"
#include "chart/IChartElement.h"

// The area queries of the area library, over the source's own getArea and getChartElement.

namespace {
// Lives on the stack of one query and holds a plain pointer to the source, so it must not be kept
// beyond that call.
class SourceAdapter : public IAreaElementSource {
public:
    explicit SourceAdapter(IChartElementSource* source) : source(source) {}
    IArea* getArea(int index) override { return source->getArea(index); }
    bool getElementPlace(int id, AreaElementPlace& place) override {
        IChartElement* element = source->getChartElement(id);
        // An unknown id leaves place untouched.
        if (element == nullptr) return false;
        place.position = element->getPosition();
        place.type = element->getType();
        // The two flags are written for airports alone; for other types they keep what the
        // caller's place held. The cast relies on getType naming the element's real class.
        if (place.type == IChartElement::AIRPORT) {
            auto* airport = static_cast<AirportElement*>(element);
            place.heliport = airport->isHeliport != 0;
            place.privateUse = airport->isPrivate != 0;
        }
        return true;
    }

private:
    IChartElementSource* source;
};
}  // namespace

std::list<int> IChartElementSource::findChartElementsInVicinity(ChartPosition centre, double radiusNM,
                                                                bool airportsOnly, bool sortByDistance) {
    SourceAdapter adapter(this);
    return areaquery::findChartElementsInVicinity(adapter, centre, radiusNM, airportsOnly, sortByDistance);
}

void IChartElementSource::findChartElementsInCartesianCorridor(std::map<int, CorridorDistances>& out,
                                                               const ChartPosition& from, const ChartPosition& to,
                                                               double widthNM,
                                                               const std::function<bool(int, unsigned char*)>& filter) {
    SourceAdapter adapter(this);
    areaquery::findChartElementsInCartesianCorridor(adapter, out, from, to, widthNM, filter);
}

std::list<int> IChartElementSource::getBestFittingAreaList(ChartPosition nw, ChartPosition se, double factor) {
    SourceAdapter adapter(this);
    return areaquery::getBestFittingAreaList(adapter, nw, se, factor);
}

std::list<int> IChartElementSource::getOverlappingLeafes(ChartPosition nw, ChartPosition se) {
    SourceAdapter adapter(this);
    return areaquery::getOverlappingLeafes(adapter, nw, se);
}

std::list<int> IChartElementSource::getLeafesFromAreaList(const std::list<int>& areas) {
    std::list<int> out;
    // The vector overload does the work through a virtual call, so a subclass overriding that one
    // changes this one too.
    getLeafesFromAreaList(out, std::vector<int>(areas.begin(), areas.end()));
    return out;
}

void IChartElementSource::getLeafesFromAreaList(std::list<int>& out, const std::vector<int>& areas) {
    SourceAdapter adapter(this);
    areaquery::getLeafesFromAreaList(adapter, out, areas);
}
