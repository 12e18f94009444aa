/*
 * Adds a spinner to the common track row and shows both text lines in the secondary colour. Text,
 * height and the current-track fill come from BookAudioTrackCell. The spinner is not started here;
 * whoever shows the row does that through loadingView.
 */
#include "controller/bookshelf/read/audioplay/BookAudioDownloadingCell.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Label.h"
#include "util/QEBConstants.h"

#include <cmath>

BookAudioDownloadingCell::BookAudioDownloadingCell(qreal width, const QString& identifier,
                                                   bool isNightMode)
    : BookAudioTrackCell(width, identifier, isNightMode) {
    using Style = platform::ActivityIndicator::Style;
    loadingView_ = new platform::ActivityIndicator(isNightMode ? Style::White : Style::Gray);
    loadingView_->setHidesWhenStopped(true);
    contentView()->addSubview(loadingView_);
    // The base constructor has already coloured the labels, but a virtual call made there reaches
    // only the base version. Repeating it here gives the title its secondary colour from the
    // start.
    applyRestingColors();
}

void BookAudioDownloadingCell::layoutSubviews() {
    // The base places the labels first; the spinner then goes at the right margin, centred
    // vertically and rounded down to a whole coordinate.
    BookAudioTrackCell::layoutSubviews();
    const QSizeF size = bounds().size();
    const QSizeF spinner = loadingView_->frame().size();
    loadingView_->setFrame(QRectF(
        size.width() - QEBConstants::cellHorizontalMargin() - spinner.width(),
        std::floor((size.height() - spinner.height()) / 2), spinner.width(), spinner.height()));
}

void BookAudioDownloadingCell::applyRestingColors() {
    const QColor secondary =
        ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeySecondaryText);
    titleLbl()->setTextColor(secondary);
    descLbl()->setTextColor(secondary);
}
