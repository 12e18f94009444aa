#pragma once
// A store segment's module page: the top module's modules as sections of one collection (tag
// grids, carousels, cover grids or lists, special collections), their contents fetched one
// module at a time while the page is on screen, each section redrawn as its module arrives.
// Failed modules are tried again when the page comes back; pulling down refreshes them all.
// Taps open book details, more-books lists and the targets of banners and tags. It takes push
// payloads that name a section and item. Main thread.

#include "src/app/StorePagePushTarget.h"
#include "src/store/BSBasicModuleDelegate.h"
#include "src/store/ScrollAdSectionView.h"

#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <memory>

class BSBanner;
class BSTag;
class BSTopModule;
class StoreBannerRouter;
class StoreModuleSections;

class BookStoreBaseVC : public platform::ViewController,
                        public platform::CollectionViewDataSource,
                        public platform::FlowLayoutDelegate,
                        public BSBasicModuleDelegate,
                        public ScrollAdViewDelegate,
                        public StorePagePushTarget {
    Q_OBJECT

public:
    static constexpr char kSectionKey[] = "section";
    static constexpr char kItemKey[] = "item";
    static constexpr char kPageViewFormat[] = "书城_%1_iOS";

    explicit BookStoreBaseVC(std::shared_ptr<BSTopModule> topModule, QObject* parent = nullptr);
    ~BookStoreBaseVC() override;

    const std::shared_ptr<BSTopModule>& topModule() const;
    platform::CollectionView* collectionView() const { return collectionView_; }
    StoreModuleSections& sections() const { return *sections_; }
    StoreBannerRouter& router() const { return *router_; }
    bool isViewAppear() const;

    // Asks every module for fresh content (the pull's action).
    virtual void reloadModuleData();
    // Starts the next module fetch; false when none started.
    bool startToLoadModuleData();

    // ---- Modules ----
    void didFinishedLoadData(BSBasicModule& module) override;
    void didFailedLoadData(BSBasicModule& module) override;

    // ---- Banners and tags ----
    // A tap on banner `index` of the carousel of `banners` (the carousel's own list); an index
    // outside it does nothing.
    void scrollAdView(const QList<std::shared_ptr<BSBanner>>& banners, qint64 index);
    // The carousel's tap: banner `index` of the carousel's own list.
    void scrollAdView(ScrollAdSectionView* view, qint64 index) override;
    void onTapBanner(const std::shared_ptr<BSBanner>& banner);
    void onTapTag(const std::shared_ptr<BSTag>& tag);

    // ---- Push routing ----
    void pushToHomePageWithType(const QVariantMap& pair) override;
    void pushToPreferentialWithType(const QVariantMap& pair) override;
    void pushToRankWithType(const QVariantMap& pair) override;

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
    // The home page's own set-up.
    BookStoreBaseVC(std::shared_ptr<BSTopModule> topModule, bool homePage, QObject* parent);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The collection's frame and bottom inset.
    virtual QRectF collectionFrame() const;
    virtual double bottomContentInset() const;
    // The page name of the page-view analytics client.
    virtual QString pageViewName() const;
    // Runs when no further module load starts: the pull's animation ends.
    virtual void moduleLoadingEnded();
    void stopPullToRefresh();
    // Shows the sections' contents as they are now, after a change the collection was not told.
    void reloadCollection();
    // Acts as a tap on the item.
    void tapItem(const QVariantMap& pair);

private:
    std::unique_ptr<StoreModuleSections> sections_;
    StoreBannerRouter* router_ = nullptr;
    QPointer<platform::CollectionView> collectionView_;
};
