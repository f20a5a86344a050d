#pragma once

#include "model/OfferRecord.h"
#include "model/PlannedTime.h"
#include "schedule/SchedulePlan.h"
#include "ui/PageContext.h"

#include <QWidget>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace Ui {
class CDlgTimeSetting;
}

namespace vemto {

class OfferTableModel;

// "定制时间": the offer list with its choosers, search and counts, the planning, the run
// controls and the right-click menu. Its rows are the scope of a plan; the plan, once applied by
// the core, comes back to it as a view event.
class CDlgTimeSetting : public QWidget {
    Q_OBJECT
public:
    explicit CDlgTimeSetting(PageContext context, QWidget* parent = nullptr);
    ~CDlgTimeSetting() override;

    // Chooses userName in the account chooser and lists its offers and categories as memory
    // holds them.
    void showAccount(const QString& userName);
    // The "仅设置选中信息" value taken when "定制时间" was pressed, and "按产品分类定制时间".
    bool onlySelectedValue() const { return onlySelected_; }
    bool byCategoryChecked() const;
    void focusOfferList();

    // The choosers, the search and "全部".
    void chooseUser();
    void chooseCategory();
    void showAll();
    void search();
    // "定制时间", "执行", "停止".
    void openTimeSet();
    void startRun();
    void stopRun();
    // The right-click menu: offered with a selection while no run and no immediate repost goes;
    // otherwise a menu with the export alone (false).
    bool showContextMenu(const QPoint& position);
    // Writes the rows of the list, as shown, to a CSV file chosen in a save dialog.
    bool exportCsv();
    void repostSelectedNow();
    void openSimpleSet();

    void setRunLocked(bool locked);

    // The selected rows in ascending row order.
    std::vector<std::size_t> selectedRows() const;
    // The offers a plan places: the selected rows when onlySelected is set, else every row.
    std::vector<OfferRef> offersInScope(bool onlySelected) const;

private:
    void connectPort();
    // A loaded account is listed; an added one is also shown when it is the only one.
    void listAccount(const QString& userName);
    void addAccount(const QString& userName);
    void removeAccount(const QString& userName, bool deleted);
    void accountOffersCleared(const QString& userName, bool hadOffers);
    void markReposted(const QString& gid, const QString& userName);
    void markRepostedNow(int row, const QString& gid);
    void clearRepostedMarks();
    void immediateRepostFinished();
    void showPlannedTimes(const Plan& plan, bool relistEveryOffer);
    // Replaces every row by offers, in order (an offer not planned yet shows an empty time), and
    // sets both counts.
    void showRows(std::vector<OfferRecord> offers);
    // Removes every row; the counts stay as they are.
    void clearRows();
    // Empties the category chooser and appends categories in order.
    void setCategories(const std::vector<std::string>& categories);
    void showCounts();
    void updateLocks();

    PageContext context_;
    std::unique_ptr<Ui::CDlgTimeSetting> ui_;
    OfferTableModel* model_;
    QMenu* contextMenu_;
    QMenu* exportMenu_;
    std::size_t shownCount_ = 0;
    std::size_t repostedCount_ = 0;
    bool onlySelected_ = false;
    bool runLocked_ = false;
    bool immediateRepostGoing_ = false;
};

} // namespace vemto
