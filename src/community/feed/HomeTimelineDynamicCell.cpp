/*
 * Builds, fills and lays out the row of a post with text and photos, in a form fixed at
 * construction: a line-capped label in the list, a web page in the head. Both share one photo
 * strip, which asks the row for its tiles. setTweet stores the post, updateCell moves it into the
 * views and layoutSubviews stacks them. cellHeightForTweet leaves the list text's height on the
 * post, where layoutSubviews reads it, so measuring comes before layout.
 */
#include "src/community/feed/HomeTimelineDynamicCell.h"

#include "src/community/feed/DynamicPhotoCell.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserNameLinkBtn.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/community/posts/TweetContentHeightCaculator.h"
#include "src/data/RXTweetInfo.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/NetworkUtil.h"
#include "src/util/QEBConstants.h"

#include "platform/components/WebView.h"
#include "platform/views/CollectionView.h"

#include <cmath>

namespace {

// The tiles share the width left after two gaps of 2 i, hence the 4 i in the formulas; changing
// this count means changing that term too. A width of 300 with i at 6 gives (300 - 24) / 3 = 92.
constexpr int kDynPhotosPerRow = 3;

int dynLineCap() {
    return int(QEBConstants::numOfLineInTimeline());
}

} // namespace

HomeTimelineDynamicCell::HomeTimelineDynamicCell(double width, const QString& identifier,
                                                 qint32 cellType)
    : HomeTimelineCell(width, identifier, cellType) {
    const double i = QEBConstants::cellInterval();
    const double lineHeight = QEBConstants::timelineFontLineHeight();
    // Taken before the head form changes the main width, so it stays the list's tile size in both
    // forms.
    photoCellSizeInTimeLine_ = (mainWidth() - 4 * i) / kDynPhotosPerRow;
    QRectF rowFrame;
    double side = 0;
    const QRectF avatar = userAvatarBtn()->frame();
    if (cellType == CellTypeList) {
        auto* label = new platform::RichTextLabel(QRectF(userNameLinkBtn()->frame().left(),
                                                         avatar.bottom() + i, mainWidth(),
                                                         lineHeight * dynLineCap()));
        label->setBackgroundColor(Qt::transparent);
        setupKryAttrLbl(*label);
        contentView()->addSubview(label);
        dynamicView_ = label;
        side = photoCellSizeInTimeLine_;
        rowFrame = QRectF(label->frame().left(), label->frame().bottom() + i, mainWidth(), side);
    } else if (cellType == CellTypeDetailHead) {
        const double margin = QEBConstants::cellMargin();
        setMainWidth(width - 2 * margin);
        // This height and the strip's top below are provisional; layoutSubviews replaces both
        // using webViewHeight().
        commentContentWebView()->setFrame(QRectF(margin, avatar.bottom() + 2 * i, mainWidth(), i));
        side = (mainWidth() - 4 * i) / kDynPhotosPerRow;
        rowFrame = QRectF(margin, 2 * i, mainWidth(), side);
    }
    dynamicPhotoCellHeight_ = std::round(side);

    auto* row = DynamicPhotoCell::photoRow(rowFrame, dynamicPhotoCellHeight_, 2 * i, this);
    contentView()->addSubview(row);
    photoCollectionView_ = row;
}

HomeTimelineDynamicCell::~HomeTimelineDynamicCell() {
    // The pointer is null if the strip went first. Otherwise the strip must let go of this row,
    // its data source and delegate, before those parts are destroyed.
    if (photoCollectionView_) {
        photoCollectionView_->setDataSource(nullptr);
        photoCollectionView_->setDelegate(nullptr);
    }
}

void HomeTimelineDynamicCell::setTweet(const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!tweet) {
        return;
    }
    // The base goes first because updateCell reads the post back through tweet(). A null post
    // never gets here, so the row keeps the former one.
    HomeTimelineCell::setTweet(tweet);
    updateCell();
}

void HomeTimelineDynamicCell::updateCell() {
    const auto& shown = tweet();
    if (!shown) {
        return;
    }
    if (shown->isDeleted()) {
        if (dynamicView_) {
            resetText(QString::fromUtf8(TweetContentHeightCaculator::kDeletedText), *dynamicView_);
        }
        return;
    }
    if (dynamicView_) {
        resetText(QString::fromUtf8(kPrefixTweet) + shown->tweetContentPlainStr(), *dynamicView_);
    }
    // Hidden rather than taken out: a view out of the tree goes away, and a row reused for a
    // post with photos needs its strip back.
    photoCollectionView_->setHidden(shown->photoUrls().isEmpty());
    // The tile count and the strip's height both depend on the post, so a new one needs a reload
    // and a layout.
    photoCollectionView_->reloadData();
    setNeedsLayout();
}

void HomeTimelineDynamicCell::resetText(const QString& text, platform::RichTextLabel& label) {
    HomeTimelineCell::resetText(text, label);
    RichTextLabelHelper::sizeToFitsConstraintsLimitedToNumberOfLines(
        label, QSizeF(mainWidth(), dynLineCap() * QEBConstants::timelineFontLineHeight()),
        dynLineCap());
}

