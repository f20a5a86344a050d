// Adding and deleting accounts through the add dialog and the settings page.
#include "WindowFixture.h"
#include "ui/CDlgAddUser.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/MessageBoxService.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <optional>

namespace vemto {
namespace {

using namespace test;

// Exactly the 64 characters allowed, so one more is refused. The password takes 192 bytes in
// UTF-8, which shows that the limit counts characters and not bytes.
const QString kLongName = QString(64, u'b');
const QString kLongPassword = QString(64, u'密');

// The accounts that the fake marketplace lets in. It has to stay below the two long texts, because
// the globals of one file are initialised in the order of their definition.
const std::vector<FakeAccount> kMarketplace{
    {"seller01", "pass01", {{"1001", "不锈钢保温杯", "杯子"}}, {}},
    {"zeta", "pz", {}, {}},
    {"Alpha", "pa", {}, {}},
    {kLongName.toStdString(), kLongPassword.toStdString(), {}, {}},
};

QPushButton* Button(QWidget& parent, const char* name) {
    // Searches all levels below parent and gives null for an unknown name. Most callers click the
    // result unchecked, so a renamed button crashes the test.
    return parent.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Opens the add dialog from the settings page and presses "确定" with the given texts, then waits
// for the answer (the account is signed in on a thread of its own). Nothing when no answer came;
// otherwise the dialog, null once it has closed.
std::optional<QPointer<CDlgAddUser>> AddThroughDialog(WindowFixture& f, const QString& userName,
                                                      const QString& password) {
    Button(f.settingsPage(), "addUserButton")->click();
    // The QPointer turns null when the dialog is deleted, which is how a caller sees that the
    // account was accepted.
    QPointer<CDlgAddUser> dialog = f.window().findChild<CDlgAddUser*>();
    if (dialog == nullptr) {
        return std::nullopt;
    }
    dialog->findChild<QLineEdit*>(QStringLiteral("userNameEdit"))->setText(userName);
    dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(password);
    Button(*dialog, "okButton")->click();
    // The wait runs the event loop, so the dialog can be deleted in the middle of it; null is
    // therefore tested before isBusy(). The wait may also end between the answer and the deletion,
    // so a dialog that comes back is not yet proof of a refusal.
    if (!QTest::qWaitFor([&] { return dialog == nullptr || !dialog->isBusy(); }, 20000)) {
        return std::nullopt;
    }
    return dialog;
}

// Notes every window that the application reports blocked by a modal dialog.
class BlockedWindows : public QObject {
public:
    // A filter on the application object sees the events of the other objects as well, so no
    // window has to be registered.
    BlockedWindows() { qApp->installEventFilter(this); }
    ~BlockedWindows() override { qApp->removeEventFilter(this); }
    bool blocked(QObject* window) const { return blocked_.contains(window); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends these two events to a window as a modal dialog begins and stops blocking it.
        // The set thus holds the windows blocked now, not those that once were.
        if (event->type() == QEvent::WindowBlocked) {
            blocked_.insert(watched);
        } else if (event->type() == QEvent::WindowUnblocked) {
            blocked_.remove(watched);
        }
        // False lets the event go on to its receiver, so watching changes nothing.
        return false;
    }

private:
    QSet<QObject*> blocked_;
};

// Qt Test runs each private slot as a test, and the slot ending in _data supplies the rows for the
// one it is named after. Each test makes its own WindowFixture, stores its accounts before
// startWindow() so that the window loads them, and stops the start-up run before it touches the
// pages.
class AccountsTest : public test::WindowTestCase {
    Q_OBJECT
private Q_SLOTS:
    void addingRefusesWithAMessage_data();
    void addingRefusesWithAMessage();
    void aRefusalOverTheAddDialogCanBeAnswered();
    void addedAccountsAreSortedInTheBoxesAndInOrderInTheList();
    void deletingAsksAndRemovesEverything();
    void aNewPasswordIsCheckedAndTheOffersStay();
    void windowEndsAtOnceWhileAnAccountIsSignedIn();
    void groupChatRobotsAreSavedMaskedAndTested();
};

void AccountsTest::addingRefusesWithAMessage_data() {
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    const QString emptyName = QStringLiteral("用户名不允许为空");
    const QString tooLong = QStringLiteral("用户名和密码最多64个字符");
    QTest::newRow("both empty") << QString() << QString() << emptyName;
    QTest::newRow("empty name") << QString() << QStringLiteral("pz") << emptyName;
    QTest::newRow("empty password") << QStringLiteral("zeta") << QString()
                                    << QStringLiteral("密码不允许为空");
    // One character more than the longest accepted name, 65 in all; the next row does the same for
    // the password.
    QTest::newRow("long name") << kLongName + u'b' << QStringLiteral("pz") << tooLong;
    QTest::newRow("long password") << QStringLiteral("zeta") << kLongPassword + u'密' << tooLong;
    // The marketplace knows zeta with another password, so this refusal comes from the sign-in and
    // not from a check of the texts.
    QTest::newRow("refused") << QStringLiteral("zeta") << QStringLiteral("wrong")
                             << QStringLiteral("用户名密码验证错误，请确认用户名和密码");
    // The password is right, so only the clash with the stored seller01 can refuse it. The message
    // shows the name without the spaces typed around it.
    QTest::newRow("same seller in capitals")
        << QStringLiteral(" Seller01 ") << QStringLiteral("pass01")
        << QStringLiteral("已有用户 seller01，Seller01 与它只差字母大小写，"
                          "是同一个账号，不能重复添加");
}

void AccountsTest::addingRefusesWithAMessage() {
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QString, message);
    WindowFixture f(kMarketplace);
    // The account that the last row clashes with. It also lets the checks at the end show that a
    // refusal leaves the stored accounts as they were.
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    QVERIFY(f.stopStartupRun());
    const auto answered = AddThroughDialog(f, userName, password);
    // Two failures are told apart from success here: no answer at all, and a dialog that closed as
    // if the account had been added.
    QVERIFY(answered.has_value() && *answered != nullptr);
    CDlgAddUser* dialog = *answered;
    QCOMPARE(ShownTexts(), QStringList{message});
    QVERIFY(dialog->isVisible()); // the dialog stays open with its texts
    // Compared with the text as typed, spaces included: the dialog does not tidy up the user's
    // input.
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("userNameEdit"))->text(), userName);
    // The table, the list on the page and the accounts in memory must agree that nothing was
    // added.
    QCOMPARE(StoreColumn(f.db().store(), "SELECT username FROM tbl_user", "username"),
             QStringList{QStringLiteral("seller01")});
    QCOMPARE(ItemsOf(UserList(f.settingsPage())), QStringList{QStringLiteral("seller01")});
    QCOMPARE(f.window().core().accountCount(), std::size_t{1});
}

