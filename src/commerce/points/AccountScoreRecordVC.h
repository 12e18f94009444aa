#pragma once
// "积分记录": the points the user earned and spent, page by page, newest first as the server
// sends them. Pull-to-refresh reloads page 1, the end of the list asks for the next page while
// the server reports more; an empty page leaves the list as it was and says "暂无积分记录".
// Phone rows draw a timeline (AccountScoreRecordCell), tablet rows are record rows
// (AccountCell). Main thread.

#include "src/commerce/points/AccountScoreRecordDAO.h"
#include "src/net/WithRXRequestTableViewController.h"

#include <memory>

class AccountScoreRecordVC : public WithRXRequestTableViewController, public DAODelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "积分记录";
    static constexpr char kNoRecords[] = "暂无积分记录";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    static constexpr char kPageViewName[] = "积分_积分记录_iOS";
    static constexpr char kCellIdentifier[] = "accountScoreRecordCellWhite";
    static constexpr qreal kPhoneRowHeight = 88;
    static constexpr qreal kPadRowHeight = 60;
    static constexpr qreal kPadSeparatorInset = 30;
    static constexpr qint64 kConnectionFailureCode = 1;

    explicit AccountScoreRecordVC(
        platform::TableView::Style style = platform::TableView::Style::Plain,
        QObject* parent = nullptr);
    ~AccountScoreRecordVC() override;

    AccountScoreRecordDAO& accountScoreRecordDAO() const { return *accountScoreRecordDAO_; }
    const AccountScoreRecordDAO::Records& recordDatas() const { return recordDatas_; }

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void stopIndicatorsAndReload();

    std::unique_ptr<AccountScoreRecordDAO> accountScoreRecordDAO_;
    AccountScoreRecordDAO::Records recordDatas_;
};
