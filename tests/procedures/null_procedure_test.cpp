// The empty procedure kind, the factory defaults it keeps, and the manager's ownership of its
// factories.
#include <gtest/gtest.h>

#include <memory>

#include "common/IniFile.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureManager.h"

TEST(NullProcedure, FactoryMakesEmptyProcedureBoundToItself) {
    NullProcedureFactory factory;
    EXPECT_EQ(factory.getType(), 0);
    EXPECT_EQ(factory.getName(), "Unspecified");

    // Create hands back a raw pointer that the caller must own. The factory is declared first so
    // that it outlives the procedure, which keeps a pointer to it.
    std::unique_ptr<IProcedure> procedure(factory.Create());
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->getType(), 0);
    EXPECT_EQ(procedure->getName(), "Unspecified");
    EXPECT_EQ(procedure->getFactory(), &factory);
    EXPECT_FALSE(procedure->shallSwitchToNextProc());

    // Even a real position, altitude and heading must leave the course list empty.
    procedure->calculateCourseList(ChartPosition{11.5, 48.1}, 270.0, 115.0);
    EXPECT_TRUE(procedure->getCourseList().empty());
    EXPECT_FALSE(procedure->shallSwitchToNextProc());
}

TEST(NullProcedure, StoredProcedureOfTypeZeroIgnoresItsSettings) {
    // A stored procedure with a location and course settings still comes back empty.
    IniFile ini;
    // The index 3 in these keys matches the last argument of CreateFromIni below, so the settings
    // do belong to the procedure being restored.
    ini.setFromString(
        "[flightplan]\n"
        "proc[3].name = Unspecified\n"
        "proc[3].loctype = 2\n"
        "proc[3].locpos.longitude = 11.5\n"
        "proc[3].locpos.latitude = 48.1\n"
        "proc[3].targetAltitude = 1500\n");
    NullProcedureFactory factory;
    // The second pass gives no ini at all. The cast is needed because a braced list of a pointer
    // and a bare nullptr has no common type to deduce.
    for (IniFile* source : {&ini, static_cast<IniFile*>(nullptr)}) {
        std::unique_ptr<IProcedure> procedure(factory.CreateFromIni(nullptr, source, "flightplan", 3));
        ASSERT_NE(procedure, nullptr);
        EXPECT_EQ(procedure->getType(), 0);
        EXPECT_EQ(procedure->getFactory(), &factory);
        EXPECT_TRUE(procedure->getCourseList().empty());
        EXPECT_FALSE(procedure->shallSwitchToNextProc());
    }
}

TEST(NullProcedure, KeepsTheFactoryDefaults) {
    NullProcedureFactory factory;
    EXPECT_TRUE(factory.getPossibleProcedures(nullptr, 0).empty());
    EXPECT_FALSE(factory.areProceduresPossible(nullptr));
    IndicatedProcedure offer;
    offer.factory = &factory;
    // 0 is also what the intercept factory's setup returns when its dialog is cancelled.
    EXPECT_EQ(factory.setup(offer, nullptr), 0);
    // These two calls have no result to check; they only have to return normally with no device or
    // screen behind them.
    factory.OnScreenChanged();
    factory.renderPreview(&offer, irr::core::rect<int>(0, 0, 100, 100));
    std::unique_ptr<IProcedure> procedure(factory.Create());
    factory.writeGeneralValues(procedure.get());
    EXPECT_TRUE(procedure->getCourseList().empty());
}

namespace {
// Counts screen changes and reports its own destruction.
class CountingFactory : public NullProcedureFactory {
public:
    // The counters belong to the test and must outlive the factory, as the destructor still writes
    // through the pointer.
    CountingFactory(int* screenChanges, int* destroyed) : screenChanges(screenChanges), destroyed(destroyed) {}
    ~CountingFactory() override { ++*destroyed; }
    void OnScreenChanged() override { ++*screenChanges; }

private:
    int* screenChanges;
    int* destroyed;
};
}  // namespace

TEST(ProcedureManager, TellsAndOwnsItsFactoriesInTypeOrder) {
    int screenChanges = 0;
    int destroyed = 0;
    {
        // The inner scope ends the manager's life before the last check, while both counters still
        // exist.
        ProcedureManager manager(nullptr);
        // Allocated with new because the manager deletes its factories; a local object would be
        // destroyed twice.
        auto* first = new CountingFactory(&screenChanges, &destroyed);
        auto* second = new CountingFactory(&screenChanges, &destroyed);
        manager.addProcedureFactory(first);
        manager.addProcedureFactory(second);
        ASSERT_EQ(manager.getProcedureFactories().size(), 2u);
        // Both factories report type 0, so the index here follows the order of adding.
        EXPECT_EQ(manager.getProcedureFactories()[0], first);
        EXPECT_EQ(manager.getProcedureFactories()[1], second);

        manager.Update(false);
        manager.OnScreenChanged();
        // One change told to two factories gives 2; Update must add nothing to it.
        EXPECT_EQ(screenChanges, 2);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 2);
}
