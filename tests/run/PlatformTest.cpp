/*
 * Checks the code that meets the machine's clock and desktop: when the clock is set to the
 * server's time, how that time is read from an HTTP date, how a planned time becomes a second of
 * the day, and how the autostart entry is written and removed. Clock changes go to a recording
 * setter and entries to a temporary folder, so the real machine stays as it was.
 */
#include "run/ClockCorrection.h"
#include "run/PlannedSecond.h"
#include "run/platform/XdgAutostartEntry.h"
#include "support/ManualClock.h"
#include "support/RecordingRunEvents.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace vemto {
namespace {

using namespace std::chrono_literals;

struct CorrectionCase {
    std::chrono::milliseconds serverAhead; // the server's time minus the clock's
    ClockCorrection outcome;
};

TEST(ClockCorrection, SetsTheServersFullTimeOnlyBetweenTwoSecondsAndADayOff) {
    // The cases stand on both sides of each limit and in both directions: 2000 ms off still counts
    // as right and 2500 ms is set, 23 h 59 min is set and a full 24 h is refused.
    const CorrectionCase cases[] = {
        {0ms, ClockCorrection::AlreadyRight},     {2000ms, ClockCorrection::AlreadyRight},
        {-2000ms, ClockCorrection::AlreadyRight}, {2500ms, ClockCorrection::Set},
        {-59000ms, ClockCorrection::Set},         {23h + 59min, ClockCorrection::Set},
        {-(23h + 59min), ClockCorrection::Set},   {24h, ClockCorrection::TooFarOff},
        {-72h, ClockCorrection::TooFarOff},       {24h * 365 * 10, ClockCorrection::TooFarOff},
    };
    // The 250 ms show that the fraction is kept: a server 2500 ms ahead of 17.250 s must set
    // 19.750 s, not a whole second.
    const TimePoint now = test::LocalTime(2026, 12, 16, 8, 30, 17) + 250ms;
    for (const CorrectionCase& c : cases) {
        test::ManualClock clock(now);
        test::RecordingClockSetter setter;
        EXPECT_EQ(CorrectClock(now + c.serverAhead, clock, setter), c.outcome) << c.serverAhead.count();
        const std::vector<TimePoint> expected = c.outcome == ClockCorrection::Set
                                                    ? std::vector<TimePoint>{now + c.serverAhead}
                                                    : std::vector<TimePoint>{};
        EXPECT_EQ(setter.settings, expected) << c.serverAhead.count();
    }
    // Without a server time there is nothing to compare with, so the setter must stay untouched.
    test::ManualClock clock(now);
    test::RecordingClockSetter setter;
    EXPECT_EQ(CorrectClock(std::nullopt, clock, setter), ClockCorrection::NoServerTime);
    EXPECT_TRUE(setter.settings.empty());
}

TEST(ClockCorrection, ServerTimeFromHttpDateKeepsTheSecondsAndRefusesNoDates) {
    // The tests' local time is eight hours ahead of GMT, so 15:59:37 becomes 23:59:37 on the same
    // day.
    EXPECT_EQ(ServerTimeFromHttpDate("Wed, 16 Dec 2026 15:59:37 GMT"),
              test::LocalTime(2026, 12, 16, 23, 59, 37));
    EXPECT_EQ(ServerTimeFromHttpDate("Sun, 29 Feb 2032 00:00:00 GMT"),
              test::LocalTime(2032, 2, 29, 8, 0, 0)); // a leap day
    // Refused in turn: no text, no date, a day February lacks, hour 24, a zone other than GMT, and
    // a time without seconds.
    for (const char* text :
         {"", "yesterday", "Wed, 31 Feb 2026 08:00:00 GMT", "Wed, 16 Dec 2026 24:10:00 GMT",
          "Wed, 16 Dec 2026 08:00:00 CET", "Wed, 16 Dec 2026 08:00 GMT"}) {
        EXPECT_EQ(ServerTimeFromHttpDate(text), std::nullopt) << text;
    }
}

TEST(PlannedTime, ReadsTheTwoDigitFields) {
    // Text without digits gives 0, the same value as midnight, so a caller can't tell the two
    // apart.
    const std::pair<const char*, int> cases[] = {
        {"08:05:09", 8 * 3600 + 5 * 60 + 9},
        {"23:59:59", 86399},
        {"", 0},
        {"ab:cd:ef", 0},
        {"8:00:00", 8 * 3600}, // fields at fixed places: "8:" "00" ":0"
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(PlannedSecondOfDay(text), expected) << text;
    }
}

TEST(XdgAutostartEntry, WritesRemovesAndQuotesTheProgramPath) {
    test::TempDir dir;
    XdgAutostartEntry entry(dir / "autostart");
    ASSERT_TRUE(entry.write(R"(/opt/my apps/vemto "beta"$\x 100%/vemto)"));
    std::stringstream text;
    text << std::ifstream(entry.entryFile()).rdbuf(); // closed again: Windows removes no open file
    // The path is escaped twice, first for the quoted Exec argument and then for the entry file's
    // own strings: a quote or dollar sign gets two backslashes and a backslash becomes four. A
    // percent sign is doubled because Exec reads a single one as a field code.
    EXPECT_NE(text.str().find(R"(Exec="/opt/my apps/vemto \\"beta\\"\\$\\\\x 100%%/vemto")"
                              "\n"),
              std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("[Desktop Entry]"), std::string::npos);

    EXPECT_TRUE(entry.remove());
    EXPECT_FALSE(std::filesystem::exists(entry.entryFile()));
    EXPECT_TRUE(entry.remove()) << "removing an absent entry is no error";
}

TEST(XdgAutostartEntry, UnwritableFolderFails) {
    test::TempDir dir;
    // The temporary stream closes at the end of this statement and leaves a plain file where the
    // folder has to go.
    std::ofstream(dir / "autostart") << "a file where the folder should be";
    XdgAutostartEntry entry(dir / "autostart");
    EXPECT_FALSE(entry.write("/usr/bin/vemto"));
}

} // namespace
} // namespace vemto
