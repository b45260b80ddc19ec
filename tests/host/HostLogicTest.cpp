// The host's pure libraries: item files, scenario files, the world's frames, the clock, the OBJ
// reader and what the host makes of surface bases.
#include "host/scenario/ItemFile.h"
#include "host/scenario/Scenario.h"
#include "host/world/BaseGeometry.h"
#include "host/world/HostMath.h"
#include "host/world/ObjMesh.h"
#include "host/world/SimClock.h"
#include "host/world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace host;

namespace {

// Radians in one degree. Scenario texts give angles in degrees while the parsed specs and the
// world hold radians, so expected values are written as degrees times this: a phase of 90 is
// checked as 90 * kDeg, about 1.5708.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Reads in binary mode so that no line ending is translated on the way in, which lets a caller
// compare the bytes on disk exactly. A file that can't be opened gives an empty string, not an
// error, so a comparison with expected text then fails by itself.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Expands along the first row. For a matrix with orthonormal columns the result is +1 for a pure
// rotation and -1 when one axis is mirrored, which lengths and right angles alone can't tell
// apart.
double Det(const MATRIX3& m)
{
    return m.m11 * (m.m22 * m.m33 - m.m23 * m.m32) - m.m12 * (m.m21 * m.m33 - m.m23 * m.m31) +
           m.m13 * (m.m21 * m.m32 - m.m22 * m.m31);
}

// Checks that a matrix is a proper rotation: unit columns, right angles between them, and no
// mirroring. The checks are EXPECTs, so a bad matrix is reported in full and the calling test
// still goes on.
void ExpectOrthonormal(const MATRIX3& m)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Length(Column(m, i)), 1.0, 1e-12);
        // The wrap with % 3 pairs the columns 0-1, 1-2 and 2-0, which are all the pairs there are.
        EXPECT_NEAR(Dot(Column(m, i), Column(m, (i + 1) % 3)), 0.0, 1e-12);
    }
    EXPECT_NEAR(Det(m), 1.0, 1e-12);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Item files
// ---------------------------------------------------------------------------------------------

TEST(ItemFile, KeyIsEverythingBeforeTheFirstEquals)
{
    // LoadText parses from memory, so no file is needed. The lines cover the split at the first
    // equals sign, the trimming around key and value, both kinds of line ending, lines that yield
    // no entry, a repeated key and a key that differs from another lookup in case alone.
    ItemFile f;
    f.LoadText("Threading = 1\r\n"
               "  Selected AA mode =  MSAA x4 = fast  \n"
               "no equals sign here\n"
               "= value without key\n"
               "Empty =\n"
               "Dup = first\n"
               "Dup = second\n"
               "case = lower\n");
    // A key that is present with nothing after the equals sign is found with an empty value, which
    // differs from a key that is missing. Of two entries with the same key the first one wins, and
    // "Case" doesn't match "case".
    struct Case {
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"Threading", true, "1"},
        {"Selected AA mode", true, "MSAA x4 = fast"},
        {"no equals sign here", false, ""},
        {"", false, ""},
        {"Empty", true, ""},
        {"Dup", true, "first"},
        {"Case", false, ""},
        {"case", true, "lower"},
    };
    for (const Case& c : cases) {
        // The marker shows whether a failed lookup writes to its output. Find has to leave the
        // caller's value alone when it returns false, so a caller can preset a default and ignore
        // the result.
        std::string value = "untouched";
        EXPECT_EQ(f.Find(c.key, value), c.found) << c.key;
        EXPECT_EQ(value, c.found ? c.value : "untouched") << c.key;
    }
}

TEST(ItemFile, IntegersAreDecimalAndWholeOrNothing)
{
    // The whole text must be one decimal number once outer blanks are gone. "12abc" and "0x10"
    // fail on the characters after the first digits, and 99999999999 fails because it doesn't fit
    // an int, while the largest int, 2147483647, still passes.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"42", true, 42},    {"-7", true, -7},          {"+5", true, 5},
        {"  12 ", true, 12}, {"12abc", false, 0},       {"", false, 0},
        {"0x10", false, 0},  {"99999999999", false, 0}, {"2147483647", true, 2147483647},
    };
    for (const Case& c : cases) {
        // No row of the table expects -1234, so finding it afterwards proves that a refused text
        // left the output as it was.
        int value = -1234;
        EXPECT_EQ(ParseItemInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -1234) << c.text;
    }
}