void AccountsTest::aRefusalOverTheAddDialogCanBeAnswered() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    QVERIFY(f.stopStartupRun());
    MessageBoxService::setDefaultAnswer(std::nullopt); // the refusal is really shown
    // In place before any dialog opens, because it knows only the events sent while it exists.
    BlockedWindows blockedWindows;
    Button(f.settingsPage(), "addUserButton")->click();
    QPointer<CDlgAddUser> dialog = f.window().findChild<CDlgAddUser*>();
    QVERIFY(dialog != nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("userNameEdit"))->setText(QStringLiteral("zeta"));
    dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("wrong"));
    // Clicked here and not through AddThroughDialog, which waits until the dialog is no longer
    // busy. That comes only after the box below is answered, so the helper would wait out its 20
    // seconds.
    Button(*dialog, "okButton")->click();

    QMessageBox* box = nullptr;
    // The assignment inside the condition keeps the box that ended the wait.
    QVERIFY(QTest::qWaitFor([&] { return (box = OpenMessageBox()) != nullptr; }, 20000));
    QCOMPARE(box->text(), QStringLiteral("用户名密码验证错误，请确认用户名和密码"));
    QVERIFY(dialog->isBusy()); // it waits for the box to be answered
    // click() presses a button from code and would work on a blocked box too, so whether a user
    // could reach the box has to be checked by itself.
    QVERIFY2(!blockedWindows.blocked(box), "the add dialog blocks the box it waits for");
    box->button(QMessageBox::Ok)->click();
    QVERIFY(QTest::qWaitFor([&] { return !dialog->isBusy(); }, 5000));
    QVERIFY(dialog->isVisible());
}

