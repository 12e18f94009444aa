#pragma once
// The wallet history "账户清单": the wallet's top-ups and the purchases paid from it, twenty a
// page in the server's order, from the community's "/pay/history". Pull-to-refresh asks for
// page 1 and the end of the list for the page after the last one that brought records; a tap
// on a purchase opens its purchase record. At most one request runs. Main thread.

#include "src/app/RightSlideTableViewController.h"
#include "src/commerce/orders/AccountInfo.h"

#include "platform/net/HttpClient.h"

#include <QtCore/QList>

class AccountListVC : public RightSlideTableViewController {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "账户清单";
    static constexpr char kPageName[] = "钱包_账户清单_iOS";
    static constexpr char kHistoryPath[] = "/pay/history";
    static constexpr char kHistoryKey[] = "history";
    static constexpr char kPageKey[] = "page";
    static constexpr char kCountKey[] = "count";
    static constexpr char kCellIdentifier[] = "walletCell";
    static constexpr qint64 kPageCount = 20;
    static constexpr qreal kRowHeight = 60;
    static constexpr qreal kPhoneSeparatorInset = 16;
    static constexpr qreal kPadSeparatorInset = 30;
    static constexpr qint64 kDeselectDelayMs = 300;

    explicit AccountListVC(QObject* parent = nullptr);
    ~AccountListVC() override;

    const QList<AccountInfo>& accounts() const { return accounts_; }
    // The last page that brought records (1 at first).
    qint64 curPage() const { return curPage_; }
    qint64 pageCount() const { return pageCount_; }
    // The running request, or 0.
    platform::HttpClient::RequestId task() const { return task_; }

    // One request for page `page` (from 1); a running one is cancelled first.
    void fetchAccountList(qint64 page);
    // The parameters of a request for `page`: the page, the page size, and the user's pin
    // while a user is logged in, else the device id.
    QVariantMap historyParameters(qint64 page) const;

    bool onErrorViewWillReload(ErrorView* errorView) override;
    bool showNetworkErrView() const override { return false; }

    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void cancelTask();
    void stopIndicators();
    void onHistory(qint64 page, const QVariantMap& reply);
    void onFailure(const QString& description);

    QList<AccountInfo> accounts_;
    qint64 curPage_ = 1;
    qint64 pageCount_ = kPageCount;
    platform::HttpClient::RequestId task_ = 0;
};
