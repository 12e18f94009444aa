#pragma once
// The row of a say-something post: the text under its grey prefix and a row of up to three
// visible photo tiles, in the list form (with the toolbar) or as the head of the post's page.

#include "src/community/feed/HomeTimelineCell.h"

#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/CollectionViewDelegate.h"

class HomeTimelineDynamicCell : public HomeTimelineCell,
                                public platform::CollectionViewDataSource,
                                public platform::CollectionViewDelegate {
    Q_OBJECT

public:
    static constexpr char kIdentifier[] = "homeTimelineDynamicCell";

    HomeTimelineDynamicCell(double width, const QString& identifier, qint32 cellType);
    ~HomeTimelineDynamicCell() override;

    void setTweet(const std::shared_ptr<RXTweetInfo>& tweet) override;
    void updateCell() override;
    void resetText(const QString& text, platform::RichTextLabel& label) override;
    static double cellHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet, double cellWidth,
                                     qint32 cellType);

    // The box the tiles ask their pictures for: the tile on Wi-Fi, the list tile otherwise.
    QSizeF preferredPhotoBoxSize() const;
    double dynamicPhotoCellHeight() const { return dynamicPhotoCellHeight_; }
    double photoCellSizeInTimeLine() const { return photoCellSizeInTimeLine_; }
    platform::RichTextLabel* dynamicView() const { return dynamicView_; }
    platform::CollectionView* photoCollectionView() const { return photoCollectionView_; }

    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;
    void didSelectItem(platform::CollectionView* collectionView,
                       const platform::IndexPath& indexPath) override;
    // A touch on the photo row between tiles is a touch on the row's content.
    platform::View* hitTest(const QPointF& point, platform::Event* event) override;

protected:
    void layoutSubviews() override;

private:
    double dynamicPhotoCellHeight_ = 0;
    double photoCellSizeInTimeLine_ = 0;
    QPointer<platform::RichTextLabel> dynamicView_;
    QPointer<platform::CollectionView> photoCollectionView_;
};