TEST(ItemFile, StringReadStopsAtTheCapacity)
{
    ItemFile f;
    f.LoadText("Long = abcdefghijklmnopqrstuvwxyz\n");
    // The buffer is larger than the capacity passed below, so a write beyond that capacity lands
    // in memory the test owns and can inspect.
    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    // The capacity counts the terminator: with 8, seven letters and the closing zero fit, so 26
    // letters are cut to "abcdefg". The cut is no failure, the call still returns true.
    ASSERT_TRUE(f.ReadString("Long", buffer, 8));
    EXPECT_STREQ(buffer, "abcdefg");
    // Index 8 is the first byte beyond the capacity and must still hold the filler.
    EXPECT_EQ(buffer[8], '#');
    // With a capacity of 0 there is no room even for the terminator, so the call must fail. The
    // string compared after the missing key shows that neither refusal touched the buffer.
    EXPECT_FALSE(f.ReadString("Long", buffer, 0));
    EXPECT_FALSE(f.ReadString("Missing", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "abcdefg");
}

TEST(ItemFile, WriteThenReadRoundTrip)
{
    // A relative path, so the file lands in the working directory of the test run. It is removed
    // at the end of the test.
    const std::string path = "item_round_trip.cfg";
    {
        ItemFile out;
        ASSERT_TRUE(out.Open(path, ItemFile::Mode::Write));
        EXPECT_TRUE(out.WriteInt("Threading", 1));
        // An equals sign is allowed in a value because reading splits at the first one: the line
        // "Supported AA modes = No AA = MSAA" comes back as the value "No AA = MSAA".
        EXPECT_TRUE(out.WriteString("Supported AA modes", "No AA = MSAA"));
        // A line break inside a value would end the entry and start another line, so it is written
        // as a space and the value is stored as "one two".
        EXPECT_TRUE(out.WriteString("Two lines", "one\ntwo"));
        // These keys couldn't be read back: an equals sign would move the split, a line break
        // would tear the entry in two, and a line without a key is not an entry. The comparison of
        // the whole file below shows that the refused writes leave nothing behind.
        EXPECT_FALSE(out.WriteString("bad=key", "x"));
        EXPECT_FALSE(out.WriteString("bad\nkey", "x"));
        EXPECT_FALSE(out.WriteString("", "x"));
        out.Close();
        // Once closed, the object refuses to write and reports it through its result.
        EXPECT_FALSE(out.WriteInt("After close", 1));
    }
    // Compares the file byte for byte, so it fixes the spacing around the equals sign, the order
    // of writing and the bare newline at the end of a line.
    EXPECT_EQ(ReadFile(path),
              "Threading = 1\nSupported AA modes = No AA = MSAA\nTwo lines = one two\n");
    ItemFile in;
    ASSERT_TRUE(in.Open(path, ItemFile::Mode::Read));
    int threading = 0;
    std::string modes;
    EXPECT_TRUE(in.ReadInt("Threading", threading));
    EXPECT_EQ(threading, 1);
    EXPECT_TRUE(in.Find("Supported AA modes", modes));
    EXPECT_EQ(modes, "No AA = MSAA");
    {
        // There is no Close here. The object goes out of scope before the file is read again, so
        // its end of life has to bring the appended line to disk.
        ItemFile more;
        ASSERT_TRUE(more.Open(path, ItemFile::Mode::Append));
        EXPECT_TRUE(more.WriteInt("Appended", 3));
    }
    // The same reader is opened a second time. It must take in the file afresh, since what it read
    // before has no "Appended" key.
    ASSERT_TRUE(in.Open(path, ItemFile::Mode::Read));
    int appended = 0;
    EXPECT_TRUE(in.ReadInt("Appended", appended));
    EXPECT_EQ(appended, 3);
    EXPECT_FALSE(in.Open("no_such_item_file.cfg", ItemFile::Mode::Read));
    std::remove(path.c_str());
}

// ---------------------------------------------------------------------------------------------
// Scenarios
// ---------------------------------------------------------------------------------------------

TEST(Scenario, EmptyObjectGivesAStarAndACameraLookingAtIt)
{
    // Both ParseScenario and World::Build report a failure through this string, so it is streamed
    // into the assertions to show the reason.
    std::string error;
    auto s = ParseScenario("{}", error);
    ASSERT_TRUE(s) << error;
    // The body list is filled with a star although the scenario names none. This keeps the rule
    // that body 0 is the star, which an explicit list has to meet as well.
    ASSERT_EQ(s->bodies.size(), 1u);
    EXPECT_TRUE(s->bodies[0].star);
    EXPECT_EQ(s->runs, 1);
    // The frame count is optional and stays unset here, which is not the same as a count of 0.
    EXPECT_FALSE(s->frames);
    // Build alone leaves the world ready to be read: the camera and the body are inspected here
    // without any call of Update.
    World w;
    ASSERT_TRUE(w.Build(*s, error)) << error;
    EXPECT_EQ(w.BodyCount(), 1);
    EXPECT_EQ(w.VesselCount(), 0);
    EXPECT_EQ(w.Focus(), nullptr);
    // Looking at the star at the origin: forward is the direction to it.
    VECTOR3 forward = Column(w.Camera().rotation, 2);
    // For two unit vectors a dot product of 1 means the same direction, so one number checks the
    // whole aim of the camera.
    VECTOR3 toStar = Normalised(w.Body(0)->position - w.Camera().position);
    EXPECT_NEAR(Dot(forward, toStar), 1.0, 1e-12);
    EXPECT_EQ(w.Camera().proxy, w.Body(0));
}

TEST(Scenario, ValuesUnitsAndOrder)
{
    // A config key may be a number as well as a name: "21" is expected to reach localLights. The
    // timeline is out of order on purpose, and "runs" is 2 so that an event may name run 2.
    const char* text = R"({
        "client": "Probe", "frames": 7, "runs": 2,
        "config": {"ambientLevel": 32, "21": false, "planetariumFlag": 129,
                   "backgroundImage": "Milky", "starRender": {"limit": 5.5}},
        "clock": {"start": 10, "step": 0.5},
        "clientFiles": [{"file": "Probe.cfg", "items": {"B": 1, "A": "text"}, "lines": ["C = 3"]}],
        "bodies": [{"name": "Sun", "type": "star"},
                   {"name": "Earth", "orbit": {"centre": "Sun", "radius": 1.5e11, "phase": 90},
                    "rotation": {"period": 86400, "obliquity": 23.5},
                    "params": {"maxLevel": 14, "cloudShadowDepth": 0.8, "fog": {"density0": 1e-4}},
                    "atmosphere": {"p0": 100000}}],
        "timeline": [{"frame": 5, "log": "late"}, {"frame": 1, "key": "F11"},
                     {"frame": 5, "run": 2, "endRun": {"fastClose": true}}]
    })";
    std::string error;
    auto s = ParseScenario(text, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->client, "Probe");
    // value_or(0) keeps an unset count from being dereferenced. An unset count would read as 0 and
    // fail against 7.
    EXPECT_EQ(s->frames.value_or(0), 7);
    EXPECT_EQ(s->config.ambientLevel, 32u);
    EXPECT_FALSE(s->config.localLights);
    EXPECT_EQ(s->config.planetariumFlag, 129u);
    EXPECT_STREQ(s->config.cSphereTexture, "Milky");
    // The single "limit" of the scenario goes into mag_lo, while mag_hi is expected at 0.
    EXPECT_DOUBLE_EQ(s->config.starPrm.mag_lo, 5.5);
    EXPECT_DOUBLE_EQ(s->config.starPrm.mag_hi, 0.0);
    // Items become "key = value" lines in the order of the scenario, followed by the raw lines.
    // "B" is listed before "A" in the JSON so that sorting by key would show up here.
    EXPECT_EQ(s->clientFiles[0].lines, (std::vector<std::string>{"B = 1", "A = text", "C = 3"}));
    const BodySpec& earth = s->bodies[1];
    EXPECT_NEAR(earth.orbitPhase, 90 * kDeg, 1e-15);
    EXPECT_NEAR(earth.obliquity, 23.5 * kDeg, 1e-15);
    EXPECT_EQ(earth.params.maxLevel, 14);
    EXPECT_FLOAT_EQ(earth.params.cloudShadowDepth, 0.8f);
    EXPECT_DOUBLE_EQ(earth.params.fog[0], 1e-4);
    ASSERT_TRUE(earth.atmosphere);
    EXPECT_DOUBLE_EQ(earth.atmosphere->constants.p0, 100000.0);
    // The scenario gives neither the planet's radius nor the altitude limit, so both are defaults.
    // The radius limit has to be derived from them: planet radius plus altitude limit, measured
    // from the planet's centre.
    EXPECT_DOUBLE_EQ(earth.atmosphere->constants.radlimit,
                     earth.radius + earth.atmosphere->constants.altlimit);
    ASSERT_EQ(s->timeline.size(), 3u);
    // Events are sorted by frame, so the key event of frame 1 comes first although it is second in
    // the file. Whoever plays the timeline can then walk it from front to back.
    EXPECT_EQ(s->timeline[0].kind, TimelineEvent::Kind::Key);
    // 0x7A is the Windows virtual key code of F11, so the key name was translated while parsing.
    EXPECT_EQ(s->timeline[0].virtualKey, 0x7Au);
    EXPECT_EQ(s->timeline[1].kind, TimelineEvent::Kind::Log);  // file order within a frame
    EXPECT_EQ(s->timeline[2].run, 2);
    // For an endRun event the general flag carries the "fastClose" value.
    EXPECT_TRUE(s->timeline[2].flag);
}

TEST(Scenario, LaunchDialogEventsInFileOrder)
{
    // Three forms are covered: no launchDialog at all hides the dialog, an object with events
    // shows it without saying so, and a plain true shows it with an empty list.
    std::string error;
    std::optional<Scenario> off = ParseScenario("{}", error);
    ASSERT_TRUE(off) << error;
    EXPECT_FALSE(off->launchDialog.show);
    // "runs" has to be 2 here because one event names run 2. With a single run such an event is
    // refused.
    std::optional<Scenario> s = ParseScenario(R"({"runs": 2, "launchDialog": {"events": [
        {"click": 9038}, {"pick": 1024, "entry": 2}, {"run": 2, "pick": 1019, "text": "A"},
        {"type": 1031, "text": ""}, {"inspect": 1032}, {"resize": [600, 500]},
        {"screenshot": true}, {"screenshot": "Corvane configuration"}, {"log": "x"},
        {"launch": true}]}})",
                                              error);
    ASSERT_TRUE(s) << error;
    ASSERT_TRUE(s->launchDialog.show);
    // These events are expected in file order, and the one for run 2 stays third among those for
    // the first run. Each is a step that may build on the one before it, so the order carries
    // meaning.
    const std::vector<DialogEvent>& e = s->launchDialog.events;
    using K = DialogEvent::Kind;
    ASSERT_EQ(e.size(), 10u);
    EXPECT_EQ(e[0].kind, K::Click);
    EXPECT_EQ(e[0].control, 9038);
    EXPECT_EQ(e[1].kind, K::Pick);
    EXPECT_EQ(e[1].entry, 2);
    EXPECT_EQ(e[2].run, 2);
    // A pick goes by entry number or by text. An entry of -1 marks the second kind, so it can't be
    // confused with entry 0.
    EXPECT_EQ(e[2].entry, -1);
    EXPECT_EQ(e[2].text, "A");
    EXPECT_EQ(e[3].kind, K::Type);
    // An empty text is a proper value for a type event. Leaving the text out is an error instead,
    // as the table of errors below shows.
    EXPECT_EQ(e[3].text, "");
    EXPECT_EQ(e[4].kind, K::Inspect);
    EXPECT_EQ(e[5].width, 600);
    EXPECT_EQ(e[5].height, 500);
    EXPECT_EQ(e[6].kind, K::Screenshot);
    // A screenshot event takes true or a string. With true the text stays empty, with a string the
    // text holds it.
    EXPECT_EQ(e[6].text, "");
    EXPECT_EQ(e[7].text, "Corvane configuration");
    EXPECT_EQ(e[8].kind, K::Log);
    EXPECT_EQ(e[9].kind, K::Launch);
    std::optional<Scenario> plain = ParseScenario(R"({"launchDialog": true})", error);
    ASSERT_TRUE(plain) << error;
    EXPECT_TRUE(plain->launchDialog.show);
    EXPECT_TRUE(plain->launchDialog.events.empty());
}

