#pragma once

namespace vemto {

// How an offer download ended.
// What the window says when a download fell short of the published count.
inline constexpr const char* kDownloadIncompleteMessage =
    "下载的信息少于已发布的数量，本地信息保持不变，请稍后再试";

enum class DownloadOutcome {
    Completed,       // every offer read and stored; the account's offers and categories are new
    SignInFailed,    // the account was not signed in
    CountUnreadable, // the published count was not on the management page
    Incomplete,      // fewer offers read than published; nothing changed
    StoreFailed,     // the offers could not be stored; nothing changed
    Stopped,         // stopped on request; nothing changed
};

// What an offer download tells whoever shows it. Called on the download's thread.
class DownloadEvents {
public:
    virtual ~DownloadEvents() = default;
    // The published count is known: the progress runs from 1 to published.
    virtual void progressRange(int /*published*/) {}
    // One step of progress: called for every second offer.
    virtual void progressStep() {}
    // The download has ended, on every path: told once its job counts as finished, so that a new
    // download may start at once.
    virtual void finished(DownloadOutcome /*outcome*/) {}
};

} // namespace vemto
