// The magnetic model against the WMM2025 test values, and the rotation and angles built on it.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <thread>

#include "fusion/GeomagnetismHelpers.h"
#include "fusion/WMM_COF.h"
#include "common/timing.h"

namespace {

constexpr double kRadToDeg = 57.29577950560105;

// The two angles follow from the three components: decl is atan2(y, x) and incl is atan2(z,
// hypot(x, y)), positive when the field points down. In the first row atan2(-1482.46, -255.39)
// gives -99.77 degrees, and 56194.29 over a horizontal strength of 1504.30 gives 88.47 degrees.
struct TestValue {
    double year;
    double heightKm;
    double latitude;
    double longitude;
    double x, y, z;     // nT: north, east, down
    double incl, decl;  // degrees, rounded to 0.01
};

// The WMM2025 test values published with the model (heights above the ellipsoid), as carried in
// test/values.csv of the npm package `geomagnetism` 0.2.0. tools/gen/geo/check_wmm_reference.js
// reproduces them with that package's own evaluation to within 0.001 nT.
const TestValue kWmm2025TestValues[] = {
    {2025, 28, 89, -121, -255.388723, -1482.460628, 56194.288771, 88.47, -99.77},
    {2025, 48, 80, -96, 1875.982280, -1079.269389, 55623.044051, 87.77, -29.91},
    {2025, 54, 82, 87, 1324.336929, 1883.428620, 56740.772059, 87.68, 54.89},
    {2025, 65, 43, 93, 24299.852822, 210.517066, 50037.923998, 64.10, 0.50},
    {2025, 51, -33, 109, 21737.778822, -2090.274098, -52710.003920, -67.50, -5.49},
    {2025, 39, -59, -8, 14358.095523, -4049.107540, -24389.086374, -58.55, -15.75},
    {2025, 3, -50, -103, 19526.532799, 10362.990980, -31437.562789, -54.89, 27.96},
    {2025, 94, -29, -110, 23275.471080, 6559.046509, -19063.605287, -38.25, 15.74},
    {2025, 66, 14, 143, 35003.441364, -116.624818, 7966.315182, 12.82, -0.19},
    {2025, 18, 0, 21, 29274.811882, 659.800118, -14316.722540, -26.06, 1.29},
    {2025.5, 6, -36, -137, 23781.930678, 8786.698927, -32577.518648, -52.11, 20.28},
    {2025.5, 63, 26, 81, 34802.613433, 308.431881, 30332.056989, 41.07, 0.51},
    {2025.5, 69, 38, -144, 22510.804524, 5167.636206, 35525.990264, 56.97, 12.93},
    {2025.5, 50, -70, -133, 9021.847823, 14001.865232, -51084.838301, -71.94, 57.21},
    {2025.5, 8, -52, -75, 19331.857134, 5147.774727, -23532.664273, -49.63, 14.91},
    {2025.5, 8, -66, 17, 15201.438652, -9925.501123, -30881.123197, -59.55, -33.14},
    {2025.5, 22, -37, 140, 21404.761773, 3498.897430, -55397.587760, -68.62, 9.28},
    {2025.5, 40, -12, -129, 28594.451238, 5432.201489, -8052.525092, -15.46, 10.76},
    {2025.5, 44, 33, -118, 23235.835850, 4558.379362, 37727.715752, 57.89, 11.10},
    {2025.5, 50, -81, -67, 16132.682326, 8623.494405, -44412.283868, -67.61, 28.13},
    {2026, 74, -57, 3, 13268.119649, -5498.179626, -23576.062921, -58.65, -22.51},
    {2026, 46, -24, -122, 25846.118652, 6448.863284, -18080.399376, -34.17, 14.01},
    {2026, 69, 23, 63, 34558.605297, 708.078839, 25043.405885, 35.92, 1.17},
    {2026, 33, -3, -147, 30514.086409, 5221.840663, -1146.978999, -2.12, 9.71},
    {2026, 47, -72, -22, 18280.800055, -2024.105320, -33397.486160, -61.16, -6.32},
    {2026, 62, -14, 99, 33437.828630, -835.919473, -33100.922253, -44.70, -1.43},
    {2026, 83, 86, -46, 2582.099403, -1527.839829, 54279.308437, 86.84, -30.61},
    {2026, 82, -64, 87, 2007.074870, -13829.362571, -53663.514288, -75.40, -81.74},
    {2026, 34, -19, 43, 19525.694050, -5224.017527, -26182.862330, -52.33, -14.98},
    {2026, 56, -81, 40, 9000.536024, -15446.900890, -45267.890393, -68.45, -59.77},
    {2026.5, 14, 0, 80, 39431.415992, -2133.456168, -12188.838466, -17.15, -3.10},
    {2026.5, 12, -82, -68, 16052.819558, 9190.416754, -45940.146795, -68.07, 29.79},
    {2026.5, 44, -46, -42, 13863.176808, -2785.834358, -19744.304022, -54.39, -11.36},
    {2026.5, 43, 17, 52, 35994.907968, 747.876551, 15990.895993, 23.95, 1.19},
    {2026.5, 64, 10, 78, 39427.724480, -1049.971869, 5214.811025, 7.53, -1.53},
    {2026.5, 12, 33, -145, 24136.839639, 5112.225422, 32162.934508, 52.51, 11.96},
    {2026.5, 12, -79, 115, -9613.650418, -8785.714482, -58104.306533, -77.37, -137.58},
    {2026.5, 14, -33, -114, 23393.133584, 7653.110952, -23854.293436, -44.10, 18.12},
    {2026.5, 19, 29, 66, 32725.000691, 1278.343380, 33958.454002, 46.04, 2.24},
    {2026.5, 86, -11, 167, 32578.377044, 5882.794932, -20368.224196, -31.60, 10.24},
    {2027, 37, -66, -5, 16390.771268, -5079.626554, -28608.243575, -59.04, -17.22},
    {2027, 67, 72, -115, 4883.287833, 1192.857435, 55689.615237, 84.84, 13.73},
    {2027, 44, 22, 174, 28683.972510, 3249.857362, 17961.198575, 31.89, 6.46},
    {2027, 54, 54, 178, 20615.871559, 225.041793, 45149.631876, 65.46, 0.63},
    {2027, 57, -43, 50, 11203.748204, -12563.437494, -33221.366617, -63.13, -48.27},
    {2027, 44, -43, -111, 20471.522067, 9245.505620, -29347.556906, -52.57, 24.31},
    {2027, 12, -63, 178, 6233.774935, 9925.455386, -61075.730989, -79.14, 57.87},
    {2027, 38, 27, -169, 25821.061601, 3851.701313, 24058.365347, 42.66, 8.48},
    {2027, 61, 59, -77, 10437.775689, -3087.391846, 54397.713552, 78.68, -16.48},
    {2027, 67, -47, -32, 12450.832543, -2994.148743, -20475.298079, -57.98, -13.52},
    {2027.5, 8, 62, 53, 12260.425578, 4315.497527, 54849.810218, 76.67, 19.39},
    {2027.5, 77, -68, -7, 16578.099495, -4813.676173, -29680.383821, -59.82, -16.19},
    {2027.5, 98, -5, 159, 33544.960996, 4589.735713, -14525.780052, -23.22, 7.79},
    {2027.5, 34, -29, -107, 23540.396213, 6592.363667, -18723.097084, -37.45, 15.64},
    {2027.5, 60, 27, 65, 33062.159421, 1068.555172, 30667.425573, 42.83, 1.85},
    {2027.5, 73, -72, 95, -2912.418045, -12984.118939, -55399.217725, -76.49, -102.64},
    {2027.5, 96, -46, -85, 18947.658009, 6129.590452, -21631.434316, -47.37, 17.93},
    {2027.5, 0, -13, -59, 21365.849306, -6732.560620, -6112.313520, -15.26, -17.49},
    {2027.5, 16, 66, -178, 13821.326215, 89.244328, 54092.646409, 75.67, 0.37},
    {2027.5, 72, -87, 38, 6926.051596, -15153.941754, -48295.635435, -70.97, -65.44},
    {2028, 49, 20, 167, 30131.436134, 2689.876669, 15295.611788, 26.82, 5.10},
    {2028, 71, 5, -13, 28142.647915, -3192.970202, -9017.928693, -17.66, -6.47},
    {2028, 95, 14, 65, 36932.466767, -329.910612, 11601.180703, 17.44, -0.51},
    {2028, 86, -85, -79, 12713.115116, 11085.480728, -46988.258092, -70.25, 41.09},
    {2028, 30, -36, -64, 17341.333537, -1411.102609, -14639.967305, -40.08, -4.65},
    {2028, 75, 79, 125, 2447.595900, -823.235047, 57308.751756, 87.42, -18.59},
    {2028, 21, 6, -32, 27567.094260, -7045.034525, -4352.046687, -8.70, -14.34},
    {2028, 1, -76, -75, 16993.742946, 9761.147808, -42479.847250, -65.23, 29.87},
    {2028, 45, -46, -41, 13609.973828, -2812.623735, -19816.196211, -54.96, -11.68},
    {2028, 11, -22, -21, 12430.606447, -5337.987778, -21373.837958, -57.67, -23.24},
    {2028.5, 28, 54, -120, 14735.145798, 4066.959949, 52393.678137, 73.74, 15.43},
    {2028.5, 68, -58, 156, 6944.959164, 6159.591995, -62264.415929, -81.52, 41.57},
    {2028.5, 39, -65, -88, 17946.905687, 10131.662696, -35982.872979, -60.20, 29.45},
    {2028.5, 27, -23, 81, 24940.672257, -5883.907569, -41948.733657, -58.58, -13.27},
    {2028.5, 11, 34, 0, 29078.234597, 798.434048, 30945.577813, 46.77, 1.57},
    {2028.5, 72, -62, 65, 6567.891205, -16150.440331, -44267.327811, -68.50, -67.87},
    {2028.5, 55, 86, 70, 901.741754, 2192.139033, 55926.154052, 87.57, 67.64},
    {2028.5, 59, 32, 163, 28217.104175, 75.200106, 26405.862611, 43.10, 0.15},
    {2028.5, 65, 48, 148, 23365.167010, -3931.047029, 44177.553125, 61.79, -9.55},
    {2028.5, 95, 30, 28, 29692.133298, 2367.965026, 29039.808439, 44.27, 4.56},
    {2029, 95, -60, -59, 17893.018948, 2700.105868, -26011.845842, -55.17, 8.58},
    {2029, 95, -70, 42, 10426.249753, -14920.796381, -38237.047006, -64.54, -55.06},
    {2029, 50, 87, -154, 257.877420, -869.484879, 55992.308183, 89.07, -73.48},
    {2029, 58, 32, 19, 29359.395781, 2108.188210, 30508.465542, 46.03, 4.11},
    {2029, 57, 34, -13, 28241.863242, -933.225495, 28997.458189, 45.74, -1.89},
    {2029, 38, -76, 49, 7991.121323, -16588.167977, -44151.303941, -67.36, -64.28},
    {2029, 49, -50, -179, 15315.042731, 9610.272521, -53522.651338, -71.33, 32.11},
    {2029, 90, -55, -171, 12821.507915, 10252.398258, -52995.143972, -72.79, 38.65},
    {2029, 41, 42, -19, 24439.977735, -1762.893879, 36929.897501, 56.44, -4.13},
    {2029, 19, 46, -22, 22522.142232, -2227.393290, 40651.688191, 60.89, -5.65},
    {2029.5, 31, 13, -132, 27795.620707, 4421.061344, 17187.983590, 31.41, 9.04},
    {2029.5, 93, -2, 158, 33806.520595, 4207.156292, -10964.647547, -17.84, 7.09},
    {2029.5, 51, -76, 40, 10263.650094, -15412.758102, -42018.541264, -66.22, -56.34},
    {2029.5, 64, 22, -132, 25601.266218, 4619.955329, 24914.378368, 43.76, 10.23},
    {2029.5, 26, -65, 55, 8347.198524, -16728.868464, -41431.528035, -65.71, -63.48},
    {2029.5, 66, -21, 32, 15578.335534, -4066.430831, -24494.877642, -56.68, -14.63},
    {2029.5, 18, 9, -172, 30520.999126, 4966.941695, 8779.472279, 15.85, 9.24},
    {2029.5, 63, 88, 26, 2041.140972, 1511.567287, 55286.620082, 87.37, 36.52},
    {2029.5, 33, 17, 5, 34021.976056, 531.446418, 8341.137769, 13.77, 0.89},
    {2029.5, 77, -18, 138, 31751.497580, 2472.257962, -34817.395113, -47.55, 4.45},
};

// Seconds since 1970 of a UTC calendar date at noon.
int64_t utcNoon(int year, int month, int day) {
    // Zeroing the whole structure matters, because minutes, seconds and the daylight saving flag
    // are not set below.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // timegm takes the fields as UTC, so the result does not depend on the time zone of the
    // machine that runs the tests. Noon leaves twelve hours on either side before the date
    // changes.
    return static_cast<int64_t>(timegm(&t));
}

// A fresh model under a manual clock set to a date; restores the system clock at the end.
class MagneticModelTest : public ::testing::Test {
protected:
    // The model's state is shared by the whole process, so it is reset here as well as in
    // TearDown; otherwise a model loaded by an earlier test would make the "first call" checks
    // depend on the test order.
    void SetUp() override {
        magnetic_model_testing::resetModel();
        setClock(&clock);
    }
    // The clock is a member of the fixture and was installed by address, so it has to be
    // uninstalled before the fixture is destroyed.
    void TearDown() override {
        setClock(nullptr);
        magnetic_model_testing::resetModel();
    }
    // The first call's console lines.
    std::string firstCallOutput(const ChartPosition& p = {}) {
        testing::internal::CaptureStdout();
        createMagTransform(p, 0.0);
        return testing::internal::GetCapturedStdout();
    }
    // Noon on 1 January 2025 is decimal year 2025.0, the date that tests must pass to
    // calcGeomagneticField when they compare it with a transform made under the untouched clock.
    ManualClock clock{0, utcNoon(2025, 1, 1)};
};

// Expands along the first row. A product of 1 with the transpose also holds for a reflection,
// whose determinant is -1, so the sign found here is what tells the two apart.
double det(const Matrix<3, 3, double>& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// Replaces the third row and leaves the other two as in the identity, so the result is in general
// not a rotation. It is meant for the angle functions, whose expected values in the cases below
// follow from that row alone.
Matrix<3, 3, double> withThirdRow(double x, double y, double z) {
    Matrix<3, 3, double> m(MatrixInit::Identity);
    m(2, 0) = x;
    m(2, 1) = y;
    m(2, 2) = z;
    return m;
}

}  // namespace

TEST(WmmCoefficients, TextHasTheLayoutOfThePublishedFile) {
    int lines = 0;
    while (wmmCofFile[lines] != nullptr) ++lines;
    ASSERT_EQ(lines, 93);  // header, 90 coefficient lines, two closing lines
    EXPECT_EQ(std::string(wmmCofFile[0]), "    2025.0            WMM-2025     11/13/2024\n");
    EXPECT_EQ(std::string(wmmCofFile[1]), "  1  0   -29351.8       0.0       12.0       0.0\n");
    // The last line has no newline, while the one before it has. Code that splits the text into
    // lines must cope with both.
    EXPECT_EQ(std::string(wmmCofFile[92]), std::string(48, '9'));
    EXPECT_EQ(std::string(wmmCofFile[91]), std::string(48, '9') + "\n");
}

TEST_F(MagneticModelTest, FieldMatchesTheWmm2025TestValues) {
    for (const TestValue& t : kWmm2025TestValues) {
        SCOPED_TRACE(testing::Message() << t.year << " " << t.heightKm << " km " << t.latitude << " " << t.longitude);
        // A position is written longitude first, whereas the table lists latitude first, so the
        // two are swapped here. Heights go from kilometres to metres. The year is passed in, so
        // the clock plays no part in this test.
        const GeomagneticField f = calcGeomagneticField({t.longitude, t.latitude}, t.heightKm * 1000.0, t.year);
        // The table and the independent node package agree to 0.001 nT.
        EXPECT_NEAR(f.north, t.x, 0.002);
        EXPECT_NEAR(f.east, t.y, 0.002);
        EXPECT_NEAR(f.down, t.z, 0.002);
    }
}

// The rotation taken at the clock's date gives the table's declination and (negated)
// inclination; whole-year dates are 1 January, where the date is exact. Every new day makes the
// model take the date afresh.
TEST_F(MagneticModelTest, VariationAndInclinationMatchTheTestValuesAtTheClockDate) {
    int checked = 0;
    for (const TestValue& t : kWmm2025TestValues) {
        // Rows for the middle of a year are left out. In a year of 365 days, .5 means day 182.5,
        // and a date counted in whole days cannot hit it: 2 July gives 182 / 365 = 0.4986.
        if (t.year != std::floor(t.year)) continue;
        SCOPED_TRACE(testing::Message() << t.year << " " << t.latitude << " " << t.longitude);
        clock.setEpochSeconds(utcNoon(static_cast<int>(t.year), 1, 1));
        // The call that loads the model prints the decimal year. Capturing on every pass keeps
        // that line out of the test output without having to know which pass it is.
        testing::internal::CaptureStdout();
        const Matrix<3, 3, double> r = createMagTransform({t.longitude, t.latitude}, t.heightKm * 1000.0);
        testing::internal::GetCapturedStdout();
        // The table is rounded to 0.01 degrees, so it may be off by 0.005 by itself; the remaining
        // 0.0001 is the margin for the calculation.
        EXPECT_NEAR(calcMagneticVariation(r) * kRadToDeg, t.decl, 0.0051);
        // The table counts a field that points down as positive, the function one that points up.
        // The first row's 88.47 is therefore expected as -88.47.
        EXPECT_NEAR(calcMagneticInclination(r) * kRadToDeg, -t.incl, 0.0051);
        ++checked;
    }
    // Five whole years with ten rows each. Without this count, a filter that skipped every row
    // would still pass.
    EXPECT_EQ(checked, 50);
}

TEST_F(MagneticModelTest, TransformIsARotationThatTakesTheFieldOntoTheThirdAxis) {
    const struct {
        double lon, lat, height;
    } places[] = {{10.0, 47.0, 500.0}, {-120.0, 35.0, 3000.0}, {150.0, -35.0, 0.0}, {0.0, 0.0, 10000.0}};
    for (const auto& p : places) {
        SCOPED_TRACE(testing::Message() << p.lon << " " << p.lat);
        const Matrix<3, 3, double> r = createMagTransform({p.lon, p.lat}, p.height);
        // The product with the transpose is the identity exactly when the rows have unit length
        // and are perpendicular to one another.
        const Matrix<3, 3, double> rrt = r * transpose(r);
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 0; j < 3; ++j) EXPECT_NEAR(rrt(i, j), i == j ? 1.0 : 0.0, 1e-12);
        EXPECT_NEAR(det(r), 1.0, 1e-12);

        // The year has to be the one that the fixture's clock shows, since createMagTransform
        // takes its date from there and gets none as an argument.
        const GeomagneticField f = calcGeomagneticField({p.lon, p.lat}, p.height, 2025.0);
        Matrix<3, 1, double> b;  // local frame: x east, y up, z north
        b[0] = f.east;
        b[1] = -f.down;
        b[2] = f.north;
        // Normalising removes the strength in nT, so a correct rotation gives (0, 0, 1). It
        // follows that the third row of the matrix is the unit vector of the field itself, in the
        // order east, up, north.
        const Matrix<3, 1, double> mapped = r * normalize(b);
        EXPECT_NEAR(mapped[0], 0.0, 1e-12);
        EXPECT_NEAR(mapped[1], 0.0, 1e-12);
        EXPECT_NEAR(mapped[2], 1.0, 1e-12);
        // The second row is the upward vertical made perpendicular to the field.
        EXPECT_GT(r(1, 1), 0.0);
        // The third row is proportional to (east, -down, north), so its first and third elements
        // give the variation without knowing the field strength.
        EXPECT_NEAR(calcMagneticVariation(r), std::atan2(f.east, f.north), 1e-12);
    }
}

