#pragma once
// The team reading-experience page ("团队阅历") of the enterprise edition: a full-height table
// with the team head as its header and six cards, one per row, each loading and drawing its
// own data; over it a translucent top bar that turns opaque as the head scrolls away. Opened
// from the reading room's statistics. Main thread only.

#include "src/enterprise/team/TeamReadBookBaseCellDelegate.h"

#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

class TeamReadBookBaseCell;

namespace platform {
class TableView;
} // namespace platform

class TeamExperienceVC : public platform::ViewController,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate,
                         public TeamReadBookBaseCellDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "团队阅历";

    explicit TeamExperienceVC(QObject* parent = nullptr);
    ~TeamExperienceVC() override;

    platform::TableView* tableView() const { return tableView_; }

    // ---- Cards ----
    void refreshTeamReadBookCell() override;

    // ---- The table ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QPointer<platform::TableView> tableView_;
};
