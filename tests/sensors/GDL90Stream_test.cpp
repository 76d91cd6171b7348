// The GDL 90 frame builders of the test support, checked against the worked examples of the GDL 90
// interface document and by decoding what they build; then a scripted receiver stream played over
// loopback UDP into a GDL 90 sensor under a manual clock.
#include "GDL90Stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fusion/Acceleration_Data.h"
#include "fusion/AirSpeed_Data.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/ExtendedHeading_Data.h"
#include "GDL90Decode.h"
#include "sensors/GDL90Parser.h"
#include "sensors/GDL90Sensor.h"
#include "sensors/GDL90SensorFactory.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "sensors/ISensorDataFactory.h"
#include "NetTestKit.h"
#include "fusion/Position_Data.h"
#include "fusion/Pressure_Data.h"
#include "sensors/SensorManager.h"
#include "fusion/Traffic_Data.h"
#include "fusion/TurnRate_Data.h"
#include "fusion/UATUplink_Data.h"
#include "fusion/VerticalSpeed_Data.h"
#include "common/timing.h"

namespace gdl90_stream_test {

namespace gs = gdl90stream;
using gs::Bytes;
using gdl90decode::decodeAll;
using gdl90decode::decodeOne;

namespace {

// Metres per foot. The decoded messages hold altitude in metres and vertical speed in metres per
// second, while the builders take feet and feet per minute, so the checks convert with this
// factor.
constexpr double kFeet = 0.3048;
// Degrees per radian. Angles in degrees are divided by it before they go to std::sin or std::cos.
constexpr double kDeg = 57.29577950560105;

// Difference of two angles in degrees, brought into [-180, 180).
double angleDiff(double a, double b) {
    // fmod keeps the sign of a - b and returns a value strictly between -360 and 360, so one
    // correction by a full turn is enough. For a = 0 and b = 359.9 it gives -359.9, which becomes
    // 0.1: two tracks on either side of north compare as close.
    double d = std::fmod(a - b, 360.0);
    if (d < -180) d += 360;
    if (d >= 180) d -= 360;
    return d;
}

}  // namespace

// ---------------------------------------------------------------- builders

// The two worked examples of the interface document, rebuilt from their values.
TEST(GDL90StreamBuilders, ReproduceTheInterfaceDocumentExamples) {
    gs::Heartbeat hb;
    hb.otherStatus2 = 0x40;
    // The time goes out low byte first, so 0xD0DB appears as DB D0 in the expected frame.
    hb.secondsSinceMidnight = 0xD0DB;
    // The two counts share 16 bits: the uplink count sits above the lower ten or so bits, 1 << 3 =
    // 0x08 in the first byte, and the basic and long count of 2 fills the second byte.
    hb.uplinkCount = 1;
    hb.basicAndLongCount = 2;
    EXPECT_EQ(hb.frame(), (Bytes{0x7E, 0x00, 0x81, 0x41, 0xDB, 0xD0, 0x08, 0x02, 0xB3, 0x8B, 0x7E}));

    // N825V, address 52642511 (octal), 44.90708 N 122.99488 W, 5000 ft, airborne, true track 45
    // degrees, 123 kt, climbing 64 ft/min, NIC 10, NACp 9, light aircraft.
    gs::Traffic t;
    // The leading zero makes this an octal literal. Its value is 0xAB4549, the three bytes that
    // follow the address type in the expected message; without the zero the address would be a
    // different number.
    t.address = 052642511;
    t.latitude = 44.90708;
    t.longitude = -122.99488;
    // Altitude is sent in 25 ft steps counted from -1000 ft: (5000 + 1000) / 25 = 240 = 0x0F0.
    // Those 12 bits share their second byte with the airborne and track type bits, which gives
    // 0x0F 0x09.
    t.pressureAltitudeFt = 5000;
    t.nic = 10;
    t.nacp = 9;
    t.groundSpeedKt = 123;
    t.verticalSpeedFpm = 64;
    // The track is one byte for a full turn: 45 * 256 / 360 = 32 = 0x20.
    t.trackDeg = 45;
    t.callSign = "N825V";
    // message() is the bare message, starting with its id 0x14. The flag bytes, the checksum and
    // the byte stuffing belong to frame(), so none of them appears here.
    EXPECT_EQ(t.message(), (Bytes{0x14, 0x00, 0xAB, 0x45, 0x49, 0x1F, 0xEF, 0x15, 0xA8, 0x89, 0x78, 0x0F, 0x09, 0xA9,
                                  0x07, 0xB0, 0x01, 0x20, 0x01, 0x4E, 0x38, 0x32, 0x35, 0x56, 0x20, 0x20, 0x20, 0x00}));
}

// The hand-built extension messages of the parser's tests, rebuilt from their values.
TEST(GDL90StreamBuilders, MatchTheParserTestsExtensionMessages) {
    gs::ForeFlightAhrs ff;
    // Angles travel in tenths of a degree: -10 becomes -100, or 0xFF9C. The pitch is left unset
    // and goes out as 0x7FFF, the unset true airspeed as 0xFFFF.
    ff.rollDeg = -10;
    ff.headingDeg = 90;
    // The magnetic flag is the top bit of the heading field: 90 degrees is 900 = 0x0384, and with
    // the flag it becomes 0x8384.
    ff.headingIsMagnetic = true;
    ff.indicatedAirspeedKt = 120;
    EXPECT_EQ(ff.message(), (Bytes{0x65, 0x01, 0xFF, 0x9C, 0x7F, 0xFF, 0x83, 0x84, 0x00, 0x78, 0xFF, 0xFF}));

    gs::StratuxAhrs sx;
    sx.rollDeg = 10;
    sx.pitchDeg = -5;
    sx.headingDeg = 270;
    // Slip is sent in hundredths, 0.5 as 50 = 0x0032, whereas the yaw rate and the g load below
    // are in tenths: -3 as -30 = 0xFFE2 and 1.1 as 11 = 0x000B.
    sx.slipSkid = 0.5;
    sx.yawRateDegS = -3;
    sx.gLoad = 1.1;
    sx.indicatedAirspeedKt = 95;
    // Pressure altitude is sent with 5000 ft added, so that low altitudes stay positive. Here
    // 4999.5 must round to 5000 = 0x1388; cutting off the fraction would give 0x1387.
    sx.pressureAltitudeFt = -0.5;
    sx.verticalSpeedFpm = 640;
    EXPECT_EQ(sx.message(), (Bytes{0x4C, 0x45, 0x01, 0x01, 0x00, 0x64, 0xFF, 0xCE, 0x0A, 0x8C, 0x00,
                                   0x32, 0xFF, 0xE2, 0x00, 0x0B, 0x00, 0x5F, 0x13, 0x88, 0x02, 0x80}));

    gs::StratuxHeartbeat sh;
    // The version sits above the two validity bits, both of which are set by default: (2 << 2) + 3
    // = 0x0B.
    sh.protocolVersion = 2;
    EXPECT_EQ(sh.message(), (Bytes{0xCC, 0x0B}));
}

TEST(GDL90StreamBuilders, HeartbeatAndStratuxHeartbeatDecode) {
    gs::Heartbeat hb;
    // 86399 is 0x1517F. The low 16 bits have their own field, and bit 16 travels in the second
    // status byte, so the decoder has to put the two together.
    hb.secondsSinceMidnight = 86399;  // past 16 bits
    hb.gpsPositionValid = false;
    auto h = decodeOne<HeartbeatGDL90Message>(hb.frame());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->secondsSinceMidnight, 86399u);
    // Clearing the position flag takes 0x80 out of the first status byte, which is 0x81 in the
    // worked example.
    EXPECT_EQ(h->statusByte1, 0x01);
    // Only the lowest bit is compared, because the same byte also carries bit 16 of the time,
    // which is set for this value.
    EXPECT_EQ(h->statusByte2 & 0x01, 0x01);

