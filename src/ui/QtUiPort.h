#pragma once

#include "app/UiPort.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>

namespace vemto {

// The window's side of the core's UiPort. Calls arrive on any thread. Every view change is
// passed to the GUI thread as a queued signal, in the order the core made the calls. A box asked
// for on the GUI thread is shown modally; one asked for by a background thread is shown without
// blocking the window and holds up only the asking thread, until it is answered, the thread's
// stop token is stopped, or the window closes (releaseWaitingThreads).
// The pages talk to each other through it too: what one page did reaches the others as a signal,
// so no page knows another or the main window.
class QtUiPort : public QObject, public UiPort {
    Q_OBJECT
public:
    // boxParent owns the boxes (the main window).
    explicit QtUiPort(QWidget* boxParent);
    ~QtUiPort() override;

    void showMessage(const std::string& text, const std::string& caption = {},
                     std::stop_token stop = {}) override;
    bool askOkCancel(const std::string& text, const std::string& caption, std::stop_token stop = {}) override;

    void offerReposted(const std::string& gid, const std::string& userName) override;
    void repostedMarksCleared() override;
    void runLockChanged(bool locked) override;
    void accountLoaded(const std::string& userName) override;
    void offerRepostedNow(int row, const std::string& gid) override;
    void immediateRepostFinished() override;
    void progressRange(int published) override;
    void progressStep() override;
    void pageRead(int page, std::size_t offersRead) override;
    void finished(DownloadOutcome outcome) override;
    void networkWaitChanged(const std::string& userName, bool waiting) override;
    void notify(const std::string& text) override;
    void plannedTimesApplied(const Plan& plan, bool relistEveryOffer) override;
    void repostRecorded(const HistoryEntry& entry) override;
    void runFinished() override;
    void powerOffCountdown(int secondsLeft) override;
    void powerOffCountdownEnded(bool poweringOff) override;

    // Whether attempts were recorded since the last call; historyChangedInView comes again only
    // after this call, so a thousand attempts a second cost the window one signal.
    bool takeHistoryChange();

    // The window is closing: every background thread waiting for a box is let go (a question
    // counts as Cancel), its box is closed, and later requests from background threads are
    // answered at once without a box.
    void releaseWaitingThreads();

    // What one page did that other pages and the window show, told on the window's thread.
    // An account the add dialog has signed in and stored.
    void accountAdded(const QString& userName);
    // An account deleted on the settings page; deleted is false when a store error stopped the
    // deletion before its end (the account has left the choosers all the same).
    void accountDeleted(const QString& userName, bool deleted);
    // The offers of an account cleared on the fetch page; hadOffers when memory held any.
    void accountOffersCleared(const QString& userName, bool hadOffers);
    // A download has replaced an account's offers.
    void accountOffersDownloaded(const QString& userName);

Q_SIGNALS:
    void offerRepostedInView(const QString& gid, const QString& userName);
    void repostedMarksClearedInView();
    void runLockChangedInView(bool locked);
    void accountLoadedInView(const QString& userName);
    void offerRepostedNowInView(int row, const QString& gid);
    void immediateRepostFinishedInView();
    void downloadRangeInView(int published);
    void downloadStepInView();
    void downloadPageInView(int page, qulonglong offersRead);
    void downloadFinishedInView(int outcome);
    void networkWaitChangedInView(const QString& userName, bool waiting);
    void noticeInView(const QString& text);
    void historyChangedInView();
    void runFinishedInView();
    void powerOffCountdownInView(int secondsLeft);
    void powerOffCountdownEndedInView(bool poweringOff);
    // Emitted on the window's thread, where plans are applied.
    void plannedTimesAppliedInView(const vemto::Plan& plan, bool relistEveryOffer);
    // The pages' own events (above), emitted on the window's thread as they are told.
    void accountAddedInView(const QString& userName);
    void accountDeletedInView(const QString& userName, bool deleted);
    void accountOffersClearedInView(const QString& userName, bool hadOffers);
    void accountOffersDownloadedInView(const QString& userName);

private:
    struct PendingBox;
    bool askFromBackground(const QString& text, const QString& caption, bool question, std::stop_token stop);
    void openPendingBox(const std::shared_ptr<PendingBox>& pending, const QString& text,
                        const QString& caption, bool question);
    static void answer(PendingBox& pending, bool ok);
    bool onGuiThread() const;

    std::atomic<bool> historyChanged_{false};
    QPointer<QWidget> boxParent_;
    std::mutex mutex_; // guards closing_ and pending_
    bool closing_ = false;
    std::set<std::shared_ptr<PendingBox>> pending_;
};

} // namespace vemto
