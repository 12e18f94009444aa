/*
 * Lays out a points header with the points line above the gift title on the left and the sign-in
 * button on the right. The constructor builds the views in order of dependency, as the gift title
 * is measured from the frames of the other two, then hands them to the base class through
 * setParts. Later changes reach them through the base's personScore() and giftTitle().
 */
#include "src/commerce/points/ScoreUserHeadViewForIpad.h"

#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Screen.h"

namespace {

constexpr qreal kPadHeaderLineGap = 10;
constexpr qreal kPadHeaderGiftTitleHeight = 14;

} // namespace

// On a screen 1024 wide this gives (1024 − 64) × 3 / 5 = 576.
qreal ScoreUserHeadViewForIpad::headerWidth() {
    return (platform::Screen::mainScreen().bounds().width() - kSideMargin) * 3 / 5;
}

ScoreUserHeadViewForIpad::ScoreUserHeadViewForIpad(const QRectF& frame)
    : ScoreHeadView(QRectF(frame.topLeft(), QSizeF(frame.width(), kHeight))) {
    const qreal width = frame.width();
    const qreal margin = QEBConstants::singleCellHorizontalMargin();
    const qreal left = margin + kInset;

    auto* points = new platform::Label(
        QRectF(left, kPointsTop, width - 4 * margin - kSignWidth, kPointsHeight));
    points->setTextAlignment(platform::TextAlignment::Left);
    points->setFont(platform::fontWithSize(QFont(QString::fromLatin1(kPointsFont)), 18));
    points->setTextColor(ListCellStyle::darkGrey());
    addSubview(points);

    auto* sign = new ImageLableBtn(
        QRectF(width - left - kSignWidth, points->frame().top(), kSignWidth, kSignHeight));
    addSubview(sign);

    const qreal signX = sign->frame().left();
    // Starts at 48 + 18 + 10 = 76 and ends one margin short of the sign-in button, so the two
    // never overlap.
    auto* gift = new platform::Label(QRectF(left, points->frame().bottom() + kPadHeaderLineGap,
                                            signX - left - margin, kPadHeaderGiftTitleHeight));
    gift->setTextAlignment(platform::TextAlignment::Left);
    gift->setFont(platform::systemFont(14));
    gift->setTextColor(ListCellStyle::lightGrey());
    gift->setBackgroundColor(Qt::transparent);
    addSubview(gift);
    setParts(points, gift, sign);
    sign->topImage()->setTintColor(QEBConstants::themeMainColor());
}

QFont ScoreUserHeadViewForIpad::totalFont() const {
    return platform::boldSystemFont(18);
}

// The points line's current top tells which state it is in, so a repeated call moves nothing:
// hiding takes it from 48 to 60, showing takes it from 60 back by 12 to 48.
void ScoreUserHeadViewForIpad::setHiddenGiftTitle(bool hidden) {
    giftTitle()->setHidden(hidden);
    QRectF points = personScore()->frame();
    if (hidden && points.top() == kPointsTop) {
        points.moveTop(kPointsTopAlone);
    } else if (!hidden && points.top() != kPointsTop) {
        points.moveTop(points.top() - (kPointsTopAlone - kPointsTop));
    }
    personScore()->setFrame(points);
}
