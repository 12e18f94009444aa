/*
 * Gives a list row the reader's colours when it is made and puts the title colour back at each
 * reuse.
 */
#include "reader-tools/ReaderListCell.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "reader-tools/ReaderCellColors.h"

ReaderListCell::ReaderListCell(CellStyle style, const QString& reuseIdentifier)
    : RXSimpleListCell(style, reuseIdentifier) {
    ReaderCellColors::colourRow(*this, true);
    // Read after colourRow has set it, so a title recoloured for one use does not carry over to
    // the next.
    titleColor_ = textLabel()->textColor();
    if (auto* arrow = qobject_cast<platform::ImageView*>(accessoryView())) {
        arrow->setImage(ReaderCellColors::tintedImage(kArrowImageName,
                                                      ReaderManager::ReaderColorKeySecondaryText));
        arrow->sizeToFit();
    }
}

void ReaderListCell::prepareForReuse() {
    RXSimpleListCell::prepareForReuse();
    textLabel()->setTextColor(titleColor_);
}