TEST(Scenario, ErrorsNameThePlace)
{
    // Each row pairs a scenario with a part of the message it must cause. Paths count from 0, so
    // "bodies[1].radius" is the radius of the second body. Where a row holds just a path, the
    // wording after it is free to change.
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {"not json", "not valid JSON"},
        {"[1, 2]", "a scenario is a JSON object"},
        {R"({"frmes": 3})", "scenario: unknown key \"frmes\""},
        {R"({"frames": -3})", "frames: expected a whole number from 0"},
        {R"({"bodies": [{"name": "Earth"}]})", "bodies[0]: the first body must be the star"},
        {R"({"bodies": [{"name": "S", "type": "star"}, {"name": "E", "radius": "big"}]})",
         "bodies[1].radius: expected a number"},
        {R"({"bodies": [{"name": "S", "type": "star"}, {"name": "S"}]})", "bodies[1].name"},
        {R"({"bodies": [{"name": "S", "type": "star"}, {"name": "T", "type": "star"}]})",
         "bodies[1]: there is one star"},
        {R"({"bodies": [{"name": "S", "type": "star"}, {"name": "E", "orbit": {"centre": "M", "radius": 1}}]})",
         "bodies[1].orbit.centre"},
        {R"({"vessels": [{"name": "A", "body": "Mars"}]})", "vessels[0].body: no body \"Mars\""},
        {R"({"focus": "B"})", "focus: no vessel \"B\""},
        {R"({"vessels": [{"name": "A", "vc": {"mfds": [[1]]}}]})",
         "vessels[0].vc.mfds[0]: expected [mesh, group]"},
        {R"({"config": {"ambientLevel": 300}})",
         "config.ambientLevel: expected a whole number from 0 to 255"},
        {R"({"config": {"99": 1}})", "config.99: not a configuration parameter"},
        {R"({"camera": {"aperture": 95}})", "camera.aperture"},
        {R"({"camera": {"body": "Sun", "vessel": "A"}})",
         "camera: give one of body, vessel and position"},
        {R"({"clientFiles": [{"file": "..\\x.cfg"}]})", "clientFiles[0].file"},
        {R"({"timeline": [{"frame": 1}]})", "timeline[0]: an event has exactly one action"},
        {R"({"timeline": [{"frame": 1, "key": "F99"}]})", "timeline[0].key"},
        {R"({"timeline": [{"frame": 1, "camera": {"body": "Pluto"}}]})", "no body \"Pluto\""},
        {R"({"timeline": [{"frame": 1, "run": 2, "log": "x"}]})", "the scenario has 1 run"},
        {R"({"host": {"stepCostMs": -1}})", "host.stepCostMs: expected milliseconds from 0"},
        {R"({"host": {"stepCostMs": 1e9}})", "host.stepCostMs: expected milliseconds from 0"},
        {R"({"host": {"stepCostMs": "slow"}})", "host.stepCostMs: expected a number"},
        {R"({"screenshots": {"repeats": 9}})",
         "screenshots.repeats: expected a whole number from 1 to 8"},
        {R"({"screenshots": {"repeats": 0}})",
         "screenshots.repeats: expected a whole number from 1 to 8"},
        {R"({"timeline": [{"frame": 1, "endRun": {"waitMs": 70000}}]})",
         "timeline[0].endRun.waitMs: expected milliseconds from 0 to 60000"},
        {R"({"timeline": [{"frame": 1, "endRun": {"wait": 5}}]})", "unknown key \"wait\""},
        {R"({"vessels": [{"name": "A", "animations": [{"components": [{"rotate": {},
            "translate": {}}]}]}]})",
         "vessels[0].animations[0].components[0]: at most one of rotate, translate and scale"},
        {R"({"vessels": [{"name": "A", "animations": [{"components": [{"groups": [-1]}]}]}]})",
         "vessels[0].animations[0].components[0].groups[0]: expected a group number"},
        {R"({"vessels": [{"name": "A", "animations": [{"components": [{"range": [0]}]}]}]})",
         "components[0].range: expected [from, to]"},
        {R"({"timeline": [{"frame": 1, "animation": {"vessel": "A", "animation": 0}}]})",
         "timeline[0].animation.state: give the state"},
        {R"({"timeline": [{"frame": 1, "meshList": {"vessel": "A", "index": -1,
            "visibility": 1}}]})",
         "timeline[0].meshList.index: only remove takes -1"},
        {R"({"timeline": [{"frame": 1, "meshList": {"vessel": "A", "index": 1}}]})",
         "timeline[0].meshList: one of add, remove, visibility or offset"},
        {R"({"timeline": [{"frame": 1, "visualEvent": {"event": 0}}]})",
         "timeline[0].visualEvent.vessel: name the vessel"},
        {R"({"camera": {"along": [0, 0, 1]}})", "camera.along: along needs a vessel"},
        {R"({"launchDialog": {"event": []}})", "launchDialog: unknown key \"event\""},
        {R"({"launchDialog": {"events": [{"click": 9038, "type": 1031}]}})",
         "launchDialog.events[0]: an event has exactly one action"},
        {R"({"launchDialog": {"events": [{"click": 70000}]}})",
         "launchDialog.events[0].click: expected a whole number from 1 to 65535"},
        {R"({"launchDialog": {"events": [{"pick": 1024}]}})",
         "launchDialog.events[0]: a pick names an \"entry\" or a \"text\""},
        {R"({"launchDialog": {"events": [{"type": 1031}]}})", "a type event needs a \"text\""},
        {R"({"launchDialog": {"events": [{"click": 1, "text": "a"}]}})",
         "\"text\" is for pick and type"},
        {R"({"launchDialog": {"events": [{"resize": [10, 400]}]}})",
         "launchDialog.events[0].resize: expected [width, height]"},
        {R"({"launchDialog": {"events": [{"screenshot": ""}]}})", "events[0].screenshot"},
        {R"({"launchDialog": {"events": [{"run": 3, "launch": true}]}})",
         "launchDialog.events[0].run: the scenario has 1 run"},
    };
    // Each case gets its own empty string, so a message left from an earlier case can't satisfy
    // the search.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseScenario(c.json, error)) << c.json;
        // Looks for a substring, so a message may say more than the table holds, such as the path
        // in front of an "unknown key" text.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << "\n  gave: " << error;
    }
}

// ---------------------------------------------------------------------------------------------
// World and clock
// ---------------------------------------------------------------------------------------------

TEST(World, FramesFollowTheEquatorialConvention)
{
    const char* text = R"({
        "bodies": [{"name": "Sun", "type": "star"},
                   {"name": "Earth", "position": [1.5e11, 0, 0],
                    "rotation": {"period": 86400, "offset": 30, "obliquity": 23.5},
                    "bases": [{"name": "Pad", "lat": 28.5, "lng": -80.6, "heading": 90}]}],
        "vessels": [{"name": "A", "body": "Earth", "lat": 10, "lng": 20, "alt": 1000, "heading": 90}],
        "camera": {"body": "Earth", "lat": 0, "lng": 180, "alt": 10000, "heading": 90, "pitch": 10}
    })";
    // The vessel and the base have headings of 90 and the planet is tilted, offset and turning, so
    // a swapped axis or a wrong sign doesn't cancel out as it might with zeros.
    std::string error;
    auto s = ParseScenario(text, error);
    ASSERT_TRUE(s) << error;
    World w;
    ASSERT_TRUE(w.Build(*s, error)) << error;
    // One hour is a 24th of the 86400 s period, so the planet has turned 15 degrees from where the
    // offset of 30 put it. The positions below must follow that turn.
    w.Update(3600.0, 3600.0);
    const HostBody* earth = w.Body(1);
    ExpectOrthonormal(earth->rotation);
    // The axis (planet y) is tilted about global x by the obliquity.
    EXPECT_NEAR(Column(earth->rotation, 1).y, std::cos(23.5 * kDeg), 1e-12);

    // A base's position, taken back into the planet frame, has its latitude and longitude;
    // its y axis is the local vertical.
    const HostBase* pad = earth->bases[0].get();
    // EquatorialCoordinates fills these from a vector in the planet's frame. The columns of the
    // rotation are orthonormal, so its transpose is its inverse and TransposeMultiply takes the
    // global offset back into that frame.
    double lng = 0, lat = 0, rad = 0;
    EquatorialCoordinates(TransposeMultiply(earth->rotation, pad->position - earth->position), lng,
                          lat, rad);
    EXPECT_NEAR(lat, 28.5 * kDeg, 1e-12);
    EXPECT_NEAR(lng, -80.6 * kDeg, 1e-12);
    // The tolerance is a millimetre because the global coordinates are near 1.5e11 m, where
    // neighbouring doubles are about 3e-5 m apart. The difference of two such positions can't be
    // finer than that.
    EXPECT_NEAR(rad, earth->size, 1e-3);
    // The y column is set against the direction away from the planet's centre, which is the
    // vertical on a sphere.
    EXPECT_NEAR(Dot(Column(pad->rotation, 1), Normalised(pad->position - earth->position)), 1.0,
                1e-12);
    ExpectOrthonormal(pad->rotation);

    // Heading 90 points east (growing longitude), in the horizontal plane.
    const VdxVesselState* a = w.Vessel(0);
    ExpectOrthonormal(a->rotation);
    VECTOR3 up = Normalised(a->position - earth->position);
    // East is the direction in which the position changes as longitude grows. In the planet's
    // frame the horizontal part of a position goes as (cos lng, sin lng) in x and z, so its
    // derivative at 20 degrees is (-sin 20, cos 20). Latitude doesn't enter, and the planet's
    // rotation takes the vector into the global frame.
    VECTOR3 east = Multiply(earth->rotation, VECTOR3{-std::sin(20 * kDeg), 0, std::cos(20 * kDeg)});
    // Column 2 of a rotation is forward, column 1 up and column 0 right, for vessels and camera
    // alike.
    EXPECT_NEAR(Dot(Column(a->rotation, 2), east), 1.0, 1e-9);
    EXPECT_NEAR(Dot(Column(a->rotation, 1), up), 1.0, 1e-9);
    // Altitude counts from the planet's mean sphere, so the distance to the centre is the body's
    // size plus 1000 m.
    EXPECT_NEAR(Length(a->position - earth->position), earth->size + 1000.0, 1e-3);

    // The camera on the day side looks 10 degrees above the eastern horizon; it is near Earth.
    const CameraState& c = w.Camera();
    ExpectOrthonormal(c.rotation);
    VECTOR3 cup = Normalised(c.position - earth->position);
    // Forward dotted with the vertical is the sine of the angle above the horizon: sin(10 degrees)
    // is about 0.174. A pitch taken with the wrong sign would give the negative value.
    EXPECT_NEAR(Dot(Column(c.rotation, 2), cup), std::sin(10 * kDeg), 1e-9);
    EXPECT_EQ(c.proxy, earth);
    // Right, up, forward: right = up x forward in the left-handed frame.
    VECTOR3 r = Cross(Column(c.rotation, 1), Column(c.rotation, 2));
    EXPECT_NEAR(Dot(r, Column(c.rotation, 0)), 1.0, 1e-12);
}

