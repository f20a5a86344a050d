#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vemto {

// The accounts of a "全部用户" download, read one after another (never two at once), and the
// line each one came to. Knows nothing of the download itself.
class DownloadSeries {
public:
    void start(const QStringList& accounts);
    bool active() const { return active_; }
    // The next account to read, taken off the queue; nothing once none is left or after cancel.
    std::optional<QString> takeNext();
    // The account being read: its name, its place (from 1) and the number of accounts.
    QString current() const { return current_; }
    int position() const { return static_cast<int>(lines_.size()) + 1; }
    int total() const { return total_; }
    // What the account being read came to.
    void record(const QString& line);
    // No account is started after the one being read.
    void cancel() { cancelled_ = true; }
    // Ends the series: one line per account, those never started included.
    QString finish();

private:
    bool active_ = false;
    bool cancelled_ = false;
    int total_ = 0;
    QStringList pending_;
    QString current_;
    QStringList lines_;
};

} // namespace vemto
