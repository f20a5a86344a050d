// Shared texts: copies share one text, compare as texts, and may be copied and dropped on many
// threads at once (the offer list's copy on the window's thread, a worker's on its own).
#include "model/SharedText.h"

#include "model/TextPool.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace vemto {
namespace {

TEST(SharedTextTest, CopiesShareTheTextAndCompareAsTexts) {
    const SharedText title(std::string("不锈钢保温杯  一口价"));
    SharedText copy = title;
    EXPECT_EQ(copy.data(), title.data());
    EXPECT_EQ(copy, "不锈钢保温杯  一口价");
    EXPECT_EQ(copy, std::string("不锈钢保温杯  一口价"));
    EXPECT_EQ(copy, title);
    EXPECT_LT(SharedText("a"), "b");

    SharedText moved = std::move(copy);
    EXPECT_EQ(moved.view(), title.view());
    copy = moved; // a moved-from text takes a new one
    EXPECT_EQ(copy.str(), title.str());

    const SharedText empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty, "");
    EXPECT_TRUE(SharedText("").empty());
}

TEST(SharedTextTest, APoolKeepsEachTextOnce) {
    TextPool pool;
    const SharedText first = pool.text(std::string("seller01"));
    const SharedText again = pool.text("seller01");
    EXPECT_EQ(first.data(), again.data());
    EXPECT_NE(pool.text("seller02").data(), first.data());
}

TEST(SharedTextTest, CopiesComeAndGoOnManyThreads) {
    const SharedText shared("杯子");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                SharedText copy = shared;
                SharedText other;
                other = copy;
                ASSERT_EQ(other, "杯子");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(shared, "杯子"); // still there: every copy gave its share back, no more
}

} // namespace
} // namespace vemto
