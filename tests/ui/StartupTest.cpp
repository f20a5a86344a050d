// The window's start-up, exit, options, tray and About box, driven offscreen.
#include "WindowFixture.h"
#include "store/CatchUpSetting.h"
#include "store/DailyRefreshSetting.h"
#include "store/SystemOptions.h"
#include "support/TestPlatform.h"
#include "system/DatabaseLock.h"
#include "ui/CAboutDlg.h"
#include "ui/CDlgAddUser.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/CTabSheet.h"
#include "ui/MessageBoxService.h"
#include "ui/OfferTableModel.h"
#include "ui/QtTranslations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>

namespace vemto {
namespace {

using namespace test;

// Starts, uses and ends the window against a fake marketplace, and checks both what the widgets
// show and what the store keeps. Tests seed the fixture's database first; startWindow() then
// carries the start-up through, while launchWindow() returns early for tests that watch
// startupFinished or ended themselves. Message boxes are recorded and answered by
// MessageBoxService, unless a test sets the default answer to nullopt: then the box is really
// shown and the test must arrange for it to be closed. Effects that come from another thread or a
// later event are waited for with the QTRY macros or a signal spy.
const std::vector<FakeAccount> kMarketplace{
    {"seller01", "pass01", {{"1001", "不锈钢保温杯", "杯子"}, {"1002", "紫砂茶壶", "茶壶"}}, {}},
    {"seller02", "pass02", {{"2001", "玻璃杯", "杯子"}}, {}},
};

// One offer for each case: 1001 is unplanned, 1002 is planned and already marked as reposted, 2001
// is planned and still to go. Both sellers' offers are stored, whichever accounts a test adds.
void StoreOffers(TestDatabase& db) {
    db.addOffer("1001", "不锈钢保温杯", "杯子", "seller01", "", 0);
    db.addOffer("1002", "紫砂茶壶", "茶壶", "seller01", "09:30:00", 1);
    db.addOffer("2001", "玻璃杯", "杯子", "seller02", "11:00:00", 0);
}

// Gives null when the page has no button of that name, and the callers use the result unchecked,
// so a renamed button crashes the test rather than failing a comparison.
QPushButton* Button(QWidget& page, const char* name) {
    return page.findChild<QPushButton*>(QString::fromLatin1(name));
}

QCheckBox& Check(QWidget& page, const char* name) {
    return Child<QCheckBox>(page, name);
}

// Qt Test runs each private slot as a test. A slot ending in _data only supplies rows for the test
// of the same name, which then runs once per row with a new fixture.
class StartupTest : public test::WindowTestCase {
    Q_OBJECT
private Q_SLOTS:
    void startupLoadsTheStoredAccounts_data();
    void startupLoadsTheStoredAccounts();
    void accountsShowAsTheyLoadWhileTheWindowTakesInput();
    void noAccountQuestionOpensTheAddDialogOnOk();
    void qtTextsFollowTheLocaleOrAreChinese_data();
    void qtTextsFollowTheLocaleOrAreChinese();
    void firstStartAsksInChineseAndChoosesTheFirstAccount();
    void twoTimeWindowRowsAreReportedOnceAndTheLastIsUsed();
    void aStartOnALaterDayClearsTheMarksBeforeTheRun();
    void optionsAreLoadedFromTheStore_data();
    void optionsAreLoadedFromTheStore();
    void optionsSurviveAnExitAndAStart();
    void theDailyRefreshIsShownAndStoredAtOnce();
    void theCatchUpPaceIsStoredAsTypedOrRefusedWithItsRange();
    void exitAsksAndCancelKeepsEverything();
    void sessionEndSavesWithoutAsking();
    void sessionEndWaitsForTheCodeOfAnOpenBox();
    void missingDatabaseEndsTheProgram();
    void aDatabaseInUseByAnotherProgramEndsTheProgram();
    void networkWaitIsShownWhileTheWindowIsUsable();
    void minimiseHidesToTheTrayOnlyWhereThereIsOne_data();
    void minimiseHidesToTheTrayOnlyWhereThereIsOne();
    void maximiseChangesNothing();
    void aboutBoxFromTheTrayMenuAndTheSettingsPage();
    void tabSheetHoldsSixteenPagesAtMost();
};

// The rows differ in which accounts are stored and in what order. The expected values follow from
// the offers StoreOffers writes, so a change there has to be carried over here.
void StartupTest::startupLoadsTheStoredAccounts_data() {
    QTest::addColumn<QStringList>("stored");       // "name:password" in tbl_user order
    QTest::addColumn<QStringList>("loaded");       // the settings page's list afterwards
    QTest::addColumn<int>("page");                 // the page shown
    QTest::addColumn<QStringList>("listedOffers"); // offer list rows (GID)
    QTest::addColumn<QStringList>("categories");   // category chooser
    QTest::addColumn<bool>("runStarted");

    QTest::newRow("no account") << QStringList{} << QStringList{} << 0 << QStringList{} << QStringList{}
                                << false;
    QTest::newRow("one account") << QStringList{QStringLiteral("seller01:pass01")}
                                 << QStringList{QStringLiteral("seller01")} << 1
                                 << QStringList{QStringLiteral("1001"), QStringLiteral("1002")}
                                 << QStringList{QStringLiteral("杯子"), QStringLiteral("茶壶")} << true;
    // The first account loaded is listed: the list never opens empty.
    QTest::newRow("two accounts") << QStringList{QStringLiteral("seller02:pass02"),
                                                 QStringLiteral("seller01:pass01")}
                                  << QStringList{QStringLiteral("seller02"), QStringLiteral("seller01")} << 1
                                  << QStringList{QStringLiteral("2001")}
                                  << QStringList{QStringLiteral("杯子")} << true;
    // A password changed on the marketplace deletes nothing: the run reports the refusal.
    QTest::newRow("refused account kept")
        << QStringList{QStringLiteral("seller01:changed"), QStringLiteral("seller02:pass02")}
        << QStringList{QStringLiteral("seller01"), QStringLiteral("seller02")} << 1
        << QStringList{QStringLiteral("1001"), QStringLiteral("1002")}
        << QStringList{QStringLiteral("杯子"), QStringLiteral("茶壶")} << true;
}

void StartupTest::startupLoadsTheStoredAccounts() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, loaded);
    QFETCH(int, page);
    QFETCH(QStringList, listedOffers);
    QFETCH(QStringList, categories);
    QFETCH(bool, runStarted);