TEST(World, VesselsHandlesAndRecords)
{
    const char* text = R"({
        "bodies": [{"name": "Sun", "type": "star"},
                   {"name": "Earth", "position": [1.5e11, 0, 0], "atmosphere": {"scaleHeight": 8000}}],
        "vessels": [{"name": "A", "body": "Earth", "alt": 8000,
                     "exhausts": [{"level": {"min": 0, "max": 1, "period": 4}}],
                     "beacons": [{"position": [1, 2, 3]}, {"shape": 2}]},
                    {"name": "B", "position": [0, 0, 1e9], "velocity": [0, 0, 100]}],
        "focus": "A"
    })";
    std::string error;
    auto s = ParseScenario(text, error);
    ASSERT_TRUE(s) << error;
    World w;
    ASSERT_TRUE(w.Build(*s, error)) << error;
    // The addresses of the vessel records serve as handles in the calls below, for lookup, focus
    // and deletion.
    VdxVesselState* a = w.Vessel(0);
    VdxVesselState* b = w.Vessel(1);
    EXPECT_EQ(w.Focus(), a);
    // At an altitude of one scale height the density has fallen by a factor of e: 1.225 * exp(-1)
    // is about 0.451 kg/m3. It is read before the first Update, so Build has to work it out
    // already.
    EXPECT_NEAR(a->density, 1.225 * std::exp(-1.0), 1e-9);
    w.Update(2.0, 2.0);  // half the level period: at the maximum
    EXPECT_NEAR(a->exhaustLevel[0], 1.0, 1e-12);
    // B has no body, it drifts freely: 2 s at 100 m/s along z adds 200 m to the starting 1e9.
    EXPECT_NEAR(b->position.z, 1e9 + 200.0, 1e-6);
    ASSERT_EQ(a->beacons.size(), 2u);
    // The position of a beacon is held by pointer and is null when the scenario gives none, as for
    // the second beacon. Code that walks the beacons has to check before it follows the pointer.
    ASSERT_NE(a->beacons[0].pos, nullptr);
    EXPECT_DOUBLE_EQ(a->beacons[0].pos->z, 3.0);
    EXPECT_EQ(a->beacons[1].pos, nullptr);
    EXPECT_EQ(a->beacons[1].shape, 2u);

    // The address of a plain int stands for a handle the world never gave out. Find has to answer
    // null for it as for a null handle, and FindVessel must refuse a handle that belongs to a
    // body.
    int local = 0;
    EXPECT_EQ(w.Find(&local), nullptr);
    EXPECT_EQ(w.Find(nullptr), nullptr);
    EXPECT_EQ(w.FindVessel(w.Body(1)), nullptr);
    // A is the focus when it is deleted, so the focus has to move on. It goes to B, the one vessel
    // left, and doesn't keep pointing at the deleted record.
    EXPECT_TRUE(w.DeleteVessel(a));
    // From here on the pointer is a stale handle. It is passed as a value to look up, not
    // followed, and both Find and a second DeleteVessel must report that it is gone.
    EXPECT_EQ(w.Find(a), nullptr);
    EXPECT_EQ(w.Focus(), b);
    EXPECT_FALSE(w.DeleteVessel(a));
    // B still exists after A was deleted, so its name is taken. Names have to stay unique because
    // scenario events refer to vessels by name.
    VesselSpec c;
    c.name = "B";
    EXPECT_EQ(w.CreateVessel(c, error), nullptr);
    EXPECT_NE(error.find("exists already"), std::string::npos);
}

TEST(World, AnimationRecordsListParentsBeforeChildrenAndKeepTheirPlace)
{
    const char* text = R"({"vessels": [{"name": "A", "animations": [
        {"default": 0.25, "components": [
            {"range": [0, 0.5], "mesh": 0, "groups": [1, 4294967295],
             "rotate": {"ref": [1, 0, 0], "axis": [0, 0, 1], "angle": 90},
             "children": [{"mesh": -7, "translate": {"shift": [0, 2, 0]}},
                          {"scale": {"ref": [0, 1, 0], "scale": [2, 2, 2]}}]},
            {"range": [0.5, 1]}]},
        {"default": 0, "state": 1}]}],
        "timeline": [{"frame": 2, "animation": {"vessel": "A", "animation": 1, "state": 0.5}},
                     {"frame": 3, "meshList": {"vessel": "A", "index": 2,
                                                "add": {"file": "M", "visibility": 4}}},
                     {"frame": 4, "meshList": {"vessel": "A", "index": -1, "remove": true}},
                     {"frame": 5, "visualEvent": {"vessel": "A", "event": 3, "foreign": true}}]})";
    // The scenario is parsed first and its events checked as specs. The world built from it then
    // shows how the nested JSON components become a flat list of linked records.
    std::string error;
    auto s = ParseScenario(text, error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->timeline.size(), 4u);
    EXPECT_EQ(s->timeline[0].kind, TimelineEvent::Kind::Animation);
    EXPECT_EQ(s->timeline[0].animationIndex, 1);
    EXPECT_EQ(s->timeline[1].meshList.kind, MeshListSpec::Kind::Add);
    EXPECT_EQ(s->timeline[1].meshList.mesh.visibility, 4);
    // An index of -1 is accepted here because the event removes. Any other mesh list action with
    // -1 is refused.
    EXPECT_EQ(s->timeline[2].meshList.index, -1);
    EXPECT_TRUE(s->timeline[3].visualEvent.foreign);

    World w;
    ASSERT_TRUE(w.Build(*s, error)) << error;
    VdxVesselState* a = w.Vessel(0);
    // A reference to the vessel's own list, not a copy, so the change of state further down shows
    // through it.
    const std::vector<ANIMATION>& anims = a->animation.animations;
    ASSERT_EQ(anims.size(), 2u);
    EXPECT_EQ(anims[0].defstate, 0.25);
    EXPECT_EQ(anims[0].state, 0.25) << "starts at the default";
    // The second animation gives both a default of 0 and a state of 1. The explicit state decides
    // where it starts.
    EXPECT_EQ(anims[1].state, 1.0);
    // An animation without components has a count of 0 and a null list, so a reader must go by the
    // count before touching the list.
    EXPECT_EQ(anims[1].ncomp, 0u);
    EXPECT_EQ(anims[1].comp, nullptr);
    // Listed: the rotation, its two children, then the second top-level component.
    ASSERT_EQ(anims[0].ncomp, 4u);
    // The list is flat: entry 0 is the rotation, 1 and 2 are its children and 3 is the next
    // top-level component. The children pointers lead into the same list, so a walk from front to
    // back meets a parent before its children.
    const ANIMATIONCOMP* arm = anims[0].comp[0];
    ASSERT_EQ(arm->trans->Type(), MGROUP_TRANSFORM::ROTATE);
    // The cast relies on the type assertion just before it. With another kind of transform these
    // fields would be read from the wrong layout.
    const auto* r = static_cast<const MGROUP_ROTATE*>(arm->trans);
    // 90 degrees become pi / 2 in radians. The angle is single precision, hence the wide
    // tolerance.
    EXPECT_NEAR(r->angle, 3.14159265f / 2, 1e-6);
    EXPECT_EQ(r->mesh, 0);
    ASSERT_EQ(r->ngrp, 2u);
    // The largest 32-bit number comes through unchanged. Parsing doesn't compare group numbers
    // with the mesh, so code that uses them has to check the range.
    EXPECT_EQ(r->grp[1], 4294967295u);
    ASSERT_EQ(arm->nchildren, 2u);
    EXPECT_EQ(arm->children[0], anims[0].comp[1]);
    EXPECT_EQ(arm->children[1], anims[0].comp[2]);
    EXPECT_EQ(arm->children[0]->parent, arm);
    EXPECT_EQ(arm->children[0]->trans->mesh, -7) << "kept as the scenario says";
    EXPECT_EQ(arm->children[1]->trans->Type(), MGROUP_TRANSFORM::SCALE);
    // A component without a transform still has a transform object, of the null kind. Its type can
    // be asked for without a check for a null pointer.
    EXPECT_EQ(anims[0].comp[3]->trans->Type(), MGROUP_TRANSFORM::NULLTRANSFORM);
    // A null parent marks a top-level component.
    EXPECT_EQ(anims[0].comp[3]->parent, nullptr);
    EXPECT_EQ(anims[0].comp[3]->state0, 0.5);

    // A state set, and the records still where they were (a client keeps the pointers).
    const ANIMATION* before = anims.data();
    // Takes the vessel's record and an index. With two animations the valid indices are 0 and 1,
    // so 1 succeeds and 2 is refused.
    EXPECT_TRUE(World::SetAnimationState(*a, 1, 0.5));
    EXPECT_FALSE(World::SetAnimationState(*a, 2, 0.5));
    EXPECT_EQ(anims[1].state, 0.5);
    w.Update(1.0, 1.0);
    // The same address after a state change and an Update means the list wasn't moved. An update
    // that rebuilt it would leave a client's pointers dangling.
    EXPECT_EQ(a->animation.animations.data(), before);
}

