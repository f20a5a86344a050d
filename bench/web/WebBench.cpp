// Offer page parsing against the memmem floor, and a whole download from the simulator.
//   build/bin/bench_web

#include "support/FakeMarketplace.h"
#include "support/QuietBookEvents.h"
#include "support/RecordingMessenger.h"
#include "support/TestDatabase.h"
#include "web/FetchPage.h"
#include "web/Gbk.h"
#include "web/MarketplaceClient.h"
#include "web/OfferDownload.h"
#include "web/OfferPageParser.h"
#include "web/PageFetcher.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <map>
#include <memory>

namespace vemto {
namespace {

// Times three things against a simulated marketplace: ParseOfferPage on a list page, a bare memmem
// walk over the same page, and a complete download. The first two share one signed-in Pages object
// and read the page text it caches, so their figures compare directly. The download sets up its
// own simulator, database and client. Each benchmark checks its result and stops with an error on
// a shortfall, so a reported time stands for complete work.
std::vector<test::FakeOffer> Offers(int count) {
    std::vector<test::FakeOffer> offers;
    const std::vector<std::string> categories = {"保温杯", "紫砂茶壶", "玻璃器皿", "厨房用品"};
    for (int i = 0; i < count; ++i) {
        test::FakeOffer offer;
        offer.id = std::to_string(1000000 + i);
        offer.title = "不锈钢真空保温杯大容量户外运动水杯 型号" + std::to_string(i);
        offer.category = categories[i % categories.size()];
        // The divisors 3, 7 and 5 share no factor, so every mix of the three flags occurs within
        // 105 offers. Offer 0 is fixed price, reposted and not linked; offer 1 is only linked.
        offer.fixedPrice = i % 3 == 0;
        offer.repostedToday = i % 7 == 0;
        offer.linked = i % 5 != 0;
        offers.push_back(offer);
    }
    return offers;
}

// The simulator with one account of 20,000 offers, signed in, and its list pages as the
// fetcher delivers them (fetched once).
struct Pages {
    Pages() : marketplace({{"bench", "b", Offers(20000), {}}}), client(messenger) {
        marketplace.useAsMarketplace();
        if (client.signIn("bench", "b") != SignInResult::SignedIn) {
            throw std::runtime_error("the simulator refused the sign-in");
        }
    }
    const std::string& listPage(int size) {
        // The lookup inserts an empty text for a new size, and empty means not fetched yet. A map
        // keeps its elements in place, so a returned reference stays valid when other sizes are
        // added.
        std::string& page = pages[size];
        if (page.empty()) {
            const std::string url = marketplace.url(
                "/offer/manage.htm?show_type=valid&page_size=" + std::to_string(size) + "&begin_page=1");
            FetchPage(client.fetcher(), messenger, url, page, &client.cookiesOf("bench"));
        }
        return page;
    }