    WindowFixture f(kMarketplace);
    StoreOffers(f.db());
    for (const QString& account : stored) {
        // The name ends at the first colon and everything after it is the password, which may
        // therefore contain colons itself.
        f.storeAccount(account.section(u':', 0, 0).toStdString(), account.section(u':', 1).toStdString());
    }
    // Queued for every row but used only by the one without accounts; the other rows show no box,
    // as the check of the shown texts confirms.
    MessageBoxService::setNextAnswer(MessageBoxService::Answer::Cancel); // the no-account question
    QVERIFY(f.startWindow());
    CVemtoDlg& window = f.window();

    QCOMPARE(window.windowTitle(), QStringLiteral("Vemto维莫排名助手 V5.1.1，网址：www.vemto.cn"));
    QCOMPARE(ItemsOf(UserList(f.settingsPage())), loaded);
    QStringList sorted = loaded;
    sorted.sort();
    // The fetch page's chooser begins with "全部用户" once there is an account.
    QCOMPARE(ItemsOf(UserCombo(f.fetchPage())), sorted.isEmpty() ? sorted : List({"全部用户"}) + sorted);
    QCOMPARE(ItemsOf(UserCombo(f.offerList())), sorted);
    QCOMPARE(f.tabSheet().currentIndex(), page);
    QCOMPARE(ColumnOf(f.offerList(), OfferTableModel::OfferId), listedOffers);
    QCOMPARE(ItemsOf(CategoryCombo(f.offerList())), categories);
    // The choosers are sorted while the selection follows the stored order. With seller02 stored
    // before seller01, the first account loaded is seller02, which stands at index 1 of the sorted
    // list.
    const int selected = loaded.isEmpty() ? -1 : static_cast<int>(sorted.indexOf(loaded.front()));
    QCOMPARE(UserCombo(f.offerList()).currentIndex(), selected);
    // The entry for all users comes first on this page and moves each account down by one, so
    // seller02 at index 1 on the offer list is at index 2 here.
    QCOMPARE(UserCombo(f.fetchPage()).currentIndex(), selected < 0 ? -1 : selected + 1);
    // Holds for every row, even the one without an account.
    QVERIFY(window.core().watcherRunning());

    // A refused account is gone from the store with its offers, without a message.
    QCOMPARE(StoreColumn(f.db().store(), "SELECT username FROM tbl_user", "username"), loaded);
    const QStringList users =
        StoreColumn(f.db().store(), "SELECT DISTINCT UNAME FROM tbl_goods ORDER BY UNAME", "UNAME");
    // The offers of both sellers are always in the table, so users may name an account that this
    // row does not store; only the stored ones are compared.
    for (const QString& account : stored) {
        const QString name = account.section(u':', 0, 0);
        QCOMPARE(users.contains(name), loaded.contains(name));
    }
    const QStringList expectedBoxes =
        stored.isEmpty() ? QStringList{QStringLiteral("当前没有用户，请添加用户")} : QStringList{};
    QCOMPARE(ShownTexts(), expectedBoxes);
    QVERIFY(window.findChild<CDlgAddUser*>() == nullptr);

    // The run locks "执行" once it has started.
    QPushButton* run = Button(f.offerList(), "runButton");
    if (runStarted) {
        QTRY_VERIFY(!run->isEnabled());
    } else {
        // That nothing starts can only be seen by giving the event loop some time first.
        QTest::qWait(50);
        QVERIFY(run->isEnabled());
        QVERIFY(!window.core().isRunning());
    }
}

