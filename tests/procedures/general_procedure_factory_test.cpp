// The general factory's helpers: edit-box texts taken over as general values, and where the
// preview's own-aircraft icon meets the sketch's edge.
#include <gtest/gtest.h>

#include "ChartTestContext.h"
#include "core/ICurrentAircraft.h"
#include "procedures/GeneralProcedureFactory.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureFactories.h"

namespace general_procedure_factory_test {

using V = irr::core::vector2d<double>;

// The selected profile: none, or one with the given Vno.
struct Aircraft : ICurrentAircraft {
    bool selected = true;
    int vno = -1;
    bool getCurrentAircraftValues(AircraftValues& values) override {
        if (selected) values.Vno = vno;
        return selected;
    }
};

TEST(GeneralValues, StandardValuesFollowTheAircraftsVno) {
    ChartTestApp app;
    Aircraft aircraft;
    struct Case {
        bool withAircraft, selected;
        int vno, groundSpeed;
    };
    for (const Case& c : {Case{false, false, 0, 120}, Case{true, false, 0, 120}, Case{true, true, -1, 120},
                          Case{true, true, 145, 145}}) {
        aircraft.selected = c.selected;
        aircraft.vno = c.vno;
        app.context->currentAircraft = c.withAircraft ? &aircraft : nullptr;
        HoldingProcedureFactory factory(app.context.get());
        factory.targetTurnRate = 9.0;
        factory.positionTolerance = factory.altitudeTolerance = 1;
        factory.setGeneralStandardValues();
        EXPECT_EQ(factory.groundSpeed, c.groundSpeed) << c.withAircraft << c.selected << c.vno;
        EXPECT_DOUBLE_EQ(factory.targetTurnRate, 2.5);
        // Given to a procedure: the tolerances of 50 ft in metres.
        NullProcedure procedure(&factory);
        factory.writeGeneralValues(&procedure);
        EXPECT_DOUBLE_EQ(procedure.targetGroundSpeed, c.groundSpeed);
        EXPECT_NEAR(procedure.positionTolerance, 15.24, 1e-9);
        EXPECT_NEAR(procedure.altitudeTolerance, 15.24, 1e-9);
    }
    app.context->currentAircraft = nullptr;
}

TEST(GeneralValues, EditTextsTakenOverOrRefused) {
    struct Case {
        const wchar_t* text;
        bool accepted;
        double value;  // after the take-over, from 7
    };
    const Case turnRates[] = {
        {L"3", true, 3.0},   {L"2.75", true, 2.75}, {L"", true, 0.0},        {L"-", true, 0.0},
        {L".", true, 0.0},   {L"-1.5", true, -1.5}, {L"2.5e1", false, 7.0}, {L"1.2.3", false, 7.0},
        {L" 3", false, 7.0}, {L"3 ", false, 7.0},   {L"+3", false, 7.0},
    };
    for (const Case& c : turnRates) {
        double value = 7.0;
        EXPECT_EQ(GeneralProcedureFactory::takeOverGeneralText(c.text, value), c.accepted) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    const Case integers[] = {{L"145", true, 145}, {L"-", true, 0}, {L"", true, 0}, {L"1.5", false, 7}, {L"1e3", false, 7}};
    for (const Case& c : integers) {
        int value = 7;
        EXPECT_EQ(GeneralProcedureFactory::takeOverGeneralText(c.text, value), c.accepted) << c.text;
        EXPECT_EQ(value, static_cast<int>(c.value)) << c.text;
    }
    // A refused text is replaced by the value as a stream writes it.
    EXPECT_EQ(GeneralProcedureFactory::formatGeneralValue(2.5), L"2.5");
    EXPECT_EQ(GeneralProcedureFactory::formatGeneralValue(3.14159265), L"3.14159");
    EXPECT_EQ(GeneralProcedureFactory::formatGeneralValue(120), L"120");
}

TEST(BoxIntersection, RayLeavesTheBoxAtTheFirstEdgeMet) {
    const irr::core::rect<double> box(0.0, 0.0, 100.0, 50.0);
    struct Case {
        const char* what;
        V origin, direction, expected;
    };
    const Case cases[] = {
        {"east", {50, 25}, {1, 0}, {100, 25}},
        {"north (screen up)", {50, 25}, {0, -1}, {50, 0}},
        {"west", {50, 25}, {-1, 0}, {0, 25}},
        {"south", {50, 25}, {0, 1}, {50, 50}},
        {"any length: normalised", {50, 25}, {30, 0}, {100, 25}},
        {"slanted", {50, 25}, {3, 4}, {50 + 25 * 0.75, 50}},
        {"corner", {25, 25}, {-1, -1}, {0, 0}},
        {"zero direction: the origin", {50, 25}, {0, 0}, {50, 25}},
        {"outside, pointing away: the origin", {150, 25}, {1, 0}, {150, 25}},
        // Through the whole box: the first edge in the order, not the nearer one.
        {"outside, pointing in", {150, 25}, {-1, 0}, {0, 25}},
    };
    for (const Case& c : cases) {
        const V p = boxIntersection(box, c.origin, c.direction);
        EXPECT_NEAR(p.X, c.expected.X, 1e-4) << c.what;
        EXPECT_NEAR(p.Y, c.expected.Y, 1e-4) << c.what;
    }
    // The preview's second step: from a point on the edge, back inwards by the inset square.
    const V edge = boxIntersection(box, {50, 25}, {1, 0});
    const V inset = boxIntersection(irr::core::rect<double>(edge.X - 8, edge.Y - 8, edge.X + 8, edge.Y + 8), edge, {-1, 0});
    EXPECT_NEAR(inset.X, 92.0, 1e-6);
    EXPECT_NEAR(inset.Y, 25.0, 1e-6);
}

}  // namespace general_procedure_factory_test
