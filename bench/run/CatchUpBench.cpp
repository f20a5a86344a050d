// A day's catch-up of one account of a million offers whose planned times have all passed, by the
// run's own worker: the reposts a second over its first tenth and over its last tenth. Reposting
// a million offers through the simulator would take a quarter of an hour, so the marketplace here
// is the lowest stand-in that keeps every part of ours real: a loopback HTTP server that answers
// each request at once with an empty page (a sign-in that works, a repost taken). The worker, its
// HTTP requests, the marks in the store and in memory and the history are the program's own.
#include "run/RepostRun.h"
#include "store/OfferBook.h"
#include "support/FakeMarketplace.h"
#include "support/RecordingMessenger.h"
#include "support/RecordingRunEvents.h"
#include "support/TestDatabase.h"
#include "support/TestPlatform.h"
#include "system/SystemClock.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <httplib.h>
#include <mutex>
#include <thread>

namespace vemto {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// The marketplace that takes every request at once.
class InstantMarketplace {
public:
    InstantMarketplace() {
        const auto emptyPage = [](const httplib::Request&, httplib::Response& response) {
            response.set_content("", "text/html");
        };
        server_.Get(".*", emptyPage);
        server_.Post(".*", emptyPage);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        test::KeepLoopbackOffProxy();
        test::SetEnvironment("VEMTO_MARKETPLACE_HOST", "127.0.0.1:" + std::to_string(port_));
    }
    ~InstantMarketplace() {
        server_.stop();
        thread_.join();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Notes when each tenth of the reposts was reached.
class TenthsOfTheReposts : public test::RecordingRunEvents {
public:
    explicit TenthsOfTheReposts(std::size_t total) : total_(total) {}

    void offerReposted(const std::string&, const std::string&) override {}
    void repostSent(const std::string&, const std::string&, double) override {
        const std::size_t sent = ++sent_;
        if (sent == 1 || sent % (total_ / 10) == 0) {
            std::lock_guard lock(mutex_);
            marks_.push_back(Steady::now());
        }
    }
    bool allSent() const { return sent_ == total_; }
    // Reposts a second over tenth (0 .. 9); the first tenth is counted from the first repost.
    double rateOfTenth(std::size_t tenth) const {
        std::lock_guard lock(mutex_);
        const double seconds = std::chrono::duration<double>(marks_.at(tenth + 1) - marks_.at(tenth)).count();
        return static_cast<double>(total_ / 10 - (tenth == 0 ? 1 : 0)) / seconds;
    }

private:
    const std::size_t total_;
    std::atomic<std::size_t> sent_{0};
    mutable std::mutex mutex_;
    std::vector<Steady::time_point> marks_;
};

void BM_CatchUpOfOneAccount(benchmark::State& state) {
    const auto offers = static_cast<std::size_t>(state.range(0));
    InstantMarketplace market;
    for (auto _ : state) {
        state.PauseTiming();
        test::TestDatabase db;
        db.store().transaction([&] { db.addManyOffers("seller01", 100000000, offers, "00:00:01"); });
        test::RecordingMessenger messenger;
        TenthsOfTheReposts events(offers);
        test::RecordingPowerControl power;
        SystemClock clock;
        MarketplaceClient client(messenger);
        OfferBook book(db.store(), events);
        book.load("seller01", "pw", messenger);
        HistoryWriter history(db.store(), messenger);
        RepostRun run({book, db.store(), client, clock, events, messenger, power, history});
        run.setCatchUpRules({std::chrono::milliseconds(0), {}}); // the machinery's rate, without a pace
        state.ResumeTiming();

        std::jthread starter([&] { run.StartRun(); });
        while (!events.allSent()) {
            std::this_thread::sleep_for(50ms);
        }
        run.StopRun();
        state.counters["first_tenth_per_s"] = events.rateOfTenth(0);
        state.counters["last_tenth_per_s"] = events.rateOfTenth(9);
        if (!messenger.texts().empty()) {
            state.SkipWithError(messenger.texts().front().c_str());
        }
    }
}
BENCHMARK(BM_CatchUpOfOneAccount)->Arg(1000000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace vemto