// Looks at the window in the gap between the accounts being loaded and the start-up ending. The
// slow clock request holds that gap open for 1.5 seconds, and all checks before finished.wait()
// have to fit into it.
void StartupTest::accountsShowAsTheyLoadWhileTheWindowTakesInput() {
    WindowFixture f(kMarketplace);
    StoreOffers(f.db());
    f.storeAccount("seller01", "pass01");
    f.storeAccount("seller02", "pass02");
    // settime = 1 makes the start-up ask for the marketplace's time, the request delayed below.
    // shutdown = 1 gives an option whose arrival can be seen in its check box.
    f.db().store().execute("INSERT INTO tbl_sysconfig (autorun, shutdown, settime) VALUES (0, 1, 1)");
    // The start-up's last step, the marketplace's clock, keeps it going after the accounts.
    f.marketplace().setFault(R"({"path":"/","delay_ms":1500})");
    CVemtoDlg& window = f.launchWindow();
    // The spy only records signals sent after it is attached, so it is set up directly after the
    // launch.
    QSignalSpy finished(&window, &CVemtoDlg::startupFinished);
    QWidget& settings = f.settingsPage();

    QTRY_COMPARE(ItemsOf(UserList(settings)),
                 (QStringList{QStringLiteral("seller01"), QStringLiteral("seller02")}));
    // Proves that the start-up is still going; without this the checks of locked buttons below
    // would say nothing.
    QVERIFY(finished.isEmpty());
    QVERIFY(f.tabSheet().isEnabled());
    QCOMPARE(f.tabSheet().currentIndex(), 1);
    // A loaded account's offers can be looked at already...
    CDlgTimeSetting& list = f.offerList();
    // Choosing an account lists its stored offers at once, with no wait before the comparison.
    UserCombo(list).setCurrentIndex(UserCombo(list).findText(QStringLiteral("seller01")));
    QCOMPARE(ColumnOf(list, OfferTableModel::OfferId),
             (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    // ...but what changes accounts, offers or options waits for the whole start-up.
    for (QWidget* waiting : std::initializer_list<QWidget*>{
             Button(settings, "addUserButton"), Button(settings, "deleteUserButton"),
             Button(list, "planButton"), Button(list, "runButton"), Button(f.fetchPage(), "fetchButton"),
             &Check(settings, "shutdownCheck")}) {
        QVERIFY2(!waiting->isEnabled(), qPrintable(waiting->objectName()));
    }
    // The stored value is 1, so an unchecked box shows that the options have not been applied so
    // far.
    QVERIFY(!Check(settings, "shutdownCheck").isChecked()); // not read yet

    QVERIFY(finished.wait(20000));
    // The signal's first argument tells whether the start-up succeeded; it is false when the
    // database is missing.
    QVERIFY(finished.front().front().toBool());
    QVERIFY(Check(settings, "shutdownCheck").isEnabled());
    QVERIFY(Check(settings, "shutdownCheck").isChecked());
    QCOMPARE(ItemsOf(UserList(settings)).size(), 2); // each account once
}

// No answer is queued here, so the question gets the service's default answer, and the dialog
// opens only if that counts as Ok.
void StartupTest::noAccountQuestionOpensTheAddDialogOnOk() {
    WindowFixture f(kMarketplace);
    QVERIFY(f.startWindow());
    QCOMPARE(MessageBoxService::shown().size(), 1);
    QCOMPARE(MessageBoxService::shown().front().caption, QStringLiteral("提示"));
    QVERIFY(MessageBoxService::shown().front().question);
    CDlgAddUser* dialog = f.window().findChild<CDlgAddUser*>();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("用户添加"));
}

void StartupTest::qtTextsFollowTheLocaleOrAreChinese_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("file");
    const QString chinese = QStringLiteral("qtbase_zh_CN.qm");
    // The Windows program carries Qt's Simplified Chinese texts alone (built in); Linux reads
    // every language from the system's translations.
    const bool chineseOnly = RunsOnWindows();
    QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China) << chinese;
    QTest::newRow("zh_TW") << QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan)
                           << (chineseOnly ? chinese : QStringLiteral("qtbase_zh_TW.qm"));
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                           << (chineseOnly ? chinese : QStringLiteral("qtbase_de.qm"));
    QTest::newRow("en_US, Qt's own language") << QLocale(QLocale::English, QLocale::UnitedStates) << chinese;
    QTest::newRow("C") << QLocale::c() << chinese;
    QTest::newRow("sw_KE, no translation") << QLocale(QLocale::Swahili, QLocale::Kenya) << chinese;
}

void StartupTest::qtTextsFollowTheLocaleOrAreChinese() {
    QFETCH(QLocale, locale);
    QFETCH(QString, file);
    // Only the file name is compared, because the directory it is loaded from depends on the
    // system.
    QCOMPARE(QFileInfo(InstallQtTranslations(*qApp, locale)).fileName(), file);
}

