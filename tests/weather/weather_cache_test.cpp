// The weather cache the map's station symbols read: entries of one report per kind, the
// manager's copies, and the METAR summary's defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "weather/CachedFISData.h"
#include "weather/FISDataManager.h"
#include "weather/Metar.h"

namespace {

// A report of a given kind that counts the live reports.
class CountedReport : public IChartElementReport {
public:
    CountedReport(Type type, int* alive, bool translatable = true)
        : type(type), alive(alive), translatable(translatable) {
        // Copies from newCopy come through this constructor too, so the count covers originals and
        // copies alike. The counter is borrowed and must outlive the reports that point to it.
        ++*alive;
    }
    ~CountedReport() override { --*alive; }
    bool isTranslatable() const override { return translatable; }
    std::string calcHTITranslation(bool) const override { return {}; }
    std::string calcAMLTranslation(const std::string&, bool) const override { return {}; }
    Type getType() const override { return type; }
    // The caller owns the copy. It shares the original's counter, so copying raises the count by
    // one.
    IChartElementReport* newCopy() const override { return new CountedReport(type, alive, translatable); }

private:
    Type type;
    int* alive;
    bool translatable;
};

}  // namespace

TEST(CachedFISData, OneReportPerKindOwnedByTheEntry) {
    // Declared outside the inner block so that it is still there when the entry's destructor runs
    // and the last check reads it.
    int alive = 0;
    {
        CachedFISData entry(100.0);
        EXPECT_TRUE(entry.empty());
        // The result tells whether a report of that kind was already held: false for the first
        // TAF, true for the second. Either way the entry takes ownership and its receive time
        // moves to the one given.
        EXPECT_FALSE(entry.replaceReport(new CountedReport(IChartElementReport::TAF, &alive), 150.0));
        EXPECT_DOUBLE_EQ(entry.receiveTime, 150.0);
        auto* second = new CountedReport(IChartElementReport::TAF, &alive);
        EXPECT_TRUE(entry.replaceReport(second, 160.0));
        EXPECT_EQ(alive, 1) << "the replaced report is deleted";
        EXPECT_EQ(entry.getReport(IChartElementReport::TAF), second);
        EXPECT_EQ(entry.getReport(IChartElementReport::METAR), nullptr);
        EXPECT_FALSE(entry.empty());
        // Valid for strictly less than 300 seconds; a time that is no number is not valid.
        EXPECT_TRUE(entry.isValid(459.9));
        // The age counts from the latest replacement, at 160: 459.9 is 299.9 seconds later and
        // still valid, 460.0 is exactly 300 and no longer is.
        EXPECT_FALSE(entry.isValid(460.0));
        EXPECT_FALSE(entry.isValid(std::numeric_limits<double>::quiet_NaN()));
        entry.deleteReports();
        EXPECT_TRUE(entry.empty());
        // Deleting the reports leaves the receive time as it was, so an entry can be empty and
        // still carry a time.
        EXPECT_DOUBLE_EQ(entry.receiveTime, 160.0);
        // An untranslatable report still occupies the entry; one translatable report beside it is
        // enough to turn the answer to true.
        entry.replaceReport(new CountedReport(IChartElementReport::WINDS, &alive, false), 170.0);
        EXPECT_FALSE(entry.isAnyTranslatable());
        entry.replaceReport(new CountedReport(IChartElementReport::METAR, &alive), 170.0);
        EXPECT_TRUE(entry.isAnyTranslatable());
    }
    EXPECT_EQ(alive, 0) << "the entry deletes its reports";
}

TEST(FISDataManager, CacheHoldsCopiesByElement) {
    int alive = 0;
    {
        FISDataManager manager(nullptr);
        EXPECT_EQ(manager.getCachedFISData(7), nullptr);
        // This report lives on the stack, so the manager must store a copy: deleting this object
        // itself would be undefined behaviour.
        CountedReport metar(IChartElementReport::METAR, &alive);
        manager.addReport(7, &metar, 10.0);
        // A null report is ignored: the METAR stored just before stays in the entry, as the checks
        // below show.
        manager.addReport(7, nullptr, 11.0);
        CachedFISData* entry = manager.getCachedFISData(7);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->getReport(IChartElementReport::METAR), nullptr);
        EXPECT_NE(entry->getReport(IChartElementReport::METAR), &metar) << "a copy; the caller keeps its report";
        // The two are the local report and the manager's copy.
        EXPECT_EQ(alive, 2);
        // Looking up an unknown element gives null, also once the cache holds other entries.
        EXPECT_EQ(manager.getCachedFISData(8), nullptr);
    }
    EXPECT_EQ(alive, 0);
}

