#pragma once

#include <cstddef>
#include <string>

namespace vemto {

// What the window and the command line say when a download fell short of the published count.
inline constexpr const char* kDownloadIncompleteMessage =
    "下载的信息少于已发布的数量，本地信息保持不变，请稍后再试";

// What a download tells when the list ended by itself before the published count: the listed
// offers are stored, and the seller learns how many the marketplace counts beyond them.
std::string ShortListingMessage(int published, std::size_t listed);
// What a download tells when a list page before the last one came short: the marketplace broke
// the list off there, so the download stores nothing.
std::string ShortPageMessage(int page, int pages, std::size_t listed);
// The question before a download that lists no offer takes every offer of the account away.
std::string EmptyListingQuestion(const std::string& userName, std::size_t storedOffers);
// What unattended work tells when the list shows no offer and the stored ones stay.
std::string EmptyListingKeptMessage(const std::string& userName, std::size_t storedOffers);

// Whether a download that lists no offer may take the account's stored offers away.
enum class EmptyListing {
    Ask,   // only when the person says so (a question box; the command line answers no)
    Allow, // asked for beforehand (vemto-cli fetch --allow-empty)
    Keep,  // never: unattended work, which tells it instead
};

// How an offer download ended.
enum class DownloadOutcome {
    Completed,       // every offer read (or every one the list ended with) and stored; the
                     // account's offers and categories are new
    SignInFailed,    // the account was not signed in: no answer, or not the expected one
    SignInRefused,   // the marketplace refused the account's password
    CountUnreadable, // the published count was not on the management page
    Incomplete,      // fewer distinct offers read than published; nothing changed
    EmptyDeclined,   // nothing listed, and taking the stored offers away was not confirmed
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
    // A list page has been read: its number (from 1) and the offers read so far.
    virtual void pageRead(int /*page*/, std::size_t /*offersRead*/) {}
    // The download has ended, on every path: told once its job counts as finished, so that a new
    // download may start at once.
    virtual void finished(DownloadOutcome /*outcome*/) {}
};

} // namespace vemto
