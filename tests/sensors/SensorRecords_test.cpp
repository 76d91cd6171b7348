// The record contract, the record factories and the records of the scalar, vector, attitude,
// GNSS, raw inertial and localizer/glideslope types.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "sensors/ISensorDataFactory.h"
#include "fusion/RecordBytes.h"
#include "fusion/SensorData.h"
#include "sensors/SensorManager.h"
#include "common/timing.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the bytes out of the record, so the result stays comparable after the record changes, is
// serialized again or is destroyed. serialize must set length to zero or more, because it marks
// the end of the copied range.
Bytes serialized(ISensorData& record) {
    int length = -1;
    const auto* bytes = static_cast<const unsigned char*>(record.serialize(&length));
    return Bytes(bytes, bytes + length);
}

// Builds an expected form field by field, little-endian, in the order of the field tables.
class FormBuilder {
public:
    // The numeric appenders copy the value's bytes as they lie in memory, without alignment
    // padding between fields. The forms therefore come out little-endian only on a little-endian
    // host.
    FormBuilder& i32(int32_t v) { return raw(&v, 4); }
    FormBuilder& u32(uint32_t v) { return raw(&v, 4); }
    FormBuilder& f32(float v) { return raw(&v, 4); }
    FormBuilder& f64(double v) { return raw(&v, 8); }
    FormBuilder& u8(uint8_t v) { return raw(&v, 1); }
    // Appends the characters alone, with no length and no terminator. A form that needs a length
    // has to write it first, as sampleRawForm does with i32(30).
    FormBuilder& text(const std::string& s) { return raw(s.data(), s.size()); }
    // Writes a 3x3 identity matrix as nine doubles, 72 bytes. The indices divisible by 4 (0, 4 and
    // 8) are the diagonal.
    FormBuilder& identity() {
        for (int i = 0; i < 9; ++i) f64(i % 4 == 0 ? 1.0 : 0.0);
        return *this;
    }
    // Appends a finished form as it is, without a length prefix. The raw record's form needs an
    // i32(128) before the GNSS form it embeds.
    FormBuilder& form(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // The bytes built so far. Reading this at the end of a chain on a temporary builder is fine
    // when the value is copied in the same expression, as the rows of goldenCases do.
    Bytes bytes;

private:
    FormBuilder& raw(const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), c, c + n);
        return *this;
    }
};

// Gives expected bytes literally, so rows that use it check the layout independently of
// FormBuilder and of the host's byte order. Each value is cut to its low eight bits.
Bytes hex(std::initializer_list<unsigned> values) {
    Bytes b;
    for (unsigned v : values) b.push_back(static_cast<unsigned char>(v));
    return b;
}

// The default GNSS form: four times -1, 0, -1.0, -1.0, 0, -1, -1.0, 1, three times -1.0, 0, three
// times -1, -1.0, -1.0, -9999.0 and eight zero bytes.
Bytes defaultGpsForm() {
    FormBuilder f;
    // Order of the fields: hour, minute, second, millisecond, timeStamp, latitude, longitude,
    // fixQuality, satellites, altitude, fixType. They take 56 bytes.
    f.i32(-1).i32(-1).i32(-1).i32(-1).u32(0).f64(-1.0).f64(-1.0).i32(0).i32(-1).f64(-1.0).i32(1);
    // Continues with pdop, hdop, vdop, status, day, month, year, groundSpeed, groundTrack and
    // magneticVariation, which ends at byte 120. Only the last one uses -9999.0 as its default,
    // since -1.0 is a possible variation.
    f.f64(-1.0).f64(-1.0).f64(-1.0).i32(0).i32(-1).i32(-1).i32(-1).f64(-1.0).f64(-1.0).f64(-9999.0);
    for (int i = 0; i < 8; ++i) f.u8(0);
    return f.bytes;
}

// A record in which nearly every field has its own value, so two swapped fields change the form.
// Some flags are false although their values are set, which shows that values are written whatever
// the flags say.
GPS_Data sampleGps() {
    GPS_Data g;
    g.hour = 13;
    g.minute = 42;
    g.second = 7;
    g.millisecond = 250;
    // Agrees with the time of day above: 13 h 42 min 7 s is 49327 seconds, and with the 250 ms
    // that makes 49327250.
    g.timeStamp = 49327250;
    g.latitude = 47.2581;
    g.longitude = 11.3437;
    g.fixQuality = 2;
    g.satellites = 9;
    g.altitude = 578.5;
    g.fixType = 3;
    g.pdop = 1.5;
    g.hdop = 0.9;
    g.vdop = 1.2;
    g.status = 1;
    g.day = 17;
    g.month = 12;
    g.year = 26;
    g.groundSpeed = 96.5;
    g.groundTrack = 271.25;
    g.magneticVariation = 4.5;
    g.timeAvail = true;
    g.positionAvail = true;
    g.altitudeAvail = false;
    g.dopAvail = true;
    g.dateAvail = true;
    g.speedAvail = false;
    g.trackAvail = true;
    g.magVarAvail = true;
    return g;
}

