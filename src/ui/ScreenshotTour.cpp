#include "ui/ScreenshotTour.h"

#include "run/platform/XdgAutostartEntry.h"
#include "store/DatabaseFile.h"
#include "store/ScheduleSettingsTable.h"
#include "store/SystemOptions.h"
#include "store/UserTable.h"
#include "system/SystemClock.h"
#include "ui/CDlgTimeSet.h"
#include "ui/CTabSheet.h"
#include "ui/CVemtoDlg.h"
#include "ui/MessageBoxService.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <functional>

namespace vemto {

namespace {

// The tour powers nothing off and leaves the clock alone.
class NoPowerOff : public PowerControl {
public:
    void powerOff() override {}
};

class NoClockSetting : public ClockSetter {
public:
    void setClock(TimePoint) override {}
};

// Turns the event loop until done() holds, and returns false once timeoutMs has passed. The
// condition is tested before any event is handled, so one that already holds returns at once; the
// short sleep keeps the loop from using a whole processor core.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > timeoutMs) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// A widget (or action) of the window by its object name; the tour knows them all.
template <typename T> T& Named(const QObject& parent, const char* objectName) {
    // findChild searches all levels below parent. A missing name ends the program through qFatal,
    // so callers get a valid reference and need no check.
    T* found = parent.findChild<T*>(QString::fromLatin1(objectName));
    if (found == nullptr) {
        qFatal("the window has no %s", objectName);
    }
    return *found;
}

// The condition never holds, so this handles events for the full 300 ms, giving pending layout and
// painting time to finish before a picture.
void Settle() {
    WaitFor([] { return false; }, 300);
}

QTextStream& Err() {
    static QTextStream stream(stderr);
    return stream;
}

} // namespace

ScreenshotTour::ScreenshotTour(QString userName, QString password, QString outputDir)
    : userName_(std::move(userName)), password_(std::move(password)), outputDir_(std::move(outputDir)) {}

// QPixmap::save takes the format from the file suffix and creates no folders, so outputDir_ has to
// exist already.
bool ScreenshotTour::save(QWidget& widget, const QString& name) {
    const QString file = QDir(outputDir_).filePath(name);
    if (!widget.grab().save(file)) {
        Err() << "cannot write " << file << Qt::endl;
        return false;
    }
    Err() << "saved " << file << Qt::endl;
    return true;
}

int ScreenshotTour::run() {
    // Declared first and so destroyed last: the folder is removed only after the window that works
    // on the files in it is gone.
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const std::filesystem::path database = folder / kDatabaseFileName;
    const std::filesystem::path keyFile = folder / "secret.key";
    CreateDatabaseFile(database);
    {
        // The inner block closes this store before the window opens the same database file.
        auto store = LocalStore::open(database);
        PasswordVault vault(keyFile);
        UserTable(*store).insert(vault, userName_.toStdString(), password_.toStdString());
        ScheduleSettingsTable(*store).saveTimeWindowText("08:00:00---12:00:00|14:00:00---18:00:00|");
        SaveSystemOptions(*store, SystemOptions{.autorun = 0, .shutdown = 1, .settime = 0});
    }

    // These objects stand before the window so that they outlive it.
    SystemClock clock;
    NoPowerOff power;
    XdgAutostartEntry autorun(folder / "autostart");
    NoClockSetting clockSetter;
    MessageBoxService::setDefaultAnswer(MessageBoxService::Answer::Ok);
    CVemtoDlg window(Platform{clock, power, autorun, clockSetter}, {database, folder / "vemto", keyFile});
    window.setTrayAvailability([] { return false; });
    bool ready = false;
    bool finished = false;
    // Connected before start(), so a signal sent during that call is not missed. Two flags are
    // needed: finished ends the wait even when ok is false, so a failed start is reported at once
    // instead of after 30 seconds.
    QObject::connect(&window, &CVemtoDlg::startupFinished, &window, [&](bool ok) {
        ready = ok;
        finished = true;
    });
    window.start();
    if (!WaitFor([&] { return finished; }) || !ready) {
        Err() << "the window did not start: " << MessageBoxService::shownTexts().join(u'\n') << Qt::endl;
        return 1;
    }

    // Stop the start-up's run with "停止", then download the account's offers.
    auto& offerList = Named<QWidget>(window, "offerListPage");
    auto& runButton = Named<QPushButton>(offerList, "runButton");
    auto& offerTable = Named<QTableView>(offerList, "offerTable");
    auto& tabSheet = Named<CTabSheet>(window, "tabSheet");
    // Waits for the run to begin, seen by the disabled run button. Without this the wait after the
    // stop click could end at once on a button not yet disabled.
    WaitFor([&] { return !runButton.isEnabled(); }, 5000);
    Named<QPushButton>(offerList, "stopButton").click();
    WaitFor([&] { return runButton.isEnabled(); });
    auto& fetch = Named<QWidget>(window, "fetchPage");
    auto& fetchButton = Named<QPushButton>(fetch, "fetchButton");
    Named<QComboBox>(fetch, "userCombo").setCurrentIndex(1); // the first account, after "全部用户"
    fetchButton.click();
    // Relies on the click having disabled the button by the time it returns. An enabled button
    // alone does not prove success, so an empty offer table counts as a failure too.
    if (!WaitFor([&] { return fetchButton.isEnabled(); }) || offerTable.model()->rowCount() == 0) {
        Err() << "the download failed: " << MessageBoxService::shownTexts().join(u'\n') << Qt::endl;
        return 1;
    }

    // Plan every offer evenly over the two stored windows, showing the dialog on the way.
    Named<QPushButton>(offerList, "planButton").click();
    auto* timeSet = window.findChild<CDlgTimeSet*>();
    Settle();
    // A missing dialog or an unwritten picture only makes saved false; the tour goes on and
    // returns 1 at the end.
    bool saved = timeSet != nullptr && save(*timeSet, QStringLiteral("time-windows.png"));
    if (timeSet != nullptr) {
        timeSet->finish();
    }
    // Three offers reposted at once and the run started again give the day something to show.
    for (int row = 0; row < 3; ++row) {
        // Select without Clear adds to the selection, so rows 0, 1 and 2 end up selected together
        // for the action below.
        offerTable.selectionModel()->select(offerTable.model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    Named<QAction>(Named<QMenu>(offerList, "offerContextMenu"), "repostNowAction").trigger();
    WaitFor([&] { return runButton.isEnabled(); });
    runButton.click();
    WaitFor([&] { return !runButton.isEnabled(); }, 5000);
    // The status line says so within a second.
    WaitFor(
        [&] { return Named<QLabel>(window, "dayStatusLabel").text().startsWith(QStringLiteral("运行中")); },
        5000);
    offerTable.clearSelection();
    offerTable.selectRow(2);

    const QStringList names{QStringLiteral("tab-1-fetch.png"), QStringLiteral("tab-2-offers.png"),
                            QStringLiteral("tab-3-settings.png"), QStringLiteral("tab-4-history.png")};
    for (int tab = 0; tab < names.size(); ++tab) {
        tabSheet.setCurrentIndex(tab);
        Settle();
        // save stands before && so that it runs even after an earlier failure; the other way
        // round, one failed picture would skip all later ones.
        saved = save(window, names[tab]) && saved;
    }

    // The exit question as the window asks it: Qt's own buttons read 确定 and 取消.
    MessageBoxService::setDefaultAnswer(std::nullopt);
    QMessageBox* question =
        MessageBoxService::open(&window, ExitQuestion(), QStringLiteral("退出确认"), true, [](bool) {});
    // Set again right after the box is opened, so that questions asked later, such as during
    // endSession, find a default answer.
    MessageBoxService::setDefaultAnswer(MessageBoxService::Answer::Ok);
    if (question != nullptr) {
        Settle();
        saved = save(*question, QStringLiteral("question-box.png")) && saved;
        question->close();
    }
    window.endSession();
    return saved ? 0 : 1;
}

} // namespace vemto
