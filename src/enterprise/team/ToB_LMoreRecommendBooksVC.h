#pragma once
// The whole of an organisation's recommended column, handed over by the team page's column
// card: one row per book with its members' reading figures; a row opens the book's detail
// page. Main thread.

#include "src/enterprise/team/TeamReadBookModel.h"
#include "src/net/WithRXRequestTableViewController.h"

#include <QtCore/QString>

class ToB_LMoreRecommendBooksVC : public WithRXRequestTableViewController {
    Q_OBJECT

public:
    static constexpr char kPageViewFormat[] = "团队阅历_%1_iOS";

    ToB_LMoreRecommendBooksVC(const TeamReadBookModel::Books& books, const QString& title,
                              QObject* parent = nullptr);
    ~ToB_LMoreRecommendBooksVC() override;

    const TeamReadBookModel::Books& dataArr() const { return dataArr_; }
    const QString& displayTitle() const { return displayTitle_; }

    // ---- The table ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    QString pageViewName() const;

    TeamReadBookModel::Books dataArr_;
    QString displayTitle_;
};