// Spells the values of sampleGps out again instead of reading them from the record, so both
// functions have to be changed together.
Bytes sampleGpsForm() {
    FormBuilder f;
    f.i32(13).i32(42).i32(7).i32(250).u32(49327250).f64(47.2581).f64(11.3437).i32(2).i32(9).f64(578.5).i32(3);
    f.f64(1.5).f64(0.9).f64(1.2).i32(1).i32(17).i32(12).i32(26).f64(96.5).f64(271.25).f64(4.5);
    // The flags follow the order time, position, altitude, dilution of precision, date, speed,
    // track, magnetic variation. The zeros are altitude and speed.
    for (int flag : {1, 1, 0, 1, 1, 0, 1, 1}) f.u8(static_cast<uint8_t>(flag));
    return f.bytes;
}

// A raw record with text, sensor vectors and matrices that differ from the defaults. As in
// sampleGps, a cleared flag (gyrAvail) stands beside non-zero values that still belong in the
// form.
Raw_Data sampleRaw() {
    Raw_Data r;
    r.gps = sampleGps();
    r.rawNMEA = "$GPGGA,134207.25,4715.486,N*4B";  // 30 bytes
    r.acc = {0.1, -9.81, 0.3};
    r.gyr = {0.01, 0.02, -0.03};
    r.mag = {21.5, -3.25, 40.0};
    r.accAvail = true;
    r.gyrAvail = false;
    r.magAvail = true;
    r.gpsAvail = true;
    // Nine different elements reveal a transposed matrix: the form must list them in the order of
    // the constructor's arguments, 0 to 8.
    r.m = Matrix3x3(0, 1, 2, 3, 4, 5, 6, 7, 8);
    r.delta = Matrix3x3(1, 0, 0, 0, 0.5, -0.5, 0, 0.5, 0.5);
    r.deltaT0 = 12.5;
    r.deltaT1 = 12.52;
    return r;
}

// Layout: GNSS length at 0, GNSS form at 4, text length at 132, text at 136, then a fixed tail of
// nine doubles, four flag bytes, two matrices and two doubles. The tail takes 72 + 4 + 144 + 16 =
// 236 bytes, so the whole is 372 bytes plus the text, here 402.
Bytes sampleRawForm() {
    FormBuilder f;
    f.i32(128).form(sampleGpsForm()).i32(30).text("$GPGGA,134207.25,4715.486,N*4B");
    f.f64(0.1).f64(-9.81).f64(0.3).f64(0.01).f64(0.02).f64(-0.03).f64(21.5).f64(-3.25).f64(40.0);
    f.u8(1).u8(0).u8(1).u8(1);
    for (double v : {0, 1, 2, 3, 4, 5, 6, 7, 8}) f.f64(v);
    for (double v : {1.0, 0.0, 0.0, 0.0, 0.5, -0.5, 0.0, 0.5, 0.5}) f.f64(v);
    f.f64(12.5).f64(12.52);
    return f.bytes;
}

// One row per form: a record (as its factory type would be made) and its expected bytes.
struct GoldenCase {
    std::string name;
    ISensorData::Type type;
    // Returns a new record on each call, and the caller owns it. The tests put it into a
    // unique_ptr at once.
    std::function<ISensorData*()> make;
    Bytes expected;
};

