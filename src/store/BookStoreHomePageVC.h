#pragma once
// The store's home page, the first segment: the module sections of its top module as on a
// module page, plus the special-price strip with its countdown, and at the end the personal
// recommendations ("专属推荐"), which grow a page at a time as the user scrolls to the bottom
// once every module has loaded or failed. A round button brings the page back to the top.
// Pulling down runs the store's refresh-all action (new pages from a new frame), or reloads the
// modules when none is set. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/store/BSSectionWithImageAndTitle.h"
#include "src/store/BookStoreBaseVC.h"

#include "platform/views/Button.h"

#include <functional>

class GuessYouLikeDAO;

class BookStoreHomePageVC : public BookStoreBaseVC, public DAODelegate {
    Q_OBJECT

public:
    using RefreshAll = std::function<void(BookStoreHomePageVC*)>;

    static constexpr char kRecommendationsTitle[] = "专属推荐";
    static constexpr char kUpdatedText[] = "你的专属推荐已经更新";
    static constexpr char kUpdatedFormat[] = "%1 %2";
    static constexpr char kTimeFormat[] = "HH:mm";
    static constexpr char kPageViewName[] = "书城_首页_iOS";
    static constexpr char kUpArrowImage[] = "Up_Arrow";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    // The title bar is placed this long after the modules are done, and retitled this long
    // after a recommendations page arrived.
    static constexpr qint64 kTitleBarDelayMs = 300;
    static constexpr qint64 kTitleUpdateDelayMs = 200;
    static constexpr double kToTopSeconds = 0.3;
    // The button shows from this many screen heights down.
    static constexpr double kToTopThreshold = 1.2;

    explicit BookStoreHomePageVC(std::shared_ptr<BSTopModule> topModule, QObject* parent = nullptr);
    ~BookStoreHomePageVC() override;

    const RefreshAll& refreshAll() const { return refreshAll_; }
    void setRefreshAll(RefreshAll refreshAll) { refreshAll_ = std::move(refreshAll); }

    GuessYouLikeDAO* guessYouLikeDAO() const { return guessYouLikeDAO_.get(); }
    bool finishedLoadModulesData() const { return finishedLoadModulesData_; }
    BSSectionWithImageAndTitle* mainFooter() const { return mainFooter_; }
    platform::Button* toUpBtn() const { return toUpBtn_; }
    // The recommendations' section.
    int recommendationsSection() const;

    void reloadModuleData() override;
    // The infinite scroll's action: the next recommendations page once the modules are done.
    void loadMoreRecommendations();
    // Scrolls back to the top.
    void toTopBtn();

    // ---- The recommendations request ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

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
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

protected:
    void viewDidLoad() override;
    QRectF collectionFrame() const override;
    double bottomContentInset() const override;
    QString pageViewName() const override;
    void moduleLoadingEnded() override;

private:
    void placeTitleBar();
    void stopAnimations();
    double titleBarHeight() const;

    RefreshAll refreshAll_;
    std::unique_ptr<GuessYouLikeDAO> guessYouLikeDAO_;
    QPointer<BSSectionWithImageAndTitle> mainFooter_;
    QPointer<platform::Button> toUpBtn_;
    bool finishedLoadModulesData_ = false;
};
