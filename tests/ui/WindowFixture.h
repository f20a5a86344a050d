#pragma once

#include "run/platform/XdgAutostartEntry.h"
#include "support/FakeMarketplace.h"
#include "support/ManualClock.h"
#include "support/RecordingRunEvents.h"
#include "support/TestDatabase.h"
#include "ui/CVemtoDlg.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class QAbstractItemModel;
class QComboBox;
class QListWidget;
class QMenu;
class QMessageBox;
class QPushButton;
class QTableView;

namespace vemto {
class CDlgTimeSetting;
class CTabSheet;
} // namespace vemto

namespace vemto::test {

// The base of the window's QtTest classes; QtTest calls initMain before it makes the application.
class WindowTestCase : public QObject {
public:
    // On Windows (under Wine, which passes no QT_ variable on to Windows programs): Qt's minimal
    // platform unless the test names another, and QtTest's report on the standard output, which
    // Qt would send to the debugger since no console window is attached. Nothing on Linux.
    static void initMain();
};

// The real main window, offscreen, against the marketplace simulator on loopback and a database
// in a temp folder, with a manual clock, recording platform fakes and an autostart folder of its
// own. Message boxes are answered by the message service's test hook (OK unless scripted).
class WindowFixture {
public:
    explicit WindowFixture(const std::vector<FakeAccount>& marketplaceAccounts);
    ~WindowFixture();

    TestDatabase& db() { return db_; }
    FakeMarketplace& marketplace() { return *marketplace_; }
    ManualClock& clock() { return clock_; }
    RecordingPowerControl& power() { return power_; }
    RecordingClockSetter& clockSetter() { return clockSetter_; }
    XdgAutostartEntry& autorun() { return autorun_; }

    // A tbl_user row with the password in its protected form.
    void storeAccount(const std::string& userName, const std::string& password);

    // Builds the window and runs its start-up to the end; true when it became ready.
    bool startWindow();
    // Builds the window and starts it without waiting (for start-ups that wait or fail);
    // prepare runs before the start.
    CVemtoDlg& launchWindow(const std::function<void(CVemtoDlg&)>& prepare = {});
    CVemtoDlg& window() { return *window_; }
    // Ends the window as the session end does (no question) and forgets it.
    void endWindow();

    // The window's pages and its tab sheet, found by their object names.
    QWidget& fetchPage();
    CDlgTimeSetting& offerList();
    QWidget& settingsPage();
    QWidget& runHistoryPage();
    CTabSheet& tabSheet();
    // Waits for the run that the start-up starts and stops it with "停止", so the buttons it
    // locks are free again.
    bool stopStartupRun();
    // Moves the clock from deadline to deadline (never past limit) until done() holds.
    bool advanceClockUntil(const std::function<bool()>& done, TimePoint limit);

private:
    TestDatabase db_;
    std::unique_ptr<FakeMarketplace> marketplace_;
    ManualClock clock_;
    RecordingPowerControl power_;
    RecordingClockSetter clockSetter_;
    TempDir autostartDir_;
    XdgAutostartEntry autorun_;
    std::unique_ptr<CVemtoDlg> window_;
};

// The child of parent named objectName; a missing one ends the test program, naming it.
template <typename T> T& Child(const QObject& parent, const char* objectName) {
    T* child = parent.findChild<T*>(QString::fromLatin1(objectName));
    if (child == nullptr) {
        qFatal("%s has no %s", qPrintable(parent.objectName()), objectName);
    }
    return *child;
}

// The widgets of the offer list page (and the fetch page's account chooser).
QComboBox& UserCombo(QWidget& page);
// The settings page's list of accounts.
QListWidget& UserList(QWidget& page);
QComboBox& CategoryCombo(QWidget& page);
QTableView& OfferTable(QWidget& page);
QAbstractItemModel& OfferRows(QWidget& page);
// The right-click menu of the offer list with a selection.
QMenu& OfferContextMenu(QWidget& page);
// The counts as the offer list page shows them.
std::size_t ShownCount(QWidget& page);
std::size_t RepostedCount(QWidget& page);

// The day the tests start on, 10:00:00 local time.
TimePoint TestMorning();

// The UTF-8 texts as a list.
QStringList List(std::initializer_list<const char*> texts);
QStringList ItemsOf(const QComboBox& combo);
QStringList ItemsOf(const QListWidget& list);
// The texts of one column of the offer list, top to bottom.
QStringList ColumnOf(QWidget& page, int column);
// The values of one column of a query, in the store's order.
QStringList StoreColumn(LocalStore& store, const std::string& sql, const std::string& column);
// Records the texts of every box shown from now on.
QStringList ShownTexts();
void ClearShownBoxes();
// The first visible message box (one asked for by a background thread), or null.
QMessageBox* OpenMessageBox();
// Presses Enter on the next message box that is really shown (the hook answers none: set its
// default answer to nothing first), once it shows; its text goes to text.
void PressEnterOnNextBox(QString& text);

} // namespace vemto::test