// Builds the table that the form tests share. A new row is picked up by all of them, so its record
// must also be one whose form a factory record of the same type can read back.
std::vector<GoldenCase> goldenCases() {
    // The lambda captures nothing and so converts to a plain function pointer. The row below
    // copies that pointer, which keeps it valid after this function has returned.
    Attitude_Data* (*attitudeWithReset)(int32_t, uint32_t) = [](int32_t reset, uint32_t time) {
        auto* a = new Attitude_Data(Matrix3x3(0.5, -0.25, 0.125, 1.0, 2.0, 3.0, -1.0, -2.0, -3.0));
        a->resetRequest = reset;
        a->timeStamp = time;
        return a;
    };
    // The rows need not follow the enum, and a type may appear more than once. Each row names its
    // own type, and the tests create factory records from that.
    return {
        {"GPS default", ISensorData::GPS, [] { return new GPS_Data(); }, defaultGpsForm()},
        {"GPS fix", ISensorData::GPS, [] { return new GPS_Data(sampleGps()); }, sampleGpsForm()},
        {"Attitude default", ISensorData::ATTITUDE, [] { return new Attitude_Data(); },
         FormBuilder().identity().i32(0).u32(0).bytes},
        // A request the program does not know is carried unchanged.
        {"Attitude reset 7", ISensorData::ATTITUDE, [attitudeWithReset] { return attitudeWithReset(7, 99000); },
         FormBuilder()
             .f64(0.5)
             .f64(-0.25)
             .f64(0.125)
             .f64(1)
             .f64(2)
             .f64(3)
             .f64(-1)
             .f64(-2)
             .f64(-3)
             .i32(7)
             .u32(99000)
             .bytes},
        {"Heading", ISensorData::HEADING, [] { return new Heading_Data(271.5, 1234); },
         FormBuilder().f64(271.5).u32(1234).bytes},
        {"Acceleration", ISensorData::ACCELERATION,
         [] {
             auto* a = new Acceleration_Data(0.5, -9.81, 1.25);
             // All 32 bits set, the largest time stamp, would show any narrowing or sign change on
             // the way through the form.
             a->timeStamp = 0xFFFFFFFFu;
             return a;
         },
         FormBuilder().f64(0.5).f64(-9.81).f64(1.25).u32(0xFFFFFFFFu).bytes},
        {"Position default", ISensorData::POSITION, [] { return new Position_Data(); },
         FormBuilder().f64(-10.0).f64(-10.0).u32(0).bytes},
        {"Position", ISensorData::POSITION, [] { return new Position_Data(11.3437, 47.2581, 77); },
         FormBuilder().f64(11.3437).f64(47.2581).u32(77).bytes},
        // 400.0 and 0, as IEEE 754 double and uint32 little-endian.
        {"Altitude default", ISensorData::ALTITUDE, [] { return new Altitude_Data(); },
         hex({0, 0, 0, 0, 0, 0, 0x79, 0x40, 0, 0, 0, 0})},
        {"GroundSpeed", ISensorData::GROUND_SPEED, [] { return new GroundSpeed_Data(96.5, 5); },
         FormBuilder().f64(96.5).u32(5).bytes},
        {"VerticalSpeed", ISensorData::VERTICAL_SPEED, [] { return new VerticalSpeed_Data(-2.5, 6); },
         FormBuilder().f64(-2.5).u32(6).bytes},
        {"TurnRate", ISensorData::TURN_RATE, [] { return new TurnRate_Data(3.0, 7); },
         FormBuilder().f64(3.0).u32(7).bytes},
        // -1.0 and 0.
        {"AirSpeed default", ISensorData::AIR_SPEED, [] { return new AirSpeed_Data(); },
         hex({0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 0, 0, 0, 0})},
        {"InsidePressure", ISensorData::INSIDE_PRESSURE, [] { return new Pressure_Data(1013.25, true, 8); },
         FormBuilder().f64(1013.25).u32(8).bytes},
        {"OutsidePressure", ISensorData::OUTSIDE_PRESSURE, [] { return new Pressure_Data(850.0, false, 9); },
         FormBuilder().f64(850.0).u32(9).bytes},
        {"InsideTemperature", ISensorData::INSIDE_TEMPERATURE, [] { return new Temperature_Data(21.5, true, 10); },
         FormBuilder().f64(21.5).u32(10).bytes},
        {"OutsideTemperature", ISensorData::OUTSIDE_TEMPERATURE, [] { return new Temperature_Data(-300.0, false, 11); },
         FormBuilder().f64(-300.0).u32(11).bytes},
        {"Raw default", ISensorData::RAW, [] { return new Raw_Data(); },
         FormBuilder()
             .i32(128)
             .form(defaultGpsForm())
             .i32(0)
             .form(Bytes(76, 0))
             .identity()
             .identity()
             .f64(0)
             .f64(0)
             .bytes},
        {"Raw with text", ISensorData::RAW, [] { return new Raw_Data(sampleRaw()); }, sampleRawForm()},
        // 0.5f and 0.25f.
        {"Localizer", ISensorData::LOCALIZER,
         [] {
             // The constructor flag selects the type: true gives LOCALIZER and false GLIDESLOPE.
             // The form holds just the two amplitudes, eight bytes, with neither the flag nor a
             // time stamp.
             auto* l = new LocGs_Data(true);
             l->amplitude90Hz = 0.5f;
             l->amplitude150Hz = 0.25f;
             return l;
         },
         hex({0, 0, 0, 0x3F, 0, 0, 0x80, 0x3E})},
        {"Glideslope", ISensorData::GLIDESLOPE,
         [] {
             auto* l = new LocGs_Data(false);
             // amplitude150Hz is left at its default, which the expected form gives as 0.0f.
             l->amplitude90Hz = 1.24f;
             return l;
         },
         FormBuilder().f32(1.24f).f32(0.0f).bytes},
        {"AngleOfAttack default", ISensorData::ANGLE_OF_ATTACK, [] { return new AngleOfAttack_Data(); },
         FormBuilder().f32(0.0f).f32(1.0f).u32(0).u8(1).bytes},
        {"AngleOfAttack degrees", ISensorData::ANGLE_OF_ATTACK,
         [] { return new AngleOfAttack_Data(4.5f, 18.0f, AngleOfAttack_Data::DEGREES, 12); },
         FormBuilder().f32(4.5f).f32(18.0f).u32(12).u8(0).bytes},
        // Both headings the quiet NaN 0x7FC00000.
        {"ExtendedHeading default", ISensorData::EXTENDED_HEADING, [] { return new ExtendedHeading_Data(); },
         hex({0, 0, 0xC0, 0x7F, 0, 0, 0xC0, 0x7F, 0, 0, 0, 0})},
        {"ExtendedHeading", ISensorData::EXTENDED_HEADING, [] { return new ExtendedHeading_Data(90.5f, 86.0f, 13); },
         FormBuilder().f32(90.5f).f32(86.0f).u32(13).bytes},
    };
}

