/*
 * Drives a real main window against a fake marketplace, a fake clock and a temporary store, so
 * that UI tests run without network or waiting for the time of day. A test prepares offers,
 * accounts and faults first, then launches the window, then moves the clock and reads the widgets
 * through the lookup helpers. Message boxes are recorded by a service shared by the whole process,
 * which the fixture clears at both ends of its life. The page accessors dereference the window, so
 * they need one to be launched.
 */
#include "WindowFixture.h"

#include "store/UserTable.h"
#include "support/TestPlatform.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/CTabSheet.h"
#include "ui/MessageBoxService.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace vemto::test {

// QTEST_MAIN calls this before it builds the application object, the last moment at which the
// platform plugin can still be chosen through the environment. A plugin already named there is
// kept.
void WindowTestCase::initMain() {
    if (!RunsOnWindows()) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "minimal");
    }
    qputenv("QT_FORCE_STDERR_LOGGING", "1");
}

namespace {

// Real milliseconds, not fake clock time, and applied to each wait separately: stopStartupRun
// waits twice and so can take up to 40 seconds.
constexpr int kStartupTimeoutMs = 20000;

} // namespace

TimePoint TestMorning() {
    return LocalTime(2024, 3, 15, 10, 0, 0);
}

WindowFixture::WindowFixture(const std::vector<FakeAccount>& marketplaceAccounts)
    : marketplace_(std::make_unique<FakeMarketplace>(marketplaceAccounts)), clock_(TestMorning()),
      autorun_(autostartDir_.path()) {
    marketplace_->useAsMarketplace();
    MessageBoxService::clearShown();
    MessageBoxService::setDefaultAnswer(MessageBoxService::Answer::Ok);
}

// The window goes first, so that boxes recorded while it closes are cleared too and do not leak
// into the next test.
WindowFixture::~WindowFixture() {
    endWindow();
    MessageBoxService::clearShown();
}

void WindowFixture::storeAccount(const std::string& userName, const std::string& password) {
    UserTable(db_.store()).insert(db_.vault(), userName, password);
}

// Replaces any earlier window, so references to that one dangle afterwards. The prepare callback
// runs before start() and after the tray default, which it can therefore override.
CVemtoDlg& WindowFixture::launchWindow(const std::function<void(CVemtoDlg&)>& prepare) {
    endWindow();
    const VemtoCore::Files files{db_.file(), db_.dir() / "vemto", db_.dir() / "config" / "secret.key"};
    window_ = std::make_unique<CVemtoDlg>(Platform{clock_, power_, autorun_, clockSetter_}, files);
    window_->setTrayAvailability([] { return false; });
    if (prepare) {
        prepare(*window_);
    }
    window_->start();
    return *window_;
}

// The spy is attached once start() has returned, so this relies on startupFinished being emitted
// later, from the event loop. False means either a timeout or a startup that reported failure.
bool WindowFixture::startWindow() {
    CVemtoDlg& window = launchWindow();
    QSignalSpy finished(&window, &CVemtoDlg::startupFinished);
    if (!finished.wait(kStartupTimeoutMs)) {
        return false;
    }
    return finished.front().front().toBool();
}

void WindowFixture::endWindow() {
    if (window_) {
        window_->endSession();
        window_.reset();
    }
}

QWidget& WindowFixture::fetchPage() {
    return Child<QWidget>(*window_, "fetchPage");
}

CDlgTimeSetting& WindowFixture::offerList() {
    return Child<CDlgTimeSetting>(*window_, "offerListPage");
}

QWidget& WindowFixture::settingsPage() {
    return Child<QWidget>(*window_, "settingsPage");
}

QWidget& WindowFixture::runHistoryPage() {
    return Child<QWidget>(*window_, "runHistoryPage");
}

CTabSheet& WindowFixture::tabSheet() {
    return Child<CTabSheet>(*window_, "tabSheet");
}

// A disabled run button is taken as the sign of a run in progress: wait for it to go grey, press
// stop, then wait for it to come back.
bool WindowFixture::stopStartupRun() {
    auto* run = offerList().findChild<QPushButton*>(QStringLiteral("runButton"));
    if (!QTest::qWaitFor([&] { return !run->isEnabled(); }, kStartupTimeoutMs)) {
        return false;
    }
    offerList().findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
    return QTest::qWaitFor([&] { return run->isEnabled(); }, kStartupTimeoutMs);
}

// Jumps from deadline to deadline instead of ticking. With the clock at 10:00:00 and a limit of
// 10:01:00, a deadline at 10:00:05 is jumped to, while one at 10:02:00 leaves the clock still and
// the loop polls until the real timeout.
bool WindowFixture::advanceClockUntil(const std::function<bool()>& done, TimePoint limit) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < kStartupTimeoutMs) {
        QCoreApplication::processEvents();
        if (done()) {
            return true;
        }
        const auto next = clock_.earliestDeadline();
        if (next && *next <= limit) {
            clock_.advanceTo(*next);
        }
        // Gives work that runs in real time a chance to finish before the next jump.
        QTest::qWait(2);
    }
    return done();
}

QStringList List(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) {
        list.append(QString::fromUtf8(text));
    }
    return list;
}

QStringList ItemsOf(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) {
        items.append(combo.itemText(i));
    }
    return items;
}

QStringList ItemsOf(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) {
        items.append(list.item(i)->text());
    }
    return items;
}

QComboBox& UserCombo(QWidget& page) {
    return Child<QComboBox>(page, "userCombo");
}

QListWidget& UserList(QWidget& page) {
    return Child<QListWidget>(page, "userList");
}

QComboBox& CategoryCombo(QWidget& page) {
    return Child<QComboBox>(page, "categoryCombo");
}

QTableView& OfferTable(QWidget& page) {
    return Child<QTableView>(page, "offerTable");
}

QAbstractItemModel& OfferRows(QWidget& page) {
    return *OfferTable(page).model();
}

QMenu& OfferContextMenu(QWidget& page) {
    return Child<QMenu>(page, "offerContextMenu");
}

// Empty or non-numeric text converts to 0, so a zero does not prove that the field shows a number.
std::size_t ShownCount(QWidget& page) {
    return static_cast<std::size_t>(Child<QLineEdit>(page, "offerCountEdit").text().toULongLong());
}

std::size_t RepostedCount(QWidget& page) {
    return static_cast<std::size_t>(Child<QLineEdit>(page, "repostedCountEdit").text().toULongLong());
}

QStringList ColumnOf(QWidget& page, int column) {
    QStringList texts;
    const QAbstractItemModel& model = OfferRows(page);
    for (int row = 0; row < model.rowCount(); ++row) {
        texts.append(model.index(row, column).data().toString());
    }
    return texts;
}

QStringList StoreColumn(LocalStore& store, const std::string& sql, const std::string& column) {
    QStringList values;
    for (const auto row : store.query(sql)) {
        values.append(QString::fromStdString(row.text(column)));
    }
    return values;
}

QStringList ShownTexts() {
    return MessageBoxService::shownTexts();
}

void ClearShownBoxes() {
    MessageBoxService::clearShown();
}

// Call this before the action that opens the box: a modal box blocks its caller, but its event
// loop still fires the timer. The text is written later through the reference, so the string must
// outlive the poll.
void PressEnterOnNextBox(QString& text) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &text] {
        if (QMessageBox* box = OpenMessageBox()) {
            text = box->text();
            poll->deleteLater();
            // Stopped before the key press, which can process events and would otherwise let
            // another tick press Enter again.
            poll->stop();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    poll->start(10);
}

QMessageBox* OpenMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

} // namespace vemto::test
