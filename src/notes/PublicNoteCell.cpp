/*
 * Adds a label to the note row that is visible only while the note is not shared. The constructor
 * installs it through setPublicIndicator, resetBookNote switches it for each note, and
 * layoutSubviews places it from the row's current width.
 */
#include "notes/PublicNoteCell.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookNoteItem.h"
#include "platform/core/DeviceProfile.h"
#include "reader-tools/ReaderCellColors.h"
#include "util/QEBConstants.h"

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

PublicNoteCell::PublicNoteCell(CellStyle style, const QString& reuseIdentifier)
    : EpubNoteCell(style, reuseIdentifier) {
    auto* indicator = new platform::Label();
    indicator->setText(QString::fromUtf8(kNotPublicText));
    indicator->setTextAlignment(platform::TextAlignment::Right);
    indicator->setTextColor(ReaderCellColors::color(ReaderManager::ReaderColorKeySecondaryText));
    indicator->setBackgroundColor(Qt::transparent);
    indicator->setFont(platform::systemFont(QEBConstants::timelineFontSize()));
    setPublicIndicator(indicator);
}

PublicNoteCell::~PublicNoteCell() = default;

// The mark lies over the row's corner and adds nothing to the height.
qreal PublicNoteCell::cellHeightWithBooknote(const BookNoteItem& note, qreal width) {
    return EpubNoteCell::cellHeightWithBooknote(note, width);
}

void PublicNoteCell::resetBookNote(const BookNoteItem& note) {
    EpubNoteCell::resetBookNote(note);
    if (publicIndicator_) {
        // Set in both directions, so a row reused for another note does not keep the previous
        // note's state.
        publicIndicator_->setHidden(note.allowedToShare());
    }
}

// Passing null removes the mark, and the other methods then skip it. A new label keeps its own
// hidden state until the next resetBookNote.
void PublicNoteCell::setPublicIndicator(platform::Label* indicator) {
    if (publicIndicator_ == indicator) {
        return;
    }
    if (publicIndicator_) {
        publicIndicator_->removeFromSuperview();
    }
    publicIndicator_ = indicator;
    if (indicator) {
        contentView()->addSubview(indicator);
        setNeedsLayout();
    }
}

void PublicNoteCell::layoutSubviews() {
    EpubNoteCell::layoutSubviews();
    if (!publicIndicator_) {
        return;
    }
    const bool pad = isPad();
    // On a phone row 320 wide the left edge is 320 - 116 = 204; with the width of 100 the mark
    // ends at 304, 16 from the edge. On a pad that gap is 124 - 100 = 24.
    publicIndicator_->setFrame(
        QRectF(QPointF(bounds().width() - (pad ? kPadRightOffset : kPhoneRightOffset),
                       pad ? kPadTop : kPhoneTop),
               kIndicatorSize));
}
