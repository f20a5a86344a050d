/*
 * Builds the surroundings of a VemtoCore for tests and moves its manual clock. A test stores its
 * rows, calls makeCore() and then drives time; the drive functions pass on how many threads must
 * be waiting before the clock may move.
 */
#include "AppFixture.h"

#include "store/UserTable.h"

namespace vemto::test {

namespace {
// Tests rely on these passwords and offers: seller01 has three offers, seller02 has one.
std::vector<FakeAccount> Sellers() {
    FakeAccount first{"seller01", "p&ss#1", {}, {}};
    first.offers = {{"1001", "不锈钢保温杯", "杯子", true, false, true},
                    {"1002", "玻璃杯", "杯子", false, false, false},
                    {"1003", "紫砂茶壶", "茶壶", false, true, true}};
    FakeAccount second{"seller02", "另一个密码", {}, {}};
    second.offers = {{"2001", "茶盘", "茶具", false, false, true}};
    return {first, second};
}
} // namespace

AppFixture::AppFixture()
    : market(Sellers()), clock(LocalTime(2026, 12, 16, 8, 0, 0)), autorun(db.dir() / "autostart") {
    market.useAsMarketplace();
}

// The core goes first, while the clock, the recorders and the database it was given still exist.
AppFixture::~AppFixture() {
    core.reset();
}

// On a second call the new core is built before the old one is destroyed, so both exist for a
// moment.
VemtoCore& AppFixture::makeCore() {
    core = std::make_unique<VemtoCore>(
        ui, Platform{clock, power, autorun, clockSetter},
        VemtoCore::Files{db.file(), "/opt/vemto/bin/vemto", db.dir() / "config" / "secret.key"});
    return *core;
}

void AppFixture::storeUser(const std::string& name, const std::string& password) {
    UserTable(db.store()).insert(db.vault(), name, password);
}

// Needs a core from makeCore(). Two live participants and a running watcher, for example, give 3.
int AppFixture::clockUsers() const {
    return core->liveRunParticipants() + (core->watcherRunning() ? 1 : 0) +
           (core->dailyRefreshRunning() ? 1 : 0) + (core->powerOffCounting() ? 1 : 0);
}

bool AppFixture::driveUntil(const std::function<bool()>& done) {
    return DriveClockUntil(clock, done, [this] { return clockUsers(); });
}

// An offer without a counted repost has no entry at all, rather than a count of 0.
std::map<std::string, int> AppFixture::repostsTaken() const {
    std::map<std::string, int> counts;
    for (const auto& repost : market.reposts()) {
        if (!repost.account.empty()) {
            ++counts[repost.offerId];
        }
    }
    return counts;
}

bool AppFixture::driveTo(TimePoint moment) {
    return DriveClockTo(clock, moment, [this] { return clockUsers(); });
}

bool AppFixture::driveStartUpUntil(const std::function<bool()>& done) {
    return DriveClockUntil(clock, done, [] { return 1; });
}

} // namespace vemto::test
