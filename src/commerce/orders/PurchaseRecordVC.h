#pragma once
// The record of one expense of the wallet "支出记录": the amount spent, when, and the books
// bought with it, read once from the community's "/orders/<id>" when the page loads with a
// user logged in (logged out, the login screen is asked for and nothing is sent). A tap on a
// book opens its detail page. Main thread.

#include "src/commerce/orders/PurchaseRecordHeadView.h"
#include "src/net/WithRXRequestTableViewController.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class BookModel;

class PurchaseRecordVC : public WithRXRequestTableViewController {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "支出记录";
    static constexpr char kPageName[] = "账户清单_支出记录_iOS";
    static constexpr char kResourceFormat[] = "/orders/%1";
    static constexpr char kServerFailure[] = "服务器开小差了";
    static constexpr char kAmountFormat[] = "%.2fKora币";
    // The calendar year, not the week-based one that shows late December under the next year.
    static constexpr char kTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
    static constexpr char kCellIdentifier[] = "purchaseRecordIdentifier";
    static constexpr qreal kHeadHeight = 100;
    static constexpr qreal kRowHeight = 56;
    static constexpr qreal kPhoneSeparatorInset = 16;
    static constexpr qreal kPadSeparatorInset = 30;

    explicit PurchaseRecordVC(platform::TableView::Style style = platform::TableView::Style::Plain,
                              QObject* parent = nullptr);
    ~PurchaseRecordVC() override;

    qint64 rxOrderId() const { return rxOrderId_; }
    // The record to show; set before the page loads.
    void setRxOrderId(qint64 id) { rxOrderId_ = id; }
    const QList<std::shared_ptr<BookModel>>& purchaseRecordDatas() const {
        return purchaseRecordDatas_;
    }
    double totalPurchase() const { return totalPurchase_; }
    qint64 createdTime() const { return createdTime_; }
    // The head, made on first use and kept; nullptr before.
    PurchaseRecordHeadView* footerView() const { return footerView_; }

    // Asks for the record, unless the same record is being fetched.
    void updatePurchaseRecordDatas();
    // The resource of the record.
    QString resource() const;

    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void showRecord(const QString& replyText);

    qint64 rxOrderId_ = 0;
    QList<std::shared_ptr<BookModel>> purchaseRecordDatas_;
    double totalPurchase_ = 0;
    qint64 createdTime_ = 0;
    QPointer<PurchaseRecordHeadView> footerView_;
};