// With a third row (x, y, z) the variation is atan2(x, z), and y sets the inclination. The row
// (-0.707, 0, -0.707) has both arguments negative and must give -3/4 pi; a plain arctangent of the
// quotient 1 would give pi/4. A vertical field has no horizontal direction, so its variation is
// expected to be NaN while the inclination stays defined.
TEST(MagneticAngles, OfGivenMatrices) {
    const double nan = std::nan("");
    const struct {
        Matrix<3, 3, double> m;
        double variation, inclination;
    } cases[] = {
        {Matrix<3, 3, double>(MatrixInit::Identity), 0.0, 0.0},
        {withThirdRow(1, 0, 0), M_PI / 2, 0.0},    // magnetic north due east
        {withThirdRow(0, -1, 0), nan, -M_PI / 2},  // field straight down
        {withThirdRow(-std::sqrt(0.5), 0, -std::sqrt(0.5)), -3 * M_PI / 4, 0.0},
        {withThirdRow(0, std::sqrt(0.5), std::sqrt(0.5)), 0.0, M_PI / 4},  // pointing up
    };
    for (const auto& c : cases) {
        const double v = calcMagneticVariation(c.m);
        // NaN needs its own branch because EXPECT_NEAR fails whenever one of its values is NaN,
        // even if both are.
        if (std::isnan(c.variation))
            EXPECT_TRUE(std::isnan(v));
        else
            EXPECT_NEAR(v, c.variation, 1e-15);
        EXPECT_NEAR(calcMagneticInclination(c.m), c.inclination, 1e-15);
    }
}