TEST(World, AnimationFuzzEntryTakesShortAndHostileBytes)
{
    // A record that uses each part of an animation: a range, a mesh, groups, a transform and a
    // child. Cutting it at any length ends the text inside each of those in turn.
    const std::string good =
        R"({"name": "A", "animations": [{"default": 0, "components": [{"range": [0, 1],
            "mesh": 0, "groups": [1], "rotate": {"axis": [0, 1, 0], "angle": 30},
            "children": [{"translate": {"shift": [1, 0, 0]}}]}]}]})";
    // The bound is inclusive: it starts with no bytes at all and ends with the whole record. The
    // entry returns 0 whether the bytes are accepted or refused, so what counts is that it comes
    // back for every length.
    for (size_t n = 0; n <= good.size(); ++n) {
        EXPECT_EQ(FuzzAnimationRecord(reinterpret_cast<const uint8_t*>(good.data()), n), 0) << n;
    }
    // Values that strain the reader in different ways: a number beyond the range of double, a mesh
    // number beyond int, a fractional group, deep nesting, a literal that JSON doesn't have, and
    // zero bytes. The last string is given its length because a constructor without it would stop
    // at the first zero and yield an empty text.
    const std::string hostile[] = {
        R"({"name": "A", "animations": [{"components": [{"range": [1e400, 0]}]}]})",
        R"({"name": "A", "animations": [{"components": [{"mesh": 99999999999}]}]})",
        R"({"name": "A", "animations": [{"components": [{"groups": [1.5]}]}]})",
        R"({"name": "A", "animations": [{"components": [{"children": [{"children": [{"children":
            [{"children": [{"children": [{"children": [{"children": [{"children": [{"children":
            [{"children": [{"children": [{"children": [{"children": [{"children": [{"children":
            [{"children": [{"children": [{"children": [{}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]})",
        R"({"name": "A", "animations": [{"state": NaN}]})",
        std::string("\0\0\0", 3),
    };
    for (const std::string& h : hostile) {
        EXPECT_EQ(FuzzAnimationRecord(reinterpret_cast<const uint8_t*>(h.data()), h.size()), 0)
            << h;
    }
    // A null pointer with a length of 0 is how an empty input can arrive, so it must not be
    // followed.
    EXPECT_EQ(FuzzAnimationRecord(nullptr, 0), 0);
}

TEST(SimClock, FixedStepsAndPause)
{
    // Starts at 10 s with a Modified Julian Date of 51544.5 and a step of 0.25 s. The steps are
    // fixed and no real time enters, so a run gives the same times whenever it is repeated.
    SimClock c;
    c.Reset(10.0, 51544.5, 0.25, false);
    EXPECT_DOUBLE_EQ(c.Time(), 10.0);
    // Before the first Advance there has been no step, so it reads 0 and not the configured 0.25.
    EXPECT_DOUBLE_EQ(c.LastStep(), 0.0);
    c.Advance();
    c.Advance();
    EXPECT_DOUBLE_EQ(c.Time(), 10.5);
    EXPECT_DOUBLE_EQ(c.LastStep(), 0.25);
    c.SetPaused(true);
    c.Advance();
    EXPECT_DOUBLE_EQ(c.Time(), 10.5);
    // While paused, a frame is still drawn but its step is 0, so anything that moves by step
    // stands still.
    EXPECT_DOUBLE_EQ(c.LastStep(), 0.0);
    c.SetPaused(false);
    // A step must be a number above 0. The clock keeps its old step after a refusal, and NaN needs
    // a test of its own because each ordered comparison with it is false.
    EXPECT_FALSE(c.SetStep(0.0));
    EXPECT_FALSE(c.SetStep(std::nan("")));
    EXPECT_TRUE(c.SetStep(86400.0));
    c.Advance();
    // Elapsed time is 0.5 s from the first two steps and 86400 s from the last, which makes
    // 51544.5 + 1 + 0.5 / 86400. The start time of 10 s isn't counted, because the date given to
    // Reset belongs to that moment.
    EXPECT_DOUBLE_EQ(c.Mjd(), 51545.5 + 0.5 / 86400.0);
    // Advance was called four times, one of them while paused, so the frame number counts paused
    // frames as well.
    EXPECT_EQ(c.Frame(), 4u);
    // A frame drawn again (a screenshot's redraw) holds the time with a step of 0, and the
    // next frame steps as before.
    c.Hold();
    EXPECT_DOUBLE_EQ(c.LastStep(), 0.0);
    EXPECT_DOUBLE_EQ(c.Time(), 86410.5);
    c.Advance();
    // Hold set the last step to 0 for the redraw but must not have overwritten the step that
    // Advance uses.
    EXPECT_DOUBLE_EQ(c.LastStep(), 86400.0);
}

// ---------------------------------------------------------------------------------------------
// Meshes from OBJ / MTL
// ---------------------------------------------------------------------------------------------

namespace {

// A quad with texture coordinates and a normal, and a triangle without normals, in a second
// material; then an object with one more triangle.
const char* kObj = R"(mtllib box.mtl
o Hull
v 0 0 0
v 2 0 0
v 0 1 0
v 2 1 0
v 0 0 3
vt 0 0
vt 1 0
vt 0 1
vt 1 1
vn 0 0 1
usemtl Paint
f 1/1/1 2/2/1 4/4/1 3/3/1
usemtl Glass
f 1 5 2
o Fin
usemtl Paint
f 1/1 2/2 3/3
)";

// Paint gives every property that is compared below. Glass leaves most of them out, so it shows
// where an opacity below 1 ends up.
const char* kMtl = R"(newmtl Paint
Kd 1 0.5 0
Ka 0.1 0.1 0.1
Ks 0.2 0.2 0.2
Ke 0 0 0.5
Ns 20
map_Kd hull.dds
newmtl Glass
Kd 0 0 1
d 0.25
)";

}  // namespace

TEST(ObjMesh, GroupsMaterialsTexturesAndFrames)
{
    // The reader takes the texts of both files, so the test needs nothing on disk.
    VdxMesh mesh;
    std::string error;
    ASSERT_TRUE(ReadObjText(kObj, kMtl, mesh, error)) << error;
    ASSERT_EQ(mesh.groups.size(), 3u);
    // A new object or a new material starts a group. Hull uses two materials, so its groups are
    // named object/material, while Fin has one and keeps the plain object name.
    EXPECT_EQ(mesh.groupNames, (std::vector<std::string>{"Hull/Paint", "Hull/Glass", "Fin"}));
    // Two groups use Paint, yet its texture is listed once and shared by index.
    EXPECT_EQ(mesh.textureNames, (std::vector<std::string>{"hull.dds"}));

    // Quad: 4 shared vertices, 2 triangles; positions mirrored in z, v flipped.
    const MESHGROUPEX& quad = mesh.groups[0];
    ASSERT_EQ(quad.nVtx, 4u);
    ASSERT_EQ(quad.nIdx, 6u);
    EXPECT_EQ(quad.MtrlIdx, 0);
    EXPECT_EQ(quad.TexIdx, 0);
    // -1 stands for no texture, here in the second slot and further down for the untextured Glass
    // group.
    EXPECT_EQ(quad.TexIdxEx, -1);
    // The file's normal is +1 in z. Mirroring positions without mirroring normals would light the
    // surface from behind.
    EXPECT_FLOAT_EQ(quad.Vtx[0].nz, -1.0f);
    EXPECT_FLOAT_EQ(quad.Vtx[0].tv, 1.0f);  // OBJ v = 0 is the bottom
    EXPECT_FLOAT_EQ(quad.Vtx[1].tu, 1.0f);
    // Front faces keep facing their normal: with the reversed winding, cross(b - a, c - a) of
    // every triangle points along the vertex normals (-z after mirroring).
    for (uint32_t t = 0; t < quad.nIdx; t += 3) {
        const NTVERTEX& a = quad.Vtx[quad.Idx[t]];
        const NTVERTEX& b = quad.Vtx[quad.Idx[t + 1]];
        const NTVERTEX& c = quad.Vtx[quad.Idx[t + 2]];
        VECTOR3 n = Cross(VECTOR3{b.x - a.x, b.y - a.y, b.z - a.z},
                          VECTOR3{c.x - a.x, c.y - a.y, c.z - a.z});
        EXPECT_LT(n.z, 0.0) << "triangle " << t / 3;
    }

    // The triangle without normals gets its face normal: OBJ (0,0,0) (0,0,3) (2,0,0) faces +y.
    const MESHGROUPEX& glass = mesh.groups[1];
    ASSERT_EQ(glass.nVtx, 3u);
    EXPECT_EQ(glass.MtrlIdx, 1);
    EXPECT_EQ(glass.TexIdx, -1);
    // The edges (0,0,3) and (2,0,0) have the cross product (0,6,0), which is +y at unit length.
    // Mirroring in z doesn't change that component.
    EXPECT_NEAR(glass.Vtx[0].ny, 1.0f, 1e-6);
    // The second corner in the file is the vertex at z = 3, now at -3. The vertices thus keep the
    // file's order, and the winding is reversed through the indices.
    EXPECT_FLOAT_EQ(glass.Vtx[1].z, -3.0f);

    ASSERT_EQ(mesh.materials.size(), 2u);
    const MATERIAL& paint = mesh.materials[0];
    EXPECT_FLOAT_EQ(paint.diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(paint.diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(paint.ambient.r, 0.1f);
    EXPECT_FLOAT_EQ(paint.emissive.b, 0.5f);
    EXPECT_FLOAT_EQ(paint.power, 20.0f);
    EXPECT_FLOAT_EQ(mesh.materials[1].diffuse.a, 0.25f);
    // The opacity of the material goes into the ambient alpha as well as the diffuse one.
    EXPECT_FLOAT_EQ(mesh.materials[1].ambient.a, 0.25f);

    // The scenario's group settings: flags, a second texture, a panel MFD, by name or number.
    MeshSpec spec;
    spec.name = "Box";
    MeshGroupSpec byName;
    byName.name = "Hull/Glass";
    byName.userFlags = GRPFLAG_UNLIT;
    byName.texture2 = "night.dds";
    byName.texture2Weight = 0.7;
    MeshGroupSpec byNumber;
    // Index 2 is the third group, "Fin". Groups can be addressed by name or by position in the
    // mesh.
    byNumber.index = 2;
    byNumber.mfd = 4;
    spec.groups = {byName, byNumber};
    ASSERT_TRUE(ApplyGroupSpecs(spec, mesh, error)) << error;
    EXPECT_EQ(mesh.groups[1].UsrFlag, GRPFLAG_UNLIT);
    // "night.dds" isn't among the textures yet, so it is added behind "hull.dds" and gets index 1.
    EXPECT_EQ(mesh.groups[1].TexIdxEx, 1);
    EXPECT_FLOAT_EQ(mesh.groups[1].TexMixEx, 0.7f);
    EXPECT_EQ(mesh.textureNames.size(), 2u);
    // A panel MFD is no texture of the mesh but a number in a reserved range: the first such
    // number plus the MFD's own, here 4.
    EXPECT_EQ(static_cast<uint32_t>(mesh.groups[2].TexIdx), PANEL_MFD_TEXIDX_FIRST + 4);

    MeshGroupSpec unknown;
    unknown.name = "Wing";
    spec.groups = {unknown};
    // A name that matches no group is an error and isn't passed over, so a misspelt scenario shows
    // up at once with the name in the message.
    EXPECT_FALSE(ApplyGroupSpecs(spec, mesh, error));
    EXPECT_NE(error.find("no group \"Wing\""), std::string::npos) << error;

    // A copy owns its own arrays: writing into it leaves the original alone.
    std::unique_ptr<VdxMesh> copy = CloneMesh(mesh);
    copy->groups[0].Vtx[0].x = 42.0f;
    EXPECT_FLOAT_EQ(mesh.groups[0].Vtx[0].x, 0.0f);
    EXPECT_NE(copy->groups[0].Vtx, mesh.groups[0].Vtx);
}

TEST(ObjMesh, BadFilesAreRefused)
{
    // The rows with "vw" lines expect the same message as an empty text, which shows that those
    // lines were passed over and not taken for broken ones. In the third row 2/7 asks for a
    // seventh texture coordinate where there is one.
    struct Case {
        const char* obj;
        const char* error;
    } cases[] = {
        {"", "no faces"},
        {"v 0 0 0\nv 1 0 0\n", "no faces"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/7 3/1\n", "does not exist"},
        // Skin weights are not read: a joint number beyond int (found by fuzzing) is no fault.
        {"vw 1 6666666666666666666666666666666666666666666661 1\n", "no faces"},
        {"vw\rvw 3 1111111111111111111111111111111 1\r", "no faces"},  // \r ends lines too
    };
    for (const Case& c : cases) {
        // A fresh mesh for each case, so nothing read for one row can supply faces to the next.
        VdxMesh mesh;
        std::string error;
        EXPECT_FALSE(ReadObjText(c.obj, "", mesh, error)) << c.obj;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.obj << " gave: " << error;
    }
    // Faces that name vertices beyond the list: refused by the reader or by the host, never
    // read past the end.
    VdxMesh mesh;
    std::string error;
    // The list holds three vertices and the face asks for a ninth. Just the refusal is checked,
    // not its wording, because either side may be the one to refuse.
    EXPECT_FALSE(ReadObjText("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", "", mesh, error));
}

TEST(Scenario, MeshesAndOverlay)
{
    std::string error;
    auto s = ParseScenario(R"({
        "meshes": [{"name": "Box", "file": "box.obj",
                    "groups": [{"group": "Hull", "userFlags": 2}, {"group": 3, "mfd": 10},
                               {"group": 4, "materialIndex": -2, "textureIndex": 2147483647,
                                "setIndex": [[5, 65535]], "empty": true}]}],
        "vessels": [{"name": "A"}],
        "timeline": [{"frame": 1, "meshChange": {"vessel": "A", "mesh": 0, "edit":
                          {"group": 2, "flags": 2040, "vertices": [[1, 2, 3, 4, 5, 6, 7, 8]],
                           "indices": [65535]}}},
                     {"frame": 2, "meshChange": {"vessel": "A", "mesh": 1, "material":
                          {"index": 3, "diffuse": [1, 0, 0, 0.5], "power": 9}}}],
        "overlay": {"panel": {"scale": 0.5, "offset": [10, 20]}, "mfds": true, "missingMfds": [3],
                    "hud": true, "dcFrames": [1, 4]}
    })",
                           error);
    ASSERT_TRUE(s) << error;
    // FindMesh returns null for an unknown name, and the checks below follow the pointer, so this
    // has to be an ASSERT.
    ASSERT_NE(s->FindMesh("Box"), nullptr);
    EXPECT_EQ(s->FindMesh("Box")->groups[1].index, 3);
    EXPECT_EQ(s->FindMesh("Box")->groups[1].mfd.value_or(-1), 10);
    EXPECT_EQ(s->FindMesh("Box")->groups[0].userFlags.value_or(0), 2u);
    // The material index -2 and the largest int as a texture index are kept as written. The parser
    // doesn't clamp them to the mesh, so whatever draws the group has to cope with them.
    EXPECT_EQ(s->FindMesh("Box")->groups[2].materialIndex.value_or(0), -2);
    EXPECT_EQ(s->FindMesh("Box")->groups[2].textureIndex.value_or(0), 2147483647);
    // Each pair is a position in the index list and the vertex number to put there. Vertex numbers
    // are 16 bits wide: 65535 is accepted here and 65536 is refused in the table below.
    EXPECT_EQ(s->FindMesh("Box")->groups[2].setIndices,
              (std::vector<std::pair<int, int>>{{5, 65535}}));
    EXPECT_TRUE(s->FindMesh("Box")->groups[2].empty);
    ASSERT_EQ(s->timeline.size(), 2u);
    const MeshChangeSpec& edit = s->timeline[0].meshChange;
    EXPECT_EQ(s->timeline[0].kind, TimelineEvent::Kind::MeshChange);
    EXPECT_EQ(edit.kind, MeshChangeSpec::Kind::GroupEdit);
    // 2040 is 0x7F8, the bits 3 to 10 all set. The flags pass through without being interpreted.
    EXPECT_EQ(edit.flags, 0x7F8u);
    ASSERT_EQ(edit.vertices.size(), 1u);
    // A vertex is eight numbers, position, normal and texture coordinates, so the eighth lands in
    // tv.
    EXPECT_EQ(edit.vertices[0].tv, 8.0f);
    // The edit has one index for its one vertex. The two lists must be equally long, and a
    // mismatch is refused below.
    EXPECT_EQ(edit.indices, std::vector<uint16_t>{65535});
    const MeshChangeSpec& material = s->timeline[1].meshChange;
    EXPECT_EQ(material.kind, MeshChangeSpec::Kind::Material);
    EXPECT_EQ(material.index, 3);
    EXPECT_FLOAT_EQ(material.material.diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(material.material.power, 9.0f);
    EXPECT_TRUE(s->overlay.panel);
    EXPECT_DOUBLE_EQ(s->overlay.panelScale, 0.5);
    EXPECT_DOUBLE_EQ(s->overlay.panelOffset->y, 20.0);
    EXPECT_EQ(s->overlay.missingMfds, std::vector<int>{3});
    EXPECT_EQ(s->overlay.dcFrames, (std::vector<int>{1, 4}));
    // The overlay text doesn't mention blits, so the switch stays off while the others are on.
    EXPECT_FALSE(s->overlay.blits);

    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"meshes": [{"name": "A", "groups": [{"userFlags": 2}]}]})",
         "meshes[0].groups[0].group"},
        {R"({"meshes": [{"name": "A", "groups": [{"group": 0, "mfd": 11}]}]})",
         "mfd: expected a whole number from 0 to 10"},
        {R"({"meshes": [{"name": "A", "groups": [{"group": 0, "mfd": 1, "surface": 0}]}]})",
         "not both"},
        {R"({"meshes": [{"name": "A"}, {"name": "A"}]})", "meshes[1].name"},
        {R"({"overlay": {"missingMfds": [11]}})", "overlay.missingMfds"},
        {R"({"meshes": [{"name": "A", "groups": [{"group": 0, "setIndex": [[1, 65536]]}]}]})",
         "meshes[0].groups[0].setIndex[0]: expected [position, vertex number 0 .. 65535]"},
        {R"({"timeline": [{"frame": 1, "meshChange": {"vessel": "A", "mesh": 0}}]})",
         "timeline[0].meshChange: one of edit, texture, material or property"},
        {R"({"timeline": [{"frame": 1, "meshChange": {"vessel": "A",
              "edit": {"vertices": [[1]]}}}]})",
         "timeline[0].meshChange.edit.vertices[0]: expected 8 numbers"},
        {R"({"timeline": [{"frame": 1, "meshChange": {"vessel": "A", "edit":
              {"vertices": [[1, 2, 3, 4, 5, 6, 7, 8]], "indices": [1, 2]}}}]})",
         "one vertex number for each vertex"},
        {R"({"timeline": [{"frame": 1, "meshChange": {"vessel": "A",
              "property": {"value": -1}}}]})",
         "timeline[0].meshChange.property.value"},
        {R"({"overlay": {"panel": {"offset": [1]}}})", "overlay.panel.offset"},
    };
    // The message string is shared by the cases here, so the check relies on a refusal writing its
    // own message over the one before.
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseScenario(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " gave: " << error;
    }
}

TEST(Scenario, CelestialLinesAndMarkers)
{
    std::string error;
    auto s = ParseScenario(R"({"celestial": {
        "constellations": [[90, 0, 0, 90], [-10, 5, 10, -5]],
        "constellationFile": "Constellations.bin",
        "markers": [{"name": "Bright stars", "colour": 2, "shape": 5, "size": 1.5,
                     "labels": [{"lng": 90, "lat": 30, "label": ["Vega", "alpha Lyr"]},
                                {"lng": -45, "lat": 0, "label": "Rigel"}]}]}})",
                           error);
    ASSERT_TRUE(s) << error;
    const CelestialSpec& c = s->celestial;
    ASSERT_EQ(c.constellations.size(), 2u);
    // The four numbers of a line are longitude and latitude of one end, then of the other, in
    // degrees. The fields are single precision, so the expected radians are rounded to float
    // before the comparison.
    EXPECT_FLOAT_EQ(c.constellations[0].lng1, float(90 * kDeg));
    EXPECT_FLOAT_EQ(c.constellations[0].lat2, float(90 * kDeg));
    EXPECT_FLOAT_EQ(c.constellations[1].lat2, float(-5 * kDeg));
    EXPECT_EQ(c.constellationFile, "Constellations.bin");
    ASSERT_EQ(c.markers.size(), 1u);
    EXPECT_EQ(c.markers[0].shape, 5);
    // The scenario doesn't say whether the marker list is active, so this is the default.
    EXPECT_TRUE(c.markers[0].active);
    ASSERT_EQ(c.markers[0].labels.size(), 2u);
    // A label has two strings. A JSON list fills both, while a plain string such as "Rigel" fills
    // the first and leaves the second empty.
    EXPECT_EQ(c.markers[0].labels[0].label[1], "alpha Lyr");
    EXPECT_EQ(c.markers[0].labels[1].label[0], "Rigel");
    EXPECT_TRUE(c.markers[0].labels[1].label[1].empty());
    EXPECT_DOUBLE_EQ(c.markers[0].labels[0].lat, 30 * kDeg);

    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"celestial": {"constellations": [[1, 2, 3]]}})", "celestial.constellations[0]"},
        {R"({"celestial": {"constellations": [[1, 2, 3, "x"]]}})", "celestial.constellations[0]"},
        {R"({"celestial": {"markers": [{"colour": 6}]}})", "celestial.markers[0].colour"},
        {R"({"celestial": {"markers": [{"labels": [{"label": [1]}]}]}})",
         "celestial.markers[0].labels[0].label"},
        {R"({"celestial": {"lines": []}})", "celestial: unknown key"},
    };
    for (const Case& k : cases) {
        EXPECT_FALSE(ParseScenario(k.json, error)) << k.json;
        EXPECT_NE(error.find(k.error), std::string::npos) << k.json << " gave: " << error;
    }

    // The line file: whole 16-byte records; a trailing partial one is not a record.
    std::vector<uint8_t> bytes(16 * 2 + 9, 0);
    // The 41 bytes are two records of 16 and 9 bytes of a third. The value goes to offset 16, the
    // first field of the second record, so it also shows that records are taken 16 bytes apart.
    const float lng = 1.25f;
    std::memcpy(bytes.data() + 16, &lng, 4);
    const std::vector<ConstellationLineSpec> lines =
        ReadConstellationFile(bytes.data(), bytes.size());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[1].lng1, 1.25f);
    // 15 bytes are one short of a record, so nothing may be read. A null pointer gives an empty
    // list too, even when the length claims 64 bytes.
    EXPECT_TRUE(ReadConstellationFile(bytes.data(), 15).empty());
    EXPECT_TRUE(ReadConstellationFile(nullptr, 64).empty());
}

// ---------------------------------------------------------------------------------------------
// Hostile input: every cut of a good file is read or refused, never read past its end
// ---------------------------------------------------------------------------------------------

TEST(HostileInput, CutFilesAreReadOrRefused)
{
    // Touches many parts of the format, with nested objects and lists, so that the cuts below end
    // in as many different places of the parser as possible.
    const std::string scenario = R"({"frames": 3, "bodies": [{"name": "Sun", "type": "star"},
        {"name": "E", "orbit": {"centre": "Sun", "radius": 1e11}, "atmosphere": {"p0": 1e5},
         "bases": [{"name": "B", "lat": 10}]}],
        "vessels": [{"name": "A", "body": "E", "alt": 100, "lights": [{"type": "spot"}],
                     "vc": {"hud": [0, 1]}, "exhausts": [{"level": {"min": 0, "period": 2}}]}],
        "camera": {"vessel": "A"}, "overlay": {"panel": {"scale": 2}},
        "timeline": [{"frame": 1, "camera": {"body": "E", "heading": 20}}, {"frame": 2, "key": 65}]})";
    std::string error;
    // The uncut text has to parse first. Otherwise the refusals below could come from a mistake in
    // the scenario and would say nothing about the cuts.
    ASSERT_TRUE(ParseScenario(scenario, error)) << error;
    size_t refused = 0;
    for (size_t n = 0; n < scenario.size(); ++n) {
        // Cleared before each cut, so a message found afterwards belongs to this cut.
        error.clear();
        if (!ParseScenario(scenario.substr(0, n), error)) {
            ++refused;
            EXPECT_FALSE(error.empty()) << n;
        }
    }
    EXPECT_EQ(refused, scenario.size());  // no cut of an object is a whole JSON object

    const std::string obj = kObj;
    // Unlike JSON, an OBJ text cut between lines can be a whole file, so both outcomes are
    // allowed. The bound is inclusive to run the full text as well.
    for (size_t n = 0; n <= obj.size(); ++n) {
        VdxMesh mesh;
        if (!ReadObjText(obj.substr(0, n), kMtl, mesh, error)) continue;
        for (const MESHGROUPEX& g : mesh.groups) {
            // In a mesh that was accepted, each index must name a vertex of its own group. Drawing
            // code uses the indices without a further check against this count.
            for (uint32_t i = 0; i < g.nIdx; ++i) EXPECT_LT(g.Idx[i], g.nVtx) << n;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Surface bases: their records, the tile quads and tile centres, and the reader's fuzz entry
// ---------------------------------------------------------------------------------------------

TEST(Bases, TilesAndStructuresAndTheirErrors)
{
    std::string error;
    auto s = ParseScenario(R"({"bodies": [{"name": "Sun", "type": "star"}, {"name": "E",
        "bases": [{"name": "B", "lng": 10, "tiles": [
            {"texture": "pad.dds", "centre": [5, -3], "extent": [40, 20]},
            {"mesh": "Tile"}],
          "before": ["House"], "after": [{"mesh": "Tower", "offset": [1, 2, 3]}],
          "shadows": [{"mesh": "Tower", "elevation": 4}]}]}]})",
                           error);
    ASSERT_TRUE(s) << error;
    // Bodies[1] is E, because the star has to come first.
    const BaseSpec& b = s->bodies[1].bases[0];
    ASSERT_EQ(b.tiles.size(), 2u);
    EXPECT_EQ(b.tiles[0].texture, "pad.dds");
    EXPECT_EQ(b.tiles[0].centre[0], 5);
    EXPECT_EQ(b.tiles[0].centre[1], -3);
    EXPECT_EQ(b.tiles[0].extent[0], 40);
    EXPECT_EQ(b.tiles[1].mesh, "Tile");
    EXPECT_EQ(b.tiles[1].extent[1], 100);  // the default
    ASSERT_EQ(b.before.size(), 1u);
    // A structure may be given as a plain mesh name or as an object with a mesh and an offset.
    // Both end up in the same record.
    EXPECT_EQ(b.before[0].mesh, "House");
    ASSERT_EQ(b.after.size(), 1u);
    EXPECT_EQ(b.after[0].offset.z, 3);
    ASSERT_EQ(b.shadows.size(), 1u);
    EXPECT_EQ(b.shadows[0].elevation, 4);

    struct Case {
        const char* bases;
        const char* error;
    } cases[] = {
        {R"([{"name": "B", "tiles": [{"extent": [0, 5]}]}])",
         "bases[0].tiles[0].extent: expected numbers above 0"},
        {R"([{"name": "B", "tiles": [{"centre": [1]}]}])",
         "bases[0].tiles[0].centre: expected two numbers"},
        {R"([{"name": "B", "tiles": [{"texure": "x"}]}])", "unknown key \"texure\""},
        {R"([{"name": "B", "after": [{"offset": [0, 0, 0]}]}])",
         "bases[0].after[0].mesh: a structure needs a mesh"},
        {R"([{"name": "B", "before": [3]}])", "bases[0].before[0]: expected an object"},
        {R"([{"name": "B", "shadows": {}}])", "bases[0].shadows: expected a list"},
    };
    // The table holds just the list of bases, and each is wrapped into a small scenario with the
    // star in front. The full path in a message starts with "bodies[1].", which the substring
    // search leaves open.
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"bodies": [{"name": "Sun", "type": "star"},
            {"name": "E", "bases": )") + c.bases + "}]}";
        EXPECT_FALSE(ParseScenario(json, error)) << c.bases;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.bases << "\n  gave: " << error;
    }
}

