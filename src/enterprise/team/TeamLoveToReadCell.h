#pragma once
// The first card of the team page: what the organisation likes to read. A ring of the share of
// each book category titled "团队爱读" over the organisation's number of books, a legend of up
// to four categories around it (name, colour square, percentage), and under it a row of covers.
// It asks the card service for the categories once, on reLoadData; until a reply with at least
// one category arrives the row has no height. A cover opens the book's detail page.

#include "src/enterprise/team/TeamReadBookBaseCell.h"
#include "src/ui/QVPieChart.h"

#include "platform/net/HttpClient.h"
#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/Label.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>

#include <array>
#include <memory>

class BookModel;

class TeamLoveToReadCell : public TeamReadBookBaseCell,
                           public platform::CollectionViewDataSource,
                           public platform::FlowLayoutDelegate {
    Q_OBJECT

public:
    static constexpr char kFunctionId[] = "tobBookScale";
    static constexpr char kCodeKey[] = "code";
    static constexpr char kScaleListKey[] = "scaleList";
    static constexpr char kTotalBookKey[] = "totalBook";
    static constexpr char kCategoryNameKey[] = "secondCatidName";
    static constexpr char kPercentKey[] = "percent";
    static constexpr char kRingTitle[] = "团队爱读";
    static constexpr char kTotalBookFormat[] = "%ld本";
    static constexpr char kPercentageFormat[] = "%.0f%%";
    // The one sample book the cover row shows, six times: the reply names no books.
    static constexpr qint64 kSampleBookId = 30221713;
    static constexpr char kSampleBookTitle[] = "移动社交电商：电子商务的下一个风口";
    static constexpr char kSampleBookAuthor[] = "Quiva书城 编";
    static constexpr int kSampleBookCount = 6;
    static constexpr double kRingSize = 121;
    static constexpr double kRingTop = 32;
    static constexpr double kRingCoversGap = 24;

    // One legend slot: category name, colour square and percentage.
    struct LegendSlot {
        QPointer<platform::Label> title;
        QPointer<platform::View> colorPiece;
        QPointer<platform::Label> percentage;
    };
    // Slot i shows category i: 0 upper right, 1 upper left, 2 lower left, 3 lower right.
    static constexpr int kLegendSlots = 4;

    explicit TeamLoveToReadCell(CellStyle style = CellStyle::Subtitle,
                                const QString& reuseIdentifier = QString());
    ~TeamLoveToReadCell() override;

    // Asks the card service for the categories; a request still running is dropped.
    void reLoadData() override;
    // Whether the categories' request is running.
    bool isLoading() const { return task_ != 0; }
    // Draws a reply of the categories (what reLoadData's request ends in).
    void resetData(const QVariantMap& reply) override;
    // 0 while the ring is empty; else the ring with its margins and the cover row.
    double getHeight() const override;
    // True empties the ring and hides the legend; false shows the slots that hold a category.
    void needHiddenSubViews(bool hidden) override;

    // Whether `list` would draw another ring than the one shown; when so the ring is emptied
    // and the legend hidden first.
    bool checkIsDataArrChangedWithArray(const QVariantList& list);
    // Fills legend slot `index` (0 to 3) with a category; other indexes do nothing.
    void setLableDataWithDic(const QVariantMap& category, int index);

    QVPieChart* ringView() const { return ringView_; }
    const LegendSlot& legendSlot(int index) const { return legend_.at(std::size_t(index)); }
    static const std::array<QColor, kLegendSlots>& colorArr();
    const QList<std::shared_ptr<BookModel>>& books() const { return books_; }
    platform::CollectionView* collectionView() const { return collectionView_; }

    // ---- The cover row ----
    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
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
    void didSelectItem(platform::CollectionView* collectionView,
                       const platform::IndexPath& indexPath) override;

protected:
    void layoutSubviews() override;

private:
    // The categories of a list: its dictionaries, in order.
    static QVariantList categoriesOf(const QVariant& list);
    // The share the segments of `count` categories keep of the ring beside their gaps.
    double scaleFactor(qsizetype count) const;
    static QList<std::shared_ptr<BookModel>> sampleBooks();
    void showLegendSlots(int filled);

    QPointer<QVPieChart> ringView_;
    std::array<LegendSlot, kLegendSlots> legend_;
    QList<std::shared_ptr<BookModel>> books_;
    QPointer<platform::CollectionView> collectionView_;
    int filledSlots_ = 0;
    platform::HttpClient::RequestId task_ = 0;
};
