#pragma once
// The store tab's root in the team edition: the organisation's "阅览室" (reading room). It asks
// the server for the organisation's modules ("getTobLibraryModules"), loads their contents one
// module at a time (ToB_LModule) and shows each module as a section of one collection: banners,
// notices, the team's reading statistics, categories, book rows and book lists. From it the user
// reaches the public store, the store search, categories, book details, the enterprise book
// lists and the team reading-experience page.
//
// The store tab's navigation controller makes it once and keeps it across edition switches.
// After another account's login it drops its modules and error view and loads again when it is
// next shown (at once when it is on screen). Main thread.

#include "src/enterprise/store/ToB_LModule.h"
#include "src/net/NetError.h"
#include "src/ui/ErrorView.h"

#include "platform/views/ActivityIndicator.h"
#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/ImageView.h"
#include "platform/views/ViewController.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <map>
#include <memory>

class BookModel;
class ToB_LCatalog;

class ToBBookStoreViewController : public platform::ViewController,
                                   public platform::CollectionViewDataSource,
                                   public platform::FlowLayoutDelegate {
    Q_OBJECT

public:
    using Modules = QList<std::shared_ptr<ToB_LModule>>;

    static constexpr char kTitle[] = "阅览室";
    static constexpr char kTabImage[] = "ToB_TabBar_Icon_Readingroom";
    static constexpr char kLogoPlaceholderImage[] = "ToB_Icon_Logo_Default";
    static constexpr char kSearchImage[] = "ToB_Navibar_Icon_Search";
    static constexpr char kModuleListFunction[] = "getTobLibraryModules";
    static constexpr char kModuleListKey[] = "moduleList";
    static constexpr char kFooterIdentifier[] = "under_line";
    static constexpr char kPlainCellIdentifier[] = "UICollectionViewCell";
    static constexpr char kFailedTitle[] = "加载失败";
    static constexpr char kReloadTitle[] = "重新加载";
    static constexpr char kNoModulesMessage[] = "数据异常";
    static constexpr qint64 kNoModulesCode = -1;
    static constexpr char kPageViewName[] = "阅览室_iOS";
    static constexpr char kCategoryEvent[] = "书城_分类_子分类";
    static constexpr char kSearchEventCategory[] = "书城_子模块";
    static constexpr char kSearchEventLabel[] = "搜索_PV";
    static constexpr char kRecentHotBooksFunction[] = "recentHotBooks";
    static constexpr qreal kLogoWidth = 80;
    static constexpr qreal kLogoHeight = 26;
    // Covers of a horizontal book row.
    static constexpr qint64 kPadRowBooks = 10;
    static constexpr qint64 kPhoneRowBooks = 6;

    explicit ToBBookStoreViewController(QObject* parent = nullptr);
    ~ToBBookStoreViewController() override;

    // Requests the module list (`force` has no effect).
    void loadFrameData(bool force = false);
    // Kinds the room shows: 1, 2, 3, 5, 8 and 9.
    static bool canHandleContent(const ToB_LModule& module);
    // Starts the content request of the first module that has not finished; one at a time.
    void loadSubModuleContents();
    // A module's content request finished (successfully or not).
    void moduleLoadSucceed(const std::shared_ptr<ToB_LModule>& module);

    void showErrorView(const NetError& error);
    void removeErrorView();
    void onTapErrorViewButton();
    void onTapSearchItem();

    // The cell class named by the item's content; nothing for an item without content.
    QString cellClassForItemAtIndexPath(const platform::IndexPath& indexPath) const;
    void configCell(platform::CollectionViewCell* cell, const std::shared_ptr<ToB_LModule>& module,
                    int index);
    // The module of a section; null outside the list.
    std::shared_ptr<ToB_LModule> mainModuleAtSection(int section) const;

    void onDidSelectBookItem(const std::shared_ptr<BookModel>& book);
    void onDidSelectModuleTitle(const std::shared_ptr<ToB_LModule>& module);
    void onDidSelectCategory(const std::shared_ptr<ToB_LCatalog>& category);

    // For tests and tools.
    const Modules& subModules() const { return subModules_; }
    const Modules& loadedSubModules() const { return loadedSubModules_; }
    bool isLoadingModuleList() const { return subModulesTask_ != 0; }
    ErrorView* errorView() const { return errorView_; }
    platform::ActivityIndicator* loadingIndicator() const { return loadingIndicator_; }
    platform::CollectionView* collectionView() const { return collectionView_; }
    platform::ImageView* logoView() const { return logoView_; }

    // ---- The collection ----
    int numberOfSections(platform::CollectionView* collectionView) override;
    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, const QString& kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItem(platform::CollectionView* collectionView,
                                      platform::CollectionViewLayout* layout,
                                      const platform::IndexPath& indexPath) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView* collectionView,
                                                        platform::CollectionViewLayout* layout,
                                                        int section) override;
    std::optional<qreal> minimumLineSpacingForSection(platform::CollectionView* collectionView,
                                                      platform::CollectionViewLayout* layout,
                                                      int section) override;
    std::optional<qreal> minimumInteritemSpacingForSection(platform::CollectionView* collectionView,
                                                           platform::CollectionViewLayout* layout,
                                                           int section) override;
    std::optional<QSizeF> referenceSizeForHeader(platform::CollectionView* collectionView,
                                                 platform::CollectionViewLayout* layout,
                                                 int section) override;
    std::optional<QSizeF> referenceSizeForFooter(platform::CollectionView* collectionView,
                                                 platform::CollectionViewLayout* layout,
                                                 int section) override;
    void didSelectItem(platform::CollectionView* collectionView,
                       const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void registerCells();
    void setUpNavigationItems();
    void loadLogo();
    void moduleListLoaded(const QVariant& reply);
    void moduleListFailed(const NetError& error);
    void startLoadingIndicator();
    void stopLoadingIndicator();
    void stopPullToRefresh();
    void reloadCollection();
    // Makes the cells of the items in the screen below the shown part, so that a scroll finds
    // them made, laid out and their pictures asked for.
    void prepareCellsAhead();
    void discardPreparedCells();
    // The item's cell, configured: of its class, or the plain cell.
    platform::CollectionViewCell* makeCell(platform::CollectionView& collection,
                                           const platform::IndexPath& indexPath);
    void accountChanged();
    void cancelModuleListRequest();
    void openTeamExperience();
    void showPublicStore();
    void reveal(platform::ViewController* page);
    // The enterprise book list of a module's books, or of a server list.
    void revealMoreBooks(const QList<std::shared_ptr<BookModel>>& books, const QString& title);
    void revealMoreBooks(const QString& functionId, const QString& title);

    QPointer<ErrorView> errorView_;
    QPointer<platform::ActivityIndicator> loadingIndicator_;
    QPointer<platform::CollectionView> collectionView_;
    QPointer<platform::ImageView> logoView_;
    // Cells made ahead of a scroll, by the item they show; children of the collection, hidden
    // until it asks for them.
    std::map<platform::IndexPath, QPointer<platform::CollectionViewCell>> preparedCells_;
    quint64 subModulesTask_ = 0;
    Modules subModules_;
    Modules loadedSubModules_;
    // The account the shown modules belong to.
    QString modulesPin_;
    bool viewAppear_ = false;
};
