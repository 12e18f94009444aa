/*
 * Builds a fixed-height header and lays it out by hand from one set of sizes per device kind. The
 * constructor creates the subviews once, in the reader's colours of that moment;
 * updateCurrentAudioTrack then swaps the texts and lays out again, since the title's height moves
 * what is below it. After construction, times, progress and the button's state are left to the
 * owner, who writes them through the accessors.
 */
#include "controller/bookshelf/read/audioplay/AudioControlSectionView.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "controller/bookshelf/read/audioplay/BookAudioTrack.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ProgressView.h"
#include "ui/SingleLine.h"

#include <QtGui/QPainter>

#include <cmath>

namespace {

constexpr char kPlayImage[] = "Reader_Btn_Play";
constexpr char kPauseImage[] = "Reader_Btn_Pause";
constexpr char kHeaderZeroTime[] = "00:00";
constexpr qreal kHeaderPlaySide = 60;
constexpr qreal kHeaderProgressHeight = 2;

// Filled by position in headerSizes, so the order of the fields matters. timeTop counts from the
// top of the author label's frame, not from the header's.
struct HeaderMetrics {
    qreal height;
    qreal margin;
    qreal top;
    qreal titleSize;
    qreal gap;
    qreal authorSize;
    qreal timeSize;
    qreal timeWidth;
    qreal timeTop;
};

HeaderMetrics headerSizes() {
    return platform::DeviceProfile::current().isPad()
               ? HeaderMetrics{212, 48, 48, 18, 8, 14, 12, 48, 14 + 16}
               : HeaderMetrics{120, 16, 14, 16, 4, 12, 10, 40, 12 + 14};
}

QColor headerColor(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

platform::Label* headerTimeLabel(qreal size, platform::TextAlignment alignment) {
    auto* label = new platform::Label();
    label->setFont(platform::systemFont(size));
    label->setTextColor(headerColor(ReaderManager::ReaderColorKeyText));
    label->setTextAlignment(alignment);
    label->setText(QString::fromLatin1(kHeaderZeroTime));
    return label;
}

} // namespace

qreal AudioControlSectionView::sectionViewHeight() {
    return headerSizes().height;
}

AudioControlSectionView::AudioControlSectionView(const QRectF& frame)
    : platform::View(frame) {
    const HeaderMetrics m = headerSizes();
    setClipsToBounds(true);
    setBackgroundColor(headerColor(ReaderManager::ReaderColorKeyFill));
    titleLbl_ = new platform::Label();
    titleLbl_->setFont(platform::systemFont(m.titleSize));
    titleLbl_->setTextAlignment(platform::TextAlignment::Center);
    titleLbl_->setNumberOfLines(0);
    titleLbl_->setTextColor(headerColor(ReaderManager::ReaderColorKeyText));
    addSubview(titleLbl_);
    authorLbl_ = new platform::Label();
    authorLbl_->setFont(platform::systemFont(m.authorSize));
    authorLbl_->setTextAlignment(platform::TextAlignment::Center);
    authorLbl_->setTextColor(headerColor(ReaderManager::ReaderColorKeySecondaryText));
    addSubview(authorLbl_);
    playedTimeLbl_ = headerTimeLabel(m.timeSize, platform::TextAlignment::Left);
    addSubview(playedTimeLbl_);
    totalTimeLbl_ = headerTimeLabel(m.timeSize, platform::TextAlignment::Right);
    addSubview(totalTimeLbl_);
    progressView_ = new platform::ProgressView();
    progressView_->setProgressTintColor(headerColor(ReaderManager::ReaderColorKeyAccent));
    progressView_->setTrackTintColor(headerColor(ReaderManager::ReaderColorKeyDisabled));
    addSubview(progressView_);
    // The selected state carries the pause image, so the owner switches the picture with
    // setSelected alone.
    playBtn_ = new platform::Button(platform::Button::Type::Custom);
    playBtn_->setImage(ReaderManager::imageNamed(QString::fromLatin1(kPlayImage),
                                                 ReaderManager::ReaderColorKeyText),
                       platform::Control::StateNormal);
    playBtn_->setImage(ReaderManager::imageNamed(QString::fromLatin1(kPauseImage),
                                                 ReaderManager::ReaderColorKeyText),
                       platform::Control::StateSelected);
    addSubview(playBtn_);
    layoutSubviews();
}

void AudioControlSectionView::updateCurrentAudioTrack(
    const std::shared_ptr<BookAudioTrack>& track) {
    // Tracks are the same when their IDs match, so frequent calls for one track cost no layout.
    // Null never matches: passing it clears both texts.
    if (track && audioTrack_ && track->trackID() == audioTrack_->trackID()) {
        return;
    }
    audioTrack_ = track;
    titleLbl_->setText(track ? track->trackTitle() : QString());
    authorLbl_->setText(track ? track->trackDesc() : QString());
    layoutSubviews();
}

void AudioControlSectionView::layoutSubviews() {
    const HeaderMetrics m = headerSizes();
    const QSizeF size = bounds().size();
    const qreal width = size.width() - 2 * m.margin;
    // A height of 1e6 is in effect no limit, so this is the full height of the title wrapped to
    // the width.
    const qreal fitted = titleLbl_->sizeThatFits(QSizeF(width, 1e6)).height();
    const qreal lineHeight = platform::fontLineHeight(titleLbl_->font());
    // A title of several lines pulls the block up by about a quarter of its extra height. With
    // m.top 14, a line height of 20 and a fitted height of 40, k is round(10) / 2 = 5 and top is
    // 9; a single line gives k = 0. The clamp keeps top from going negative.
    const qreal k = std::round((fitted - lineHeight) / 2) / 2;
    const qreal top = std::max(m.top - k, 0.0);
    const qreal margin = ChineseTextMargin::zhTextMargin(titleLbl_->font());
    titleLbl_->setFrame(QRectF(m.margin, top - margin, width, fitted));
    // The text margin comes off at the lower end too: with top 14, fitted 20, margin 2 and gap 4,
    // the title's frame spans 12 to 32 and the author starts at 34.
    const qreal authorTop = titleLbl_->frame().bottom() - margin + m.gap;
    SingleLine::setVisualFrame(*authorLbl_, QRectF(m.margin, authorTop, width,
                                                   platform::fontLineHeight(authorLbl_->font())));
    const qreal timeTop = authorLbl_->frame().top() + m.timeTop;
    const qreal timeHeight = platform::fontLineHeight(playedTimeLbl_->font());
    playedTimeLbl_->setFrame(QRectF(m.margin, timeTop, m.timeWidth, timeHeight));
    totalTimeLbl_->setFrame(
        QRectF(size.width() - m.margin - m.timeWidth, timeTop, m.timeWidth, timeHeight));
    // The bar fills the room between the two time labels: margin 16 and time width 40 put its edge
    // at 56, so a header 320 wide leaves it 208.
    const qreal edge = playedTimeLbl_->frame().right();
    progressView_->setFrame(QRectF(edge, timeTop + timeHeight / 2 - 1 - kHeaderProgressHeight / 2,
                                   size.width() - 2 * edge, kHeaderProgressHeight));
    // Measured up from the bottom with the adjusted top: at height 120 and top 14 the button
    // starts at 120 - 14 - 16 - 30 = 60.
    playBtn_->setFrame(QRectF((size.width() - kHeaderPlaySide) / 2,
                              size.height() - top - 16 - kHeaderPlaySide / 2, kHeaderPlaySide,
                              kHeaderPlaySide));
}

void AudioControlSectionView::draw(QPainter& painter, const QRectF& rect) {
    painter.fillRect(rect, backgroundColor());
    painter.setPen(QPen(headerColor(ReaderManager::ReaderColorKeySeparator), 1));
    // A pen 1 wide is centred on its path, so at height 120 the line covers 119 to 120 and stays
    // inside the clipped bounds.
    const qreal y = bounds().height() - 0.5;
    painter.drawLine(QPointF(0, y), QPointF(bounds().width(), y));
}