void AccountsTest::addedAccountsAreSortedInTheBoxesAndInOrderInTheList() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    QVERIFY(f.stopStartupRun());
    CVemtoDlg& window = f.window();
    // Added in an order that is not alphabetical, so the order of adding and the sorted order
    // cannot be mistaken for each other.
    for (const QString& name : {QStringLiteral("zeta"), QStringLiteral("Alpha"), kLongName}) {
        const QString password = name == kLongName                ? kLongPassword
                                 : name == QStringLiteral("zeta") ? QStringLiteral("pz")
                                                                  : QStringLiteral("pa");
        QVERIFY(AddThroughDialog(f, name, password).has_value());
        // The helper can return just before the dialog is deleted. The next round looks a dialog
        // up by type, so the old one has to be gone first.
        QTRY_VERIFY(window.findChild<CDlgAddUser*>() == nullptr);
    }
    // An accepted account shows no box.
    QVERIFY(ShownTexts().isEmpty());
    const QStringList added{QStringLiteral("seller01"), QStringLiteral("zeta"), QStringLiteral("Alpha"),
                            kLongName};
    const QStringList sorted{QStringLiteral("Alpha"), kLongName, QStringLiteral("seller01"),
                             QStringLiteral("zeta")};
    QCOMPARE(ItemsOf(UserList(f.settingsPage())), added);
    // The entry for all users stands before the sorted names and takes no part in the sorting.
    QCOMPARE(ItemsOf(UserCombo(f.fetchPage())), List({"全部用户"}) + sorted);
    QCOMPARE(ItemsOf(UserCombo(f.offerList())), sorted);
    // The boxes keep the account chosen at start-up.
    QCOMPARE(UserCombo(f.offerList()).currentText(), QStringLiteral("seller01"));

    QCOMPARE(StoreColumn(f.db().store(), "SELECT username FROM tbl_user", "username"), added);
    for (const QString& stored : StoreColumn(f.db().store(), "SELECT password FROM tbl_user", "password")) {
        QVERIFY2(stored.startsWith(QStringLiteral("v1:")), "passwords are stored protected");
    }
    QCOMPARE(window.core().accountCount(), std::size_t{4});
    // Index 0 is seller01 from the start, so index 1 is zeta, the first one added.
    QVERIFY(window.core().accountAt(1).offers.empty());
}

