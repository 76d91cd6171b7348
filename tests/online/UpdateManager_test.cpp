/*
 * Checks the decisions of package updates and account forms through functions that take plain
 * values and return text, rows or a yes or no. The removal list tests are the ones that work on
 * disk, each in its own TempDir. The catalogue tests compare whole row lists, so order, headings
 * and size text are fixed together. For the input checks, an empty text means there is no error.
 */
#include "online/UpdateManager.h"

#include <gtest/gtest.h>

#include "TempDir.h"
#include "online/ReplyRecords.h"

namespace {

TEST(RemovalList, AppendsOneLinePerPathKeepingWhatWasThere) {
    TempDir dir;
    const std::string list = dir.write("data/remList.txt", "/old/entry\n");
    EXPECT_TRUE(appendToRemovalList(list, "/app/data/Packages/a.ini"));
    // A space needs no quoting, because the line end alone separates entries.
    EXPECT_TRUE(appendToRemovalList(list, "/home/u/.Vantora/ChartData/b c.sci"));
    EXPECT_EQ(TempDir::read(list), "/old/entry\n/app/data/Packages/a.ini\n/home/u/.Vantora/ChartData/b c.sci\n");
}

TEST(RemovalList, CreatesTheListWhenMissing) {
    TempDir dir;
    // Writing this file creates the data folder; the append creates the list itself but not a
    // folder.
    dir.write("data/.keep", "");
    EXPECT_TRUE(appendToRemovalList(dir / "data/remList.txt", "/x"));
    EXPECT_EQ(TempDir::read(dir / "data/remList.txt"), "/x\n");
}

TEST(RemovalList, RefusesPathsThatWouldNotBeOneLine) {
    TempDir dir;
    const std::string list = dir.write("data/remList.txt", "");
    EXPECT_FALSE(appendToRemovalList(list, ""));
    // Written as it is, this path would become two entries. The empty file below shows that
    // nothing is written before the refusal.
    EXPECT_FALSE(appendToRemovalList(list, "/a\n/etc/passwd"));
    EXPECT_EQ(TempDir::read(list), "");
}

TEST(RemovalList, AnUnwritableListIsReported) {
    TempDir dir;
    // A missing folder makes opening fail whatever rights the test runs with.
    EXPECT_FALSE(appendToRemovalList(dir / "missing-folder/remList.txt", "/x"));
}

}  // namespace

