#pragma once
// The full list of an enterprise home module's books: either the books the module holds, or
// a server list of the enterprise service loaded twenty books a page as the reader scrolls.
// While the list is empty after a load, the table's footer offers to load again (a network
// failure) or sends the reader to the store (anything else). A row opens the book's detail
// page. Main thread.

#include "src/enterprise/store/QEBItemListDao.h"
#include "src/net/WithRXRequestTableViewController.h"
#include "src/ui/ResultSectionView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class ToB_LMoreBooksVC : public WithRXRequestTableViewController {
    Q_OBJECT

public:
    static constexpr char kEmptyImageName[] = "Icon_Empty";
    static constexpr char kNetworkFailureText[] = "\n网络连接异常！";
    static constexpr char kReloadTitle[] = "重新加载";
    static constexpr char kModuleGoneText[] = "\n模块可能下线，去书城看看吧";
    static constexpr char kGoBookStoreTitle[] = "去书城";
    static constexpr char kPageViewFormat[] = "书城_%1_iOS";
    static constexpr qint64 kPageSize = 20;
    static constexpr qint64 kOpenBookStoreDelayMs = 300;

    // A server list of `functionID`.
    ToB_LMoreBooksVC(const QString& functionID, const QString& title, QObject* parent = nullptr);
    // The books a module holds.
    ToB_LMoreBooksVC(const QEBItemListDao::Books& books, const QString& title,
                     QObject* parent = nullptr);
    ~ToB_LMoreBooksVC() override;

    bool showEmpty() const { return showEmpty_; }
    const QString& displayTitle() const { return displayTitle_; }
    QEBItemListDao& netDAO() const { return *netDAO_; }
    // The empty footer the table shows now, if any.
    ResultSectionView* emptyFooter() const { return emptyFooter_; }

    // ---- Actions ----
    // Clears the empty state and loads page 1 again.
    void loadBooksData();
    // Back to the root of the stack, then to the store tab.
    void OnTabGoBookStore();
    // Refreshes the table after any load.
    void onItemListDaoDidFinish();

    // ---- The table ----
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
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    ToB_LMoreBooksVC(std::unique_ptr<QEBItemListDao> dao, const QString& title, QObject* parent);
    ResultSectionView* makeEmptyFooter();
    void stopInfiniteScrolling();
    QString pageViewName() const;

    bool showEmpty_ = false;
    QString displayTitle_;
    std::unique_ptr<QEBItemListDao> netDAO_;
    QPointer<ResultSectionView> emptyFooter_;
};
