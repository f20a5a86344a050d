#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace vemto {

QString InstallQtTranslations(QCoreApplication& app, const QLocale& locale) {
    // Built into the program where Qt is (the static Windows build), else the system's.
    const QString builtIn = QStringLiteral(":/qt-translations");
    const QString folder =
        QDir(builtIn).exists() ? builtIn : QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString name = QStringLiteral("qtbase");
    const QString prefix = QStringLiteral("_");
    auto* translator = new QTranslator(&app);
    const bool untranslated = locale.language() == QLocale::C || locale.language() == QLocale::English;
    if ((!untranslated && translator->load(locale, name, prefix, folder)) ||
        translator->load(QLocale(QLocale::Chinese, QLocale::China), name, prefix, folder)) {
        QCoreApplication::installTranslator(translator);
        return translator->filePath();
    }
    delete translator;
    return {};
}

} // namespace vemto