class SensorRecords : public ::testing::Test {
protected:
    // The limit on problem reports outlives a single test, so it is reset first. Otherwise a
    // message printed by an earlier test could silence one that this test expects.
    void SetUp() override {
        resetRecordProblemReports();
        registerSensorDataFactories(&manager);
    }
    // Takes ownership of the record the manager makes. The pointer is null when the manager has no
    // factory for the type, so tests that loop over types assert before using it.
    std::unique_ptr<ISensorData> create(ISensorData::Type type) {
        return std::unique_ptr<ISensorData>(manager.createSensorData(type));
    }

    // googletest builds a new fixture for each test, so every test starts with its own manager and
    // freshly registered factories.
    SensorManager manager{nullptr};
};

TEST_F(SensorRecords, FormsMatchTheFieldTables) {
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ISensorData> record(c.make());
        // For pressure, temperature and localizer/glideslope records this also checks that the
        // constructor flag leads to the right type.
        EXPECT_EQ(record->getType(), c.type);
        EXPECT_EQ(serialized(*record), c.expected);
    }
    // The lengths named in the type table.
    EXPECT_EQ(defaultGpsForm().size(), 128u);
    const Bytes raw = sampleRawForm();
    // An ASSERT, because the next check reads up to byte 166 and must not run on a shorter form.
    ASSERT_EQ(raw.size(), 402u);
    // The text starts after the GNSS length, the GNSS form and the text length, 4 + 128 + 4 = 136,
    // and its 30 bytes end at 166.
    EXPECT_EQ(std::string(raw.begin() + 136, raw.begin() + 166), sampleRaw().rawNMEA);
}

TEST_F(SensorRecords, FormsReadBackIntoFactoryRecordsByteForByte) {
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ISensorData> fresh = create(c.type);
        // The form does not say everything about a record. A pressure form is 8 + 4 = 12 bytes
        // without the inside flag, so that flag can come only from the factory that made the
        // record.
        fresh->deserialize(c.expected.data(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(fresh->getType(), c.type);  // the flag types keep their factory's type
        EXPECT_EQ(serialized(*fresh), c.expected);
    }
}

// Every registered type, including those whose records live elsewhere: serialize, read into a
// factory-made record, serialize again.
TEST_F(SensorRecords, EveryRegisteredTypeRoundTrips) {
    // Walks the enum values as integers, which requires them to run from 0 to TYPE_COUNT - 1
    // without gaps.
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        SCOPED_TRACE(t);
        const auto type = static_cast<ISensorData::Type>(t);
        std::unique_ptr<ISensorData> source = create(type);
        // Stops the test at a type without a factory, since the next line would dereference a null
        // pointer.
        ASSERT_NE(source, nullptr);
        const Bytes form = serialized(*source);
        std::unique_ptr<ISensorData> copy = create(type);
        copy->deserialize(form.data(), static_cast<int>(form.size()));
        // Compares forms instead of fields, so the test needs no knowledge of the individual
        // record classes. The exact layouts are pinned by the golden cases.
        EXPECT_EQ(serialized(*copy), form);
        EXPECT_EQ(copy->getType(), type);
    }
}

TEST_F(SensorRecords, EveryTypeYieldsARecordOfItsClassAndName) {
    struct Expected {
        // A reference, because type_info cannot be copied. The objects that typeid refers to live
        // until the program ends.
        const std::type_info& recordClass;
        std::string name;
    };
    // Indexed by the enum value, so the rows must stay in enum order. Types that share a class,
    // such as the two pressures, differ only in name.
    const std::vector<Expected> expected = {
        {typeid(GPS_Data), "GPS"},
        {typeid(Attitude_Data), "Attitude"},
        {typeid(Heading_Data), "Heading"},
        {typeid(Acceleration_Data), "Acceleration"},
        {typeid(Position_Data), "Position"},
        {typeid(Altitude_Data), "Altitude"},
        {typeid(GroundSpeed_Data), "GroundSpeed"},
        {typeid(VerticalSpeed_Data), "VerticalSpeed"},
        {typeid(TurnRate_Data), "TurnRate"},
        {typeid(AirSpeed_Data), "AirSpeed"},
        {typeid(Pressure_Data), "InsidePressure"},
        {typeid(Pressure_Data), "OutsidePressure"},
        {typeid(Temperature_Data), "InsideTemperature"},
        {typeid(Temperature_Data), "OutsideTemperature"},
        {typeid(Raw_Data), "Raw"},
        {typeid(Traffic_Data), "Traffic"},
        {typeid(LocGs_Data), "Localizer"},
        {typeid(LocGs_Data), "Glideslope"},
        {typeid(UATUplink_Data), "UAT Uplink"},
        {typeid(AngleOfAttack_Data), "Angle of Attack"},
        {typeid(ExtendedHeading_Data), "True and Magnetic Heading"},
        {typeid(Engine_Data), "Engine Data"},
        {typeid(Wideband_Data), "Wideband Data"},
    };
    // Guards the indexing below: a type added to the enum without a row here stops the test
    // instead of reading past the end of the vector.
    ASSERT_EQ(expected.size(), static_cast<size_t>(ISensorData::TYPE_COUNT));
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        SCOPED_TRACE(expected[t].name);
        const auto type = static_cast<ISensorData::Type>(t);
        ASSERT_NE(manager.getSensorDataFactory(type), nullptr);
        EXPECT_EQ(manager.getSensorDataFactory(type)->getName(), expected[t].name);
        std::unique_ptr<ISensorData> record = create(type);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->getType(), type);
        // typeid applied to a reference to a polymorphic class gives the class of the actual
        // object, not ISensorData.
        const ISensorData& made = *record;
        EXPECT_TRUE(typeid(made) == expected[t].recordClass) << typeid(made).name();
    }
}

