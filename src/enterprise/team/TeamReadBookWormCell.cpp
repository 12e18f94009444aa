/*
 * Shows the first five entries of a ranking, three as head views and two as rows with a bar. The
 * constructor creates the views, resetData gives each entry to the view at the same position, and
 * layoutSubviews arranges the side heads around the middle one with the rows and the button below.
 * reLoadData sends the sample entries down the same path. dataArr_ holds the list that was
 * accepted and decides whether a later one is still taken.
 */
#include "src/enterprise/team/TeamReadBookWormCell.h"

#include "src/enterprise/team/TeamLookMoreButton.h"
#include "src/enterprise/team/TeamReadBookWormEntry.h"
#include "src/store/StoreMetrics.h"
#include "src/util/QEBConstants.h"

namespace {

constexpr double kWormGap = 24;
constexpr double kWormSideDrop = 18;
constexpr double kWormButtonGap = 10;
// Used for the bar width in the constructor and for the row frames in layoutSubviews; the two have
// to agree for the bar to fit its row.
constexpr double kWormRankInset = 24;
const QColor kWormBarColor(166, 212, 243);

struct WormSample {
    const char* ranking;
    const char* nickName;
    const char* imageName;
    double readTime;
};

// The array order is the ranking: resetData places entries by position and does not look at the
// ranking text.
const WormSample kWormSamples[] = {
    {"上周冠军", "书山小径", "man_icon1", 150.33},
    {"第二名", "夜读的猫", "girl_icon1", 140.27},
    {"第三名", "晨光书客", "man_icon2", 138.33},
    {"4", "纸页漫游", "girl_icon1", 132},
    {"5", "慢读时光", "man_icon2", 78},
};

} // namespace

TeamReadBookWormCell::TeamReadBookWormCell(CellStyle style, const QString& reuseIdentifier)
    : TeamReadBookBaseCell(style, reuseIdentifier) {
    platform::View* content = contentView();
    auto* title = new TeamReadTimeTitleView();
    title->setBackgroundColor(Qt::transparent);
    title->setTitleLabText(QString::fromUtf8(kTitle));
    content->addSubview(title);
    mainTitleView_ = title;

    // Only the middle head is created with true, and layoutSubviews gives it the big height and
    // the two others the small one. A change of place has to keep both in step.
    middleUserView_ = new TeamReadBookWormUserHeadView(QRectF(), true);
    leftUserView_ = new TeamReadBookWormUserHeadView(QRectF(), false);
    rightUserView_ = new TeamReadBookWormUserHeadView(QRectF(), false);
    for (TeamReadBookWormUserHeadView* head :
         {middleUserView_.data(), leftUserView_.data(), rightUserView_.data()}) {
        content->addSubview(head);
    }
    for (QPointer<TeamReadBookWormRankView>* row : {&topRankView_, &bottomRankView_}) {
        auto* made = new TeamReadBookWormRankView();
        // Both kinds of device work the bar out from the panel's width less the row's insets.
        made->setRankViewWidth(QEBConstants::slidePageWidth() - 2 * kWormRankInset);
        made->setStrokeColor(kWormBarColor);
        made->setFillColor(Qt::transparent);
        content->addSubview(made);
        *row = made;
    }
    // The rankings have no fuller list yet: the button takes taps and does nothing.
    lookMoreBtn_ = TeamLookMoreButton::make();
    content->addSubview(lookMoreBtn_);
}

TeamReadBookWormCell::~TeamReadBookWormCell() = default;

QVariantList TeamReadBookWormCell::sampleEntries() {
    QVariantList entries;
    for (const WormSample& sample : kWormSamples) {
        entries.append(QVariantMap{
            {QString::fromLatin1(TeamReadBookWormEntry::kRankingKey),
             QString::fromUtf8(sample.ranking)},
            {QString::fromLatin1(TeamReadBookWormEntry::kNickNameKey),
             QString::fromUtf8(sample.nickName)},
            {QString::fromLatin1(TeamReadBookWormEntry::kReadTimeKey), sample.readTime},
            {QString::fromLatin1(TeamReadBookWormEntry::kImageNameKey),
             QString::fromLatin1(sample.imageName)},
        });
    }
    return entries;
}

void TeamReadBookWormCell::reLoadData() {
    resetData(sampleEntries());
}

