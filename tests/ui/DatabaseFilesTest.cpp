// The window keeps hold of its database while a file dialog lists the database's folder: the
// dialog reads no file there, so the store's SQLite locks stay, a second program (vemto-cli) that
// reads and closes does not take itself for the last user, the write-ahead log stays, and the
// window's next write reaches the other program.
#include "WindowFixture.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/RunHistoryPage.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <filesystem>

namespace vemto {
namespace {

using namespace test;

const std::vector<FakeAccount> kMarketplace{{"seller01", "pass01", {}, {}}};

// Runs openDialog, which opens a file dialog and returns once it is closed; meanwhile shows the
// dialog folder until it has listed file with its type (what the dialog does to a file it lists is
// done by then), then cancels it. True when file was listed and the dialog cancelled.
bool ListedAndCancelled(const QString& folder, const QString& file, const std::function<bool()>& openDialog) {
    bool listed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        if (dialog->directory().absolutePath() != folder) {
            dialog->setDirectory(folder);
            dialog->selectNameFilter(dialog->nameFilters().constLast()); // every file, as a person may choose
            return;
        }
        const auto* model = dialog->findChild<QFileSystemModel*>();
        const QModelIndex index = model ? model->index(file) : QModelIndex();
        if (index.isValid() && !model->type(index).isEmpty()) {
            listed = true;
            dialog->reject();
        }
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &giveUp, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    poll.start(20);
    giveUp.start(20000);
    const bool exported = openDialog();
    return listed && !exported;
}

// Runs the vemto-cli beside this program; its exit status, -1 when it did not end in 20 s.
int RunVemtoCli(const QStringList& args, const QString& expectedOutput = {}) {
    QProcess cli;
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vemto-cli"), args);
    if (!cli.waitForFinished(20000)) {
        return -1;
    }
    const QString output = QString::fromUtf8(cli.readAllStandardOutput());
    if (!expectedOutput.isEmpty() && output != expectedOutput) {
        qWarning("vemto-cli printed %s", qPrintable(output));
        return -2;
    }
    return cli.exitCode();
}

// With Qt's separators, as the dialog gives its folder back (Windows' backslashes never compare
// equal to it).
QString Text(const std::filesystem::path& path) {
    return QDir::fromNativeSeparators(QString::fromStdU16String(path.u16string()));
}

class DatabaseFilesTest : public test::WindowTestCase {
    Q_OBJECT
private Q_SLOTS:
    void aFileDialogInTheDatabasesFolderLeavesTheDatabaseAlone();
};

void DatabaseFilesTest::aFileDialogInTheDatabasesFolderLeavesTheDatabaseAlone() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    f.db().close(); // the window's connection is the database's only one
    const std::filesystem::path database = f.db().file();
    const std::filesystem::path log = database.string() + "-wal";
    QVERIFY(std::filesystem::exists(log));
    const QString folder = Text(database.parent_path());

    auto& history = Child<RunHistoryPage>(f.window(), "runHistoryPage");
    QVERIFY(ListedAndCancelled(folder, Text(log), [&] { return history.exportCsv(); }));
    QVERIFY(ListedAndCancelled(folder, Text(database.string() + "-shm"),
                               [&] { return f.offerList().exportCsv(); }));

    // Another program opens the database, reads and closes it. Had the window lost its locks, it
    // would take itself for the last user and remove the log the window still writes into.
    QCOMPARE(RunVemtoCli({QStringLiteral("--db"), Text(database), QStringLiteral("status")}), 0);
    QVERIFY2(std::filesystem::exists(log), "the other program took itself for the database's last user");

    // The window's next write reaches the other program.
    f.window().core().saveTimeWindowText("08:00:00---20:00:00|");
    const QStringList listWindows{QStringLiteral("--db"), Text(database), QStringLiteral("window"),
                                  QStringLiteral("list")};
    QCOMPARE(RunVemtoCli(listWindows, QStringLiteral("08:00:00\t20:00:00\n")), 0);
}

} // namespace
} // namespace vemto

QTEST_MAIN(vemto::DatabaseFilesTest)
#include "DatabaseFilesTest.moc"