// In the list form the two sides differ only by rounding, so the network matters mainly in the
// head form.
QSizeF HomeTimelineDynamicCell::preferredPhotoBoxSize() const {
    const double side =
        NetworkUtil::IsEnableWIFI() ? dynamicPhotoCellHeight_ : photoCellSizeInTimeLine_;
    return QSizeF(side, side);
}

int HomeTimelineDynamicCell::numberOfItems(platform::CollectionView*, int) {
    // Not capped at three: kDynPhotosPerRow sets the tile size, not how many photos the strip
    // holds.
    return tweet() ? int(tweet()->photoUrls().size()) : 0;
}

platform::CollectionViewCell*
HomeTimelineDynamicCell::cellForItem(platform::CollectionView* collectionView,
                                     const platform::IndexPath& indexPath) {
    auto* tile = static_cast<DynamicPhotoCell*>(collectionView->dequeueReusableCell(
        QString::fromLatin1(DynamicPhotoCell::kReuseIdentifier), indexPath));
    if (tile && tweet()) {
        tile->setImageURL(tweet()->photoURL_atIdx(indexPath.item(), preferredPhotoBoxSize()));
        tile->setOriginImageURL(tweet()->photoURL_atIdx(indexPath.item(), QSizeF(0, 0)));
    }
    return tile;
}

void HomeTimelineDynamicCell::didSelectItem(platform::CollectionView* collectionView,
                                            const platform::IndexPath& indexPath) {
    TweetCellActionDelegate* listener = delegate();
    auto* tile = dynamic_cast<DynamicPhotoCell*>(collectionView->cellForItem(indexPath));
    if (listener && tile && tweet()) {
        listener->onTweetImageClicked(tile, tweet(), preferredPhotoBoxSize());
    }
}

platform::View* HomeTimelineDynamicCell::hitTest(const QPointF& point, platform::Event* event) {
    platform::View* hit = HomeTimelineCell::hitTest(point, event);
    // The test for a null hit matters once the strip is gone: a miss would then equal the null
    // pointer and be turned into a touch on the content.
    if (hit && hit == photoCollectionView_.data()) {
        return contentView();
    }
    return hit;
}

void HomeTimelineDynamicCell::layoutSubviews() {
    HomeTimelineCell::layoutSubviews();
    const auto& shown = tweet();
    const bool photos = shown && !shown->photoUrls().isEmpty();
    const double i = QEBConstants::cellInterval();
    QRectF row = photoCollectionView_->frame();
    row.setHeight(photos ? dynamicPhotoCellHeight_ : 0);
    if (cellType() == CellTypeList) {
        QRectF text = dynamicView_->frame();
        text.setHeight(shown ? shown->originalTweetHeight() : 0);
        dynamicView_->setFrame(text);
        // Without photos the strip is 0 high and its gap is dropped, so the toolbar closes up to
        // the text. With the text ending at 100, i at 6 and tiles of 92, the strip starts at 106
        // and the toolbar at 198; without photos the toolbar starts at 100.
        row.moveTop(text.bottom() + (photos ? i : 0));
        photoCollectionView_->setFrame(row);
        QRectF toolbar = bottomToolbar()->frame();
        toolbar.moveTop(row.bottom());
        bottomToolbar()->setFrame(toolbar);
    } else if (cellType() == CellTypeDetailHead) {
        QRectF page = commentContentWebView()->frame();
        page.setHeight(webViewHeight());
        commentContentWebView()->setFrame(page);
        row.moveTop(page.bottom() + (photos ? 2 * i : 0));
        photoCollectionView_->setFrame(row);
    }
}

double HomeTimelineDynamicCell::cellHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet,
                                                   double cellWidth, qint32 cellType) {
    if (!tweet) {
        return 0;
    }
    const double i = QEBConstants::cellInterval();
    const double avatar = QEBConstants::avatarWidthInList();
    const bool photos = !tweet->photoUrls().isEmpty();
    if (cellType == CellTypeList) {
        const double content = cellWidth - QEBConstants::contentLeftMarginInTweet() -
                               QEBConstants::contentRightMarginInTweet();
        const double text = TweetContentHeightCaculator::plainTextHeightForTweet(tweet, content);
        tweet->setOriginalTweetHeight(text);
        // Has to agree with the stacking in layoutSubviews; the -i takes back the gap above a
        // missing strip. For a text of 60, an avatar of 40, i at 6, a toolbar of 36 and tiles of
        // 92, the row is 252 high with photos and 154 without.
        return std::ceil(text + avatar + 4 * i +
                         (photos ? (content - 4 * i) / kDynPhotosPerRow : -i) +
                         QEBConstants::bottomToolbarHeightInTweet());
    }
    if (cellType == CellTypeDetailHead) {
        const double content = cellWidth - 2 * QEBConstants::cellMargin();
        // The web page's height is not part of this result. The extra 2 i is the gap
        // layoutSubviews puts between page and strip.
        return std::ceil(4 * i + avatar +
                         (photos ? (content - 4 * i) / kDynPhotosPerRow + 2 * i : 0));
    }
    return 0;
}