    gs::StratuxHeartbeat sh;
    sh.ahrsValid = false;
    sh.protocolVersion = 3;
    auto s = decodeOne<StratuxHeartbeatMessage>(sh.frame());
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isGPSValid);
    EXPECT_FALSE(s->isAHRSValid);
    EXPECT_EQ(s->protocolVersion, 3);
}

TEST(GDL90StreamBuilders, TrafficAndOwnshipDecodeToWhatWasSent) {
    // Gives each case a fresh, fully filled report, so a case states only what differs from it.
    auto full = [] {
        gs::Traffic t;
        t.addressType = 1;
        t.address = 0xA1B2C3;
        t.latitude = -33.9461;
        t.longitude = 151.1772;
        t.pressureAltitudeFt = 12350;
        t.nic = 8;
        t.nacp = 10;
        t.groundSpeedKt = 250;
        t.verticalSpeedFpm = -1280;
        t.trackDeg = 213.5;
        t.emitterCategory = 3;
        t.callSign = "QFA12";
        return t;
    };
    struct Case {
        const char* name;
        gs::Traffic sent;
    };
    std::vector<Case> cases;
    cases.push_back({"southern and eastern, descending", full()});
    {
        gs::Traffic t = full();
        // An unset optional must arrive as an unavailable value and not as zero; the checks below
        // compare each validity flag with has_value().
        t.pressureAltitudeFt.reset();
        t.groundSpeedKt.reset();
        t.verticalSpeedFpm.reset();
        t.alert = true;
        t.emergencyCode = 5;
        t.trackType = gs::Traffic::MagneticHeading;
        t.airborne = false;
        cases.push_back({"no altitude, speed or rate; alert on the ground", t});
    }
    {
        gs::Traffic t = full();
        t.latitude = 89.99;
        // About -4.7 steps of 180 / 2^23 degrees: a very small negative number, which comes out
        // near 360 or at a huge value if the sign of the 24 bits is lost.
        t.longitude = -0.0001;
        // The bottom of the altitude scale, encoded as step 0. It must still count as a valid
        // altitude.
        t.pressureAltitudeFt = -1000;
        t.verticalSpeedFpm = 64 * 510;  // the largest rate the field carries
        // Longer than the eight characters of the field; TOOLONGC is what arrives.
        t.callSign = "TOOLONGCALL";
        cases.push_back({"near the pole, just west of Greenwich, lowest altitude", t});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const gs::Traffic& s = c.sent;
        // The template argument names the message type expected from the frame. The result is
        // tested before it is used, and a failed ASSERT ends the whole test, not just this case.
        auto t = decodeOne<TrafficGDL90Message>(s.frame());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->trafficAlertStatus, s.alert);
        EXPECT_EQ(t->addressType, static_cast<int>(s.addressType));
        EXPECT_EQ(t->address, s.address);
        EXPECT_TRUE(t->posAvail);
        // Positions travel as 24-bit fractions of a half turn, so the decoded value can differ
        // from the one sent by up to a step.
        EXPECT_NEAR(t->pos.latitude, s.latitude, gs::kSemicircleStep);
        EXPECT_NEAR(t->pos.longitude, s.longitude, gs::kSemicircleStep);
        EXPECT_EQ(t->altitudeValid, s.pressureAltitudeFt.has_value());
        if (s.pressureAltitudeFt) {
            // Half of the 25 ft step. The decoded altitude is in metres and is brought back to
            // feet first.
            EXPECT_NEAR(t->pressureAltitude / kFeet, *s.pressureAltitudeFt, 12.5);
        }
        EXPECT_EQ(t->miscId, static_cast<int>(s.trackType));
        EXPECT_EQ(t->isAirborne, s.airborne);
        EXPECT_FALSE(t->isExtrapolated);
        EXPECT_EQ(t->navigationIntegrityCategory, static_cast<int>(s.nic));
        EXPECT_EQ(t->navigationAccuracyCategoryPosition, static_cast<int>(s.nacp));
        EXPECT_EQ(t->velocityAvailable, s.groundSpeedKt.has_value());
        if (s.groundSpeedKt) {
            // The decoded ground speed stays in knots, unlike the altitude and the vertical speed,
            // so there is no conversion. The tolerance is half of the 1 kt step.
            EXPECT_NEAR(t->velocity, *s.groundSpeedKt, 0.5);
        }
        EXPECT_EQ(t->verticalSpeedAvailable, s.verticalSpeedFpm.has_value());
        if (s.verticalSpeedFpm) {
            // Metres per second back to feet per minute, with half of the 64 ft/min step as
            // tolerance: -1280 ft/min is 20 steps down and decodes to -6.5024 m/s.
            EXPECT_NEAR(t->verticalSpeed * 60 / kFeet, *s.verticalSpeedFpm, 32.0);
        }
        // Half of the 360 / 256 degree step. The track of 213.5 becomes step 152, which decodes to
        // 213.75.
        EXPECT_NEAR(angleDiff(t->track, s.trackDeg), 0.0, 360.0 / 512);
        EXPECT_EQ(t->emitterCategory, static_cast<int>(s.emitterCategory));
        EXPECT_EQ(t->callSign, s.callSign.substr(0, 8));
        EXPECT_EQ(t->emergencyPriorityCode, static_cast<int>(s.emergencyCode));
    }

    // Encodings at the ends of the fields.
    gs::Traffic edge;
    edge.latitude = 10;
    edge.longitude = 180.0;          // the same 24 bits as -180
    edge.trackDeg = 359.9;           // rounds to a full turn
    edge.verticalSpeedFpm = -40000;  // beyond the field: the largest descent, not "not available"
    edge.groundSpeedKt = 5000;       // beyond the field: "at least 4094 kt", not "not available"
    auto t = decodeOne<TrafficGDL90Message>(edge.frame());
    ASSERT_TRUE(t);
    // 180 degrees is 2^23 steps, the bit pattern 0x800000, which reads as -2^23 when taken as a
    // signed 24-bit number.
    EXPECT_NEAR(t->pos.longitude, -180.0, 1e-9);
    // 359.9 * 256 / 360 is 255.9 and rounds to 256, which does not fit in the byte and has to wrap
    // to 0.
    EXPECT_EQ(t->track, 0.0);
    EXPECT_TRUE(t->verticalSpeedAvailable);
    // -40000 / 64 is -625 steps, held at -510, so -32640 ft/min arrives.
    EXPECT_NEAR(t->verticalSpeed * 60 / kFeet, -510 * 64, 1e-6);
    EXPECT_TRUE(t->velocityAvailable);
    // 5000 kt is held at 4094 (0xFFE), because the next code, 0xFFF, means that there is no
    // velocity.
    EXPECT_EQ(t->velocity, 4094.0);

    // The Ownship Report is the same layout under its own id.
    gs::Ownship own;
    own.address = 0x123456;
    own.latitude = 47.25;
    own.longitude = 8.5;
    own.nic = 9;
    EXPECT_EQ(own.message()[0], 0x0A);
    auto o = decodeOne<OwnShipGDL90Message>(own.frame());
    ASSERT_TRUE(o);
    EXPECT_EQ(o->address, 0x123456u);
    EXPECT_NEAR(o->pos.latitude, 47.25, gs::kSemicircleStep);
    EXPECT_NEAR(o->pos.longitude, 8.5, gs::kSemicircleStep);
}

