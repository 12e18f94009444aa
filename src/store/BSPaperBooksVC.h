#pragma once
// The printed-book page: two rankings of printed books, the newest ("新书排行") and the best
// sellers ("热销排行"), each a section of a title row and its first ten books. The title row
// opens the full ranking in a more-books list that shares the ranking's request (its pages grow
// the ranking, which still shows ten here); a book row opens the book's detail page, by its
// printed-book id when it has no e-book. A failed ranking leaves its section with the title
// row alone.
//
// While a full ranking's list lives it hears that ranking's replies; once it has gone this page
// takes the request back and redraws the section. Main thread.

#include "src/net/QVBaseDAO.h"

#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <memory>

class BSMoreBooksDAO;
class BSMoreBooksVC;

class BSPaperBooksVC : public platform::ViewController,
                       public platform::CollectionViewDataSource,
                       public platform::FlowLayoutDelegate,
                       public DAODelegate {
    Q_OBJECT

public:
    enum Section { LatestSection = 0, HotSection = 1, SectionCount = 2 };

    static constexpr char kLatestTitle[] = "新书排行";
    static constexpr char kHotTitle[] = "热销排行";
    // The rankings' request: "boolNew" "true" for the newest, "false" for the best sellers.
    static constexpr char kBoolNewKey[] = "boolNew";
    static constexpr char kBoolNewLatest[] = "true";
    static constexpr char kBoolNewHot[] = "false";
    static constexpr qint64 kRankingPageSize = 10;
    // Books shown per ranking, under its title row.
    static constexpr int kBooksShown = 10;
    static constexpr char kEventName[] = "书城_纸书商城";
    static constexpr char kLatestEventLabel[] = "纸书商城_新书排行_PV";
    static constexpr char kHotEventLabel[] = "纸书商城_热销排行_PV";
    static constexpr char kPageViewName[] = "书城_纸书商城_iOS";
    static constexpr char kHeaderIdentifier[] = "BSSectionHeader_identifier";
    static constexpr char kBackgroundIdentifier[] = "BSSectionBackgroud_identifier";
    static constexpr char kTitleCellIdentifier[] = "BSBookSetTitleCell_identifier";
    static constexpr char kBookCellIdentifier[] = "BSBookListCell_identifier";
    static constexpr double kHeaderHeight = 8;
    // The section background's lines: a full top line and a full bottom line.
    static constexpr quint8 kBackgroundKind = 1 | 4;
    // A tablet's title row is this much lower than its class makes it.
    static constexpr double kTabletTitleLowering = 24;

    // Takes `layout` (the store's section-background flow layout when null).
    explicit BSPaperBooksVC(platform::CollectionViewLayout* layout = nullptr,
                            QObject* parent = nullptr);
    ~BSPaperBooksVC() override;

    platform::CollectionView* collectionView() const { return collectionView_; }
    const std::shared_ptr<BSMoreBooksDAO>& latestDao() const { return latestDao_; }
    const std::shared_ptr<BSMoreBooksDAO>& hotDao() const { return hotDao_; }
    // The ranking of a section (nullptr outside both).
    BSMoreBooksDAO* rankingOf(int section) const;

    // ---- The rankings ----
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
    // A section left with its title alone (its ranking failed) gives the title its margins, so
    // that it stands in the middle as it does above its books.
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView* collectionView,
                                                        platform::CollectionViewLayout* layout,
                                                        int section) override;
    std::optional<qreal> minimumLineSpacingForSection(platform::CollectionView* collectionView,
                                                      platform::CollectionViewLayout* layout,
                                                      int section) override;
    std::optional<QSizeF> referenceSizeForHeader(platform::CollectionView* collectionView,
                                                 platform::CollectionViewLayout* layout,
                                                 int section) override;
    void didSelectItem(platform::CollectionView* collectionView,
                       const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<BSMoreBooksDAO> makeRanking(const char* boolNew);
    int sectionOf(const QVBaseDAO& dao) const;
    // Opens the full ranking of `section`.
    void openRanking(int section);
    // Hears the ranking again, after its full list has gone.
    void takeBackRanking(int section);

    QPointer<platform::CollectionViewLayout> layout_;
    QPointer<platform::CollectionView> collectionView_;
    std::shared_ptr<BSMoreBooksDAO> latestDao_;
    std::shared_ptr<BSMoreBooksDAO> hotDao_;
};
