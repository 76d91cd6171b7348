// Saved flight plans: every procedure comes back from "data/fpl.ini" with the same course, an
// element is found again after it moved, unknown kinds are skipped, the sync's text is checked
// before it replaces anything, and a failed write is reported.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "PlanTestKit.h"
#include "TestShapeElement.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/DirectProcedure.h"
#include "procedures/HoldingProcedure.h"
#include "procedures/InterceptProcedure.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureFactories.h"
#include "procedures/ProcedureManager.h"

namespace saved_plans_test {

using namespace plantestkit;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SavedPlansTest : ::testing::Test {
    SavedPlansTest() {
        app.context->screen = &screen;
        screen.chart = &chart;
        chart.elements[7] = std::make_unique<TestShapeElement>(IChartElement::VOR, std::vector<ChartPosition>{{8.5, 48.5}},
                                                               "TGO");
        auto* aircraft = sensors.load({ISensorData::POSITION, ISensorData::ALTITUDE, ISensorData::HEADING});
        aircraft->add(new Position_Data(8.0, 48.0, 0));
        aircraft->add(new Altitude_Data())->altitude = 600.0;
        aircraft->add(new Heading_Data(200.0, 0));
    }
    ~SavedPlansTest() override { app.context->screen = nullptr; }
    // A manager with the factories the program registers, in its order.
    std::unique_ptr<ProcedureManager> newManager() {
        auto manager = std::make_unique<ProcedureManager>(app.context.get());
        manager->addProcedureFactory(new NullProcedureFactory());
        manager->addProcedureFactory(new DirectProcedureFactory(app.context.get()));
        manager->addProcedureFactory(new HoldingProcedureFactory(app.context.get()));
        manager->addProcedureFactory(new ApproachProcedureFactory(app.context.get()));
        manager->addProcedureFactory(new InterceptProcedureFactory(app.context.get()));
        return manager;
    }
    IProcedureFactory* direct(ProcedureManager& m) { return m.findProcedureFactorybyType(1); }
    std::string planFile() { return app.dir / "data/fpl.ini"; }

    ChartTestApp app;
    RecordingScreen screen;
    ElementsChart chart;
    Sensors sensors{app.context.get()};
};

void expectSameCourses(ProcedureManager& a, ProcedureManager& b) {
    ASSERT_EQ(a.getProcedureCount(), b.getProcedureCount());
    auto it = b.getProcedures().begin();
    for (IProcedure* p : a.getProcedures()) {
        IProcedure* q = *it++;
        EXPECT_EQ(p->getName(), q->getName());
        EXPECT_EQ(p->getLocationType(), q->getLocationType());
        const CourseList& cp = p->getCourseList();
        const CourseList& cq = q->getCourseList();
        ASSERT_EQ(cp.size(), cq.size()) << p->getName();
        ASSERT_FALSE(cp.empty());
        for (size_t i = 0; i < cp.size(); ++i) {
            EXPECT_NEAR(cp[i].position.longitude, cq[i].position.longitude, 1e-9);
            EXPECT_NEAR(cp[i].position.latitude, cq[i].position.latitude, 1e-9);
            EXPECT_NEAR(cp[i].altitude, cq[i].altitude, 1e-6);
        }
    }
}

TEST_F(SavedPlansTest, PlansComeBackWithTheSameCourses) {
    auto saving = newManager();
    auto* toElement = new DirectProcedure(&chart, 7, direct(*saving));
    toElement->setLocationAltitude(1500.25);
    auto* toPosition = new DirectProcedure(ChartPosition{8.123456789012, 48.123456789012}, direct(*saving));
    toPosition->targetTurnRate = 3.0;
    toPosition->targetGroundSpeed = 115.0;
    saving->addProcedure(toElement);
    saving->addProcedure(toPosition);
    // Every kind, and a holding at each of its location types.
    IProcedureFactory* holdings = saving->findProcedureFactorybyType(2);
    saving->addProcedure(new HoldingProcedure(&chart, 7, 93.5, 4.0, true, holdings));
    saving->addProcedure(new HoldingProcedure(ChartPosition{8.7, 48.4}, 270.0, 3.0, false, holdings));
    saving->addProcedure(HoldingProcedure::atPresentPosition(ChartPosition{8.6, 48.6}, 10.0, 2.0, true, holdings));
    auto* intercept = new InterceptProcedure(&chart, 7, 270.0, 45.0, true, saving->findProcedureFactorybyType(4));
    intercept->setLocationAltitude(900.0);
    saving->addProcedure(intercept);
    saving->setCurrentProcedure(0);
    ASSERT_TRUE(saving->calculateCourseList(false, false));
    saving->insertFlightPlan("Home");
    ASSERT_TRUE(saving->saveFlightPlans());

    const std::string text = readFile(planFile());
    // Every digit of a position; plain numbers stay plain; an unset altitude is "auto". (The
    // file escapes the brackets of the keys.)
    EXPECT_NE(text.find("proc\\01\\1.locpos.latitude = 48.123456789012\n"), std::string::npos) << text;
    EXPECT_NE(text.find("proc\\01\\1.targetTurnRate = 3\n"), std::string::npos);
    EXPECT_NE(text.find("proc\\01\\1.targetGroundSpeed = 115\n"), std::string::npos);
    EXPECT_NE(text.find("proc\\00\\1.targetAltitude = 1500.25\n"), std::string::npos);
    EXPECT_NE(text.find("proc\\01\\1.targetAltitude = auto\n"), std::string::npos);
    EXPECT_NE(text.find("proc\\00\\1.ownType = 6\n"), std::string::npos);
    EXPECT_NE(text.find("proc\\00\\1.name = Direct\n"), std::string::npos);
    EXPECT_NE(text.find("cnt = 6\n"), std::string::npos);
    EXPECT_NE(text.find("proc\\02\\1.course = 93.5\n"), std::string::npos);
    EXPECT_NE(text.find("proc\\04\\1.loctype = 0\n"), std::string::npos);

    // A new manager reads the file in its constructor.
    auto loading = newManager();
    loading->retrieveFlightPlan("Home");
    expectSameCourses(*saving, *loading);
    IProcedure* first = loading->getProcedures().front();
    EXPECT_EQ(first->getName(), "Direct: TGO");
    EXPECT_EQ(first->getLocationChartIndex(), 7);
    EXPECT_DOUBLE_EQ(first->getLocationAltitude(), 1500.25);
    EXPECT_FALSE((*std::next(loading->getProcedures().begin()))->isLocationAltitudeSet());
    EXPECT_EQ(loading->getCurrentProcedure(), first);

    // Storing an empty plan gives a count of 0 alone; loading it, an empty plan.
    auto empty = newManager();
    empty->insertFlightPlan("Nothing");
    EXPECT_EQ(empty->getSavedFlightPlans()->getSection("Nothing").size(), 1u);
    empty->retrieveFlightPlan("Nothing");
    EXPECT_EQ(empty->getProcedureCount(), 0);
    empty->retrieveFlightPlan("No such plan");
    EXPECT_EQ(empty->getProcedureCount(), 0);
}

// A stored plan names its element by what it is: type, label and place. The element is taken
// again where it moved a little; another element of the type is never taken for it (the plan's
// target would change under the pilot), and without its element the procedure leads to the
// stored place. A plan stored before the label was kept takes the nearest element of its type.
TEST_F(SavedPlansTest, TheElementIsFoundAgainByWhatItIsNearby) {
    auto saving = newManager();
    saving->addProcedure(new DirectProcedure(&chart, 7, direct(*saving)));
    saving->insertFlightPlan("Plan");
    const std::string text = saving->exportData();
    ASSERT_NE(text.find(".ownLabel ="), std::string::npos) << text;
    std::string olderText;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(".ownLabel =") == std::string::npos) olderText += line + "\n";
    const auto moved = [](double nm) {
        return Vector3df642ChartPosition(ChartPosition{8.5, 48.5}, {nm * 1852.0, 0.0, 0.0});
    };
    struct Case {
        const char* what;
        bool older;       // stored without the label
        double vorNM;     // how far the element moved
        double otherNM;   // a second element of the same type, -1 for none
        int expectedIndex;
        int expectedType;
    };
    const Case cases[] = {
        {"moved by 2 NM", false, 2.0, -1.0, 7, IProcedure::CHART_ELEMENT},
        {"moved by 4 NM, nothing else near", false, 4.0, -1.0, 0, IProcedure::USER_POSITION},
        {"moved by 4 NM, another VOR 2.5 NM away", false, 4.0, 2.5, 0, IProcedure::USER_POSITION},
        {"another VOR nearer than it", false, 2.0, 0.5, 7, IProcedure::CHART_ELEMENT},
        {"older plan: moved by 2 NM", true, 2.0, -1.0, 7, IProcedure::CHART_ELEMENT},
        {"older plan: moved by 4 NM, another VOR 2.5 NM away", true, 4.0, 2.5, 9, IProcedure::CHART_ELEMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chart.elements.clear();
        chart.elements[7] = std::make_unique<TestShapeElement>(IChartElement::VOR, std::vector<ChartPosition>{moved(c.vorNM)}, "TGO");
        if (c.otherNM >= 0)
            chart.elements[9] =
                std::make_unique<TestShapeElement>(IChartElement::VOR, std::vector<ChartPosition>{moved(-c.otherNM)}, "OTH");
        chart.elements[3] = std::make_unique<TestShapeElement>(IChartElement::NDB, std::vector<ChartPosition>{{8.5, 48.5}}, "NDB");
        auto loading = newManager();
        ASSERT_TRUE(loading->importData(c.older ? olderText : text, false));
        loading->retrieveFlightPlan("Plan");
        ASSERT_EQ(loading->getProcedureCount(), 1);
        IProcedure* p = loading->getProcedures().front();
        EXPECT_EQ(p->getLocationType(), c.expectedType);
        EXPECT_EQ(p->getLocationChartIndex(), c.expectedIndex);
        EXPECT_DOUBLE_EQ(p->getLocationPosition().longitude, 8.5) << "the stored coordinates stay";
    }
}

// A point's name from a route file stays with the plan through a load and a save in the
// program, and goes when the point is moved.
TEST_F(SavedPlansTest, ALocationsNameStaysUntilItMoves) {
    auto manager = newManager();
    ASSERT_TRUE(manager->importData("[/Route]\ncnt = 1\nproc[0].name = Direct\nproc[0].loctype = 1\n"
                                    "proc[0].locpos.longitude = 8.3\nproc[0].locpos.latitude = 48.2\n"
                                    "proc[0].locname = FARM\n",
                                    false));
    manager->retrieveFlightPlan("/Route");
    ASSERT_EQ(manager->getProcedureCount(), 1);
    IProcedure* point = manager->getProcedures().front();
    EXPECT_EQ(point->getName(), "Direct: FARM");
    manager->insertFlightPlan("/Again");
    EXPECT_EQ(manager->getSavedFlightPlans()->get("/Again", "proc[0].locname"), "FARM");

    point->dragTo(ChartPosition{8.4, 48.2});
    EXPECT_EQ(point->getName(), "Direct: User Position");
    manager->insertFlightPlan("/Again");
    EXPECT_FALSE(manager->getSavedFlightPlans()->isAvailable("/Again", "proc[0].locname"));
}

TEST_F(SavedPlansTest, FileTextUnknownKindsAndDamagedCounts) {
    // The two-procedure "Home" plan as a file holds it: a direct-to, then an entry of a kind no
    // factory makes, then another direct-to.
    std::filesystem::create_directories(app.dir / "data");
    std::ofstream(planFile()) << "[Home]\ncnt = 3\n"
                                 "proc[0].name = Direct\nproc[0].loctype = 1\nproc[0].locpos.longitude = 8.3\n"
                                 "proc[0].locpos.latitude = 48.2\nproc[0].targetTurnRate = 3\nproc[0].targetGroundSpeed = 100\n"
                                 "proc[1].name = Teleport\nproc[1].loctype = 1\n"
                                 "proc[2].name = Direct\nproc[2].loctype = 1\nproc[2].locpos.longitude = 8.6\n"
                                 "proc[2].locpos.latitude = 48.2\n"
                                 "[Huge]\ncnt = 4000000000\nproc[0].name = Direct\n";
    auto manager = newManager();
    manager->retrieveFlightPlan("Home");
    ASSERT_EQ(manager->getProcedureCount(), 2);
    EXPECT_DOUBLE_EQ(manager->getProcedures().front()->getLocationPosition().longitude, 8.3);
    EXPECT_DOUBLE_EQ(manager->getProcedures().back()->getLocationPosition().longitude, 8.6);
    // A missing key reads as 0: the turn rate of the second (which turns at 1 degree/s).
    EXPECT_DOUBLE_EQ(manager->getProcedures().back()->targetTurnRate, 0.0);
    EXPECT_DOUBLE_EQ(manager->getProcedures().back()->getLocationAltitude(), 0.0);
    // A count far beyond the entries reads no more entries than the section has keys.
    manager->retrieveFlightPlan("Huge");
    EXPECT_EQ(manager->getProcedureCount(), 1);
}

TEST_F(SavedPlansTest, ImportMergesOrReplacesAndRefusesWhatIsNoPlanText) {
    auto manager = newManager();
    IniFile* plans = manager->getSavedFlightPlans();
    plans->setFromString("[B]\ncnt = 0\nlocal = yes\n[C]\ncnt = 0\n");
    const std::string incoming = "[A]\ncnt = 0\n[B]\ncnt = 0\nremote = yes\n";
    ASSERT_TRUE(manager->importData(incoming, true));
    EXPECT_TRUE(plans->isSectionAvailable("A"));
    EXPECT_EQ(plans->get("B", "local"), "yes") << "the local plan wins";
    EXPECT_EQ(plans->get("B", "remote"), "");
    EXPECT_TRUE(plans->isSectionAvailable("C"));
    EXPECT_EQ(readFile(planFile()), manager->exportData()) << "the file follows at once";

    ASSERT_TRUE(manager->importData(incoming, false));
    plans = manager->getSavedFlightPlans();
    EXPECT_FALSE(plans->isSectionAvailable("C"));
    EXPECT_EQ(plans->get("B", "remote"), "yes");
    const std::string before = readFile(planFile());

    const std::string refused[] = {
        "garbage line\n[A]\ncnt = 0\n",
        "key = outside any plan\n[A]\ncnt = 0\n",
        "[A]\nproc[0].name = Direct\n",
        "[A]\ncnt = 1001\n",
        "[A]\ncnt = -1\n",
        "[A]\ncnt = 2x\n",
        "[A\ncnt = 0\n",
        std::string("[A]\ncnt = 0\n\0[B]\n", 17),
        "[A]\ncnt = 0\n" + std::string(4u << 20, ';'),
    };
    for (const std::string& text : refused) {
        EXPECT_FALSE(manager->importData(text, false)) << text.substr(0, 40);
        EXPECT_FALSE(manager->importData(text, true));
    }
    EXPECT_EQ(readFile(planFile()), before) << "nothing changed on disk";
    EXPECT_EQ(manager->exportData(), before) << "nor in memory";
    // Comments, blank lines and escaped names pass.
    EXPECT_TRUE(manager->importData("; synced\n\n[My\\ plan]\n  cnt = 1000\n# note\n", true));
    EXPECT_TRUE(manager->getSavedFlightPlans()->isSectionAvailable("My plan"));
}

TEST_F(SavedPlansTest, AFailedWriteIsReported) {
    // A folder where the file belongs cannot be replaced (a read-only folder would not stop
    // root, who runs the tests in CI).
    auto manager = newManager();
    manager->insertFlightPlan("Home");
    std::filesystem::create_directories(planFile());
    screen.take(L"");
    EXPECT_FALSE(manager->saveFlightPlans());
    EXPECT_EQ(screen.take(L"The flight plans could not be saved").size(), 1u);
    EXPECT_FALSE(manager->importData("[A]\ncnt = 0\n", false));
    std::filesystem::remove(planFile());
    EXPECT_TRUE(manager->getSavedFlightPlans()->isSectionAvailable("A")) << "the plans stay in memory";
    EXPECT_TRUE(manager->saveFlightPlans());
}

}  // namespace saved_plans_test