TEST(GDL90StreamBuilders, GeometricAltitudeAndUplinkDecode) {
    struct Case {
        double feet;
        std::optional<unsigned> vfom;
        bool warning;
    };
    // All three heights are multiples of the field's 5 ft step (700, -60 and 4095 steps), which is
    // why the altitude check below can demand 1e-9 and not half a step.
    for (const Case& c : {Case{3500, 10, true}, Case{-300, std::nullopt, false}, Case{20475, 40000, false}}) {
        SCOPED_TRACE(c.feet);
        gs::OwnshipGeoAltitude g;
        g.altitudeFt = c.feet;
        g.vfomMetres = c.vfom;
        g.verticalWarning = c.warning;
        auto m = decodeOne<OwnShipGeoAltGDL90Message>(g.frame());
        ASSERT_TRUE(m);
        EXPECT_NEAR(m->altitude, c.feet * kFeet, 1e-9);
        EXPECT_EQ(m->vfomWarning, c.warning);
        EXPECT_EQ(m->vfomAvailable, c.vfom.has_value());
        if (c.vfom) {
            // The figure of merit has 15 bits beside the warning bit. 10 passes unchanged, while
            // 40000 is held at 0x7FFE = 32766; 0x7FFF is the code for an unavailable value.
            EXPECT_EQ(m->vfom, std::min(*c.vfom, 0x7FFEu));
        }
    }

    // A payload full of flag and escape bytes survives the byte stuffing.
    gs::Uplink u;
    u.timeOfReception = 0x0A0B0C;
    // Both branches give only 0x7E or 0x7D, so every payload byte has to be escaped and the
    // payload doubles in size on the wire.
    for (int i = 0; i < 432; ++i) u.payload.push_back(static_cast<unsigned char>(i % 3 == 0 ? 0x7E : 0x7D + i % 2));
    const Bytes frame = u.frame();
    // Without stuffing the frame would be 440 bytes: id, three bytes of time and 432 of payload,
    // then two checksum bytes and two flags. A larger size shows that escapes were added.
    EXPECT_GT(frame.size(), 436u + 4u);
    auto m = decodeOne<UATUplinkGDL90Message>(frame);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->torvalid);
    EXPECT_EQ(m->tor, 0x0A0B0Cu);
    // This must be an ASSERT: the next check reads 432 bytes through a raw pointer.
    ASSERT_EQ(m->payloadLength, 432u);
    EXPECT_EQ(Bytes(m->payload.get(), m->payload.get() + 432), u.payload);

    u.timeOfReception.reset();
    u.payload = {1, 2, 3};  // padded with zeros
    m = decodeOne<UATUplinkGDL90Message>(u.frame());
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->torvalid);
    EXPECT_EQ(m->payload[2], 3);
    // Index 431 is the last payload byte, so the short payload was filled up to its full length.
    EXPECT_EQ(m->payload[431], 0);
}