TEST(Metar, SummaryDefaultsAndCopies) {
    const SkyCondition defaults;
    EXPECT_EQ(defaults.ceilingType, Ceiling::SKY_CLEAR);
    EXPECT_EQ(defaults.ceilingHeight, 1000000000);
    EXPECT_EQ(defaults.windSpeed, 0.f);
    EXPECT_FALSE(defaults.isNight || defaults.lowVisibility || defaults.heavyPrecipitation || defaults.freezing ||
                 defaults.rain || defaults.snow || defaults.thunderstorm);
    // The first line holds the wind, 240 degrees at 15 knots, but no visibility. The low
    // visibility expected below therefore has to come from the 3000 in the TEMPO line.
    Metar metar({{"EDDS", "121850Z", "24015KT"}, {"TEMPO", "3000", "BR"}});
    EXPECT_EQ(metar.getType(), IChartElementReport::METAR);
    const SkyCondition& sky = metar.getSkyCondition(9.2);
    EXPECT_EQ(sky.windDirection, 240.f);
    EXPECT_EQ(sky.windSpeed, 15.f);
    EXPECT_TRUE(sky.lowVisibility);
    // A computed summary travels with the copy and is not computed again.
    metar.skyCondition.ceilingHeight = 1200;
    std::unique_ptr<IChartElementReport> copy(metar.newCopy());
    auto* copied = dynamic_cast<Metar*>(copy.get());
    ASSERT_NE(copied, nullptr);
    // The report text has no cloud group, so 1200 can only be the value set by hand above; a
    // summary computed afresh would lose it.
    EXPECT_EQ(copied->getSkyCondition(0.0).ceilingHeight, 1200);
    EXPECT_EQ(copied->lines, metar.lines);
    // In the raw form tokens are joined by spaces and each report line ends in a real newline,
    // while the closing \\n is a backslash and a letter.
    EXPECT_EQ(metar.calcHTITranslation(true), "\\T\"EDDS 121850Z 24015KT\nTEMPO 3000 BR\n\"\\n");
}

namespace weather_cache_test_aml {

// A report whose translation names its kind and the arguments it got.
class NamedReport : public IChartElementReport {
public:
    NamedReport(Type type, bool translatable = true) : type(type), translatable(translatable) {}
    bool isTranslatable() const override { return translatable; }
    std::string calcHTITranslation(bool) const override { return {}; }
    std::string calcAMLTranslation(const std::string& attributes, bool raw) const override {
        // The kind is written as its enum number, so a TAF with attributes " x" in raw form gives
        // "<1 xr>".
        return "<" + std::to_string(type) + attributes + (raw ? "r" : "d") + ">";
    }
    Type getType() const override { return type; }
    IChartElementReport* newCopy() const override { return new NamedReport(type, translatable); }

private:
    Type type;
    bool translatable;
};

TEST(CalcAMLTranslation, JoinsInKindOrderAndFiltersMetarAndTafOnly) {
    EXPECT_EQ(calcAMLTranslation(nullptr, true, true, false, "a"), "");
    CachedFISData entry(0.0);
    // The reports go in as WINDS, TAF, METAR, the reverse of the expected output, so the order
    // cannot come from insertion.
    entry.replaceReport(new NamedReport(IChartElementReport::WINDS), 0.0);
    entry.replaceReport(new NamedReport(IChartElementReport::TAF), 0.0);
    entry.replaceReport(new NamedReport(IChartElementReport::METAR), 0.0);
    struct Row {
        bool metar, taf, raw;
        const char* expected;
    };
    // With both flags off WINDS still appears, since the flags filter only METAR and TAF.
    for (const Row& row : {Row{true, true, false, "<0 xd><1 xd><2 xd>"}, Row{false, true, true, "<1 xr><2 xr>"},
                           Row{true, false, false, "<0 xd><2 xd>"}, Row{false, false, false, "<2 xd>"}})
        EXPECT_EQ(calcAMLTranslation(&entry, row.metar, row.taf, row.raw, " x"), row.expected);
    CachedFISData hidden(0.0);
    hidden.replaceReport(new NamedReport(IChartElementReport::METAR, false), 0.0);
    // The METAR flag is on, yet an untranslatable report adds nothing to the result.
    EXPECT_EQ(calcAMLTranslation(&hidden, true, true, false, ""), "");
}

}  // namespace weather_cache_test_aml