void AccountsTest::deletingAsksAndRemovesEverything() {
    WindowFixture f(kMarketplace);
    // Both accounts get an offer, so the test can tell deleting one account's rows from emptying
    // the table.
    f.db().addOffer("1001", "不锈钢保温杯", "杯子", "seller01", "08:00:00");
    f.db().addOffer("3001", "茶杯", "杯子", "zeta");
    f.storeAccount("seller01", "pass01");
    f.storeAccount("zeta", "pz");
    QVERIFY(f.startWindow());
    QVERIFY(f.stopStartupRun());
    CVemtoDlg& window = f.window();
    QWidget& settings = f.settingsPage();
    // The box is sorted, so index 0 is seller01.
    UserCombo(f.offerList()).setCurrentIndex(0); // seller01's offers fill the list
    QCOMPARE(OfferRows(f.offerList()).rowCount(), 1);
    QPushButton* deleteButton = Button(settings, "deleteUserButton");

    // No user is selected yet, so the click brings a hint and no question.
    deleteButton->click();
    QCOMPARE(ShownTexts(), QStringList{QStringLiteral("请选择要删除的用户")});

    UserList(settings).setCurrentRow(0);
    ClearShownBoxes();
    // Holds for one box only; the second click further down gets the default answer and goes
    // through.
    MessageBoxService::setNextAnswer(MessageBoxService::Answer::Cancel);
    deleteButton->click();
    const QString question =
        QStringLiteral("将删除 seller01 的 1 条信息及其计划时间，并删除用户 seller01。\n确定要删除吗？");
    QCOMPARE(ShownTexts(), QStringList{question});
    // With Cancel as the default button, a hasty Enter does not delete anything.
    QVERIFY(MessageBoxService::shown().front().cancelByDefault);
    QCOMPARE(UserList(settings).count(), 2);

    ClearShownBoxes();
    deleteButton->click();
    // Both boxes of the confirmed deletion, in order: the question, then the result with the
    // number of offers removed.
    QCOMPARE(ShownTexts(), (QStringList{question, QStringLiteral("已删除用户 seller01 及其 1 条信息")}));
    const QStringList left{QStringLiteral("zeta")};
    QCOMPARE(ItemsOf(UserList(settings)), left);
    QCOMPARE(ItemsOf(UserCombo(f.fetchPage())), List({"全部用户"}) + left);
    QCOMPARE(ItemsOf(UserCombo(f.offerList())), left);
    // zeta is left in the box and has an offer, yet the categories and rows are empty: the page
    // does not move on to the next account by itself.
    QVERIFY(ItemsOf(CategoryCombo(f.offerList())).isEmpty());
    QCOMPARE(OfferRows(f.offerList()).rowCount(), 0);
    QCOMPARE(StoreColumn(f.db().store(), "SELECT username FROM tbl_user", "username"), left);
    QCOMPARE(StoreColumn(f.db().store(), "SELECT UNAME FROM tbl_goods", "UNAME"), left);
    // The record keeps its place and is only marked, so the index of zeta behind it does not
    // change.
    QVERIFY(window.core().accountAt(0).isDeleted());

    // Added again in the same run: a new record without offers beside the empty one.
    QVERIFY(AddThroughDialog(f, QStringLiteral("seller01"), QStringLiteral("pass01")).has_value());
    // The deleted seller01, zeta and the new seller01 make three; the new record is at index 2.
    QTRY_COMPARE(window.core().accountCount(), std::size_t{3});
    QVERIFY(window.core().accountAt(2).offers.empty());

    // The next start loads what is stored.
    f.endWindow();
    // Takes the account just added out of the table behind the program's back, so that zeta alone
    // is left to load.
    f.db().store().execute("DELETE FROM tbl_user WHERE username = 'seller01'");
    QVERIFY(f.startWindow());
    QVERIFY(f.stopStartupRun());
    QCOMPARE(ItemsOf(UserList(f.settingsPage())), left);
}