    // The order matters: client is built from messenger, so messenger must be constructed before
    // it and destroyed after it.
    test::FakeMarketplace marketplace;
    test::RecordingMessenger messenger;
    MarketplaceClient client;
    std::map<int, std::string> pages;
};

Pages& SharedPages() {
    // Built on the first call, ahead of the timed loops. If the constructor throws, the next call
    // tries again.
    static Pages pages;
    return pages;
}

// The same searches as the parser makes for every offer, with plain memmem: no character
// boundaries, no conversion, no records. What reading the page cannot go below.
std::size_t MemmemPass(std::string_view page) {
    const char* const start = page.data();
    const char* const end = start + page.size();
    const auto find = [](const char* from, const char* to, std::string_view marker) -> const char* {
        // A null start passes through, so a chain of searches needs one check at its end: a
        // missing identifier leaves idEnd, block and blockEnd null as well.
        if (!from || from > to) {
            return nullptr;
        }
        return static_cast<const char*>(
            memmem(from, static_cast<std::size_t>(to - from), marker.data(), marker.size()));
    };
    static const std::string fixedPrice = Utf8ToGbk("一口价");
    static const std::string notice = Utf8ToGbk("此信息已重发，需要再次重发请在明天进行");
    std::size_t offers = 0;
    const char* position = start;
    for (;;) {
        // Only tells whether another offer follows; the searches below start again from position.
        if (!find(position, end, R"(<inputtype="checkbox")")) {
            return offers;
        }
        const char* id = find(position, end, R"(name="offerId"value=")");
        const char* idEnd = find(id, end, R"(">)");
        const char* block = find(idEnd, end, R"(<divstyle="float:left">)");
        const char* blockEnd = find(block, end, "<br/>");
        if (!blockEnd) {
            return offers;
        }
        // Unlinked offers are normal and skip this. Ending the search at blockEnd keeps a later
        // offer's link from being taken for this one's.
        if (find(block, blockEnd, R"(<ahref="http://)")) {
            const char* linked =
                find(block, blockEnd, R"(onMouseDown="returnaliclick(this,'?tracelog=gl_onweb_title');">)");
            if (!find(linked, blockEnd, "</a>")) {
                return offers;
            }
        }
        const char* price = find(blockEnd, end, R"(<fontstyle="white-space:nowrap">)");
        const char* priceEnd = find(price, end, "</font>");
        if (!priceEnd) {
            return offers;
        }
        // Finding nothing is a valid answer here, so the result is not tested, only kept from
        // being optimised away.
        benchmark::DoNotOptimize(find(price, priceEnd, fixedPrice));
        const char* category =
            find(priceEnd, end,
                 R"(<tdalign="left"width="120"class="list_lb_content"style="word-break:break-all;">)");
        const char* categoryEnd = find(category, end, "</td>");
        if (!categoryEnd) {
            return offers;
        }
        benchmark::DoNotOptimize(find(blockEnd, categoryEnd, notice));
        // The identifier just read lies before the category cell, so the next round cannot count
        // it again.
        position = category;
        ++offers;
    }
}

void BM_ParseOfferPage(benchmark::State& state) {
    const auto size = static_cast<int>(state.range(0));
    const std::string& page = SharedPages().listPage(size);
    std::vector<OfferRecord> records;
    for (auto _ : state) {
        // The running number 0 makes each pass fill the records from the first one again, in the
        // vector kept from the pass before.
        const std::size_t read = ParseOfferPage(records, page, "bench", static_cast<std::size_t>(size), 0);
        if (read != static_cast<std::size_t>(size)) {
            state.SkipWithError("the page did not parse completely");
            break;
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page.size()));
    state.counters["page_MB"] = static_cast<double>(page.size()) / 1e6;
}
BENCHMARK(BM_ParseOfferPage)->Arg(500)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_MemmemFloor(benchmark::State& state) {
    const auto size = static_cast<int>(state.range(0));
    const std::string& page = SharedPages().listPage(size);
    for (auto _ : state) {
        if (MemmemPass(page) != static_cast<std::size_t>(size)) {
            state.SkipWithError("the memmem pass missed offers");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page.size()));
}
BENCHMARK(BM_MemmemFloor)->Arg(500)->Arg(20000)->Unit(benchmark::kMillisecond);

// Sign-in, count page, 20 list pages over loopback, parsing and the store's transaction.
void BM_DownloadTenThousandOffers(benchmark::State& state) {
    test::FakeMarketplace marketplace({{"bench", "b", Offers(10000), {}}});
    marketplace.useAsMarketplace();
    test::TestDatabase db;
    test::RecordingMessenger messenger;
    MarketplaceClient client(messenger);
    test::QuietBookEvents bookEvents;
    OfferBook book(db.store(), bookEvents);
    book.load("bench", "b", messenger);
    DownloadEvents events;
    // Client and book outlive a pass, so each download starts from the state the previous one
    // left.
    for (auto _ : state) {
        OfferDownload download(client, book, events);
        if (download.run("bench") != DownloadOutcome::Completed) {
            state.SkipWithError("the download did not complete");
            break;
        }
    }
    // The rate divides by elapsed time: 5 passes make 50,000 offers, which in 10 seconds would
    // show as 5,000 per second.
    state.counters["offers_per_s"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time is used because waiting on the loopback connection costs this thread hardly any
// processor time.
BENCHMARK(BM_DownloadTenThousandOffers)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
} // namespace vemto

BENCHMARK_MAIN();
