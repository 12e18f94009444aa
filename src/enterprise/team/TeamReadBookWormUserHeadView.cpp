/*
 * Builds and lays out one podium head in one of two sizes. The constructor's flag picks a table of
 * measures, read once to create the subviews and again on each layout, so a head keeps its size
 * for life. Ribbon, place text, nick name and read time are stacked down from the avatar's bottom
 * edge and centred in the view's width. A new entry changes texts and picture but moves nothing.
 */
#include "src/enterprise/team/TeamReadBookWormUserHeadView.h"

#include "src/enterprise/team/TeamReadBookWormEntry.h"

#include "platform/views/Image.h"

namespace {

const QColor kHeadNickNameColor(34, 34, 34);
const QColor kHeadReadTimeColor(165, 165, 165);

// The sizes of one head: avatar, ribbon and place text; the big head has the crown above.
struct HeadLook {
    double avatarTop;
    double avatar;
    double ribbonOverlap; // how far the ribbon reaches up into the avatar
    QSizeF ribbon;
    // How far above the avatar's bottom edge the place text starts; it is less than ribbonOverlap,
    // so the text begins inside the ribbon.
    double rankingOverlap;
    QSizeF ranking;
    double rankingFont;
};

// From top to bottom: avatar 7.5 to 87.5, ribbon 79.5 to 99.5, place text 86.5 to 96.5, nick name
// 106.5 to 119.5, read time 124.5 to 135.5. That has to stay within the big height of 138.5.
const HeadLook kHeadBig{7.5, 80, 8, {80, 20}, 1, {62, 10}, 10};
// Here the avatar ends at 60, the ribbon spans 53 to 67, the place text 57 to 65, and the read
// time ends at 104 of the small height of 106.
const HeadLook kHeadSmall{0, 60, 7, {55, 14}, 3, {38, 8}, 8};
constexpr double kHeadCrownLeft = 9.3;
const QSizeF kHeadCrown(18, 15);
constexpr double kHeadNickNameGap = 10;
constexpr double kHeadNickNameHeight = 13;
constexpr double kHeadReadTimeGap = 5;
constexpr double kHeadReadTimeHeight = 11;

platform::Label* headCentredLabel(double fontSize, const QColor& color) {
    auto* label = new platform::Label();
    label->setBackgroundColor(Qt::transparent);
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(platform::TextAlignment::Center);
    return label;
}

platform::ImageView* headImageView(const char* name) {
    auto* view = new platform::ImageView(platform::Image::named(QString::fromLatin1(name)));
    view->setBackgroundColor(Qt::transparent);
    return view;
}

} // namespace

TeamReadBookWormUserHeadView::TeamReadBookWormUserHeadView(const QRectF& frame, bool isShowTopImage)
    : platform::View(frame)
    , isShowTopImage_(isShowTopImage) {
    const HeadLook& look = isShowTopImage_ ? kHeadBig : kHeadSmall;
    setBackgroundColor(Qt::transparent);

    auto* head = new WebImageButton(QRectF(0, 0, look.avatar, look.avatar));
    head->setBackgroundColor(Qt::transparent);
    head->imgView()->setCornerRadius(look.avatar / 2);
    head->imgView()->setClipsToBounds(true);
    addSubview(head);
    headView_ = head;

    bottomImageView_ = headImageView(isShowTopImage_ ? kBigRibbonImageName : kRibbonImageName);
    addSubview(bottomImageView_);
    // For a small head topImageView_ stays null, which layoutSubviews() tests before placing the
    // crown.
    if (isShowTopImage_) {
        topImageView_ = headImageView(kCrownImageName);
        addSubview(topImageView_);
    }
    rankingLab_ = headCentredLabel(look.rankingFont, Qt::white);
    addSubview(rankingLab_);
    nickNameLab_ = headCentredLabel(13, kHeadNickNameColor);
    addSubview(nickNameLab_);
    readTimeLab_ = headCentredLabel(11, kHeadReadTimeColor);
    addSubview(readTimeLab_);
}

TeamReadBookWormUserHeadView::~TeamReadBookWormUserHeadView() = default;

// A text the entry lacks comes back empty and so clears the previous one. No layout is requested,
// because the label frames depend on the view's width and not on the texts.
void TeamReadBookWormUserHeadView::updateHeadViewInfo(const QVariantMap& dictionary) {
    const TeamReadBookWormEntry entry = TeamReadBookWormEntry::fromDictionary(dictionary);
    rankingLab_->setText(entry.ranking);
    nickNameLab_->setText(entry.nickName);
    readTimeLab_->setText(TeamReadBookWormEntry::readTimeText(entry.readTime));
    headView_->imgView()->setImage(platform::Image::named(entry.imageName));
}

void TeamReadBookWormUserHeadView::layoutSubviews() {
    platform::View::layoutSubviews();
    const HeadLook& look = isShowTopImage_ ? kHeadBig : kHeadSmall;
    const double width = bounds().width();
    // The big avatar starts 7.5 down, so half of the 15-point crown at the view's top edge stands
    // above it. In a view 100 wide the avatar's left is 10 and the crown's 19.3.
    const QRectF head((width - look.avatar) / 2, look.avatarTop, look.avatar, look.avatar);
    headView_->setFrame(head);
    if (topImageView_) {
        // The crown sits on the avatar's upper left.
        topImageView_->setFrame(QRectF(QPointF(head.left() + kHeadCrownLeft, 0), kHeadCrown));
    }
    bottomImageView_->setFrame(
        QRectF(QPointF((width - look.ribbon.width()) / 2, head.bottom() - look.ribbonOverlap),
               look.ribbon));
    const QRectF ranking(
        QPointF((width - look.ranking.width()) / 2, head.bottom() - look.rankingOverlap),
        look.ranking);
    rankingLab_->setFrame(ranking);
    const QRectF nickName(0, ranking.bottom() + kHeadNickNameGap, width, kHeadNickNameHeight);
    nickNameLab_->setFrame(nickName);
    readTimeLab_->setFrame(
        QRectF(0, nickName.bottom() + kHeadReadTimeGap, width, kHeadReadTimeHeight));
}