void AccountsTest::aNewPasswordIsCheckedAndTheOffersStay() {
    WindowFixture f(kMarketplace);
    f.db().addOffer("1001", "不锈钢保温杯", "杯子", "seller01", "08:00:00");
    // Not the password that the marketplace expects, as when the seller has changed it there.
    f.storeAccount("seller01", "旧密码");
    QVERIFY(f.startWindow());
    QVERIFY(f.stopStartupRun());
    CVemtoDlg& window = f.window();
    QWidget& settings = f.settingsPage();
    ClearShownBoxes();
    Button(settings, "changePasswordButton")->click();
    QCOMPARE(ShownTexts(), QStringList{QStringLiteral("请选择要修改密码的用户")});

    UserList(settings).setCurrentRow(0);
    // Null has several meanings here: no dialog, a wrong or editable name, no answer in time, or a
    // dialog that closed because the password was accepted. The checks after each call settle
    // which one it was.
    const auto changeTo = [&](const QString& password) -> QPointer<CDlgAddUser> {
        ClearShownBoxes();
        Button(settings, "changePasswordButton")->click();
        // Found by its object name, since the add dialog is of the same class.
        QPointer<CDlgAddUser> dialog = window.findChild<CDlgAddUser*>(QStringLiteral("changePasswordDialog"),
                                                                      Qt::FindDirectChildrenOnly);
        if (dialog == nullptr) {
            return nullptr;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("userNameEdit"));
        if (name->text() != QStringLiteral("seller01") || !name->isReadOnly()) {
            return nullptr;
        }
        dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(password);
        Button(*dialog, "okButton")->click();
        if (!QTest::qWaitFor([&] { return dialog == nullptr || !dialog->isBusy(); }, 20000)) {
            return nullptr;
        }
        return dialog;
    };

    QPointer<CDlgAddUser> refused = changeTo(QStringLiteral("wrong"));
    QVERIFY(refused != nullptr && refused->isVisible()); // stays open for another try
    QCOMPARE(ShownTexts(), QStringList{QStringLiteral("用户名密码验证错误，请确认用户名和密码")});
    // The refused password must not replace the one in memory.
    QCOMPARE(window.core().loadedAccount("seller01")->password, std::string("旧密码"));
    refused->reject();
    // Waits for the deletion, because the next change would otherwise find this dialog by the same
    // name.
    QTRY_VERIFY(refused == nullptr);

    QPointer<CDlgAddUser> accepted = changeTo(QStringLiteral("pass01"));
    QTRY_VERIFY(accepted == nullptr); // closed once stored
    QCOMPARE(ShownTexts(), QStringList{QStringLiteral("已修改用户 seller01 的密码，其信息和计划时间不变")});
    QCOMPARE(window.core().loadedAccount("seller01")->password, std::string("pass01"));
    QCOMPARE(ItemsOf(UserList(settings)), QStringList{QStringLiteral("seller01")});
    // The planned time is still there, so the offer was not deleted and fetched anew.
    QCOMPARE(StoreColumn(f.db().store(), "SELECT GSENDTIME FROM tbl_goods", "GSENDTIME"),
             QStringList{QStringLiteral("08:00:00")});
}

void AccountsTest::windowEndsAtOnceWhileAnAccountIsSignedIn() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    QVERIFY(f.stopStartupRun());
    // Holds the sign-in answer back for 5 seconds, so the window is sure to end while it is
    // awaited.
    f.marketplace().setFault(R"({"path":"/member/signin.htm","delay_ms":5000})");
    CVemtoDlg& window = f.window();
    Button(f.settingsPage(), "addUserButton")->click();
    auto* dialog = window.findChild<CDlgAddUser*>();
    QVERIFY(dialog != nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("userNameEdit"))->setText(QStringLiteral("zeta"));
    dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("pz"));
    Button(*dialog, "okButton")->click();
    QVERIFY(dialog->isBusy());
    QTest::qWait(100); // the window goes on taking input meanwhile
    // Disabled while busy, so a second click cannot start another sign-in.
    QVERIFY(Button(*dialog, "okButton")->isEnabled() == false);

    QElapsedTimer timer;
    timer.start();
    f.endWindow(); // ends the sign-in instead of waiting for it
    // After the 100 ms above, waiting for the answer would take about 4.9 seconds more, so a limit
    // of 3 seconds tells ending the sign-in from waiting for it.
    QVERIFY(timer.elapsed() < 3000);
    // The sign-in that was cut off must not leave an account behind.
    QCOMPARE(StoreColumn(f.db().store(), "SELECT username FROM tbl_user", "username"),
             QStringList{QStringLiteral("seller01")});
}