TEST(Bases, TileQuadFacesUpOverItsExtentAndItsCentreLiesOnThePlanet)
{
    // The extent is the full width, not the half: 30 by 8 around (10, -20) reaches from 10 - 15 to
    // 10 + 15 in x and from -20 - 4 to -20 + 4 in z.
    BaseTileSpec tile;
    tile.centre[0] = 10;
    tile.centre[1] = -20;
    tile.extent[0] = 30;
    tile.extent[1] = 8;
    const auto mesh = MakeTileMesh(tile);
    ASSERT_EQ(mesh->groups.size(), 1u);
    const MESHGROUPEX& g = mesh->groups[0];
    ASSERT_EQ(g.nVtx, 4u);
    ASSERT_EQ(g.nIdx, 6u);
    // The bounds start inverted, so the first vertex replaces all of them.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (uint32_t i = 0; i < g.nVtx; ++i) {
        EXPECT_EQ(g.Vtx[i].y, 0.0f);
        EXPECT_EQ(g.Vtx[i].ny, 1.0f);
        lo[0] = std::min(lo[0], g.Vtx[i].x), hi[0] = std::max(hi[0], g.Vtx[i].x);
        lo[1] = std::min(lo[1], g.Vtx[i].z), hi[1] = std::max(hi[1], g.Vtx[i].z);
    }
    // Exact comparison works because these small whole numbers are represented exactly in float.
    EXPECT_EQ(lo[0], -5.0f);
    EXPECT_EQ(hi[0], 25.0f);
    EXPECT_EQ(lo[1], -24.0f);
    EXPECT_EQ(hi[1], -16.0f);
    // Clockwise seen from above (y up, left-handed): the front face the client keeps.
    for (uint32_t t = 0; t < g.nIdx; t += 3) {
        const NTVERTEX &a = g.Vtx[g.Idx[t]], &b = g.Vtx[g.Idx[t + 1]], &c = g.Vtx[g.Idx[t + 2]];
        // This is the y part of the cross product of b - a and c - a. For the corners (-5, -16),
        // (25, -16) and (-5, -24) in x and z it is 0 * 0 - 30 * -8 = 240, which is positive and
        // hence clockwise from above.
        const double cross = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
        EXPECT_GT(cross, 0) << "triangle " << t / 3;
    }
    // The north-west corner shows the texture's top left.
    for (uint32_t i = 0; i < g.nVtx; ++i) {
        // West is the smallest x and north the largest z, so this corner is at (-5, -16).
        if (g.Vtx[i].x == -5.0f && g.Vtx[i].z == -16.0f) {
            EXPECT_EQ(g.Vtx[i].tu, 0.0f);
            EXPECT_EQ(g.Vtx[i].tv, 0.0f);
        }
    }

    // A tile 1000 m east of a base at the equator, on a planet of radius R, lies 1000 / R
    // radians further east; one turned by the heading lies north instead.
    BaseSpec base;
    // The latitude isn't set and stays at the equator, where a metre to the east is the same angle
    // as a metre to the north.
    base.longitude = 10 * kDeg;
    BaseTileSpec east;
    east.centre[0] = 1000;
    east.centre[1] = 0;
    double lng = 0, lat = 0;
    TileCentre(base, 1e6, east, lng, lat);
    // 1000 m on a radius of 1e6 m is 0.001 radians. Taking the offset along the tangent plane
    // instead of the arc changes this by about 3e-10, which the tolerance allows for.
    EXPECT_NEAR(lng, 10 * kDeg + 1e-3, 1e-9);
    EXPECT_NEAR(lat, 0, 1e-12);
    base.heading = 90 * kDeg;
    TileCentre(base, 1e6, east, lng, lat);
    EXPECT_NEAR(lng, 10 * kDeg, 1e-9);
    // With the base turned by 90 degrees the same offset changes the latitude and leaves the
    // longitude. The size of the change is compared without its sign.
    EXPECT_NEAR(std::fabs(lat), 1e-3, 1e-9);

    VdxMesh moved;
    // One vertex at (1, 2, 3) and no triangles are enough, since moving a mesh concerns vertex
    // positions alone.
    AddGroup(moved, {{1, 2, 3, 0, 1, 0, 0, 0}}, {}, -1, -1);
    OffsetMesh(moved, {10, 20, 30});
    // The position is read from the mesh's own storage, by group and then by vertex, so the offset
    // has to reach that array: 1 + 10 = 11.
    EXPECT_EQ(moved.vertices[0][0].x, 11.0f);
    EXPECT_EQ(moved.vertices[0][0].y, 22.0f);
    EXPECT_EQ(moved.vertices[0][0].z, 33.0f);
}

