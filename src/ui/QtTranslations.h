#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace vemto {

// Loads Qt's own texts (the standard buttons 确定, 取消, 是, 否, the file dialogs) from Qt's
// translations folder (Debian: qt6-translations-l10n) for locale, so that they match the
// window's Chinese. Chinese (zh_CN) when Qt has no translation for locale, and for English and
// the C locale too: Qt is written in English, so those would leave the buttons as they are.
// Returns the file loaded, empty when none could be (the buttons then stay English).
QString InstallQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale());

} // namespace vemto
