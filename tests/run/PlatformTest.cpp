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

TEST(ClockCorrection, SetsDateHourAndMinuteKeepingSecondsAndFraction) {
    test::ManualClock clock(test::LocalTime(2026, 12, 16, 8, 30, 17) + 250ms);
    test::RecordingClockSetter setter;
    ASSERT_TRUE(CorrectClock("2026-12-1723:59", clock, setter));
    ASSERT_EQ(setter.settings.size(), 1u);
    EXPECT_EQ(setter.settings[0], test::LocalTime(2026, 12, 17, 23, 59, 17) + 250ms);
}

TEST(ClockCorrection, LeavesClockAloneForOtherTexts) {
    test::ManualClock clock(test::LocalTime(2026, 12, 16, 8, 30, 17));
    test::RecordingClockSetter setter;
    for (const char* text : {"", "2026-12-1723:5", "2026-12-1723:590", "2026-13-1723:59", "2026-02-3012:00",
                             "abcd-ef-ghij:kl", "2026-12-1724:00"}) {
        EXPECT_FALSE(CorrectClock(text, clock, setter)) << text;
    }
    EXPECT_TRUE(setter.settings.empty());
}

TEST(ClockCorrection, ServerTimeTextFromHttpDateIsLocal) {
    EXPECT_EQ(ServerTimeTextFromHttpDate("Wed, 16 Dec 2026 15:59:30 GMT"), "2026-12-1623:59");
    EXPECT_EQ(ServerTimeTextFromHttpDate("Wed, 16 Dec 2026 16:00:00 GMT"), "2026-12-1700:00");
    EXPECT_EQ(ServerTimeTextFromHttpDate("yesterday"), "");
}

TEST(PlannedTime, ReadsTheTwoDigitFields) {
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
    std::ofstream(dir / "autostart") << "a file where the folder should be";
    XdgAutostartEntry entry(dir / "autostart");
    EXPECT_FALSE(entry.write("/usr/bin/vemto"));
}

} // namespace
} // namespace vemto