TEST(GDL90StreamBuilders, ForeFlightMessagesDecode) {
    gs::ForeFlightId id;
    // Eight different bytes, so a wrong byte order or a dropped byte changes the number.
    id.serialNumber = 0x0102030405060708ull;
    id.name = "Box";
    // Sixteen characters, which fill the long name field completely, while the short name above
    // leaves padding that must not show up in the decoded string.
    id.longName = "Box Receiver Pro";
    id.geoAltitudeIsMsl = true;
    auto i = decodeOne<FFIdMessage>(id.frame());
    ASSERT_TRUE(i);
    EXPECT_EQ(i->serialNumber, 0x0102030405060708ull);
    EXPECT_EQ(i->deviceName, "Box");
    EXPECT_EQ(i->deviceLongName, "Box Receiver Pro");
    EXPECT_TRUE(i->isOwnShipMSLAltitude);
    // The same message with only this flag changed, to show that the decoded value follows the
    // flag in both directions.
    id.geoAltitudeIsMsl = false;
    i = decodeOne<FFIdMessage>(id.frame());
    ASSERT_TRUE(i);
    EXPECT_FALSE(i->isOwnShipMSLAltitude);

    struct Case {
        gs::ForeFlightAhrs sent;
        double expectedHeading;
    };
    gs::ForeFlightAhrs a;
    a.rollDeg = -12.3;
    a.pitchDeg = 4.5;
    a.headingDeg = 271.4;
    a.headingIsMagnetic = true;
    a.indicatedAirspeedKt = 110;
    gs::ForeFlightAhrs b;
    b.headingDeg = -10.0;  // a true heading of 350
    b.trueAirspeedKt = 131;
    // The values are whole tenths of a degree, so they survive the encoding and the tolerance only
    // covers floating-point error. The first case has a magnetic heading and only an indicated
    // airspeed; the second leaves roll and pitch unset and has only a true airspeed.
    for (const Case& c : {Case{a, 271.4}, Case{b, 350.0}}) {
        const gs::ForeFlightAhrs& s = c.sent;
        auto m = decodeOne<FFAHRSMessage>(s.frame());
        ASSERT_TRUE(m);
        EXPECT_EQ(m->rollValid, s.rollDeg.has_value());
        if (s.rollDeg) {
            EXPECT_NEAR(m->roll, *s.rollDeg, 1e-9);
        }
        EXPECT_EQ(m->pitchValid, s.pitchDeg.has_value());
        if (s.pitchDeg) {
            EXPECT_NEAR(m->pitch, *s.pitchDeg, 1e-9);
        }
        EXPECT_TRUE(m->headingValid);
        EXPECT_NEAR(m->heading, c.expectedHeading, 1e-9);
        EXPECT_EQ(m->isTrueHeading, !s.headingIsMagnetic);
        EXPECT_EQ(m->indicatedAirspeedValid, s.indicatedAirspeedKt.has_value());
        if (s.indicatedAirspeedKt) {
            EXPECT_EQ(m->indicatedAirspeed, *s.indicatedAirspeedKt);
        }
        EXPECT_EQ(m->trueAirspeedValid, s.trueAirspeedKt.has_value());
        if (s.trueAirspeedKt) {
            EXPECT_EQ(m->trueAirspeed, *s.trueAirspeedKt);
        }
    }
    // A default message has nothing set. The flags are joined with ||, so one wrongly valid field
    // is enough to fail.
    auto none = decodeOne<FFAHRSMessage>(gs::ForeFlightAhrs{}.frame());
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->rollValid || none->pitchValid || none->headingValid || none->indicatedAirspeedValid ||
                 none->trueAirspeedValid);
}

TEST(GDL90StreamBuilders, StratuxAhrsDecodes) {
    gs::StratuxAhrs s;
    s.rollDeg = 15.2;
    s.pitchDeg = -3.1;
    s.headingDeg = 359.9;
    s.slipSkid = -0.25;
    s.yawRateDegS = 3.0;
    s.gLoad = 1.2;
    s.indicatedAirspeedKt = 95;
    s.pressureAltitudeFt = 4500;
    s.verticalSpeedFpm = -700;
    auto a = decodeOne<StratuxAHRSMessage>(s.frame());
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->roll, 15.2, 1e-9);
    EXPECT_NEAR(a->pitch, -3.1, 1e-9);
    EXPECT_NEAR(a->heading, 359.9, 1e-9);
    EXPECT_NEAR(a->slipSkid, -0.25, 1e-12);
    EXPECT_NEAR(a->yawRate, 3.0, 1e-12);
    // The decoder turns the g load into metres per second squared: 1.2 becomes 11.772.
    EXPECT_NEAR(a->gLoad, 1.2 * 9.81, 1e-9);
    EXPECT_EQ(a->indicatedAirspeed, 95.0);
    // The altitude goes out in whole feet, so half a foot is allowed, plus a little for the
    // conversion to metres and back.
    EXPECT_NEAR(a->pressureAltitude / kFeet, 4500, 0.5 + 1e-9);
    EXPECT_NEAR(a->verticalSpeed, -700 * kFeet / 60, 1e-9);
    for (bool v : {a->rollValid, a->pitchValid, a->headingValid, a->slipSkidValid, a->yawRateValid, a->gLoadValid,
                   a->indicatedAirspeedValid, a->pressureAltitudeValid, a->verticalSpeedValid})
        EXPECT_TRUE(v);

    // With no field set, each of the flags checked above must turn false; a placeholder value must
    // not be taken for a measurement.
    a = decodeOne<StratuxAHRSMessage>(gs::StratuxAhrs{}.frame());
    ASSERT_TRUE(a);
    for (bool v : {a->rollValid, a->pitchValid, a->headingValid, a->slipSkidValid, a->yawRateValid, a->gLoadValid,
                   a->indicatedAirspeedValid, a->pressureAltitudeValid, a->verticalSpeedValid})
        EXPECT_FALSE(v);
}

// ---------------------------------------------------------------- a stream into the sensor