// An empty database on a Chinese desktop: the first question has Qt's buttons in Chinese, and the
// account added after it is chosen on both pages that choose one.
void StartupTest::firstStartAsksInChineseAndChoosesTheFirstAccount() {
    // Translations are installed on the application object that all tests share, so this test sets
    // the locale it needs instead of relying on what ran before.
    InstallQtTranslations(*qApp, QLocale(QLocale::Chinese, QLocale::China));
    WindowFixture f(kMarketplace);
    // With a real box, startWindow() does not get past the question until somebody answers it, so
    // the timer below has to be running first.
    MessageBoxService::setDefaultAnswer(std::nullopt); // the question is really shown
    QStringList buttons;
    QTimer answer;
    // Looks for the box every 20 ms from inside the event loop that the question itself runs.
    connect(&answer, &QTimer::timeout, this, [&] {
        if (QMessageBox* box = OpenMessageBox()) {
            // Stopped before the click, so the timer answers the first box only and a second one
            // would not be closed unnoticed.
            answer.stop();
            buttons =
                QStringList{box->button(QMessageBox::Ok)->text(), box->button(QMessageBox::Cancel)->text()};
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(20);
    QVERIFY(f.startWindow());
    QCOMPARE(buttons, List({"确定", "取消"}));

    CDlgAddUser* dialog = f.window().findChild<CDlgAddUser*>();
    QVERIFY(dialog != nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("userNameEdit"))->setText(QStringLiteral("seller02"));
    dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("pass02"));
    Button(*dialog, "okButton")->click();
    // The account is added in the background. The dialog has to be gone as a child of the window,
    // not merely hidden, and the long limit leaves time for the sign-in.
    QTRY_VERIFY_WITH_TIMEOUT(f.window().findChild<CDlgAddUser*>() == nullptr, 20000);
    QCOMPARE(UserCombo(f.fetchPage()).currentText(), QStringLiteral("seller02"));
    QCOMPARE(UserCombo(f.offerList()).currentText(), QStringLiteral("seller02"));
    // The marketplace has offer 2001 for this seller, but the store starts empty here: adding an
    // account fetches no offers by itself.
    QCOMPARE(OfferRows(f.offerList()).rowCount(), 0);
    // Still the one question from the start, so adding the account raised no further box.
    QVERIFY(MessageBoxService::shown().size() == 1);
}

// The store holds two time windows where the program works with one. It reports this in a single
// message and goes on with the row inserted last, 14:00 to 18:00.
void StartupTest::twoTimeWindowRowsAreReportedOnceAndTheLastIsUsed() {
    WindowFixture f(kMarketplace);
    f.db().store().execute("INSERT INTO tbl_config (timespan) VALUES ('08:00:00---09:00:00|')");
    f.db().store().execute("INSERT INTO tbl_config (timespan) VALUES ('14:00:00---18:00:00|')");
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    QCOMPARE(ShownTexts(),
             QStringList{QStringLiteral("数据库时间段错误，请与Vemto技术支持联系，网址 www.vemto.cn")});
    QCOMPARE(f.window().core().timeWindowText(), std::string("14:00:00---18:00:00|"));
}

void StartupTest::aStartOnALaterDayClearsTheMarksBeforeTheRun() {
    WindowFixture f(kMarketplace);
    StoreOffers(f.db());
    // The stored last time lies on the day before the fixture's clock, which is what makes the
    // start clear the marks.
    f.db().store().execute("INSERT INTO tbl_ltime (ltime) VALUES ('2024-03-14 23:59:59')");
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    // Two rows, because only seller01 is stored as an account. 1002 was written with the mark 1
    // and has to come out as not reposted.
    QTRY_COMPARE(ColumnOf(f.offerList(), OfferTableModel::Status),
                 (QStringList{QStringLiteral("未重发"), QStringLiteral("未重发")}));
    QCOMPARE(RepostedCount(f.offerList()), std::size_t{0});
    // The sum covers the whole table, so it also includes the offer of seller02 that the list does
    // not show.
    QCOMPARE(StoreColumn(f.db().store(), "SELECT SUM(GSENDED) AS s FROM tbl_goods", "s"),
             QStringList{QStringLiteral("0")});
}

// The text of a row goes straight into the VALUES list, in the order autorun, shutdown, settime.
// An empty text inserts nothing and has to leave all three options off.
void StartupTest::optionsAreLoadedFromTheStore_data() {
    QTest::addColumn<QString>("row"); // tbl_sysconfig values, empty for no row
    QTest::addColumn<bool>("autorun");
    QTest::addColumn<bool>("shutdown");
    QTest::addColumn<bool>("settime");
    QTest::newRow("no row") << QString() << false << false << false;
    QTest::newRow("all on") << QStringLiteral("1,1,1") << true << true << true;
    QTest::newRow("shutdown only") << QStringLiteral("0,1,0") << false << true << false;
}

void StartupTest::optionsAreLoadedFromTheStore() {
    QFETCH(QString, row);
    QFETCH(bool, autorun);
    QFETCH(bool, shutdown);
    QFETCH(bool, settime);
    WindowFixture f(kMarketplace);
    if (!row.isEmpty()) {
        f.db().store().execute("INSERT INTO tbl_sysconfig (autorun, shutdown, settime) VALUES (" +
                               row.toStdString() + ")");
    }
    f.storeAccount("seller01", "pass01");
    // Puts the marketplace three minutes ahead of the fixture's clock, so the two times really
    // differ when the option asks for the clock to be set.
    f.marketplace().setServerTime(f.clock().now() + std::chrono::minutes(3));
    QVERIFY(f.startWindow());
    QWidget& settings = f.settingsPage();
    QCOMPARE(Check(settings, "autorunCheck").isChecked(), autorun);
    QCOMPARE(Check(settings, "shutdownCheck").isChecked(), shutdown);
    QCOMPARE(Check(settings, "setTimeCheck").isChecked(), settime);
    // The core takes the power-off option from the store at the start, so here it agrees with the
    // check box.
    QCOMPARE(f.window().core().powersOffAfterRun(), shutdown);
    // The clock is set from the marketplace's time only when asked.
    QCOMPARE(f.clockSetter().settings.size(), std::size_t{settime ? 1u : 0u});
    QCOMPARE(Check(settings, "autorunCheck").text(), QStringLiteral("开机自动启动  Vemto"));
}

// Two windows run one after the other on the same database. The first changes the options and
// exits, the second has to show them, and its own exit has to undo the autorun entry.
void StartupTest::optionsSurviveAnExitAndAStart() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    // A pointer rather than a reference, because the page belongs to its window and has to be
    // fetched again once the second window is started.
    QWidget* settings = &f.settingsPage();
    Check(*settings, "autorunCheck").setChecked(true);
    // Turning power-off on asks first; 取消 leaves it off.
    ClearShownBoxes();
    MessageBoxService::setNextAnswer(MessageBoxService::Answer::Cancel);
    // click() acts as the user does and emits clicked, which setChecked() alone does not.
    Check(*settings, "shutdownCheck").click();
    QVERIFY(!Check(*settings, "shutdownCheck").isChecked());
    QVERIFY(ShownTexts().front().contains(QStringLiteral("关闭这台电脑")));
    // The queued Cancel was used up by the first click, so this question gets the default answer
    // and the option stays on.
    Check(*settings, "shutdownCheck").click();
    QVERIFY(Check(*settings, "shutdownCheck").isChecked());
    QVERIFY(!Child<QLabel>(*settings, "shutdownHint").text().isEmpty());
    // Checked during the run: takes effect only from the next start.
    QVERIFY(!f.window().core().powersOffAfterRun());

    QSignalSpy ended(&f.window(), &CVemtoDlg::ended);
    // close() returns true only when the window accepts the close event, that is after the exit
    // question has been agreed to.
    QVERIFY(f.window().close());
    // Checked without a wait: ended must have been sent, with exit code 0, before close() returns.
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.front().front().toInt(), 0);
    QCOMPARE(ShownTexts().last(),
             QStringLiteral("退出后，今天还没发的计划信息不会再重发，直到再次打开 Vemto。\n"
                            "是否要退出 Vemto？"));
    QCOMPARE(MessageBoxService::shown().last().caption, QStringLiteral("退出确认"));
    // The autorun entry is a real file kept by the fixture and has to be there once the exit is
    // done.
    QVERIFY(std::filesystem::exists(f.autorun().entryFile()));
    QCOMPARE(LoadSystemOptions(f.db().store()).shutdown, 1);

    QVERIFY(f.startWindow());
    settings = &f.settingsPage();
    QVERIFY(Check(*settings, "autorunCheck").isChecked());
    QVERIFY(Check(*settings, "shutdownCheck").isChecked());
    QVERIFY(!Check(*settings, "setTimeCheck").isChecked());
    // The same option that had no effect in the first window applies now, because this window read
    // it at its start.
    QVERIFY(f.window().core().powersOffAfterRun());

    Check(*settings, "autorunCheck").setChecked(false);
    QVERIFY(f.window().close());
    // Exiting with the option off has to remove the entry written by the first exit, not just
    // leave it alone.
    QVERIFY(!std::filesystem::exists(f.autorun().entryFile()));
}

