// vemto-fake-marketplace: the marketplace simulator that Vemto's tests, benchmarks and demos
// talk to. See README.md.

#include "Fixture.h"
#include "MarketplaceSimulator.h"

#include <csignal>
#include <cstdio>
#include <httplib.h>
#include <iostream>
#include <optional>
#include <string>

namespace {

struct Arguments {
    // -1 means not given and fails the range check in ParseArguments; 0 is valid and asks for any
    // free port.
    int port = -1;
    std::string data;
    std::optional<std::string> log;
};

// Exits with 2, while failures after parsing return 1 from main.
[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << "vemto-fake-marketplace: " << problem << "\n"
              << "usage: vemto-fake-marketplace --port N --data FILE.json [--log FILE]\n";
    std::exit(2);
}

Arguments ParseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Every option takes a value, so this check comes before the name is looked at: an unknown
        // option in last place is also reported as lacking a value.
        if (i + 1 >= argc) {
            Usage(option + " needs a value");
        }
        const std::string value = argv[++i];
        if (option == "--port") {
            try {
                // std::stoi throws both for text without a leading number and for a number too
                // large for int.
                arguments.port = std::stoi(value);
            } catch (const std::exception&) {
                Usage("bad port " + value);
            }
        } else if (option == "--data") {
            arguments.data = value;
        } else if (option == "--log") {
            arguments.log = value;
        } else {
            Usage("unknown option " + option);
        }
    }
    if (arguments.port < 0 || arguments.port > 65535 || arguments.data.empty()) {
        Usage("--port and --data are required");
    }
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE // Windows has none: a closed connection is an error code there
    // Otherwise writing to a connection the client has closed could end the process; ignored, the
    // write just fails.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const Arguments arguments = ParseArguments(argc, argv);
    try {
        // Declared before the server, so it is destroyed after it. A fixture that fails to load
        // with an exception ends in the catch below.
        fakemarket::MarketplaceSimulator simulator(fakemarket::LoadFixture(arguments.data), arguments.log);
        httplib::Server server;
        // A worker stays with its connection while that is kept alive, so the pool size limits how
        // many clients are served at once. The server takes ownership of the pool.
        server.new_task_queue = [] {
            return new httplib::ThreadPool(64);
        };
        simulator.install(server);

        // Loopback only: the simulator is never reachable from another machine.
        int port = arguments.port;
        if (port == 0) {
            port = server.bind_to_any_port("127.0.0.1");
        } else if (!server.bind_to_port("127.0.0.1", port)) {
            port = -1;
        }
        // Both ways of binding report failure as -1 here.
        if (port <= 0) {
            std::cerr << "vemto-fake-marketplace: cannot listen on 127.0.0.1:" << arguments.port << "\n";
            return 1;
        }
        // Printed only once the port is bound, and with the real number, which a caller that
        // passed 0 can learn from this line.
        std::printf("listening on 127.0.0.1:%d\n", port);
        // Output to a pipe is buffered, and the next call blocks until the server stops, so
        // without the flush a waiting parent process would not see the line.
        std::fflush(stdout);
        return server.listen_after_bind() ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "vemto-fake-marketplace: " << error.what() << "\n";
        return 1;
    }
}
