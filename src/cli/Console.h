#pragma once

#include <atomic>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vemto {

// Where the command line reads and writes: standard input, output and error, or string
// streams in tests. Background threads print too, so every line is written whole under one
// lock and flushed at once (a pipe or the journal sees it when it happens).
class Console {
public:
    Console(std::istream& in, std::ostream& out, std::ostream& err);

    // Facts about the terminal, and how to hide typed characters; main() sets them.
    bool inIsTerminal = false;
    bool errIsTerminal = false;
    std::function<void(bool echo)> setEcho;

    // One line of results on standard output.
    void result(std::string_view line);
    // Results on standard output as they are: whole lines, with their line ends.
    void resultText(std::string_view text);
    // One line of a message or a note on standard error.
    void message(std::string_view line);
    // Rewrites the current line of standard error (a progress bar on a terminal).
    void status(std::string_view line);
    // Ends a status line so that the next output starts on a line of its own.
    void endStatus();

    // Shows prompt on standard error and reads one line of input without its line end;
    // nothing at the end of the input. hidden: the terminal does not echo what is typed.
    std::optional<std::string> readLine(std::string_view prompt, bool hidden);
    // True while readLine waits for the person at the terminal.
    bool waitingForInput() const { return waitingForInput_; }
    // True once a result line could not be written (a full disk, a closed pipe).
    bool outputFailed() const;

private:
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    mutable std::mutex mutex_;
    bool statusShown_ = false;
    std::atomic<bool> waitingForInput_{false};
};

} // namespace vemto