void StartupTest::theDailyRefreshIsShownAndStoredAtOnce() {
    WindowFixture f(kMarketplace);
    // Minutes count from midnight, so 6:45 is 6 * 60 + 45 = 405. Both values differ from what the
    // test sets later, so each change can be seen in the store.
    SaveDailyRefreshSetting(f.db().store(), {.on = false, .minuteOfDay = 6 * 60 + 45});
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    QWidget& settings = f.settingsPage();
    QCheckBox& refresh = Check(settings, "refreshCheck");
    auto& time = Child<QTimeEdit>(settings, "refreshTimeEdit");
    QCOMPARE(refresh.text(), QStringLiteral("每日自动更新商品信息"));
    QVERIFY(!refresh.isChecked());
    QCOMPARE(time.time(), QTime(6, 45));
    QVERIFY(!f.window().core().dailyRefreshRunning());

    // Stored as soon as it is changed, and the refresh begins without a restart.
    time.setTime(QTime(8, 15));
    // The time is stored even while the refresh is off, and changing it must not turn the refresh
    // on: the result is off at 495 minutes.
    QCOMPARE(LoadDailyRefreshSetting(f.db().store()), (DailyRefreshSetting{false, 8 * 60 + 15}));
    refresh.setChecked(true);
    QCOMPARE(LoadDailyRefreshSetting(f.db().store()), (DailyRefreshSetting{true, 8 * 60 + 15}));
    QVERIFY(f.window().core().dailyRefreshRunning());
}

