// vemto-screenshots --fixture FIXTURE.json --out DIR
// Saves pictures of Vemto's window, signed in with the first account of a marketplace simulator
// fixture; VEMTO_MARKETPLACE_HOST names the simulator.
#include "ui/QtTranslations.h"
#include "ui/ScreenshotTour.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

// Returns 2 for wrong usage, otherwise the tour's own exit code.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vemto::InstallQtTranslations(app);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption fixture(QStringLiteral("fixture"), QStringLiteral("simulator fixture"),
                                     QStringLiteral("file"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("folder of the pictures"),
                                 QStringLiteral("dir"));
    parser.addOption(fixture);
    parser.addOption(out);
    // Handles --help and unknown options itself by ending the program, so the code below sees only
    // options it knows.
    parser.process(app);

    QFile file(parser.value(fixture));
    // A missing --fixture needs no test of its own: its value is then an empty file name, which
    // cannot be opened.
    if (!parser.isSet(out) || !file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "usage: vemto-screenshots --fixture FIXTURE.json --out DIR" << Qt::endl;
        return 2;
    }
    // Each step yields an empty value when its input does not fit, so broken JSON or an empty
    // "accounts" array raises no error here. The account is then an empty object, and login and
    // password reach the tour as empty strings.
    const QJsonObject account = QJsonDocument::fromJson(file.readAll())
                                    .object()
                                    .value(QStringLiteral("accounts"))
                                    .toArray()
                                    .at(0)
                                    .toObject();
    return vemto::ScreenshotTour(account.value(QStringLiteral("login")).toString(),
                                 account.value(QStringLiteral("password")).toString(), parser.value(out))
        .run();
}
