// The database in trouble under the real program: a read-only file, a full disk, a lock held
// by another program, a wrong file of the right name. Each gives a clear message and no
// crash, loses nothing, and once the trouble is gone the same commands work.
#include "e2e/InstalledVemto.h"
#include "store/LocalStore.h"
#include "support/TestFiles.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vemto {
namespace {

using namespace std::chrono_literals;
using test::FakeAccount;
using test::InstalledVemto;
using test::ReadBytes;
using test::RunLimits;

std::vector<test::FakeOffer> Offers(int first, int count) {
    std::vector<test::FakeOffer> offers;
    for (int i = 0; i < count; ++i) {
        offers.push_back(
            {std::to_string(first + i), "商品" + std::to_string(first + i), i % 2 ? "杯子" : "茶壶"});
    }
    return offers;
}

// Another program holding the database's write lock in an open transaction until released.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& database) {
        int ready[2];
        int release[2];
        // Close-on-exec: a program the test starts meanwhile must not keep the pipes open.
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            ::close(release[1]);
            sqlite3* db = nullptr;
            const bool locked =
                sqlite3_open(database.c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN EXCLUSIVE; INSERT INTO tbl_config (timespan) VALUES ('held');",
                             nullptr, nullptr, nullptr) == SQLITE_OK;
            const char answer = locked ? '1' : '0';
            (void)::write(ready[1], &answer, 1);
            char none;
            (void)::read(release[0], &none, 1); // until the test closes its end
            _exit(0);                           // the transaction goes unfinished
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char answer = '0';
        const bool told = ::read(ready[0], &answer, 1) == 1;
        ::close(ready[0]);
        if (pid_ < 0 || !told || answer != '1') {
            throw std::runtime_error("the lock could not be taken");
        }
    }
    ~LockHolder() { release(); }

    void release() {
        if (release_ >= 0) {
            ::close(release_);
            release_ = -1;
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

struct Command {
    std::vector<std::string> args;
    int status;          // while the fault lasts
    std::string message; // a text its standard error holds then
};

class DatabaseFaults : public testing::Test {
protected:
    DatabaseFaults()
        : market({FakeAccount{"shop01", "p&ss#1", Offers(100001, 1200), {}},
                  FakeAccount{"shop02", "茶 pass", Offers(200001, 3), {}}}),
          vemto(market) {
        EXPECT_EQ(vemto.cli({"account", "add", "shop01"}, "p&ss#1\n").status, 0);
        EXPECT_EQ(vemto.cli({"account", "add", "shop02"}, "茶 pass\n").status, 0);
        ok({"fetch", "shop01"});
        ok({"fetch", "shop02"});
        ok({"window", "add", "08:00:00", "12:00:00"});
        ok({"plan", "--even"});
    }

    test::Finished ok(const std::vector<std::string>& args, const RunLimits& limits = {}) {
        test::Finished finished = vemto.cli(args, {}, limits);
        EXPECT_EQ(finished.status, 0) << args.front() << ": " << finished.err;
        return finished;
    }

    // What the database holds: every offer with its planned time and mark, the windows.
    std::string contents(const RunLimits& limits) {
        return ok({"offers"}, limits).out + ok({"window", "list"}, limits).out;
    }
    bool whole() {
        return LocalStore::open(vemto.database())
                   ->query("PRAGMA integrity_check")[0]
                   .text("integrity_check") == "ok";
    }

    test::FakeMarketplace market;
    InstalledVemto vemto;
};

TEST_F(DatabaseFaults, ClearMessagesNoLossAndWorkAgainAfterwards) {
    const std::filesystem::path database = vemto.database();
    const std::filesystem::path aside = vemto.folder() / "Wsvemto.dll.aside";
    const std::string wrongFile = "MZ\x90\x00 this program cannot be run in DOS mode";
    std::unique_ptr<LockHolder> holder;
    const bool asRoot = test::RunningAsRoot();

    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<void()> clear;
        RunLimits limits;     // of the commands while the fault lasts
        RunLimits afterwards; // of the commands once it is gone
        std::vector<Command> commands;
    };
    const std::string readOnly = "attempt to write a readonly database";
    const std::vector<Case> cases = {
        {"a read-only database file",
         [&] {
             std::filesystem::permissions(database, std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::remove);
         },
         [&] {
             std::filesystem::permissions(database, std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::add);
         },
         RunLimits{{}, asRoot},
         RunLimits{{}, asRoot},
         {{{"offers"}, 1, "Database error: " + readOnly},
          {{"window", "add", "14:00:00", "15:00:00"}, 1, "Database error: " + readOnly},
          {{"fetch", "shop02"}, 1, "Database error: " + readOnly}}},
        {"a full disk",
         [] {},
         [] {},
         RunLimits{16384, false},
         RunLimits{},
         {{{"fetch", "shop01"}, 1, "Database error: disk I/O error"}}},
        {"a lock held by another program",
         [&] { holder = std::make_unique<LockHolder>(database); },
         [&] { holder.reset(); },
         RunLimits{},
         RunLimits{},
         {{{"offers"}, 0, ""},
          {{"window", "add", "14:00:00", "15:00:00"}, 1, "database is locked"},
          {{"fetch", "shop02"}, 1, "Database error: database is locked"}}},
        {"a wrong file of the right name",
         [&] {
             std::filesystem::rename(database, aside);
             std::ofstream(database, std::ios::binary) << wrongFile;
         },
         [&] {
             EXPECT_EQ(ReadBytes(database), wrongFile) << "the wrong file is left as it was";
             std::filesystem::rename(aside, database);
         },
         RunLimits{},
         RunLimits{},
         {{{"offers"}, 1, "Database error: file is not a database"},
          {{"window", "add", "14:00:00", "15:00:00"}, 1, "Database error: file is not a database"},
          {{"account", "list"}, 1, "Database error: file is not a database"}}},
    };

    if (asRoot) {
        // Root writes any file: with a read-only file the commands run as a plain user, its owner.
        vemto.handOver(true);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = contents(c.afterwards);
        c.make();
        for (const Command& command : c.commands) {
            const test::Finished finished = vemto.cli(command.args, {}, c.limits);
            EXPECT_EQ(finished.status, command.status) << command.args.front() << ": " << finished.err;
            EXPECT_NE(finished.err.find(command.message), std::string::npos) << finished.err;
        }
        c.clear();

        EXPECT_TRUE(whole());
        EXPECT_TRUE(contents(c.afterwards) == before) << "nothing stored is lost";
        // The trouble gone, the same commands work (a download then replaces the planned times).
        for (const Command& command : c.commands) {
            ok(command.args, c.afterwards);
        }
        if (c.commands.size() > 1) {
            ok({"window", "delete", "14:00:00", "15:00:00"}, c.afterwards);
        }
        ok({"plan", "--even"}, c.afterwards);
    }
}

TEST_F(DatabaseFaults, ALockReleasedWithinTheBusyTimeIsWaitedFor) {
    auto holder = std::make_unique<LockHolder>(vemto.database());
    std::jthread releaser([&] {
        std::this_thread::sleep_for(1s);
        holder->release();
    });
    const test::Finished added = vemto.cli({"window", "add", "14:00:00", "15:00:00"});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "08:00:00\t12:00:00\n14:00:00\t15:00:00\n");
}

} // namespace
} // namespace vemto
