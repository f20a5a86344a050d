#include "ui/QtUiPort.h"

#include "ui/MessageBoxService.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <condition_variable>

namespace vemto {

struct QtUiPort::PendingBox {
    std::mutex mutex;
    std::condition_variable_any answered;
    bool done = false;
    bool ok = false;
    bool abandoned = false;    // the asking thread no longer waits (stopped)
    QPointer<QMessageBox> box; // GUI thread only
};

QtUiPort::QtUiPort(QWidget* boxParent) : boxParent_(boxParent) {}

QtUiPort::~QtUiPort() {
    releaseWaitingThreads();
}

bool QtUiPort::onGuiThread() const {
    return QThread::currentThread() == thread();
}

void QtUiPort::showMessage(const std::string& text, const std::string& caption, std::stop_token stop) {
    const QString qtext = QString::fromStdString(text);
    const QString qcaption = QString::fromStdString(caption);
    if (onGuiThread()) {
        MessageBoxService::showMessage(boxParent_, qtext, qcaption);
        return;
    }
    askFromBackground(qtext, qcaption, false, std::move(stop));
}

bool QtUiPort::askOkCancel(const std::string& text, const std::string& caption, std::stop_token stop) {
    const QString qtext = QString::fromStdString(text);
    const QString qcaption = QString::fromStdString(caption);
    if (onGuiThread()) {
        return MessageBoxService::askOkCancel(boxParent_, qtext, qcaption);
    }
    return askFromBackground(qtext, qcaption, true, std::move(stop));
}

bool QtUiPort::askFromBackground(const QString& text, const QString& caption, bool question,
                                 std::stop_token stop) {
    auto pending = std::make_shared<PendingBox>();
    {
        std::lock_guard lock(mutex_);
        if (closing_) {
            return false;
        }
        pending_.insert(pending);
    }
    QMetaObject::invokeMethod(
        this, [this, pending, text, caption, question] { openPendingBox(pending, text, caption, question); },
        Qt::QueuedConnection);
    bool ok = false;
    bool abandoned = false;
    {
        std::unique_lock lock(pending->mutex);
        pending->answered.wait(lock, stop, [&] { return pending->done; });
        ok = pending->done && pending->ok;
        abandoned = pending->abandoned = !pending->done;
    }
    if (abandoned) {
        // Nobody waits for the box any more: close it if it is still open.
        QMetaObject::invokeMethod(
            this,
            [pending] {
                if (pending->box) {
                    pending->box->close();
                }
            },
            Qt::QueuedConnection);
    }
    std::lock_guard lock(mutex_);
    pending_.erase(pending);
    return ok;
}

void QtUiPort::openPendingBox(const std::shared_ptr<PendingBox>& pending, const QString& text,
                              const QString& caption, bool question) {
    {
        std::lock_guard lock(pending->mutex);
        if (pending->done || pending->abandoned) {
            return; // released or given up before it could be shown
        }
    }
    // While a dialog is modal to the window, a box of the window would be blocked by it - by the
    // add dialog even while that dialog waits for this very box. A box of its own is not, and
    // outlives the dialog when that closes first.
    QWidget* parent = QApplication::activeModalWidget() ? nullptr : boxParent_.data();
    pending->box = MessageBoxService::open(parent, text, caption, question,
                                           [pending](bool ok) { answer(*pending, ok); });
}

void QtUiPort::answer(PendingBox& pending, bool ok) {
    {
        std::lock_guard lock(pending.mutex);
        if (pending.done) {
            return;
        }
        pending.done = true;
        pending.ok = ok;
    }
    pending.answered.notify_all();
}

void QtUiPort::releaseWaitingThreads() {
    std::set<std::shared_ptr<PendingBox>> waiting;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        waiting = pending_;
    }
    for (const auto& pending : waiting) {
        answer(*pending, false);
        if (onGuiThread() && pending->box) {
            pending->box->close();
        }
    }
}

void QtUiPort::accountAdded(const QString& userName) {
    Q_EMIT accountAddedInView(userName);
}

void QtUiPort::accountDeleted(const QString& userName, bool deleted) {
    Q_EMIT accountDeletedInView(userName, deleted);
}

void QtUiPort::accountOffersCleared(const QString& userName, bool hadOffers) {
    Q_EMIT accountOffersClearedInView(userName, hadOffers);
}

void QtUiPort::accountOffersDownloaded(const QString& userName) {
    Q_EMIT accountOffersDownloadedInView(userName);
}

void QtUiPort::offerReposted(const std::string& gid, const std::string& userName) {
    Q_EMIT offerRepostedInView(QString::fromStdString(gid), QString::fromStdString(userName));
}

void QtUiPort::repostedMarksCleared() {
    Q_EMIT repostedMarksClearedInView();
}

void QtUiPort::accountLoaded(const std::string& userName) {
    Q_EMIT accountLoadedInView(QString::fromStdString(userName));
}

void QtUiPort::runLockChanged(bool locked) {
    Q_EMIT runLockChangedInView(locked);
}

void QtUiPort::offerRepostedNow(int row, const std::string& gid) {
    Q_EMIT offerRepostedNowInView(row, QString::fromStdString(gid));
}

void QtUiPort::immediateRepostFinished() {
    Q_EMIT immediateRepostFinishedInView();
}

void QtUiPort::progressRange(int published) {
    Q_EMIT downloadRangeInView(published);
}

void QtUiPort::progressStep() {
    Q_EMIT downloadStepInView();
}

void QtUiPort::pageRead(int page, std::size_t offersRead) {
    Q_EMIT downloadPageInView(page, offersRead);
}

void QtUiPort::finished(DownloadOutcome outcome) {
    Q_EMIT downloadFinishedInView(static_cast<int>(outcome));
}

void QtUiPort::plannedTimesApplied(const Plan& plan, bool relistEveryOffer) {
    if (onGuiThread()) {
        Q_EMIT plannedTimesAppliedInView(plan, relistEveryOffer);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, plan, relistEveryOffer] { Q_EMIT plannedTimesAppliedInView(plan, relistEveryOffer); },
        Qt::QueuedConnection);
}

void QtUiPort::notify(const std::string& text) {
    Q_EMIT noticeInView(QString::fromStdString(text));
}

void QtUiPort::networkWaitChanged(const std::string& userName, bool waiting) {
    Q_EMIT networkWaitChangedInView(QString::fromStdString(userName), waiting);
}

void QtUiPort::repostRecorded(const HistoryEntry& /*entry*/) {
    // However fast attempts are recorded, one signal at a time waits in the window's queue.
    if (!historyChanged_.exchange(true)) {
        Q_EMIT historyChangedInView();
    }
}

bool QtUiPort::takeHistoryChange() {
    return historyChanged_.exchange(false);
}

void QtUiPort::runFinished() {
    Q_EMIT runFinishedInView();
}

void QtUiPort::powerOffCountdown(int secondsLeft) {
    Q_EMIT powerOffCountdownInView(secondsLeft);
}

void QtUiPort::powerOffCountdownEnded(bool poweringOff) {
    Q_EMIT powerOffCountdownEndedInView(poweringOff);
}

} // namespace vemto
