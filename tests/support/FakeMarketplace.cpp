#include "support/FakeMarketplace.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VEMTO_FAKE_MARKETPLACE_PATH
#error "VEMTO_FAKE_MARKETPLACE_PATH must name the simulator program"
#endif

namespace vemto::test {

namespace {

constexpr int kStartTimeoutMs = 10000;

// Reads the simulator's first line ("listening on 127.0.0.1:PORT").
std::string ReadFirstLine(int fd) {
    std::string line;
    char c = 0;
    while (line.size() < 200) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, kStartTimeoutMs) <= 0 || read(fd, &c, 1) != 1) {
            break;
        }
        if (c == '\n') {
            return line;
        }
        line.push_back(c);
    }
    throw std::runtime_error("the marketplace simulator did not start: \"" + line + "\"");
}

} // namespace

void KeepLoopbackOffProxy() {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

FakeMarketplace::FakeMarketplace(const std::vector<FakeAccount>& accounts) : logFile_(dir_ / "reposts.log") {
    KeepLoopbackOffProxy();
    std::ofstream(dir_ / "fixture.json") << FixtureJson(accounts);
    start();
}

FakeMarketplace::~FakeMarketplace() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) {
        close(output_);
    }
}

void FakeMarketplace::start() {
    const std::string program = VEMTO_FAKE_MARKETPLACE_PATH;
    const std::string data = (dir_ / "fixture.json").string();
    const std::string log = logFile_.string();
    std::vector<const char*> argv{program.c_str(), "--port", "0",         "--data",
                                  data.c_str(),    "--log",  log.c_str(), nullptr};
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        // The simulator goes with the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(1);
        }
        dup2(pipeFds[1], STDOUT_FILENO);
        execv(program.c_str(), const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(pipeFds[1]);
    output_ = pipeFds[0];
    const std::string line = ReadFirstLine(output_);
    const std::string prefix = "listening on ";
    if (line.rfind(prefix, 0) != 0) {
        throw std::runtime_error("unexpected first line from the marketplace simulator: " + line);
    }
    host_ = line.substr(prefix.size());
    port_ = std::stoi(host_.substr(host_.rfind(':') + 1));
}

std::string FakeMarketplace::url(std::string_view pathAndQuery) const {
    return "http://" + host_ + std::string(pathAndQuery);
}

void FakeMarketplace::useAsMarketplace() const {
    setenv("VEMTO_MARKETPLACE_HOST", host_.c_str(), 1);
}

void FakeMarketplace::send(const std::string& method, const std::string& path,
                           const std::string& body) const {
    httplib::Client client("127.0.0.1", port_);
    httplib::Result result = method == "POST"     ? client.Post(path.c_str(), body, "application/json")
                             : method == "DELETE" ? client.Delete(path.c_str())
                                                  : client.Get(path.c_str());
    if (!result || result->status != 200) {
        throw std::runtime_error("marketplace simulator: " + method + " " + path + " failed" +
                                 (result ? ": " + result->body : std::string()));
    }
}

std::vector<RecordedRepost> FakeMarketplace::reposts() const {
    httplib::Client client("127.0.0.1", port_);
    const httplib::Result result = client.Get("/__sim/reposts");
    if (!result || result->status != 200) {
        throw std::runtime_error("marketplace simulator: cannot read the reposts");
    }
    std::vector<RecordedRepost> reposts;
    std::size_t start = 0;
    const std::string& body = result->body;
    while (start < body.size()) {
        const std::size_t end = body.find('\n', start);
        const auto line = nlohmann::json::parse(body.substr(start, end - start));
        reposts.push_back({line.at("time_ms").get<std::int64_t>(), line.at("offer_id").get<std::string>(),
                           line.at("form").get<std::string>(), line.at("account").get<std::string>()});
        start = end == std::string::npos ? body.size() : end + 1;
    }
    return reposts;
}

void FakeMarketplace::clearReposts() {
    send("DELETE", "/__sim/reposts");
}

void FakeMarketplace::setFault(const std::string& faultJson) {
    send("POST", "/__sim/faults", faultJson);
}

void FakeMarketplace::clearFaults() {
    send("DELETE", "/__sim/faults");
}

void FakeMarketplace::expireSessions() {
    send("POST", "/__sim/expire-sessions");
}

std::string FakeMarketplace::FixtureJson(const std::vector<FakeAccount>& accounts) {
    nlohmann::json fixture;
    fixture["accounts"] = nlohmann::json::array();
    for (const FakeAccount& account : accounts) {
        nlohmann::json item{{"login", account.login}, {"password", account.password}};
        item["offers"] = nlohmann::json::array();
        for (const FakeOffer& offer : account.offers) {
            item["offers"].push_back({{"id", offer.id},
                                      {"title", offer.title},
                                      {"category", offer.category},
                                      {"fixed_price", offer.fixedPrice},
                                      {"reposted_today", offer.repostedToday},
                                      {"linked", offer.linked}});
        }
        if (account.published) {
            item["published"] = *account.published;
        }
        fixture["accounts"].push_back(item);
    }
    return fixture.dump();
}

} // namespace vemto::test