void StartupTest::theCatchUpPaceIsStoredAsTypedOrRefusedWithItsRange() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    auto& pace = Child<QSpinBox>(f.settingsPage(), "catchUpPaceSpin");
    // Types as a person would: the selection lets the first key replace the old number, and Return
    // ends the entry.
    const auto type = [&](const QString& typed) {
        pace.selectAll();
        for (const QChar c : typed) { // full-width digits too, which keyClicks does not type
            QTest::sendKeyEvent(QTest::Click, &pace, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QTest::keyClick(&pace, Qt::Key_Return);
    };
    // Reads the store again on each call, so the checks see what was saved and not what the field
    // shows.
    const auto storedPace = [&] {
        return LoadCatchUpSetting(f.db().store()).paceSeconds;
    };

    // Out of range: said with the range, nothing stored, not even the 70 typed on the way to 700.
    ClearShownBoxes();
    type(QStringLiteral("700"));
    // Retried, since the message may come after the key event has been handled.
    QTRY_COMPARE(ShownTexts(), QStringList{QStringLiteral("补发间隔应为 0–600 秒，输入的 700 没有保存")});
    // The refused entry is taken back, and the field shows the default that is still in force.
    QCOMPARE(pace.value(), CatchUpSetting::kDefaultPaceSeconds);
    QCOMPARE(storedPace(), CatchUpSetting::kDefaultPaceSeconds);

    // Full-width digits, as a Chinese input method types them, are digits.
    ClearShownBoxes();
    type(QStringLiteral("１２"));
    QCOMPARE(pace.value(), 12);
    QCOMPARE(storedPace(), 12);
    // 600 is the upper end of the range and still belongs to it.
    type(QStringLiteral("600"));
    QCOMPARE(storedPace(), 600);
    // Gives a delayed message time to appear before the test claims that there was none.
    QTest::qWait(20);
    QVERIFY(ShownTexts().isEmpty());
}

// Asks to exit twice, first answering Cancel and then Ok, with an unsaved option pending. The
// pairs of checks are mirror images: whatever the first answer must leave alone, the second has to
// save or stop.
void StartupTest::exitAsksAndCancelKeepsEverything() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    Check(f.settingsPage(), "autorunCheck").setChecked(true);
    QSignalSpy ended(&f.window(), &CVemtoDlg::ended);

    MessageBoxService::setNextAnswer(MessageBoxService::Answer::Cancel);
    // false means the close event was ignored, so the window stays open.
    QVERIFY(!f.window().close());
    QVERIFY(f.window().isVisible());
    QVERIFY(f.window().core().watcherRunning());
    QCOMPARE(ended.size(), 0);
    // The option was checked before the question, yet neither the autorun entry nor a row in
    // tbl_sysconfig may exist after Cancel.
    QVERIFY(!std::filesystem::exists(f.autorun().entryFile()));
    QVERIFY(f.db().store().query("SELECT * FROM tbl_sysconfig").empty());
    // Retried because the run starts on a thread of its own and may not have begun yet when the
    // exit is refused.
    QTRY_VERIFY(f.window().core().isRunning());

    MessageBoxService::setNextAnswer(MessageBoxService::Answer::Ok);
    QVERIFY(f.window().close());
    QCOMPARE(ended.size(), 1);
    QVERIFY(!f.window().isVisible());
    // Watcher and run have to be stopped by the time close() returns; there is no wait before
    // these two checks.
    QVERIFY(!f.window().core().watcherRunning());
    QVERIFY(!f.window().core().isRunning());
    QVERIFY(std::filesystem::exists(f.autorun().entryFile()));
    // Leaving the program ends the run early, and that must not count as a finished run that
    // powers the computer off.
    QCOMPARE(f.power().requests.load(), 0);
}

void StartupTest::sessionEndSavesWithoutAsking() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    Check(f.settingsPage(), "setTimeCheck").setChecked(true);
    ClearShownBoxes();
    // The end of the desktop session leaves no time for a question, so the options are saved
    // directly; the store is read straight after the call.
    f.window().endSession();
    QVERIFY(ShownTexts().isEmpty());
    QCOMPARE(LoadSystemOptions(f.db().store()).settime, 1);
}