namespace {

// Standard-atmosphere pressure (hPa) at a pressure altitude in metres.
double isaPressure(double metres) {
    // The troposphere formula. 3400 ft is 1036.32 m and gives about 894.8 hPa; 0 m gives 1013.25
    // hPa. Above roughly 44.3 km the base turns negative and the result is NaN.
    return 1013.25 * std::pow(1.0 - 2.25577e-5 * metres, 5.25588);
}

// A receiver over Seattle heading east, with one AHRS of each extension and two traffic targets
// that share an address but not its kind.
struct Script {
    Script() {
        ownship.address = 0xC0FFEE;
        ownship.latitude = 47.5;
        ownship.longitude = -122.3;
        // Several sources overlap on purpose-distinct values, so a record reveals who filled it:
        // 3400 ft here against 3500 ft geometric, 640 ft/min against 500 from the Stratux message,
        // and a track of 90 against a ForeFlight heading of 93.
        ownship.pressureAltitudeFt = 3400;
        ownship.nic = 9;
        ownship.nacp = 10;
        ownship.groundSpeedKt = 120;
        ownship.verticalSpeedFpm = 640;
        ownship.trackDeg = 90;
        ownship.callSign = "N123AB";

        geoAltitude.altitudeFt = 3500;
        geoAltitude.vfomMetres = 10;

        id.longName = "Box Receiver Pro";
        // Tells the sensor that the geometric altitude is above mean sea level, which the altitude
        // check of the first playback test relies on.
        id.geoAltitudeIsMsl = true;

        targetA.addressType = 0;
        targetA.address = 0xABC123;
        targetA.latitude = 47.6;
        targetA.longitude = -122.1;
        targetA.pressureAltitudeFt = 4500;
        targetA.groundSpeedKt = 140;
        targetA.verticalSpeedFpm = -640;
        targetA.trackDeg = 270;
        targetA.nic = 8;
        targetA.nacp = 14;
        targetA.callSign = "DAL42";
        // B starts as a copy of A and keeps its address, so the order matters: changes made to A
        // after this line would not reach B.
        targetB = targetA;
        targetB.addressType = 1;
        targetB.nacp = 9;
        targetB.pressureAltitudeFt.reset();
        // Latitude and longitude of 0 together with a NIC of 0 are the form of a report without a
        // position; zeros with a nonzero NIC would be a real place.
        targetB.latitude = targetB.longitude = 0;  // no position
        targetB.nic = 0;

        foreFlight.rollDeg = 20;
        foreFlight.pitchDeg = 2;
        foreFlight.headingDeg = 93;
        // The Stratux message leaves airspeed and heading unset, so this speed and the heading
        // above can only come from ForeFlight.
        foreFlight.indicatedAirspeedKt = 110;

        stratux.rollDeg = 15;
        stratux.pitchDeg = -3;
        stratux.slipSkid = -0.25;
        stratux.yawRateDegS = 3.0;
        stratux.gLoad = 1.0;
        stratux.pressureAltitudeFt = 3400;
        stratux.verticalSpeedFpm = 500;
    }

    // What a receiver sends once a second, one datagram per kind of device output.
    std::vector<Bytes> second() const {
        // Several frames share a datagram, so the sensor has to split them itself. The frames are
        // built anew from the current fields on each call, so a changed copy of the script sends
        // its changed values.
        return {gs::join({heartbeat.frame(), ownship.frame(), geoAltitude.frame(), id.frame()}),
                gs::join({targetA.frame(), targetB.frame()}), gs::join({foreFlight.frame(), stratux.frame()})};
    }

    gs::Heartbeat heartbeat;
    gs::Ownship ownship;
    gs::OwnshipGeoAltitude geoAltitude;
    gs::ForeFlightId id;
    gs::Traffic targetA, targetB;
    gs::ForeFlightAhrs foreFlight;
    gs::StratuxAhrs stratux;
};

class GDL90StreamPlayback : public ::testing::Test {
protected:
    // The manual clock is in place and the record factories are registered before SetUp creates
    // the sensor.
    GDL90StreamPlayback() : scoped(clock) { registerSensorDataFactories(&manager); }

    void SetUp() override {
        GDL90Sensor::Source source;
        source.port = 0;  // any free port; read back below
        sensor = std::make_unique<GDL90Sensor>(nullptr, source, &factory, &manager, GDL90Sensor::Generic);
        // The sensor binds its socket while it is constructed, so the port is known before the
        // first Update().
        const int port = sensor->getLocalUdpPort(0);
        // Skips only when binding failed and the machine has no IPv6 loopback. If the loopback
        // exists, a missing port is a failure, reported by the next line.
        if (port <= 0 && !ipv6LoopbackAvailable()) GTEST_SKIP() << "no IPv6 loopback for the sensor's socket";
        ASSERT_GT(port, 0) << "the sensor's UDP socket did not bind";
        sender = std::make_unique<gs::LoopbackSender>(port);
        ASSERT_TRUE(sender->isOpen());
    }

    // Moves the clock on, sends the datagrams and runs one frame of the sensor.
    bool frame(double seconds, const std::vector<Bytes>& datagrams = {}) {
        // Time moves before the datagrams are sent and read, so what Update() takes in carries the
        // new time. The tests rely on its result being true when datagrams brought data and false
        // when none were sent.
        clock.advanceSecs(seconds);
        for (const Bytes& d : datagrams) EXPECT_TRUE(sender->send(d));
        return sensor->Update();
    }

    template <class Record>
    Record* data(ISensorData::Type type) {
        // The cast catches a record of the wrong class as well as a missing one. EXPECT is used
        // because a fatal ASSERT cannot stand in a function that returns a value, so a null
        // pointer can still reach the caller.
        auto* record = dynamic_cast<Record*>(sensor->getData(type));
        EXPECT_NE(record, nullptr) << "no record of type " << type;
        return record;
    }

    // The key is the address kind shifted left by 24 bits, combined with the address. The returned
    // pointer leads into the record's container, so look it up again after each frame.
    const TrafficElement* target(uint32_t key) {
        auto* traffic = data<Traffic_Data>(ISensorData::TRAFFIC);
        if (!traffic) return nullptr;
        const auto found = traffic->traffic.find(key);
        return found == traffic->traffic.end() ? nullptr : &found->second;
    }