TEST_F(SensorRecords, FactoryRecordsHoldZeroWhileDefaultRecordsHoldNotAvailable) {
    std::unique_ptr<ISensorData> pressure = create(ISensorData::OUTSIDE_PRESSURE);
    // A cast to a reference throws std::bad_cast when the factory made another class, so the test
    // fails instead of reading a wrong object.
    const auto& p = dynamic_cast<const Pressure_Data&>(*pressure);
    EXPECT_EQ(p.pressure, 0.0);
    EXPECT_EQ(p.timeStamp, 0u);
    EXPECT_FALSE(p.inside);

    std::unique_ptr<ISensorData> temperature = create(ISensorData::INSIDE_TEMPERATURE);
    const auto& t = dynamic_cast<const Temperature_Data&>(*temperature);
    EXPECT_EQ(t.temperature, 0.0);
    EXPECT_EQ(t.timeStamp, 0u);
    EXPECT_TRUE(t.inside);

    // The same classes built directly start at -300.0, the value for not available. Code that
    // takes a record from a factory cannot rely on finding that marker in it.
    EXPECT_EQ(Pressure_Data().pressure, -300.0);
    EXPECT_EQ(Temperature_Data().temperature, -300.0);
}

TEST(SensorRecordFactories, MissingOrOutOfRangeTypeGivesNoRecord) {
    SensorManager manager(nullptr);
    // This test does not use the fixture, so no factory is registered and even a valid type gives
    // null.
    EXPECT_EQ(manager.createSensorData(ISensorData::GPS), nullptr);
    // Refused and freed: the leak checker would report it otherwise.
    manager.addSensorDataFactory(static_cast<ISensorData::Type>(23), new PressureFactory(true));
    // The table of the test above has 23 rows, so valid types are 0 to 22. The value 23 just above
    // and -1 here are the nearest ones outside on either side.
    manager.addSensorDataFactory(static_cast<ISensorData::Type>(-1), new PressureFactory(true));
    EXPECT_EQ(manager.getSensorDataFactory(static_cast<ISensorData::Type>(23)), nullptr);
    EXPECT_EQ(manager.createSensorData(static_cast<ISensorData::Type>(-1)), nullptr);
}

TEST_F(SensorRecords, FixedSizeRecordsKeepTheirFormInPlace) {
    for (const GoldenCase& c : goldenCases()) {
        // The raw record is left out because its text makes the length vary and its buffer can be
        // replaced when it grows.
        if (c.type == ISensorData::RAW) continue;
        SCOPED_TRACE(c.name);
        std::unique_ptr<ISensorData> record(c.make());
        int first = 0, second = 0;
        const void* a = record->serialize(&first);
        const void* b = record->serialize(&second);
        // Equal addresses mean that the second call wrote into the same storage. A caller who
        // keeps the pointer therefore sees it overwritten by the next serialize and must copy the
        // bytes to preserve them.
        EXPECT_EQ(a, b);
        EXPECT_EQ(first, second);
    }
}

