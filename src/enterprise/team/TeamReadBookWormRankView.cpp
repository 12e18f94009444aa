/*
 * Builds one ranking row and draws its reading bar. An entry sets the texts and the avatar, asks
 * for a layout and then draws the bar at once, without waiting for that layout. The bar is
 * therefore sized from the stored row width, while the track under it is sized from the real
 * bounds; the two match only when both widths are equal. Width and colours are read at the moment
 * of drawing, so later setter calls leave an existing bar as it is.
 */
#include "src/enterprise/team/TeamReadBookWormRankView.h"

#include "src/enterprise/team/TeamReadBookWormEntry.h"
#include "src/ui/QVChartData.h"

#include "platform/views/Image.h"

#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRankAvatar = 50;
constexpr double kRankAvatarGap = 20;
constexpr double kRankNickNameTop = 10;
constexpr double kRankNickNameHeight = 14;
constexpr double kRankReadTimeGap = 10;
constexpr double kRankReadTimeHeight = 10;
constexpr double kRankRankingTop = 20;
const QSizeF kRankRanking(20, 30);
constexpr double kRankRankingGap = 25;
constexpr double kRankTrackGap = 10;
constexpr double kRankTrackHeight = 10;
constexpr double kRankAnimationSeconds = 1;

const QColor kRankNickNameColor(34, 34, 34);
const QColor kRankReadTimeColor(165, 165, 165);
const QColor kRankRankingColor(204, 204, 204);
const QColor kRankTrackColor(238, 238, 238);

platform::Label* rankLabel(double fontSize, const QColor& color,
                           platform::TextAlignment alignment) {
    auto* made = new platform::Label();
    made->setBackgroundColor(Qt::transparent);
    made->setFont(platform::systemFont(fontSize));
    made->setTextColor(color);
    made->setTextAlignment(alignment);
    return made;
}

} // namespace

TeamReadBookWormRankView::TeamReadBookWormRankView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(Qt::transparent);
    auto* head = new WebImageButton(QRectF(0, 0, kRankAvatar, kRankAvatar));
    head->setBackgroundColor(Qt::transparent);
    // Half the side as radius, 25 of 50, makes the avatar a circle; the clipping below cuts the
    // picture to it.
    head->imgView()->setCornerRadius(kRankAvatar / 2);
    head->imgView()->setClipsToBounds(true);
    addSubview(head);
    headView_ = head;
    nickNameLab_ = rankLabel(14, kRankNickNameColor, platform::TextAlignment::Left);
    addSubview(nickNameLab_);
    readTimeLab_ = rankLabel(10, kRankReadTimeColor, platform::TextAlignment::Right);
    addSubview(readTimeLab_);
    rankingLab_ = rankLabel(30, kRankRankingColor, platform::TextAlignment::Right);
    addSubview(rankingLab_);
    auto* track = new platform::View();
    track->setBackgroundColor(kRankTrackColor);
    addSubview(track);
    percentageView_ = track;
}

TeamReadBookWormRankView::~TeamReadBookWormRankView() = default;

void TeamReadBookWormRankView::updateHeadViewInfo(const QVariantMap& dictionary) {
    const TeamReadBookWormEntry entry = TeamReadBookWormEntry::fromDictionary(dictionary);
    rankingLab_->setText(entry.ranking);
    nickNameLab_->setText(entry.nickName);
    readTimeLab_->setText(TeamReadBookWormEntry::readTimeText(entry.readTime));
    headView_->imgView()->setImage(platform::Image::named(entry.imageName));
    // The nick name and read time boxes are as wide as their texts, so new texts need a new
    // layout.
    setNeedsLayout();
    strokeChartWithReadTime(double(entry.readTime));
}

// The fixed parts come to 50 + 20 + 25 + 20 = 115, so a row width of 300 leaves 185, and the
// initial width of 0 gives 0. layoutSubviews() derives the same length from its frames, so a
// changed gap must reach both.
double TeamReadBookWormRankView::trackWidth() const {
    // Avatar, the gap after it, the gap before the place number and the number's width.
    return std::max(0.0, rankViewWidth_ - kRankAvatar - kRankAvatarGap - kRankRankingGap -
                             kRankRanking.width());
}

void TeamReadBookWormRankView::strokeChartWithReadTime(double hours) {
    // Negative hours give a bar of no length, as do NaN and infinity. 42 hours give 0.25, a line
    // of 46.25 on a track of 185.
    const double share = std::isfinite(hours) ? std::clamp(hours / kWeekHours, 0.0, 1.0) : 0.0;
    // The bar is a single thick line: centred at y 5 with a width of 10, it covers the track's
    // whole height.
    const double half = kRankTrackHeight / 2;
    auto* bar = new platform::ShapeLayer(QRectF(0, 0, trackWidth(), kRankTrackHeight));
    QPainterPath path;
    path.moveTo(0, half);
    path.lineTo(share * trackWidth(), half);
    bar->setPath(path);
    bar->setLineWidth(kRankTrackHeight);
    bar->setStrokeColor(strokeColor_);
    bar->setFillColor(fillColor_);
    bar->setStrokeEnd(0);
    percentageView_->addSubview(bar);
    bar->addAnimation(pathAnimation(), QString::fromLatin1(kAnimationKey));
    // The bar starts from 0 for the animation and is left at 1 here, the value it has to rest at
    // once it has grown.
    bar->setStrokeEnd(1);
    barLayer_ = bar;
}

const platform::LayerAnimation& TeamReadBookWormRankView::pathAnimation() {
    if (!pathAnimation_) {
        pathAnimation_ = QVChartData::strokeEndAnimation(kRankAnimationSeconds);
    }
    return *pathAnimation_;
}

void TeamReadBookWormRankView::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF b = bounds();
    headView_->setFrame(QRectF(0, 0, kRankAvatar, kRankAvatar));
    // The name is measured first, because the read time starts 10 points after its right edge and
    // shares its bottom at 24.
    nickNameLab_->sizeToFit();
    const QRectF nickName(kRankAvatar + kRankAvatarGap, kRankNickNameTop,
                          nickNameLab_->frame().width(), kRankNickNameHeight);
    nickNameLab_->setFrame(nickName);
    readTimeLab_->sizeToFit();
    readTimeLab_->setFrame(QRectF(nickName.right() + kRankReadTimeGap,
                                  nickName.bottom() - kRankReadTimeHeight,
                                  readTimeLab_->frame().width(), kRankReadTimeHeight));
    const QRectF ranking(QPointF(b.width() - kRankRanking.width(), kRankRankingTop), kRankRanking);
    rankingLab_->setFrame(ranking);
    // In a row 300 wide the track runs from 70 to 255, which is 25 short of the place number at
    // 280.
    percentageView_->setFrame(QRectF(
        nickName.left(), nickName.bottom() + kRankTrackGap,
        std::max(0.0, ranking.left() - kRankRankingGap - nickName.left()), kRankTrackHeight));
}