    // The order of these members matters: the clock must exist before the scope that uses it, and
    // the manager and factory before the sensor that receives their addresses. Destruction runs
    // the other way round.
    ManualClock clock{1000ull * 1000 * 1000};  // 1000 s
    ScopedClock scoped;
    SensorManager manager{nullptr};
    GDL90SensorFactory factory{nullptr};
    std::unique_ptr<GDL90Sensor> sensor;
    std::unique_ptr<gs::LoopbackSender> sender;
    Script script;
};

// The kinds that one scripted second must bring to GOOD. UAT_UPLINK is in neither list, because
// second() sends no uplink; the test that adds one checks its packages directly.
const ISensorData::Type kFedTypes[] = {
    ISensorData::ATTITUDE,  ISensorData::HEADING,         ISensorData::ACCELERATION,   ISensorData::POSITION,
    ISensorData::ALTITUDE,  ISensorData::GROUND_SPEED,    ISensorData::VERTICAL_SPEED, ISensorData::TURN_RATE,
    ISensorData::AIR_SPEED, ISensorData::INSIDE_PRESSURE, ISensorData::TRAFFIC,        ISensorData::EXTENDED_HEADING};
// Nothing in the script carries these.
const ISensorData::Type kUnfedTypes[] = {ISensorData::GPS, ISensorData::OUTSIDE_PRESSURE,
                                         ISensorData::OUTSIDE_TEMPERATURE, ISensorData::ANGLE_OF_ATTACK};

}  // namespace

TEST_F(GDL90StreamPlayback, ScriptedSecondFillsTheRecords) {
    EXPECT_FALSE(sensor->isConnected());
    std::vector<Bytes> datagrams = script.second();
    gs::Uplink uplink;
    uplink.payload = Bytes(432, 0x5A);
    datagrams.push_back(uplink.frame());
    ASSERT_TRUE(frame(0.1, datagrams));
    EXPECT_TRUE(sensor->isConnected());
    // The clock stands still between frames, so this is exactly the time at which Update() ran.
    const uint32_t t = static_cast<uint32_t>(getMilliSecs());

    auto* position = data<Position_Data>(ISensorData::POSITION);
    ASSERT_TRUE(position);
    EXPECT_NEAR(position->latitude, 47.5, gs::kSemicircleStep);
    EXPECT_NEAR(position->longitude, 360 - 122.3, gs::kSemicircleStep);  // kept in [0, 360)
    EXPECT_EQ(position->timeStamp, t);
    // The device says its geometric altitude is above mean sea level.
    EXPECT_NEAR(data<Altitude_Data>(ISensorData::ALTITUDE)->altitude, 3500 * kFeet, 1e-9);
    EXPECT_NEAR(data<GroundSpeed_Data>(ISensorData::GROUND_SPEED)->groundSpeed, 120, 1e-9);
    // The AHRS rate comes before the ownship report's 64 ft/min steps.
    EXPECT_NEAR(data<VerticalSpeed_Data>(ISensorData::VERTICAL_SPEED)->verticalSpeed, 500 * kFeet / 60, 1e-9);
    // The receiver's pressure altitude is turned back into a pressure, about 894.8 hPa for 3400
    // ft.
    EXPECT_NEAR(data<Pressure_Data>(ISensorData::INSIDE_PRESSURE)->pressure, isaPressure(3400 * kFeet), 0.1);
    EXPECT_NEAR(data<AirSpeed_Data>(ISensorData::AIR_SPEED)->airSpeed, 110, 1e-9);
    EXPECT_NEAR(data<TurnRate_Data>(ISensorData::TURN_RATE)->turnRate, 3.0, 1e-9);
    auto* acceleration = data<Acceleration_Data>(ISensorData::ACCELERATION);
    // The slip value arrives as the sideways component, and a g load of 1.0 as 9.81 on the upward
    // axis.
    EXPECT_NEAR(acceleration->x, -0.25, 1e-9);
    EXPECT_NEAR(acceleration->y, 9.81, 1e-9);
    EXPECT_NEAR(acceleration->z, 0.0, 1e-9);

    // The ground track leads; the ForeFlight true heading is kept alongside.
    EXPECT_NEAR(data<Heading_Data>(ISensorData::HEADING)->heading, 90, 1e-9);
    auto* extended = data<ExtendedHeading_Data>(ISensorData::EXTENDED_HEADING);
    EXPECT_NEAR(extended->trueHeading, 93, 1e-4);
    // NaN marks a heading that no message supplied; the ForeFlight heading was sent as a true one.
    EXPECT_TRUE(std::isnan(extended->magneticHeading));

    // Stratux attitude before ForeFlight: 15 degrees right wing down, 3 degrees nose down,
    // heading east (x east, y up, z north).
    const Matrix3x3& attitude = data<Attitude_Data>(ISensorData::ATTITUDE)->orientation;
    const auto forward = attitude.getForwardVector();
    EXPECT_NEAR(forward.X, std::cos(3 / kDeg), 1e-9);
    EXPECT_NEAR(forward.Y, -std::sin(3 / kDeg), 1e-9);
    // Zero here shows that the orientation uses the track of 90 degrees. With the ForeFlight
    // heading of 93 the value would be about -0.052.
    EXPECT_NEAR(forward.Z, 0.0, 1e-9);
    // Column 0 is the axis towards the right wing, and its negative height means that wing is
    // down: about -0.2585 for a roll of 15. The ForeFlight roll of 20 would give about -0.34.
    EXPECT_NEAR(attitude.getColumn(0).Y, -std::sin(15 / kDeg) * std::cos(3 / kDeg), 1e-9);

    // Two targets with one address but different address kinds.
    auto* traffic = data<Traffic_Data>(ISensorData::TRAFFIC);
    ASSERT_EQ(traffic->traffic.size(), 2u);
    const TrafficElement* a = target(0xABC123);
    // 0x1ABC123: address kind 1 above the 24 address bits. Target A has kind 0, so its key is the
    // bare address.
    const TrafficElement* b = target((1u << 24) | 0xABC123);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->icaoAddress, 0xABC123u);
    EXPECT_NEAR(a->latitude, 47.6, gs::kSemicircleStep);
    EXPECT_NEAR(a->longitude, 360 - 122.1, gs::kSemicircleStep);
    // Traffic elements keep feet, knots and feet per minute, unlike the ownship records, which use
    // metres and metres per second for altitude and climb.
    EXPECT_EQ(a->altitude, 4500);
    EXPECT_EQ(a->velocity, 140);
    EXPECT_EQ(a->climbRate, -640);
    EXPECT_EQ(a->capabilityIndex, 9);  // NACp 14
    EXPECT_NEAR(a->groundtrack, 270, 1e-4);
    EXPECT_EQ(a->name, "DAL42");
    // Values outside any real range stand for missing ones: -360 for the position and -100000 for
    // the altitude. A reader must test for them before using the numbers.
    EXPECT_EQ(b->latitude, -360);
    EXPECT_EQ(b->longitude, -360);
    EXPECT_EQ(b->altitude, -100000);
    EXPECT_EQ(b->capabilityIndex, 100000);

    auto* uplinks = data<UATUplink_Data>(ISensorData::UAT_UPLINK);
    ASSERT_EQ(uplinks->packages.size(), 1u);
    ASSERT_EQ(uplinks->packages[0].length, 432u);
    EXPECT_EQ(uplinks->packages[0].data[431], 0x5A);

    for (ISensorData::Type type : kFedTypes) {
        EXPECT_EQ(sensor->getWarning(type), ISensor::GOOD) << "type " << type;
        // lastTimeUpdated() speaks of the latest frame only; after the empty frame below it is
        // false for every kind.
        EXPECT_TRUE(sensor->lastTimeUpdated(type)) << "type " << type;
    }
    for (ISensorData::Type type : kUnfedTypes) {
        EXPECT_NE(sensor->getWarning(type), ISensor::GOOD) << "type " << type;
        EXPECT_FALSE(sensor->lastTimeUpdated(type)) << "type " << type;
    }
    EXPECT_THAT(sensor->getSensorDetails(), testing::StartsWith("Box Receiver Pro connected\n"));
    EXPECT_TRUE(hasLargeQuietReceiveQueue(sensor->getSensorDetails()));

    // A frame without datagrams refreshes nothing, keeps the values and drops the uplink.
    EXPECT_FALSE(frame(0.036));
    for (int type = 0; type < ISensorData::TYPE_COUNT; ++type)
        EXPECT_FALSE(sensor->lastTimeUpdated(static_cast<ISensorData::Type>(type))) << "type " << type;
    // The pointer was fetched before the last frame, so this also depends on the sensor reusing
    // the same record object. Uplink packages last for one frame and must be read before the next.
    EXPECT_TRUE(uplinks->packages.empty());
    EXPECT_NEAR(data<GroundSpeed_Data>(ISensorData::GROUND_SPEED)->groundSpeed, 120, 1e-9);
    EXPECT_EQ(sensor->getWarning(ISensorData::POSITION), ISensor::GOOD);
}