// endSession() arrives while a question is open, that is while the code that asked is still on the
// stack. The box has to close, that code has to return, and only then may the program end.
void StartupTest::sessionEndWaitsForTheCodeOfAnOpenBox() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    // A run locks the delete button, so it has to be stopped first or the click below would do
    // nothing.
    QVERIFY(f.stopStartupRun());
    CVemtoDlg& window = f.window();
    QSignalSpy ended(&window, &CVemtoDlg::ended);
    MessageBoxService::setDefaultAnswer(std::nullopt); // the question is really shown
    UserList(f.settingsPage()).setCurrentRow(0);
    // Fires inside the event loop of the question that the click below opens, since click() does
    // not return before then.
    QTimer::singleShot(100, &window, [&window] { window.endSession(); });
    Button(f.settingsPage(), "deleteUserButton")->click(); // returns once the question is closed
    // Still 0 directly after the click returns: ending is left to a later event, so the asking
    // code finishes on a window that is still alive.
    QCOMPARE(ended.size(), 0);
    QTRY_COMPARE(ended.size(), 1);
    // A question closed by the session's end counts as a refusal, so the account is not deleted.
    QCOMPARE(StoreColumn(f.db().store(), "SELECT username FROM tbl_user", "username"),
             QStringList{QStringLiteral("seller01")});
}

void StartupTest::missingDatabaseEndsTheProgram() {
    WindowFixture f(kMarketplace);
    f.db().close(); // Windows deletes no file that is open
    std::filesystem::remove(f.db().file());
    CVemtoDlg& window = f.launchWindow();
    QSignalSpy ended(&window, &CVemtoDlg::ended);
    QSignalSpy finished(&window, &CVemtoDlg::startupFinished);
    // The missing file is found during the start-up, which reports through the event loop, so the
    // spies attached after the launch still catch both signals.
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.front().front().toBool(), false);
    QCOMPARE(ended.size(), 1);
    // Exit code 1 tells this end from a normal exit, which gives 0.
    QCOMPARE(ended.front().front().toInt(), 1);
    QCOMPARE(ShownTexts(), QStringList{QStringLiteral(
                               "当前路径下没有找到 Wsvemto.dll文件，请登陆www.vemto.cn重新下载软件")});
    QVERIFY(!window.isVisible());
    QVERIFY(!std::filesystem::exists(f.db().file())); // nothing was created
}

void StartupTest::aDatabaseInUseByAnotherProgramEndsTheProgram() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    {
        // The lock is held until the end of this block. Taking it a second time from the same
        // process is refused too, so the test needs no other program.
        const auto otherProgram = DatabaseLock::acquire(f.db().file());
        QVERIFY(otherProgram.has_value());
        CVemtoDlg& window = f.launchWindow();
        // True as soon as launchWindow() returns, without running the event loop: the lock is
        // tried before the rest of the start-up.
        QVERIFY(window.hasEnded());
        QVERIFY(!window.isVisible()); // the message comes before any window
        QCOMPARE(ShownTexts(), QStringList{QString::fromStdString(DatabaseBusyMessage(f.db().file()))});
        QVERIFY(!window.core().hasStore()); // nothing was loaded, nothing will be saved
    }
    // Once the other program has gone, and while this one runs, the database is this one's.
    ClearShownBoxes();
    QVERIFY(f.startWindow());
    QVERIFY(ShownTexts().isEmpty());
    // An empty result means the running window holds the lock.
    QVERIFY(!DatabaseLock::acquire(f.db().file()).has_value());
    f.endWindow();
    // Ending the window gives the lock back. The one taken here is a temporary and is released at
    // the end of the statement.
    QVERIFY(DatabaseLock::acquire(f.db().file()).has_value());
}

// A marketplace address where nothing listens: every sign-in fails to connect, at once.
void PointAtNothing() {
    SetEnvironment("VEMTO_MARKETPLACE_HOST", "127.0.0.1:1");
}

// One connection attempt without a pause makes a sign-in fail quickly. The options are copied and
// only these two fields changed, so the window keeps its other session settings.
void ConnectOnce(CVemtoDlg& window) {
    SessionOptions options = window.core().sessionOptions();
    options.connectAttempts = 1;
    options.connectBackoff = std::chrono::milliseconds(0);
    window.core().setSessionOptions(options);
}

void StartupTest::networkWaitIsShownWhileTheWindowIsUsable() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    // Has to come before the launch, so that the very first sign-in already fails.
    PointAtNothing();
    CVemtoDlg& window = f.launchWindow(ConnectOnce);
    QSignalSpy finished(&window, &CVemtoDlg::startupFinished);
    QVERIFY(finished.wait(10000));
    // The start-up counts as successful without a network; reaching the marketplace is left to the
    // run.
    QVERIFY(finished.front().front().toBool());
    QVERIFY(f.tabSheet().isEnabled()); // the start-up waits for nothing
    // The run's worker waits for the network, shown as a status, not as a box.
    auto* status = window.findChild<QLabel*>(QStringLiteral("networkStatusLabel"));
    QTRY_VERIFY(status->isVisible());
    QVERIFY(status->text().contains(QStringLiteral("seller01")));
    QVERIFY(ShownTexts().isEmpty());

    // Hours without network end nothing and delete nothing.
    const TimePoint start = f.clock().now();
    // The condition is met after two hours and the limit lies at three, so the clock reaches the
    // goal well before the limit.
    QVERIFY(f.advanceClockUntil([&] { return f.clock().now() >= start + std::chrono::hours(2); },
                                start + std::chrono::hours(3)));
    QVERIFY(window.isVisible());
    QVERIFY(status->isVisible());
    QVERIFY(ShownTexts().isEmpty());
    QCOMPARE(StoreColumn(f.db().store(), "SELECT username FROM tbl_user", "username"),
             QStringList{QStringLiteral("seller01")});

    // The network comes back: the next try signs in and the status goes.
    f.marketplace().useAsMarketplace();
    // The retry is driven by the manual clock: a next sign-in has to come within six minutes of
    // the network's return.
    QVERIFY(
        f.advanceClockUntil([&] { return !status->isVisible(); }, f.clock().now() + std::chrono::minutes(6)));
    QVERIFY(ShownTexts().isEmpty());
}

