#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fakemarket {

// A misbehaviour of the marketplace for the requests of one path, set at run time through
// POST /__sim/faults (JSON with these fields, see README.md) and cleared by DELETE.
struct Fault {
    std::string path;          // exact request path, e.g. "/offer/manage.htm"
    std::string queryContains; // only requests whose query holds this text
    int after = 0;             // requests let through before the fault applies
    int times = 0;             // requests it applies to, 0 for all

    int delayMs = 0;                 // wait before answering (combines with the others)
    int status = 0;                  // answer this status with a short page (a 3xx without Location)
    int redirectChain = 0;           // redirects before the real answer
    int redirectStatus = 302;        // status of those redirects
    bool redirectLoop = false;       // redirect to the request itself, for ever
    long dropAfterBytes = -1;        // close the connection after this many body bytes
    bool rejection = false;          // answer the page asking for a sign-in
    long hugeBytes = 0;              // pad the page with this many bytes of extra lines
    bool garbage = false;            // invalid GBK bytes around the markup
    int listRows = -1;               // a list page shows at most this many of its offers (-1: all)
    std::optional<std::string> date; // the answer's Date header instead of now; "" for none
};

// Parses a fault from its JSON text; throws std::runtime_error when it is not one.
Fault ParseFault(const std::string& json);

class FaultTable {
public:
    // Adds a fault, replacing one set before for the same path and query text.
    void set(Fault fault);
    void clear();
    // The fault that applies to this request, counting the request against it.
    std::optional<Fault> take(const std::string& path, const std::string& query);

private:
    struct Entry {
        Fault fault;
        int seen = 0;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace fakemarket