TEST_F(GDL90StreamPlayback, StaleAttitudeThenSilenceTurnWarningsWrong) {
    ASSERT_TRUE(frame(0.1, script.second()));
    EXPECT_EQ(sensor->getWarning(ISensorData::ATTITUDE), ISensor::GOOD);

    // Only heartbeat and ownship for 1.5 s: the AHRS messages (fresh for 1 s) are stale, the
    // ownship report still carries position and track.
    const Bytes ownshipOnly = gs::join({script.heartbeat.frame(), script.ownship.frame()});
    // The clock moves 1.5 s in total, but each gap is 0.5 s, so the link never falls silent long
    // enough to count as lost.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(frame(0.5, {ownshipOnly}));
    EXPECT_EQ(sensor->getWarning(ISensorData::ATTITUDE), ISensor::WRONG);
    EXPECT_EQ(sensor->getWarning(ISensorData::POSITION), ISensor::GOOD);
    // The heading outlives the AHRS messages because it follows the ground track of the ownship
    // report.
    EXPECT_EQ(sensor->getWarning(ISensorData::HEADING), ISensor::GOOD);

    // Silence: still connected at 1.9 s, lost at 2.1 s, and then every kind is WRONG.
    EXPECT_FALSE(frame(1.9));
    EXPECT_TRUE(sensor->isConnected());
    EXPECT_EQ(sensor->getWarning(ISensorData::POSITION), ISensor::GOOD);
    // The silence adds up, 1.9 + 0.2 = 2.1 s since the last datagram, so the limit is crossed
    // within this frame.
    EXPECT_FALSE(frame(0.2));
    EXPECT_FALSE(sensor->isConnected());
    for (int type = 0; type < ISensorData::TYPE_COUNT; ++type)
        EXPECT_EQ(sensor->getWarning(static_cast<ISensorData::Type>(type)), ISensor::WRONG) << "type " << type;
    // The device name from the earlier id message survives the loss of the link.
    EXPECT_THAT(sensor->getSensorDetails(), testing::StartsWith("Box Receiver Pro disconnected\n"));

    // The stream comes back.
    ASSERT_TRUE(frame(5.0, script.second()));
    EXPECT_TRUE(sensor->isConnected());
    // One scripted second is enough to recover every fed kind, with no step in between.
    for (ISensorData::Type type : kFedTypes) EXPECT_EQ(sensor->getWarning(type), ISensor::GOOD) << "type " << type;
}

// A receiver that loses its fix goes on sending its Ownship report once a second: with the last
// position and velocity while its heartbeat says the position is not valid, or in the form without
// a position (latitude, longitude and NIC 0), with or without a velocity. None of these brings a
// fix type; the pressure altitude, from the barometer, still comes. A fix without a velocity
// (0xFFF) brings a position but no ground speed and no track.
struct NoFixCase {
    // Becomes part of the generated test name, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    const char* name;
    // Changes what the receiver sends; returns frames it sends besides.
    std::function<Bytes(Script&)> lose;
    bool position, speedAndTrack, verticalSpeedAndAltitude;  // current while it does
};

class GDL90ReceiverWithoutFix : public GDL90StreamPlayback, public ::testing::WithParamInterface<NoFixCase> {};