namespace updatemanager_pure {

// Underline rows become a fixed mark, so the expectations do not depend on the text such a row
// carries.
std::vector<std::wstring> rowTexts(const CatalogueView& view) {
    std::vector<std::wstring> out;
    for (const CatalogueRow& row : view.rows) out.push_back(row.kind == CatalogueRow::Underline ? L"--" : row.text);
    return out;
}

TEST(Catalogue, OffersNewAndNewerPackagesUnderTheirHeadings) {
    const std::vector<SubscriptionDataElement> installed = {{"Data_Germany", 5, 0}, {"Data_AT", 7, 0}};
    // Offered out of order on purpose. Data_Germany goes from 5 to 6 and is an update; Data_AT is
    // offered as 6 but installed as 7, so it is left out. The sizes 99999999 and 100000000 lie on
    // either side of the change from MB to GB.
    const std::vector<SubscriptionDataElement> offered = {{"Terrain_EU", 1, 1500000000}, {"OSM_Alps", 1, 20000000},
                                                          {"Data_AT", 6, 1},          {"Image_X", 1, 99999999},
                                                          {"Ab", 1, 100000000},       {"Data_Germany", 6, 5}};
    const CatalogueView view = buildCatalogue(offered, installed);
    // Five packages are listed, but new ones do not count as updates.
    EXPECT_EQ(view.updates, 1u);
    EXPECT_EQ(rowTexts(view),
              (std::vector<std::wstring>{L"Aviation Vector Charts:", L"--", L"Data_Germany ~0.00MB",
                                         L"Ground (Taxiways/Water/Landmarks/..) Charts:", L"--", L"OSM_Alps ~20.00MB",
                                         L" Terrain (Relief/Mountains/Oceans):", L"--", L"Terrain_EU ~1.50GB",
                                         L"Other packages:", L"--", L"Ab ~0.10GB", L"Raster Charts:", L"--",
                                         L"Image_X ~100.00MB"}));
    // Each group here is a heading, an underline and one package, so package i, counted from 0,
    // stands at row 3i + 2.
    EXPECT_EQ(view.availableListRows, (std::vector<int32_t>{2, 5, 8, 11, 14}));
    EXPECT_TRUE(view.rows[2].checked) << "an update of an installed package is preselected";
    EXPECT_FALSE(view.rows[5].checked);
}

// A package installed in the version the catalogue offers is no update: neither listed nor counted.
TEST(Catalogue, TheInstalledVersionIsNotOfferedAgain) {
    // Equal versions are the boundary: only a higher number is an update. Data_AT is not
    // installed, so it is listed, though not preselected.
    const CatalogueView view = buildCatalogue({{"Data_Germany", 6, 5}, {"Data_AT", 7, 1}}, {{"Data_Germany", 6, 0}});
    EXPECT_EQ(view.updates, 0u);
    EXPECT_EQ(rowTexts(view), (std::vector<std::wstring>{L"Aviation Vector Charts:", L"--", L"Data_AT ~0.00MB"}));
    EXPECT_FALSE(view.rows[2].checked);
}

TEST(Catalogue, UnclassifiedNamesAloneGetNoHeadingAndAnEmptyCatalogueNoRows) {
    // The heading for other packages appears above only because classified packages are listed as
    // well.
    const CatalogueView view = buildCatalogue({{"Ab", 1, 1}, {"Cd", 1, 1}}, {});
    EXPECT_EQ(rowTexts(view), (std::vector<std::wstring>{L"Ab ~0.00MB", L"Cd ~0.00MB"}));
    EXPECT_TRUE(buildCatalogue({}, {}).rows.empty());
}

TEST(Toast, ProgressWithTwoDecimalsAndThePackagesRemaining) {
    // 0.4567 becomes 45.67% and 2500 bytes per second 2.50KB/s. The count of 3 includes the
    // package now loading, which leaves 2. Comparing the full text also shows that false adds no
    // note about terrain.
    EXPECT_EQ(downloadToastText("Data_DE", 0.4567, 2500.0, 3, false),
              L"Downloading package Data_DE: 45.67% done (2.50KB/s); 2 packages remaining...\nFor best speed you should "
              L"not exit Vantora or turn off your display until all updates are downloaded.");
    EXPECT_NE(downloadToastText("T", 0.5, 0, 1, true).find(L"50.00% done"), std::wstring::npos);
    EXPECT_NE(downloadToastText("T", 0.5, 0, 1, true).find(L"Terrain generation is paused"), std::wstring::npos);
}

TEST(AccountInput, LoginNeedsBothFields) {
    EXPECT_EQ(loginInputError("", "pw"), L"Error: No account id/name given.");
    EXPECT_EQ(loginInputError("acc", ""), L"Error: Password must not be empty.");
    EXPECT_EQ(loginInputError("acc", "pw"), L"");
}

TEST(AccountInput, NewAccountAddressAndPasswordRules) {
    struct Case {
        std::string email;
        std::wstring password, repeat, error;
    };
    const std::wstring ok = L"abcdefgh";
    // Length counts characters, not UTF-8 bytes: the four umlaut letters would be 8 bytes and are
    // still too short, while seven letters and one umlaut pass. The password with a leading space
    // has 9 characters, so it is the space that fails it. The address needs something on both
    // sides of the @, and a slash is refused.
    const Case cases[] = {
        {"a@b", ok, ok, L""},
        {"@ab", ok, ok, L"Error: Invalid E-Mail"},
        {"ab@", ok, ok, L"Error: Invalid E-Mail"},
        {"ab", ok, ok, L"Error: Invalid E-Mail"},
        {"a/b@c", ok, ok, L"Error: Invalid E-Mail"},
        {"", ok, ok, L"Error: Invalid E-Mail"},
        {"a@b", L"abcdefg", L"abcdefg", L"Error: Password must have at least 8 characters."},
        {"a@b", L"\u00e4\u00f6\u00fc\u00df", L"\u00e4\u00f6\u00fc\u00df", L"Error: Password must have at least 8 characters."},
        {"a@b", L" abcdefgh", L" abcdefgh", L"Error: Password must not have leading or trailing whitespaces."},
        {"a@b", L"abcdefg\u00e4", L"abcdefg\u00e4", L""},
        {"a@b", ok, L"abcdefgX", L"Error: Passwords are not equal."},
    };
    for (const Case& c : cases) EXPECT_EQ(newAccountInputError(c.email, c.password, c.repeat), c.error) << c.email;
}

TEST(AccountDeletion, TheIdIsPercentEncoded) {
    // Left as it is, the & would end the id and start another parameter.
    EXPECT_EQ(accountDeletionUrl("https://example.test/", "a b&c@d"), "https://example.test/account/delete?id=a%20b%26c%40d");
}

}  // namespace updatemanager_pure

namespace updatemanager_move {

TEST(MoveData, TerrainWinsOverImagesAndChartDataIsTheRest) {
    // Both flags can be set at once, so the order of the checks decides: terrain is 0, images 1,
    // everything else 2.
    EXPECT_EQ(moveKindOf(true, true), 0);
    EXPECT_EQ(moveKindOf(false, true), 1);
    EXPECT_EQ(moveKindOf(false, false), 2);
}

TEST(MoveData, AlreadyThereIsAPlainPrefixTest) {
    EXPECT_TRUE(isAlreadyOnLocation("/media/card/.Vantora/Terrain/", "/media/card"));
    EXPECT_TRUE(isAlreadyOnLocation("/media/card2/.Vantora/Terrain/", "/media/card")) << "a prefix of the name counts";
    EXPECT_FALSE(isAlreadyOnLocation("/home/u/.Vantora/Terrain/", "/media/card"));
}

TEST(MoveData, ACopyMustFitStrictlyWithOneBlockPerFile) {
    // The need is 10 blocks of 4096 plus 1000 bytes, 41960 in all, and one byte more must be free.
    EXPECT_TRUE(copyFits(10, 4096, 1000, 10 * 4096 + 1001));
    EXPECT_FALSE(copyFits(10, 4096, 1000, 10 * 4096 + 1000)) << "equal is refused";
    // Here 1000 blocks alone take 4096000 bytes, far above the 1000000 free, although the data is
    // just 1000 bytes.
    EXPECT_FALSE(copyFits(1000, 4096, 1000, 1000000)) << "many small files need a block each";
}

}  // namespace updatemanager_move
