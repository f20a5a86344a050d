// Runs many simulated repost days and reports each one that broke a rule:
//   simulate-days [DAYS [FIRST_SEED]]       (defaults: 100000 days from seed 1)
#include "DaySimulator.h"

#include <chrono>
#include <cstdio>
#include <string>

// Each day takes the next seed: arguments 10 and 5 run seeds 5 to 14. The exit code is 0 only when
// no day broke a rule, so a script can test it.
int main(int argc, char** argv) {
    const std::uint64_t days = argc > 1 ? std::stoull(argv[1]) : 100000;
    const std::uint64_t first = argc > 2 ? std::stoull(argv[2]) : 1;
    const auto started = std::chrono::steady_clock::now();
    std::size_t failed = 0;
    std::size_t offers = 0;
    for (std::uint64_t seed = first; seed < first + days; ++seed) {
        const vemto::test::SimulatedDay day = vemto::test::SimulateDay(seed);
        offers += day.offers;
        if (!day.broken.empty()) {
            // A day counts as one failure however many rules it broke; each rule gets its own
            // line.
            ++failed;
            std::printf("FAILED %s", day.description.c_str());
            for (const std::string& rule : day.broken) {
                std::printf("  %s\n", rule.c_str());
            }
        }
        // Progress is counted from the first seed, so starting at 5 the first line comes after
        // seed 1004. The flush shows it at once even when the output goes to a file.
        if ((seed - first + 1) % 1000 == 0) {
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
                    .count();
            std::printf("%llu days, %zu offers, %zu failed, %lld s\n",
                        static_cast<unsigned long long>(seed - first + 1), offers, failed,
                        static_cast<long long>(seconds));
            std::fflush(stdout);
        }
    }
    std::printf("%zu passed, %zu failed\n", static_cast<std::size_t>(days) - failed, failed);
    return failed == 0 ? 0 : 1;
}
