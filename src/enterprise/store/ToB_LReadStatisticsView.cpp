/*
 * Shows three image tags side by side and nests further views in two of them: a cover in the
 * first, an hours label and a ribbon in the third. The constructor builds all views with their
 * fixed titles and colours, and an update changes only the two pictures and the hours. Layout
 * sizes the tags first, because the nested views are measured against the tags' image views.
 */
#include "src/enterprise/store/ToB_LReadStatisticsView.h"

#include "src/enterprise/store/ToB_LReadStatistic.h"
#include "src/enterprise/store/ToB_LWebAddress.h"
#include "src/store/StoreMetrics.h"
#include "src/util/PrintfFormat.h"
#include "src/util/QEBConstants.h"

#include "platform/components/WebImage.h"
#include "platform/views/Image.h"

namespace {

// The colours of one tag: its circle's background and its title.
struct TagLook {
    QColor circle;
    QColor title;
};

// Favourite book, star reader, reading time.
const TagLook kLooks[3] = {
    {QColor(237, 232, 252), QColor(126, 93, 179)},
    {QColor(245, 231, 243), QColor(139, 53, 130)},
    {QColor(224, 245, 255), QColor(68, 108, 179)},
};

// The middle of a cover shows in the circle.
const QRectF kCoverContentsRect(0.16, 0, 0.68, 1);

} // namespace

ToB_LReadStatisticsView::ToB_LReadStatisticsView(const QRectF& frame)
    : platform::View(frame) {
    // The slots must stand in the order of kLooks, since one index picks both the colours and the
    // member to fill.
    QPointer<ToB_LReadStatisticTagView>* slots[3] = {&topReadBookView_, &topReaderView_,
                                                     &readTotalTimeView_};
    for (int i = 0; i < 3; ++i) {
        auto* tag = new ToB_LReadStatisticTagView();
        tag->setUserInteractionEnabled(false);
        addSubview(tag);
        tag->imageView()->setBackgroundColor(kLooks[i].circle);
        tag->titleLabel()->setTextColor(kLooks[i].title);
        *slots[i] = tag;
    }

    auto* cover = new platform::ImageView();
    cover->setClipsToBounds(true);
    // The rectangle is in fractions of the picture: it drops 16 per cent of the width on each side
    // (0.16 + 0.68 + 0.16 = 1) and keeps the full height.
    cover->setContentsRect(kCoverContentsRect);
    topReadBookView_->imageView()->addSubview(cover);
    topBookView_ = cover;

    const QColor timeColour = kLooks[2].title;
    auto* hours = new platform::Label();
    hours->setBackgroundColor(Qt::transparent);
    hours->setNumberOfLines(0);
    hours->setTextAlignment(platform::TextAlignment::Center);
    hours->setFont(platform::systemFont(storemetrics::byIdiom(16, 18)));
    hours->setTextColor(timeColour);
    readTotalTimeView_->imageView()->addSubview(hours);
    readTimeLabel_ = hours;

    auto* ribbon =
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kRibbonImageName)));
    // The ribbon gets its size here; layoutSubviews reads that size back from the frame and only
    // moves the ribbon.
    ribbon->sizeToFit();
    readTotalTimeView_->imageView()->addSubview(ribbon);
    readTimeRibbon_ = ribbon;

    topReadBookView_->titleLabel()->setText(QString::fromUtf8(kTopReadBookTitle));
    topReaderView_->titleLabel()->setText(QString::fromUtf8(kTopReaderTitle));
    readTotalTimeView_->titleLabel()->setText(QString::fromUtf8(kReadTotalTimeTitle));
}

ToB_LReadStatisticsView::~ToB_LReadStatisticsView() = default;

void ToB_LReadStatisticsView::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF b = bounds();
    const double height = ToB_LReadStatisticTagView::suggestedMinSize().height();
    const double width = b.width() / 3;
    ToB_LReadStatisticTagView* tags[3] = {topReadBookView_, topReaderView_, readTotalTimeView_};
    for (int i = 0; i < 3; ++i) {
        // In a view 360 wide and 136 high on a phone, the tags start at 0, 120 and 240, each 120
        // wide, with their top at (136 - 104) / 2 = 16.
        tags[i]->setFrame(QRectF(b.width() * i / 3, (b.height() - height) / 2, width, height));
        // The tag must lay out its image view now, because the code below reads that view's
        // bounds; without this they could still be those of an earlier layout.
        tags[i]->layoutIfNeeded();
    }

    // The cover reaches past the circle's bottom, so the circle cuts it off round.
    const QSizeF circle = topReadBookView_->imageView()->bounds().size();
    // In a circle of 80 the cover is 80 - 32 = 48 wide and runs from 20 to 100, which is 20 past
    // the bottom.
    topBookView_->setFrame(QRectF(16, 20, std::max(0.0, circle.width() - 32), circle.height()));

    const QSizeF timeCircle = readTotalTimeView_->imageView()->bounds().size();
    const double middle = timeCircle.height() / 2;
    // The label is one font size high and ends at the circle's middle, with the ribbon 3 points
    // below it. In a circle of 80 with a font of 16, the label spans 24 to 40 and the ribbon
    // starts at 43.
    const double labelHeight = platform::fontSize(readTimeLabel_->font());
    readTimeLabel_->setFrame(QRectF(0, middle - labelHeight, timeCircle.width(), labelHeight));
    const QSizeF ribbon = readTimeRibbon_->frame().size();
    readTimeRibbon_->setFrame(QRectF((timeCircle.width() - ribbon.width()) / 2, middle + 3,
                                     ribbon.width(), ribbon.height()));
}

void ToB_LReadStatisticsView::updateWithToB_LReadStatistic(
    const std::shared_ptr<ToB_LReadStatistic>& statistic) {
    // A null record takes the same path as one without pictures: both texts are empty,
    // toB_LWebAddress returns an empty address, and the placeholders stay. The hours then read 0.
    const QString cover = statistic ? statistic->topReadBookCoverUrl() : QString();
    const QString reader = statistic ? statistic->readerHeadPic() : QString();
    platform::webimage::setImageWithURL(
        *topBookView_, toB_LWebAddress(cover),
        platform::Image::named(QString::fromLatin1(kBookPlaceholderImageName)));
    platform::webimage::setImageWithURL(
        *topReaderView_->imageView(), toB_LWebAddress(reader),
        platform::Image::named(QString::fromLatin1(kAvatarPlaceholderImageName)));
    readTimeLabel_->setText(PrintfFormat::format("%ld", {statistic ? statistic->totalHours() : 0}));
}
