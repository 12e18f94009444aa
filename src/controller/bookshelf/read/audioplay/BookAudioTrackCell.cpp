/*
 * Lays out and colours the rows of the track list. One set of sizes, chosen by device, serves both
 * the row height and the label positions, so the two must change together. Colours come from the
 * reader's current palette each time setIsCurrentTrack runs, and subclasses alter only the resting
 * colours through applyRestingColors.
 */
#include "controller/bookshelf/read/audioplay/BookAudioTrackCell.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "controller/bookshelf/read/audioplay/BookAudioTrack.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"

namespace {

struct RowMetrics {
    qreal topMargin;
    qreal titleSize;
    qreal gap;
    qreal descSize;
    qreal sideMargin;
    qreal textInset;
};

// The text inset is twice the side margin in both sets, which leaves equal space left and right of
// the labels.
RowMetrics rowSizes() {
    return platform::DeviceProfile::current().isPad() ? RowMetrics{15, 18, 8, 14, 24, 48}
                                                      : RowMetrics{14, 16, 4, 12, 16, 32};
}

QColor rowColor(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

} // namespace

// The track plays no part, so all rows are equally high: 2 * (14 + 16 + 4 + 12) = 92 on a phone
// and 2 * (15 + 18 + 8 + 14) = 110 on a pad.
qreal BookAudioTrackCell::cellHeightForTrack(const BookAudioTrack&) {
    const RowMetrics m = rowSizes();
    return 2 * (m.topMargin + m.titleSize + m.gap + m.descSize);
}

BookAudioTrackCell::BookAudioTrackCell(qreal width, const QString& identifier, bool isNightMode)
    : CustomSeperatorLineCell(CellStyle::Default, identifier)
    , isNightMode_(isNightMode) {
    setFrame(QRectF(0, 0, width, frame().height()));
    const RowMetrics m = rowSizes();
    titleLbl_ = new platform::Label();
    titleLbl_->setFont(platform::systemFont(m.titleSize));
    contentView()->addSubview(titleLbl_);
    descLbl_ = new platform::Label();
    descLbl_->setFont(platform::systemFont(m.descSize));
    contentView()->addSubview(descLbl_);
    setSelectionStyle(SelectionStyle::None);
    setShouldDrawSeperatorLine(true);
    // Needs both labels to exist, since it colours them.
    setIsCurrentTrack(false);
}

void BookAudioTrackCell::showTrack(const BookAudioTrack& track) {
    titleLbl_->setText(track.trackTitle());
    descLbl_->setText(track.trackDesc());
    // The title's position depends on whether there is a description, so new text needs a new
    // layout, above all when a row is reused.
    setNeedsLayout();
}

void BookAudioTrackCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    const RowMetrics m = rowSizes();
    const QSizeF size = bounds().size();
    const qreal textWidth = size.width() - m.textInset;
    const qreal titleHeight = platform::fontLineHeight(titleLbl_->font());
    // Without a description the title is centred in the row. With one, on a phone, the title
    // starts at 14 and the description at 14 + 16 + 4 = 34.
    if (descLbl_->text().isEmpty()) {
        titleLbl_->setFrame(
            QRectF(m.sideMargin, (size.height() - titleHeight) / 2, textWidth, titleHeight));
    } else {
        titleLbl_->setFrame(QRectF(m.sideMargin, m.topMargin, textWidth, titleHeight));
    }
    descLbl_->setFrame(QRectF(m.sideMargin, m.topMargin + m.titleSize + m.gap, textWidth,
                              platform::fontLineHeight(descLbl_->font())));
}

// Only records the values; the row's look changes through setIsCurrentTrack.
void BookAudioTrackCell::updateTrackPlayingInfo(const QString& trackID, bool isNowPlaying) {
    trackID_ = trackID;
    isNowPlaying_ = isNowPlaying;
}

void BookAudioTrackCell::setIsCurrentTrack(bool isCurrent) {
    isCurrentTrack_ = isCurrent;
    // The current row swaps its colours: accent behind, background colour for the text. This holds
    // for the subclasses too, as applyRestingColors is called only in the other branch.
    if (isCurrent) {
        setBackgroundColor(rowColor(ReaderManager::ReaderColorKeyAccent));
        titleLbl_->setTextColor(rowColor(ReaderManager::ReaderColorKeyBackground));
        descLbl_->setTextColor(rowColor(ReaderManager::ReaderColorKeyBackground));
    } else {
        setBackgroundColor(rowColor(ReaderManager::ReaderColorKeyBackground));
        applyRestingColors();
    }
    setNeedsDisplay();
}

void BookAudioTrackCell::applyRestingColors() {
    titleLbl_->setTextColor(rowColor(ReaderManager::ReaderColorKeyText));
    descLbl_->setTextColor(rowColor(ReaderManager::ReaderColorKeySecondaryText));
}

void BookAdioTrackNeedDownloadCell::applyRestingColors() {
    titleLbl()->setTextColor(rowColor(ReaderManager::ReaderColorKeySecondaryText));
    descLbl()->setTextColor(rowColor(ReaderManager::ReaderColorKeySecondaryText));
}