void StartupTest::minimiseHidesToTheTrayOnlyWhereThereIsOne_data() {
    QTest::addColumn<bool>("tray");
    QTest::newRow("with a tray") << true;
    QTest::newRow("without a tray") << false;
}

void StartupTest::minimiseHidesToTheTrayOnlyWhereThereIsOne() {
    QFETCH(bool, tray);
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    CVemtoDlg& window = f.window();
    // Replaces the question whether the desktop has a tray, so both rows run the same way on any
    // machine.
    window.setTrayAvailability([tray] { return tray; });
    // An arbitrary page other than the one shown after the start, to prove later that hiding and
    // showing the window keeps it.
    f.tabSheet().setCurrentIndex(2);

    window.setWindowState(Qt::WindowMinimized);
    if (!tray) {
        // Hiding would happen a little after the state change, so the window gets time to do it
        // wrongly before the check.
        QTest::qWait(50);
        QVERIFY(window.isVisible()); // still reachable from the task bar
        QVERIFY(window.isMinimized());
        return;
    }
    QTRY_VERIFY(!window.isVisible());
    auto& trayIcon = Child<QSystemTrayIcon>(window, "trayIcon");
    QVERIFY(trayIcon.isVisible());
    QVERIFY(trayIcon.toolTip().startsWith(QStringLiteral("维莫助手Vemto\n")));

    // A left click on the icon brings the window back as it was.
    Q_EMIT trayIcon.activated(QSystemTrayIcon::Trigger);
    QTRY_VERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    QCOMPARE(f.tabSheet().currentIndex(), 2);

    // The menu of a right click shows the window when it closes, whatever was chosen.
    window.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!window.isVisible());
    auto& trayMenu = Child<QMenu>(window, "trayMenu");
    QCOMPARE(trayMenu.actions().front()->text(), QStringLiteral("显示程序"));
    // The window comes back on the closing of the menu, not on an action, so this signal alone is
    // enough and no entry is chosen.
    Q_EMIT trayMenu.aboutToHide();
    QTRY_VERIFY(window.isVisible());
}

void StartupTest::maximiseChangesNothing() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    CVemtoDlg& window = f.window();
    const QSize before = window.size();
    window.setWindowState(Qt::WindowMaximized);
    // The window takes the maximised state back itself, possibly a few events later. The size is
    // compared only after that.
    QTRY_VERIFY(!(window.windowState() & Qt::WindowMaximized));
    QCOMPARE(window.size(), before);
}

void StartupTest::aboutBoxFromTheTrayMenuAndTheSettingsPage() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    CVemtoDlg& window = f.window();
    // The same checks run for both ways to open the box, so the two cannot drift apart.
    for (const std::function<void()>& open :
         {std::function<void()>(
              [&] { Child<QAction>(Child<QMenu>(window, "trayMenu"), "aboutAction").trigger(); }),
          std::function<void()>([&] { Button(f.settingsPage(), "aboutButton")->click(); })}) {
        open();
        CAboutDlg* about = nullptr;
        // The search is repeated on every try and stores its result, so about points to the
        // visible box when the wait ends.
        QTRY_VERIFY((about = window.findChild<CAboutDlg*>()) != nullptr && about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("关于 Vemto"));
        QVERIFY(about->findChild<QLabel*>(QStringLiteral("versionLabel"))->text() ==
                QStringLiteral("维莫助手 Vemto V5.1.1"));
        about->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        // Waits until the closed box is deleted; otherwise the second round could find the old box
        // instead of its own.
        QTRY_VERIFY(window.findChild<CAboutDlg*>() == nullptr);
    }
}

void StartupTest::tabSheetHoldsSixteenPagesAtMost() {
    CTabSheet sheet;
    // Fills the sheet exactly, with indexes 0 to 15.
    for (int page = 0; page < CTabSheet::kMaxPages; ++page) {
        QVERIFY(sheet.addPage(QString::number(page), new QWidget));
    }
    QWidget seventeenth;
    // The refused page must not be added, so the count below stays at 16.
    QVERIFY(!sheet.addPage(QStringLiteral("17"), &seventeenth));
    QCOMPARE(sheet.count(), 16);
    sheet.showPage(3);
    QCOMPARE(sheet.currentIndex(), 3);
}

} // namespace
} // namespace vemto

// Creates the application that qApp refers to in the translation tests, then runs the slots in the
// order they are declared.
QTEST_MAIN(vemto::StartupTest)
#include "StartupTest.moc"
