#pragma once

#include "app/VemtoCore.h"
#include "run/platform/XdgAutostartEntry.h"
#include "support/FakeMarketplace.h"
#include "support/ManualClock.h"
#include "support/RecordingRunEvents.h"
#include "support/RecordingUiPort.h"
#include "support/TestDatabase.h"

#include <functional>
#include <map>
#include <memory>

namespace vemto::test {

// A temp database, the marketplace simulator with two sellers, a manual clock, recording
// platform fakes and a VemtoCore on them, built by makeCore().
class AppFixture {
public:
    AppFixture();
    ~AppFixture();

    VemtoCore& makeCore();
    // Stores an account row the way the add dialog does (password protected).
    void storeUser(const std::string& name, const std::string& password);
    // Moves the clock from deadline to deadline until done(); time moves only when the
    // watcher and every live participant of the run wait on the clock.
    bool driveUntil(const std::function<bool()>& done);
    // The same until the clock stands at moment, and no further.
    bool driveTo(TimePoint moment);
    // The reposts the marketplace took (a request with a live session), per offer.
    std::map<std::string, int> repostsTaken() const;
    // The same while the start-up itself runs on a thread of the test: time moves whenever
    // that one thread waits.
    bool driveStartUpUntil(const std::function<bool()>& done);

    FakeMarketplace market;
    TestDatabase db;
    ManualClock clock;
    RecordingUiPort ui;
    RecordingPowerControl power;
    RecordingClockSetter clockSetter;
    XdgAutostartEntry autorun;
    std::unique_ptr<VemtoCore> core;

private:
    // The threads of the core that use the clock: the run's participants, the watcher, the
    // daily refresh and the power-off's countdown.
    int clockUsers() const;
};

} // namespace vemto::test
