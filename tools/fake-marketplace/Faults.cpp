/*
 * Turns the JSON text of a fault into a Fault and decides, request by request, which stored fault
 * applies. FaultTable keeps its entries in the order they were set, each with a count of the
 * requests it matched, and one mutex guards them all.
 */
#include "Faults.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace fakemarket {

// Only path is required. An absent field takes its default, while a present one of the wrong type
// throws and is rethrown here as std::runtime_error.
Fault ParseFault(const std::string& text) {
    try {
        const auto json = nlohmann::json::parse(text);
        Fault fault;
        fault.path = json.at("path").get<std::string>();
        fault.queryContains = json.value("query_contains", "");
        fault.after = json.value("after", 0);
        fault.times = json.value("times", 0);
        fault.delayMs = json.value("delay_ms", 0);
        fault.status = json.value("status", 0);
        fault.redirectChain = json.value("redirect_chain", 0);
        fault.redirectStatus = json.value("redirect_status", 302);
        fault.redirectLoop = json.value("redirect_loop", false);
        fault.dropAfterBytes = json.value("drop_after_bytes", -1L);
        fault.rejection = json.value("rejection", false);
        fault.hugeBytes = json.value("huge_bytes", 0L);
        fault.garbage = json.value("garbage", false);
        fault.listRows = json.value("list_rows", -1);
        if (json.contains("date")) {
            fault.date = json.at("date").get<std::string>();
        }
        return fault;
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(error.what());
    }
}

void FaultTable::set(Fault fault) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& entry) {
        return entry.fault.path == fault.path && entry.fault.queryContains == fault.queryContains;
    });
    // The new entry starts counting at 0 and goes behind the others, so setting a fault again
    // restarts its after and times window.
    entries_.push_back({std::move(fault), 0});
}

void FaultTable::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::optional<Fault> FaultTable::take(const std::string& path, const std::string& query) {
    std::lock_guard lock(mutex_);
    for (Entry& entry : entries_) {
        const Fault& fault = entry.fault;
        if ((fault.path != path && fault.path != "*") ||
            query.find(fault.queryContains) == std::string::npos) {
            continue;
        }
        // The first matching entry decides alone, even outside its window. With after=1 and
        // times=2, index 0 passes, 1 and 2 get the fault, and 3 passes again.
        const int index = entry.seen++;
        if (index < fault.after || (fault.times > 0 && index >= fault.after + fault.times)) {
            return std::nullopt;
        }
        return fault;
    }
    return std::nullopt;
}

} // namespace fakemarket
