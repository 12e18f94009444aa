/*
 * Makes a list row in the reader's colours, its title background transparent so the row's fill
 * shows through.
 */
#include "reader-tools/ReaderBaseCell.h"

#include "platform/views/Label.h"
#include "reader-tools/ReaderCellColors.h"

ReaderBaseCell::ReaderBaseCell(CellStyle style, const QString& reuseIdentifier)
    : CustomDeleteConfirmCell(style, reuseIdentifier) {
    ReaderCellColors::colourRow(*this, true);
    textLabel()->setBackgroundColor(Qt::transparent);
}
