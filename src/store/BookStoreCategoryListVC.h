#pragma once
// The books of one store category, twenty to a page in the server's order: the first page
// when the view loads and on every pull, the next one as the user scrolls to the end, until
// the pages the server announced are all shown. A tap opens the book's detail page; the bar's
// search button opens the store search. An empty category shows "暂无数据". Main thread.

#include "src/app/RightSlideTableViewController.h"
#include "src/net/QVBaseDAO.h"

#include <QtCore/QList>

#include <memory>

class BookClassificationDAO;
class BookModel;

class BookStoreCategoryListVC : public RightSlideTableViewController, public DAODelegate {
    Q_OBJECT

public:
    static constexpr char kSearchImage[] = "Btn_Bar_Search";
    static constexpr char kNoDataText[] = "暂无数据";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    static constexpr char kEventCategory[] = "书城_分类_子分类";
    static constexpr char kSearchEvent[] = "搜索_PV";
    static constexpr qint64 kPageSize = 20;
    // The first page is asked with one sort key and the following ones with the other; the
    // server gives both one order.
    static constexpr qint64 kFirstPageSortKey = 1;
    static constexpr qint64 kNextPageSortKey = 3;
    static constexpr qint64 kSortType = 3;
    static constexpr double kErrorSeconds = 1;

    explicit BookStoreCategoryListVC(qint64 cateID, QObject* parent = nullptr);
    ~BookStoreCategoryListVC() override;

    qint64 cateID() const { return cateID_; }
    void setCateID(qint64 cateID) { cateID_ = cateID; }
    BookClassificationDAO& bookClassificationDAO() const { return *bookClassificationDAO_; }
    const QList<std::shared_ptr<BookModel>>& dataArray() const { return dataArray_; }

    // The pull's action: page 1 again.
    void refreshFirstPage();
    // The infinite scroll's action: the next page, when the server announced one.
    void loadNextPage();
    // Opens the store search.
    void onSearchBtnPressed();

    // ---- The book pages ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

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

private:
    void stopAnimations();

    qint64 cateID_;
    std::unique_ptr<BookClassificationDAO> bookClassificationDAO_;
    QList<std::shared_ptr<BookModel>> dataArray_;
};