TEST(Bases, FuzzEntryTakesShortAndHostileBytes)
{
    // A record with tiles and both forms of structure, a plain name and an object, so that the
    // cuts pass through each of them.
    const std::string good =
        R"({"name": "B", "lat": 3, "tiles": [{"texture": "t", "centre": [1, 2],
            "extent": [3, 4]}], "before": ["H"], "after": [{"mesh": "T", "offset": [0, 1, 0]}]})";
    // As with the animation records, the loop runs from no bytes to the whole record, and the
    // result is 0 for accepted and refused bytes alike.
    for (size_t n = 0; n <= good.size(); ++n) {
        EXPECT_EQ(FuzzBaseRecord(reinterpret_cast<const uint8_t*>(good.data()), n), 0) << n;
    }
    // Among these are a negative size, an extent of minus zero, which is not above 0, an offset
    // with two numbers instead of three, bytes that are not valid UTF-8, and brackets nested far
    // deeper than a record needs.
    const std::string hostile[] = {
        R"({"name": "B", "size": -1})",
        R"({"name": "B", "tiles": [{"extent": [1e400, 1]}]})",
        R"({"name": "", "tiles": [{"extent": [-0.0, 1]}]})",
        R"({"name": "B", "tiles": [{"centre": [NaN, 1]}]})",
        R"({"name": "B", "after": [{"mesh": "T", "offset": [1, 2]}]})",
        std::string("{\"name\": \"\xff\xfe\"}"),
        std::string("\0\0\0", 3),
        R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]])",
    };
    for (const std::string& h : hostile) {
        EXPECT_EQ(FuzzBaseRecord(reinterpret_cast<const uint8_t*>(h.data()), h.size()), 0) << h;
    }
    EXPECT_EQ(FuzzBaseRecord(nullptr, 0), 0);
}
