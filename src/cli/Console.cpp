/*
 * Keeps results on one stream and messages, prompts and status on another, so results can be piped
 * on their own. One mutex covers the writes, and statusShown_ records that a status line still
 * lacks its line end.
 */
#include "cli/Console.h"

#include <istream>
#include <ostream>

namespace vemto {

Console::Console(std::istream& in, std::ostream& out, std::ostream& err) : in_(in), out_(out), err_(err) {}

void Console::result(std::string_view line) {
    std::lock_guard lock(mutex_);
    out_ << line << '\n' << std::flush;
}

void Console::resultText(std::string_view text) {
    std::lock_guard lock(mutex_);
    out_ << text << std::flush;
}

bool Console::outputFailed() const {
    std::lock_guard lock(mutex_);
    return !out_.good();
}

void Console::message(std::string_view line) {
    std::lock_guard lock(mutex_);
    // Without this line end the message would run on behind the status text.
    if (statusShown_) {
        err_ << '\n';
        statusShown_ = false;
    }
    err_ << line << '\n' << std::flush;
}

void Console::status(std::string_view line) {
    std::lock_guard lock(mutex_);
    // The carriage return makes each status overwrite the one before it on the same line.
    err_ << '\r' << line << std::flush;
    statusShown_ = true;
}

void Console::endStatus() {
    std::lock_guard lock(mutex_);
    if (statusShown_) {
        err_ << '\n' << std::flush;
        statusShown_ = false;
    }
}

std::optional<std::string> Console::readLine(std::string_view prompt, bool hidden) {
    const bool quiet = hidden && inIsTerminal && setEcho;
    if (inIsTerminal) {
        // The lock covers the prompt alone; held during the read, it would block other threads'
        // messages until Enter is pressed.
        std::lock_guard lock(mutex_);
        err_ << prompt << std::flush;
    }
    if (quiet) {
        setEcho(false);
    }
    std::string line;
    waitingForInput_ = true;
    const bool read = static_cast<bool>(std::getline(in_, line));
    waitingForInput_ = false;
    if (quiet) {
        setEcho(true);
        std::lock_guard lock(mutex_);
        err_ << '\n' << std::flush; // the Enter key was not echoed either
    }
    // Pressing Enter alone returns an empty string, while end of input returns nothing.
    if (!read && line.empty()) {
        return std::nullopt;
    }
    // Input with CRLF line ends leaves "abc\r" after getline; this makes it "abc".
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

} // namespace vemto
