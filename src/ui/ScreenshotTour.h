#pragma once

#include <QString>

class QWidget;

namespace vemto {

// Shows Vemto to people: starts the real window against a marketplace (the simulator) with one
// sample account in a temporary database, stops the start-up's run, downloads the account's
// offers, plans them over two time windows and saves a picture of every tab, of the time-window
// dialog and of the exit question into a folder. Nothing is reposted, no clock is set, nothing
// is powered off.
class ScreenshotTour {
public:
    ScreenshotTour(QString userName, QString password, QString outputDir);

    // Returns the process exit code: 0 when every picture was saved.
    int run();

private:
    bool save(QWidget& widget, const QString& name);

    QString userName_;
    QString password_;
    QString outputDir_;
};

} // namespace vemto