// Days are counted from zero and the year is printed with six significant digits. 10 April 2024 is
// day 100 of 366, so 2024.273 appears as 2024.27. 31 December 2024 is 365 / 366, so 2024.997 is
// rounded up to 2025, and 2 July 2027 at 2027.4986 becomes 2027.5.
TEST_F(MagneticModelTest, FirstCallAloneWritesTheDecimalYear) {
    const struct {
        int year, month, day;
        const char* line;
    } dates[] = {
        {2024, 4, 10, "decimalYear: 2024.27\n"},
        {2024, 12, 31, "decimalYear: 2025\n"},  // day 365 of a leap year
        {2025, 1, 1, "decimalYear: 2025\n"},
        {2027, 7, 2, "decimalYear: 2027.5\n"},
    };
    for (const auto& d : dates) {
        // Puts the model back to its unloaded state, so that each date in the table gets a first
        // call of its own.
        magnetic_model_testing::resetModel();
        clock.setEpochSeconds(utcNoon(d.year, d.month, d.day));
        // Dates before 2025 also raise the validity warning on stderr. It is caught and dropped
        // here, as the next test deals with it.
        testing::internal::CaptureStderr();
        EXPECT_EQ(firstCallOutput(), d.line);
        testing::internal::GetCapturedStderr();
        // The second call uses another position than the first, so the silence is shown to belong
        // to the loaded model and not to a repeated position.
        testing::internal::CaptureStdout();
        createMagTransform({10, 47}, 0.0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

// The dates sit on both sides of each limit: 1 January 2025 is inside and 1 January 2030 is
// already outside, so the start is inclusive and the end exclusive.
TEST_F(MagneticModelTest, DatesOutsideTheModelLifeWarnOncePerDay) {
    const struct {
        int year, month, day;
        bool warns;
    } dates[] = {
        {2024, 12, 30, true}, {2025, 1, 1, false}, {2029, 12, 31, false}, {2030, 1, 1, true}, {2031, 6, 1, true}};
    for (const auto& d : dates) {
        SCOPED_TRACE(d.year);
        magnetic_model_testing::resetModel();
        clock.setEpochSeconds(utcNoon(d.year, d.month, d.day));
        testing::internal::CaptureStderr();
        firstCallOutput();
        createMagTransform({10, 47}, 0.0);  // same day: no second warning
        const std::string err = testing::internal::GetCapturedStderr();
        if (d.warns) {
            EXPECT_NE(err.find("valid from 2025 to 2030"), std::string::npos) << err;
            // The second search starts one character after the first hit, so npos means that the
            // text occurs once. If it did not occur at all, npos + 1 would wrap to 0 and this
            // check would pass too, which is why the check above is needed.
            EXPECT_EQ(err.find("valid from", err.find("valid from") + 1), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

// A long-running process follows the calendar: the variation tracks the date of the day.
TEST_F(MagneticModelTest, DateIsTakenAfreshEachDay) {
    const ChartPosition place{-120.0, 35.0};
    // Uses up the printed line, so that the capture further down can demand complete silence.
    firstCallOutput();
    const double first = calcMagneticVariation(createMagTransform(place, 0.0));
    EXPECT_NEAR(
        first,
        std::atan2(calcGeomagneticField(place, 0.0, 2025.0).east, calcGeomagneticField(place, 0.0, 2025.0).north),
        1e-12);

    // The model is deliberately not reset: the new date has to reach a model that is already
    // loaded.
    clock.setEpochSeconds(utcNoon(2027, 7, 2));  // 2027 + 182/365
    testing::internal::CaptureStdout();
    const double later = calcMagneticVariation(createMagTransform(place, 0.0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const GeomagneticField f = calcGeomagneticField(place, 0.0, 2027.0 + 182.0 / 365.0);
    EXPECT_NEAR(later, std::atan2(f.east, f.north), 1e-12);
    // Shows that the variation at this place really moves between the two dates. 1e-4 rad is about
    // 0.006 degrees.
    EXPECT_GT(std::fabs(later - first), 1e-4);
}

// After the model's life the secular variation is extrapolated linearly, not clamped.
TEST_F(MagneticModelTest, LaterDatesExtrapolateLinearly) {
    // The three years are two apart, so a linear change gives two equal steps. If the time were
    // held at the end of 2029, the step from 2031 to 2033 would be zero while the one before it
    // was not.
    const ChartPosition place{10.0, 47.0};
    const GeomagneticField a = calcGeomagneticField(place, 0.0, 2029.0);
    const GeomagneticField b = calcGeomagneticField(place, 0.0, 2031.0);
    const GeomagneticField c = calcGeomagneticField(place, 0.0, 2033.0);
    EXPECT_NEAR(c.north - b.north, b.north - a.north, 1e-6);
    EXPECT_NEAR(c.east - b.east, b.east - a.east, 1e-6);
    EXPECT_NEAR(c.down - b.down, b.down - a.down, 1e-6);
    // Equal steps would also come from a field that never changes, so a drift of more than 10 nT
    // over the four years is required.
    EXPECT_GT(std::fabs(c.down - a.down), 10.0);
}

// At the geographic poles the east component stays finite and joins the values just beside the
// pole along the same meridian.
TEST_F(MagneticModelTest, PolesAreEvaluatedAndContinuous) {
    for (double lat : {90.0, -90.0}) {
        for (double lon : {0.0, 73.0, -150.0}) {
            SCOPED_TRACE(testing::Message() << lat << " " << lon);
            const GeomagneticField at = calcGeomagneticField({lon, lat}, 1000.0, 2026.0);
            // copysign moves the latitude towards the equator at either pole: 90 becomes 89.999999
            // and -90 becomes -89.999999. Subtracting a plain 1e-6 would leave the valid range in
            // the south.
            const GeomagneticField near = calcGeomagneticField({lon, lat - std::copysign(1e-6, lat)}, 1000.0, 2026.0);
            EXPECT_NEAR(at.north, near.north, 0.05);
            EXPECT_NEAR(at.east, near.east, 0.05);
            EXPECT_NEAR(at.down, near.down, 0.05);
            // This call uses the clock's 2025, not the 2026 used above, so the angle is checked
            // for being finite and is not compared with the field.
            const double v = calcMagneticVariation(createMagTransform({lon, lat}, 1000.0));
            EXPECT_TRUE(std::isfinite(v));
        }
    }
}

TEST_F(MagneticModelTest, NotANumberInGivesNotANumberOut) {
    // Loads the model with an ordinary position first, so that the call with NaN tests the
    // calculation and not the loading.
    firstCallOutput();
    const Matrix<3, 3, double> r = createMagTransform({std::nan(""), 47.0}, 0.0);
    EXPECT_TRUE(std::isnan(calcMagneticVariation(r)));
}

TEST_F(MagneticModelTest, TwoThreadsAtTheFirstCallLoadOnce) {
    double v1 = 0, v2 = 0;
    // The capture opens before the threads start and closes after both are joined, so it holds the
    // output of both. One line in it means one load. The joins also make it sound to read v1 and
    // v2 here, each of which was written by a different thread.
    testing::internal::CaptureStdout();
    std::thread t1([&] { v1 = calcMagneticVariation(createMagTransform({10, 47}, 0.0)); });
    std::thread t2([&] { v2 = calcMagneticVariation(createMagTransform({10, 47}, 0.0)); });
    t1.join();
    t2.join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "decimalYear: 2025\n");
    // Compared exactly: the same position and date through the same loaded model must give
    // identical results, whichever thread came first.
    EXPECT_EQ(v1, v2);
}
