#pragma once
// The store's category segment: on the left a menu of the top-level categories, on the right
// a grid of the selected category's sub-categories (picture, name, number of books); a tap on
// a tile opens that sub-category's book list. Every appearance asks for the tree: from the
// stored reply within 30 minutes of the last server refresh (and on the first load since
// launch, followed at once by the server's tree), from the server after that; pulling the menu
// down asks the server a second later and selects the first category. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/ui/LeftMarkSelectedViewCell.h"

#include "platform/components/PullToRefresh.h"
#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>

#include <memory>

class BookClassificationDAO;
class CategoryInfo;

class BookStoreClassificationVC : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate,
                                  public platform::CollectionViewDataSource,
                                  public platform::FlowLayoutDelegate,
                                  public DAODelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "分类";
    static constexpr char kMenuCellFormat[] = "menuTableViewCell+%1";
    static constexpr int kMenuCellIdentifierBase = 300;
    static constexpr char kNoDataText[] = "暂无数据";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    static constexpr char kEventPage[] = "书城_分类";
    static constexpr char kPageViewName[] = "书城_分类_iOS";
    static constexpr char kSubCategoryEvent[] = "书城_分类_子分类";
    // The stored tree serves this long after the server's last one.
    static constexpr double kCacheSeconds = 1800;
    static constexpr qint64 kPullDelayMs = 1000;
    static constexpr double kErrorSeconds = 1;

    explicit BookStoreClassificationVC(QObject* parent = nullptr);
    ~BookStoreClassificationVC() override;

    platform::TableView* menuTableView() const { return menuTableView_; }
    platform::CollectionView* contentCollectionView() const { return contentCollectionView_; }
    LeftMarkSelectedViewCell* selectedView() const { return selectedView_; }
    qint64 menuTableViewSelectedRow() const { return menuTableViewSelectedRow_; }
    platform::PullToRefresh* refreshControl() const { return refreshControl_; }
    BookClassificationDAO& bookClassificationDAO() const { return *bookClassificationDAO_; }
    QPointF lastPoint() const { return lastPoint_; }

    // Cancels what the request object fetches and asks for the tree.
    void updateAllCatalogTags();
    // The menu back at lastPoint, reloaded, and the grid when a category is selected.
    void menuTableViewReloadData();
    // The pull's action.
    void refreshControlStateChanged();

    // ---- The tree request ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // ---- The menu ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

    // ---- The grid ----
    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;
    void didSelectItem(platform::CollectionView* collectionView,
                       const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // The selected category, or null when the selected row indexes none.
    std::shared_ptr<CategoryInfo> selectedCategory() const;
    void stopRefreshing();

    QPointer<platform::TableView> menuTableView_;
    QPointer<platform::CollectionView> contentCollectionView_;
    QPointer<LeftMarkSelectedViewCell> selectedView_;
    qint64 menuTableViewSelectedRow_ = 0;
    QPointer<platform::PullToRefresh> refreshControl_;
    std::unique_ptr<BookClassificationDAO> bookClassificationDAO_;
    QPointF lastPoint_;
};