// A form shorter than the record's is refused and the record keeps every value; a longer one is
// read as its first bytes.
TEST_F(SensorRecords, ShortFormsAreRefusedAndLongFormsReadTheirFirstBytes) {
    // Keeps the refusal messages out of the test output. The text is fetched at the end only to
    // finish the capture and is dropped.
    testing::internal::CaptureStdout();
    for (const GoldenCase& c : goldenCases()) {
        // Raw forms have inner lengths and rules of their own, which the raw record tests below
        // cover.
        if (c.type == ISensorData::RAW) continue;
        SCOPED_TRACE(c.name);
        std::unique_ptr<ISensorData> record = create(c.type);
        const Bytes before = serialized(*record);
        const int size = static_cast<int>(c.expected.size());
        // An empty form, a single byte and one byte too few. For the 12-byte altitude form these
        // are 0, 1 and 11.
        for (int length : {0, 1, size - 1}) {
            record->deserialize(c.expected.data(), length);
            EXPECT_EQ(serialized(*record), before) << length;
        }
        // The length is right here, so only a check of the pointer itself can refuse the form.
        record->deserialize(nullptr, size);
        EXPECT_EQ(serialized(*record), before);

        Bytes longer = c.expected;
        // Three extra bytes that belong to no field. The record must then equal the form without
        // them.
        longer.insert(longer.end(), {0xAB, 0xCD, 0xEF});
        record->deserialize(longer.data(), static_cast<int>(longer.size()));
        EXPECT_EQ(serialized(*record), c.expected);
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(SensorRecords, RefusalsAreReportedAtMostOnceEveryTenSeconds) {
    ManualClock clock(1000000);
    // Makes the report limit read the manual clock while this object exists, so ten seconds can
    // pass without waiting.
    ScopedClock scoped(clock);
    Altitude_Data altitude;
    // Just four bytes exist, so the length has to be checked before the 12 bytes of an altitude
    // form are read.
    const unsigned char bytes[4] = {};

    testing::internal::CaptureStdout();
    // All five calls happen at the same clock time: the first is reported and the other four are
    // only counted.
    for (int i = 0; i < 5; ++i) altitude.deserialize(bytes, 4);
    // Still inside the ten seconds, so the next refusal stays silent and raises the count to five.
    clock.advanceSecs(9.5);
    altitude.deserialize(bytes, 4);
    const std::string quiet = testing::internal::GetCapturedStdout();
    EXPECT_EQ(quiet, "Altitude_Data: serialized form of 4 bytes is shorter than 12, ignored\n");

    testing::internal::CaptureStdout();
    // Now 10.5 seconds after the printed report, though only one second after the last refusal.
    // The quiet time runs from the last report, so steady refusals cannot postpone it for ever.
    clock.advanceSecs(1.0);
    altitude.deserialize(bytes, 4);
    Heading_Data().deserialize(bytes, 3);  // another record has its own allowance
    const std::string later = testing::internal::GetCapturedStdout();
    EXPECT_EQ(later,
              "Altitude_Data: serialized form of 4 bytes is shorter than 12, ignored (5 more since the last report)\n"
              "Heading_Data: serialized form of 3 bytes is shorter than 12, ignored\n");
    EXPECT_EQ(altitude.altitude, 400.0);
}

TEST_F(SensorRecords, FlagBytesOtherThanZeroReadAsSet) {
    Bytes form = defaultGpsForm();
    // The eight flags are bytes 120 to 127 of the form: 120 is timeAvail and 127 magVarAvail. Byte
    // 121, positionAvail, stays zero as the counterexample.
    form[120] = 2;
    form[127] = 0xFF;
    GPS_Data gps;
    gps.deserialize(form.data(), static_cast<int>(form.size()));
    EXPECT_TRUE(gps.timeAvail);
    EXPECT_TRUE(gps.magVarAvail);
    EXPECT_FALSE(gps.positionAvail);

    // A unit byte other than 0 and 1 is carried and shown as parts.
    Bytes aoa = FormBuilder().f32(3.0f).f32(20.0f).u32(1).u8(7).bytes;
    // The unit is the last of the 13 bytes. It has to be kept as read and not reduced to 0 or 1,
    // or the form written back would differ.
    AngleOfAttack_Data angle;
    angle.deserialize(aoa.data(), static_cast<int>(aoa.size()));
    EXPECT_EQ(serialized(angle), aoa);
    testing::internal::CaptureStdout();
    angle.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "AngleOfAttack: 3 parts maxAngle: 20 parts  timeStamp: 1\n");
}

// Raw record

TEST_F(SensorRecords, RawLengthErrorKeepsTheRecord) {
    Raw_Data raw = sampleRaw();
    const Bytes before = serialized(raw);
    Raw_Data defaults;
    const Bytes defaultForm = serialized(defaults);

    testing::internal::CaptureStdout();
    // The full form is 372 bytes, but only 100 are announced. That leaves 96 for a GNSS form whose
    // length field says 128, and those two numbers appear in the message.
    raw.deserialize(defaultForm.data(), 100);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Length error len: 100 length: 128\n");
    EXPECT_EQ(serialized(raw), before);

    Bytes negative = defaultForm;
    const int32_t minusOne = -1;
    // Overwrites the GNSS length at the start of the form. memcpy writes the integer without
    // regard to alignment.
    std::memcpy(negative.data(), &minusOne, 4);
    testing::internal::CaptureStdout();
    raw.deserialize(negative.data(), static_cast<int>(negative.size()));
    // This test runs without a manual clock, so the expectation holds as long as both refusals
    // fall within ten real seconds.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // same message kind: within its quiet time
    EXPECT_EQ(serialized(raw), before);
}

TEST_F(SensorRecords, RawFormsThatDoNotHoldTheirPartsAreRefused) {
    const Bytes good = sampleRawForm();
    // Returns a copy of the good form with one integer replaced. Offset 0 is the GNSS length and
    // offset 132 the text length, and each call leaves the good form untouched.
    auto withInt = [&](size_t offset, int32_t value) {
        Bytes b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    struct Case {
        std::string name;
        Bytes form;
        // The length passed to deserialize, separate from the size of form. In the cut cases the
        // bytes behind it still exist, so reading too far shows up as a changed record or not at
        // all.
        int length;
    };
    // A text length of 31 is too large by one: 136 + 31 + 236 = 403 bytes are needed and 402 are
    // there. With INT32_MAX, adding any offset in a 32-bit int would overflow, so the check must
    // not be done that way.
    const std::vector<Case> cases = {
        {"no GNSS length", good, 3},
        {"cut inside the GNSS form", good, 100},
        {"cut before the text length", good, 133},
        {"cut inside the text", good, 150},
        {"cut inside the fixed tail", good, 401},
        {"GNSS form shorter than 128", withInt(0, 120), static_cast<int>(good.size())},
        {"huge GNSS length", withInt(0, INT32_MAX), static_cast<int>(good.size())},
        {"text running past the end", withInt(132, 31), static_cast<int>(good.size())},
        {"huge text length", withInt(132, INT32_MAX), static_cast<int>(good.size())},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Raw_Data raw;
        // Differs from both the default and the text in the forms, so a refused form that was
        // applied in part would be noticed.
        raw.rawNMEA = "kept";
        const Bytes before = serialized(raw);
        raw.deserialize(c.form.data(), c.length);
        EXPECT_EQ(serialized(raw), before);
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(SensorRecords, RawNegativeTextLengthGivesAnEmptyText) {
    Raw_Data source = sampleRaw();
    // With an empty text the fixed tail starts right at 136, which is where a reader that takes
    // the negative length as zero continues.
    source.rawNMEA.clear();
    Bytes form = serialized(source);
    const int32_t minusFive = -5;
    std::memcpy(form.data() + 132, &minusFive, 4);

    Raw_Data raw;
    raw.rawNMEA = "old text";
    raw.deserialize(form.data(), static_cast<int>(form.size()));
    EXPECT_EQ(raw.rawNMEA, "");
    // deltaT1 is the last field of the form and mag lies near the start of the tail. Both are
    // right only if the negative length did not move the read position.
    EXPECT_EQ(raw.deltaT1, 12.52);
    EXPECT_EQ(raw.mag.Z, 40.0);
}

TEST_F(SensorRecords, RawBufferGrowsOnlyWhenTooSmallAndCopiesKeepItsCapacity) {
    Raw_Data raw;
    EXPECT_EQ(raw.getBufferCapacity(), 1024);
    // The form needs 372 bytes besides the text, so 2000 characters make 2372. That exceeds the
    // initial 1024, and the buffer grows to exactly the size needed.
    raw.rawNMEA.assign(2000, 'x');
    int length = 0;
    const void* first = raw.serialize(&length);
    EXPECT_EQ(length, 2372);
    EXPECT_EQ(raw.getBufferCapacity(), 2372);
    // Same length again: the buffer is reused, not replaced.
    EXPECT_EQ(raw.serialize(&length), first);
    raw.rawNMEA.assign(10, 'y');
    // The shorter form of 372 + 10 = 382 bytes goes into the large buffer, which is neither
    // replaced nor shrunk.
    EXPECT_EQ(raw.serialize(&length), first);
    EXPECT_EQ(length, 382);

    Raw_Data copy(raw);
    // A copy takes over the capacity of 2372, not the 382 bytes in use or the initial 1024.
    EXPECT_EQ(copy.getBufferCapacity(), 2372);
    Raw_Data assigned;
    assigned = raw;
    EXPECT_EQ(assigned.getBufferCapacity(), 2372);
    EXPECT_EQ(serialized(assigned), serialized(raw));
    // Assigning through a reference avoids the warning some compilers give for a plain
    // self-assignment. An operator that released its buffer before copying would fail here.
    const Raw_Data& self = assigned;
    assigned = self;  // self-assignment changes nothing
    EXPECT_EQ(serialized(assigned), serialized(raw));
}

// GNSS display texts

TEST(GpsText, DegreesAndCutMinutes) {
    struct Case {
        bool latitude;
        double value;
        std::wstring text;
    };
    // Minutes are cut, not rounded: 0.123456 degrees is 7.40736 minutes and gives 7.407. The
    // expected texts keep at most five characters for the minutes, hence two decimals in 51.90.
    // The sign only picks the letter, and zero counts as north.
    const std::vector<Case> cases = {
        {true, 48.5, L"48\u00b0 30' N"},
        {true, -33.8651, L"33\u00b0 51.90' S"},  // 51.906 minutes, cut
        {false, 8.123456, L"8\u00b0 7.407' E"},
        {true, 0.0, L"0\u00b0 0' N"},
        {false, -0.5, L"0\u00b0 30' W"},
        {false, -179.75, L"179\u00b0 45' W"},
        // Within a millionth of a degree of a whole degree: the whole degree.
        {true, 48.9999999, L"49\u00b0 0' N"},
        {true, 48.0000001, L"48\u00b0 0' N"},
        {false, -7.9999999, L"8\u00b0 0' W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        GPS_Data gps;
        gps.latitude = c.value;
        gps.longitude = c.value;
        // Both coordinates hold the same value, and the row's flag decides which of the two texts
        // is compared.
        EXPECT_EQ(c.latitude ? gps.calcLatitudeString() : gps.calcLongitudeString(), c.text);
    }
}

TEST(GpsText, DebugText) {
    const std::string defaults = GPS_Data().toString();
    // Compares just the first line, including its line break. If there were no line break, npos +
    // 1 would wrap to 0, and the empty string would fail the comparison.
    EXPECT_EQ(defaults.substr(0, defaults.find('\n') + 1),
              "Available Data: Time:0 Position:0 Altitude:0 DilutionOfPrecision:0 Date:0 Speed:0 GroundTrack:0 "
              "MagneticVariation:0\n");
    const std::string text = sampleGps().toString();
    // Values are printed even where their flag is 0, as altitude and speed show. Time parts are
    // not padded (13:42:7), and most doubles have six decimals.
    EXPECT_EQ(text,
              "Available Data: Time:1 Position:1 Altitude:0 DilutionOfPrecision:1 Date:1 Speed:0 GroundTrack:1 "
              "MagneticVariation:1\n"
              "Time (UTC): 13:42:7  Milliseconds: 250\n"
              "timeStamp: 49327250\n"
              "Date: 17.12.26\n"
              "Latitude: 47\u00b0 15.48' N (47.258100\u00b0) Longitude: 11\u00b0 20.62' E (11.343700\u00b0)\n"
              "Fix Quality: 2\n"
              "#Satellites: 9\n"
              "Altitude: 578.500000 meters\n"
              "Fix Type: 3\n"
              "PDOP: 1.500000 HDOP: 0.900000 VDOP: 1.200000\n"
              "Position/Velocity/Track Status: 1\n"
              "GroundSpeed: 96.500000 knots\n"
              "GroundTrack: 271.250000\u00b0\n"
              "Magnetic Variation: 4.500000\u00b0");
}

TEST(SensorRecordText, PrintTexts) {
    struct Case {
        std::function<ISensorData*()> make;
        std::string text;
    };
    // The expected texts pin two number styles: some records print six decimals, others the short
    // form such as 96.5. The vertical speed row shows its time stamp as a signed number, so
    // 0xFFFFFFFF appears as -1.
    const std::vector<Case> cases = {
        {[] { return new Heading_Data(271.5, 12); }, "Heading: 271.5\u00b0  timeStamp: 12\n"},
        {[] { return new Altitude_Data(); }, "Altitude: 400meters above MSL   timeStamp: 0\n"},
        {[] { return new GroundSpeed_Data(96.5, 3); }, "GroundSpeed: 96.5Knots  timeStamp: 3\n"},
        {[] { return new VerticalSpeed_Data(-2.5, 0xFFFFFFFFu); }, "Vertical Speed: -2.500000 m/s    timeStamp: -1\n"},
        {[] { return new TurnRate_Data(3.0, 4); }, "TurnRate: 3.000000 \u00b0/s    timeStamp: 4\n"},
        {[] { return new AirSpeed_Data(); }, "AirSpeed: -1.000000 Knots    timeStamp: 0\n"},
        {[] { return new Pressure_Data(1013.25, false, 5); }, "OutsidePressure: 1013.250000 mbars    timeStamp: 5\n"},
        {[] { return new Temperature_Data(21.5, true, 6); }, "InsideTemperature: 21.500000 \u00b0C    timeStamp: 6\n"},
        {[] { return new Acceleration_Data(0.5, -9.81, 1.25); },
         "Acceleration: X=0.5, Y=-9.81, Z=1.25  timeStamp: 0\n"},
        {[] { return new Position_Data(11.3437, 47.2581, 7); }, "Longitude: 11.3437 Latitude: 47.2581 timeStamp: 7\n"},
        {[] { return new AngleOfAttack_Data(); }, "AngleOfAttack: 0 parts maxAngle: 1 parts  timeStamp: 0\n"},
        {[] { return new AngleOfAttack_Data(4.5f, 18.0f, AngleOfAttack_Data::DEGREES, 8); },
         "AngleOfAttack: 4.5\u00b0 maxAngle: 18\u00b0  timeStamp: 8\n"},
        {[] { return new ExtendedHeading_Data(90.5f, 86.0f, 9); },
         "True Heading: 90.5\u00b0  Magnetic Heading: 86\u00b0  timeStamp: 9\n"},
        {[] {
             auto* a = new Attitude_Data();
             // An unknown request is printed as "No Reset", although the form carries the 7
             // unchanged. The printed text therefore does not prove that the field is zero.
             a->resetRequest = 7;
             a->timeStamp = 10;
             return a;
         },
         "/1, 0, 0\\\n|0, 1, 0|\n\\0, 0, 1/\n\ntimeStamp: 10\nNo Reset\n"},
        {[] {
             auto* a = new Attitude_Data();
             a->resetRequest = 2;
             return a;
         },
         "/1, 0, 0\\\n|0, 1, 0|\n\\0, 0, 1/\n\ntimeStamp: 0\nReset Installation Matrix\n"},
        {[] {
             // The flag chooses the word at the start of the text as well as the type: false
             // prints "Glideslope".
             auto* l = new LocGs_Data(false);
             l->amplitude90Hz = 0.5f;
             l->amplitude150Hz = 0.25f;
             return l;
         },
         "Glideslope data: amplitude90Hz: 0.500000, amplitude150Hz: 0.250000\n"},
        {[] { return new Raw_Data(); },
         "acc: 0, 0, 0\ngyr: 0, 0, 0\nmag: 0, 0, 0\naccAvail: 0,  gyrAvail: 0,  magAvail: 0\n"
         "m: \n/1, 0, 0\\\n|0, 1, 0|\n\\0, 0, 1/\n\ndelta: \n/1, 0, 0\\\n|0, 1, 0|\n\\0, 0, 1/\n\n"
         "deltaT0: 0 deltaT1: 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<ISensorData> record(c.make());
        // Starts a new capture for each row, so the text compared below comes from this record
        // alone.
        testing::internal::CaptureStdout();
        record->print();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
    }
}

}  // namespace