void AccountsTest::groupChatRobotsAreSavedMaskedAndTested() {
    WindowFixture f(kMarketplace);
    f.marketplace().setRobotSecret("SECsecret");
    f.storeAccount("zeta", "pz");
    QVERIFY(f.startWindow());
    QVERIFY(f.stopStartupRun());
    QWidget& settings = f.settingsPage();
    auto& dingTalk = Child<QLineEdit>(settings, "dingTalkWebhookEdit");
    auto& secret = Child<QLineEdit>(settings, "dingTalkSecretEdit");
    auto& weCom = Child<QLineEdit>(settings, "weComWebhookEdit");

    // A webhook that would carry its key in the clear is refused, and nothing is stored.
    weCom.setText(QStringLiteral("http://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=wc-key-9a"));
    ClearShownBoxes();
    Button(settings, "saveRobotsButton")->click();
    QCOMPARE(ShownTexts().size(), 1);
    // The refusal names the scheme that the address needs.
    QVERIFY(ShownTexts().front().contains(QStringLiteral("https://")));
    QVERIFY(!f.window().core().chatRobots().any());

    const QString dingTalkUrl =
        QString::fromStdString(f.marketplace().url("/robot/send?access_token=dt-token-5f1e"));
    dingTalk.setText(dingTalkUrl);
    secret.setText(QStringLiteral("SECsecret"));
    weCom.setText(QString::fromStdString(f.marketplace().url("/cgi-bin/webhook/send?key=wc-key-9a")));
    ClearShownBoxes();
    // Nothing was saved before this click: the test button stores the texts as well, as the checks
    // further down show.
    Button(settings, "testRobotsButton")->click();
    // The messages are sent while the event loop runs, so the result box has to be waited for.
    QTRY_COMPARE(ShownTexts().size(), 1);
    QCOMPARE(ShownTexts().front(),
             QStringLiteral("钉钉群机器人：已发送\n企业微信群机器人：已发送\n请到群里查看测试消息"));
    QCOMPARE(f.marketplace().robotMessages().size(), std::size_t{2});
    // A robot that fails keeps neither the other from being tried nor its own reason from being told.
    f.marketplace().setFault(R"({"path":"/robot/send","status":403,"times":1})");
    ClearShownBoxes();
    Button(settings, "testRobotsButton")->click();
    QTRY_COMPARE(ShownTexts().size(), 1);
    QCOMPARE(ShownTexts().front(), QStringLiteral("钉钉群机器人：没有发出，没有权限：机器人地址或加签密钥不对"
                                                  "（HTTP 状态 403）\n企业微信群机器人：已发送"));
    // Two from the first test and one from the second, in which only the WeCom robot took its
    // message.
    QCOMPARE(f.marketplace().robotMessages().size(), std::size_t{3});
    // Stored, the boxes empty again and their hints masked: the key never shows.
    QCOMPARE(dingTalk.text(), QString());
    QVERIFY(dingTalk.placeholderText().startsWith(QStringLiteral("已设置：")));
    QVERIFY(!dingTalk.placeholderText().contains(QStringLiteral("dt-token")));
    // The page hides the secret, but the core keeps it whole, as signing needs it.
    QCOMPARE(f.window().core().chatRobots().dingTalkSecret, std::string("SECsecret"));

    // "清除" asks first.
    MessageBoxService::setNextAnswer(MessageBoxService::Answer::Cancel);
    Button(settings, "clearRobotsButton")->click();
    // Cancelled, so the settings are still there.
    QVERIFY(f.window().core().chatRobots().any());
    QVERIFY(MessageBoxService::shown().back().cancelByDefault);
    ClearShownBoxes();
    Button(settings, "clearRobotsButton")->click();
    QVERIFY(!f.window().core().chatRobots().any());
    // The last box is the result; the question came before it.
    QCOMPARE(ShownTexts().back(), QStringLiteral("已清除群机器人设置"));
}

} // namespace
} // namespace vemto

// Makes the QApplication that qApp stands for above and runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(vemto::AccountsTest)
#include "AccountsTest.moc"