TEST_P(GDL90ReceiverWithoutFix, OwnshipReportBringsOnlyWhatItMeasures) {
    const NoFixCase& c = GetParam();
    // A second of a receiver without AHRS.
    const auto own = [](const Script& s, const Bytes& besides = {}) {
        // The extra frames go in front of the ownship report, so the sensor has read a device's
        // own validity message before the report it concerns. Empty extras add nothing.
        return gs::join({s.heartbeat.frame(), besides, s.ownship.frame(), s.geoAltitude.frame(), s.id.frame()});
    };
    // The inside pressure is expected in every case, because it comes from the barometer and does
    // not depend on a fix.
    const std::pair<ISensorData::Type, bool> expected[] = {{ISensorData::POSITION, c.position},
                                                           {ISensorData::GROUND_SPEED, c.speedAndTrack},
                                                           {ISensorData::HEADING, c.speedAndTrack},
                                                           {ISensorData::VERTICAL_SPEED, c.verticalSpeedAndAltitude},
                                                           {ISensorData::ALTITUDE, c.verticalSpeedAndAltitude},
                                                           {ISensorData::INSIDE_PRESSURE, true}};
    ASSERT_TRUE(frame(0.1, {own(script)}));
    for (const auto& [type, current] : expected) ASSERT_EQ(sensor->getWarning(type), ISensor::GOOD) << type;

    // Only the copy is changed; the untouched script is needed again at the end to bring the fix
    // back.
    Script lost = script;
    const Bytes besides = c.lose(lost);
    // The expectations hold from the first second without a fix: old values must not linger as
    // current, and repeated reports must not bring them back.
    for (int s = 1; s <= 5; ++s) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(frame(1.0, {own(lost, besides)}));
        for (const auto& [type, current] : expected) {
            EXPECT_EQ(sensor->hasCurrentData(type), current) << type;
            EXPECT_EQ(sensor->getWarning(type), current ? ISensor::GOOD : ISensor::WRONG) << type;
        }
        // The record keeps the last measured track; the 0 of a report without velocity is none.
        EXPECT_NEAR(data<Heading_Data>(ISensorData::HEADING)->heading, 90, 1e-9);
    }

    // The fix comes back (a Stratux device says so in its own heartbeat too).
    ASSERT_TRUE(frame(1.0, {own(script, gs::StratuxHeartbeat{}.frame())}));
    for (const auto& [type, current] : expected) EXPECT_EQ(sensor->getWarning(type), ISensor::GOOD) << type;
}

INSTANTIATE_TEST_SUITE_P(GDL90StreamPlayback, GDL90ReceiverWithoutFix,
                         ::testing::Values(NoFixCase{"HeartbeatSaysNoPosition",
                                                     [](Script& s) {
                                                         // The report still holds the last position and
                                                         // speeds, so the cleared flag and the zeroed NIC and
                                                         // NACp are what mark them as not measured.
                                                         s.heartbeat.gpsPositionValid = false;
                                                         s.ownship.nic = s.ownship.nacp = 0;
                                                         return Bytes{};
                                                     },
                                                     false, false, false},
                                           NoFixCase{"StratuxHeartbeatSaysNoGps",
                                                     [](Script&) {
                                                         gs::StratuxHeartbeat stratux;
                                                         // The standard heartbeat still calls the position
                                                         // valid and the ownship report is unchanged, so this
                                                         // extra message alone must withdraw the fix.
                                                         stratux.gpsValid = false;
                                                         return stratux.frame();
                                                     },
                                                     false, false, false},
                                           NoFixCase{"NoPositionWithVelocity",
                                                     [](Script& s) {
                                                         // The heartbeat still says valid here, so the sensor
                                                         // has to recognise the missing position from the
                                                         // report itself, and must not accept the velocity
                                                         // that is still sent with it.
                                                         s.ownship.latitude = s.ownship.longitude = 0;
                                                         s.ownship.nic = s.ownship.nacp = 0;
                                                         return Bytes{};
                                                     },
                                                     false, false, false},
                                           NoFixCase{"NoPositionNoVelocity",
                                                     [](Script& s) {
                                                         s.ownship.latitude = s.ownship.longitude = 0;
                                                         s.ownship.nic = s.ownship.nacp = 0;
                                                         s.ownship.groundSpeedKt.reset();
                                                         s.ownship.verticalSpeedFpm.reset();
                                                         // The zero is a filler that goes with the missing
                                                         // velocity. If it were taken as a track, the heading
                                                         // record would change from 90 to 0.
                                                         s.ownship.trackDeg = 0;
                                                         return Bytes{};
                                                     },
                                                     false, false, false},
                                           NoFixCase{"FixWithoutVelocity",
                                                     [](Script& s) {
                                                         // Only the horizontal speed is missing. The vertical
                                                         // speed of 640 ft/min is still sent and the position
                                                         // is valid, so those kinds and the altitude stay
                                                         // current.
                                                         s.ownship.groundSpeedKt.reset();
                                                         s.ownship.trackDeg = 0;
                                                         return Bytes{};
                                                     },
                                                     true, false, true}),
                         [](const ::testing::TestParamInfo<NoFixCase>& p) { return std::string(p.param.name); });

TEST_F(GDL90StreamPlayback, TrafficAgesOutAfterTwentySeconds) {
    // Target A once, target B every 19 s; heartbeats keep the link up, frames every 0.5 s.
    const Bytes heartbeat = script.heartbeat.frame();
    ASSERT_TRUE(frame(0.5, {heartbeat, script.targetA.frame(), script.targetB.frame()}));
    const uint32_t keyA = script.targetA.address;
    const uint32_t keyB = (1u << 24) | script.targetB.address;
    for (int half = 1; half <= 80; ++half) {  // 40 s
        std::vector<Bytes> datagrams;
        // One heartbeat a second stays well inside the silence limit, so targets vanish through
        // their own age and not through a lost link.
        if (half % 2 == 0) datagrams.push_back(heartbeat);
        // Multiples of 38 half seconds, that is at 19 s and 38 s. Each repeat comes just before B
        // would reach 20 s.
        if (half % 38 == 0) datagrams.push_back(script.targetB.frame());
        // The result is ignored because frames without datagrams are expected to return false.
        frame(0.5, datagrams);
        const double elapsed = half * 0.5;
        SCOPED_TRACE(elapsed);
        if (elapsed != 20.0) {
            // A must still be there at 19.5 s and be gone at 20.5 s.
            EXPECT_EQ(target(keyA) != nullptr, elapsed < 20.0);  // not the boundary itself
        }
        ASSERT_NE(target(keyB), nullptr);
    }
    // Only B is left, so an aged target is removed from the container and not merely marked.
    EXPECT_EQ(data<Traffic_Data>(ISensorData::TRAFFIC)->traffic.size(), 1u);
}

}  // namespace gdl90_stream_test
