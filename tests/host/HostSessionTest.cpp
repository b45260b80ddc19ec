// The host session's rules without a window: module date codes and the command line.
#include "host/session/DateCode.h"
#include "host/session/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace host;

// ---------------------------------------------------------------------------------------------
// Date codes
// ---------------------------------------------------------------------------------------------

TEST(DateCode, CompilerDatesOnly)
{
    // Each row pairs a text with its packed date, year x 10000 + month x 100 + day, so "Aug 30
    // 2010" is 20100830; a refused text gives 0. The February rows walk the leap-year rule: 2012
    // has a 29th, 2011 has not, 1900 has not because it divides by 100 but not by 400, and 2000
    // has.
    struct Case {
        const char* text;
        int code;
    } cases[] = {
        {"Aug 30 2010", 20100830}, {"Jan 12 2012", 20120112}, {"Jan  1 2000", 20000101},
        {"Feb 29 2012", 20120229}, {"Feb 29 2011", 0},        {"Feb 29 1900", 0},
        {"Feb 29 2000", 20000229}, {"Aug 32 2010", 0},        {"Aug 0 2010", 0},
        {"aug 30 2010", 0},        {"Foo 30 2010", 0},        {"Aug 30", 0},
        {"Aug 30 2010 x", 0},      {"Aug 30 10", 0},          {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DateCode(c.text), c.code) << c.text;
    // Year, month and day are packed from high to low digits, so plain integer comparison is date
    // order.
    EXPECT_LT(DateCode("Aug 30 2010"), DateCode("Jan 12 2012"));
}

// ---------------------------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------------------------

TEST(CommandLine, OptionsAndTheirErrors)
{
    std::string error;
    auto o =
        ParseCommandLine({"s.json", "--client", "Probe", "--frames", "5", "--window", "--shots",
                          "out", "--shot-frames", "4,0-2", "--log", "x.log", "--timeout", "2.5"},
                         error);
    // The ASSERT ends the test here on a refusal, since the lines below dereference o.
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->scenario, "s.json");
    EXPECT_EQ(o->client.value_or(""), "Probe");
    // The -1 stands in for a missing value, so an option that was not stored fails the comparison.
    EXPECT_EQ(o->frames.value_or(-1), 5);
    EXPECT_FALSE(o->headless);
    EXPECT_EQ(o->shotDir.value_or(""), "out");
    // The range 0-2 includes both ends, and the list comes out ascending although 4 was given
    // first.
    EXPECT_EQ(o->shotFrames, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(o->logFile, "x.log");
    EXPECT_DOUBLE_EQ(o->timeoutSeconds, 2.5);

    // With the scenario alone, the checks below read the defaults.
    auto d = ParseCommandLine({"s.json"}, error);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->headless);
    EXPECT_FALSE(d->client);
    EXPECT_FALSE(d->frames);
    EXPECT_EQ(d->logFile, "Vandrel.log");

    // The error is a fragment that the message has to contain, not its full wording.
    struct Bad {
        std::vector<std::string> args;
        const char* error;
    } bad[] = {
        {{}, "no scenario"},
        {{"s.json", "--frames"}, "--frames needs"},
        {{"s.json", "--frames", "-1"}, "--frames takes"},
        {{"s.json", "--frames", "3x"}, "--frames takes"},
        {{"s.json", "--client", "Modules\\Probe.dll"}, "--client takes"},
        {{"s.json", "--shot-frames", "1,,2"}, "--shot-frames"},
        {{"s.json", "--shot-frames", "5-3"}, "--shot-frames"},
        {{"s.json", "--shot-frames", "1,"}, "--shot-frames"},
        {{"s.json", "--timeout", "-1"}, "--timeout"},
        {{"s.json", "--fast"}, "unknown option --fast"},
        {{"a.json", "b.json"}, "more than one scenario"},
    };
    for (const Bad& b : bad) {
        // Emptied for each row, so that a message left by the row before cannot satisfy the
        // search.
        error.clear();
        EXPECT_FALSE(ParseCommandLine(b.args, error)) << b.error;
        EXPECT_NE(error.find(b.error), std::string::npos) << error;
    }
}