void TeamReadBookWormCell::resetData(const QVariantList& entries) {
    // The first non-empty list wins, so a reused cell keeps its ranking and a second reLoadData
    // changes nothing. An empty list hides the places but does not block the next call.
    if (!dataArr_.isEmpty()) {
        return;
    }
    dataArr_ = entries;
    // Place order: the champion in the middle, then left, right and the two rows.
    platform::View* places[kShownPlaces] = {middleUserView_, leftUserView_, rightUserView_,
                                            topRankView_, bottomRankView_};
    for (int place = 0; place < kShownPlaces; ++place) {
        // Past the end of the list value() returns an invalid QVariant, so a short list needs no
        // bounds check: with three entries, both rows are hidden.
        const QVariant entry = dataArr_.value(place);
        const bool shown = entry.typeId() == QMetaType::QVariantMap;
        // Set in both directions, so places hidden by an earlier empty list appear again once
        // entries arrive.
        places[place]->setHidden(!shown);
        if (!shown) {
            continue;
        }
        // The array holds plain View pointers, so the cast finds out which of the two classes is
        // to receive the entry.
        if (auto* head = qobject_cast<TeamReadBookWormUserHeadView*>(places[place])) {
            head->updateHeadViewInfo(entry.toMap());
        } else if (auto* row = qobject_cast<TeamReadBookWormRankView*>(places[place])) {
            row->updateHeadViewInfo(entry.toMap());
        }
    }
}

// Independent of the data: hidden heads and rows still take their space, and the card does not
// shrink for a short list. The terms follow the vertical order in layoutSubviews and must change
// with it.
double TeamReadBookWormCell::getHeight() const {
    const double row = TeamReadBookWormRankView::teamReadBookWormRankViewHeight();
    return TeamReadTimeTitleView::teamReadTimeTitleViewHeight() +
           TeamReadTimeTitleView::kTopInCell + kWormGap +
           TeamReadBookWormUserHeadView::teamReadBookWormUserHeadViewBigHeight() + kWormGap + row +
           kWormGap + row + kWormButtonGap + TeamLookMoreButton::kSize.height() + kWormGap;
}

void TeamReadBookWormCell::layoutSubviews() {
    TeamReadBookBaseCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    mainTitleView_->placeInWidth(width);
    const double middleWidth = storemetrics::byIdiom(88, 92);
    const double sideWidth = storemetrics::byIdiom(76, 84);
    const double sideGap = storemetrics::byIdiom(16, 24);
    // The side heads hang off this frame. With a width of 375, a middle width of 88, a side width
    // of 76 and a gap of 16, the middle runs from 143.5 to 231.5, the left head starts at 51.5 and
    // the right one ends at 323.5, which leaves 51.5 on both sides.
    const QRectF middle((width - middleWidth) / 2, mainTitleView_->frame().bottom() + kWormGap,
                        middleWidth,
                        TeamReadBookWormUserHeadView::teamReadBookWormUserHeadViewBigHeight());
    middleUserView_->setFrame(middle);
    const double sideTop = middle.top() + kWormSideDrop;
    const double sideHeight =
        TeamReadBookWormUserHeadView::teamReadBookWormUserHeadViewSmallHeight();
    leftUserView_->setFrame(
        QRectF(middle.left() - sideGap - sideWidth, sideTop, sideWidth, sideHeight));
    rightUserView_->setFrame(QRectF(middle.right() + sideGap, sideTop, sideWidth, sideHeight));

    const double rowHeight = TeamReadBookWormRankView::teamReadBookWormRankViewHeight();
    // Equals the width given to the rows in the constructor when the content view is as wide as
    // the page, for instance 375 - 48 = 327.
    const double rowWidth = std::max(0.0, width - 2 * kWormRankInset);
    const QRectF top(kWormRankInset, middle.bottom() + kWormGap, rowWidth, rowHeight);
    topRankView_->setFrame(top);
    const QRectF bottom(kWormRankInset, top.bottom() + kWormGap, rowWidth, rowHeight);
    bottomRankView_->setFrame(bottom);
    const QSizeF button = TeamLookMoreButton::kSize;
    lookMoreBtn_->setFrame(
        QRectF(QPointF((width - button.width()) / 2, bottom.bottom() + kWormButtonGap), button));
}
