// Saved flight plans from the user-data sync: any text is checked by the import, and every plan
// of a text that passes loads and computes on a small chart, chained from procedure to
// procedure, with courses of bounded size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FuzzChart.h"
#include "chart/VORElement.h"
#include "chart/WaypointElement.h"
#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "common/mathUtils.h"
#include "procedures/IProcedure.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureFactories.h"
#include "procedures/ProcedureManager.h"

namespace {

// A chart of two elements near the places a seed uses, found by the vicinity query.
class PlanChart : public FuzzChart {
public:
    PlanChart() {
        auto vor = std::make_unique<VORElement>();
        vor->position = {8.5, 48.5};
        elements.emplace(7, std::move(vor));
        auto waypoint = std::make_unique<WaypointElement>();
        waypoint->position = {8.0, 48.0};
        elements.emplace(9, std::move(waypoint));
    }
    IChartElement* getChartElement(int id) override {
        const auto found = elements.find(id);
        return found == elements.end() ? nullptr : found->second.get();
    }
    std::list<int> findChartElementsInVicinity(ChartPosition centre, double radiusNM, bool, bool) override {
        std::list<int> ids;
        for (const auto& entry : elements)
            if (calcDistance2(entry.second->getPosition(), centre) <= radiusNM * 1852.0) ids.push_back(entry.first);
        return ids;
    }
    std::map<int, std::unique_ptr<IChartElement>> elements;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ProcedureManager manager(nullptr);
    manager.addProcedureFactory(new NullProcedureFactory());
    manager.addProcedureFactory(new DirectProcedureFactory(nullptr));
    manager.addProcedureFactory(new HoldingProcedureFactory(nullptr));
    manager.addProcedureFactory(new ApproachProcedureFactory(nullptr));
    manager.addProcedureFactory(new InterceptProcedureFactory(nullptr));
    // Without a context the file cannot be written: the import answers false after taking the
    // text, so whether it was accepted is asked of the check.
    manager.importData(text, false);
    if (!ProcedureManager::isImportableText(text)) {
        if (!manager.exportData().empty()) std::abort();  // a refused text changes nothing
        return 0;
    }
    PlanChart chart;
    IniFile* plans = manager.getSavedFlightPlans();
    std::unique_ptr<IniIterator> it(plans->createNewIterator());
    for (; it->isSectionAvail(); it->gotoNextSection()) {
        const std::string& name = it->getCurrentSection();
        const unsigned count = static_cast<unsigned>(std::stoul(plans->get(name, "cnt")));
        ChartPosition position{8.0, 48.0};
        double altitude = 500.0;
        double heading = 90.0;
        size_t points = 0;
        for (unsigned i = 0; i < count; ++i) {
            const std::string& kind = plans->get(name, procedureKey(i, "name"));
            for (IProcedureFactory* factory : manager.getProcedureFactories()) {
                if (factory->getName() != kind) continue;
                std::unique_ptr<IProcedure> procedure(factory->CreateFromIni(&chart, plans, name, i));
                if (!procedure) break;
                procedure->calculateCourseList(position, altitude, heading);
                const CourseList& course = procedure->getCourseList();
                points += course.size();
                if (points >= 100000) std::abort();
                procedure->updatePosRelated(position, altitude, 100.0, heading);
                procedure->shallSwitchToNextProc();
                if (!course.empty()) {
                    position = course.back().position;
                    altitude = course.back().altitude;
                    heading = course.back().bearing;
                }
                break;
            }
        }
    }
    return 0;
}
