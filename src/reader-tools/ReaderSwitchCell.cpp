/*
 * Colours the row once in the constructor and keeps the resulting title colour, which reuse puts
 * back.
 */
#include "reader-tools/ReaderSwitchCell.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/views/Label.h"
#include "platform/views/Switch.h"
#include "reader-tools/ReaderCellColors.h"

ReaderSwitchCell::ReaderSwitchCell(CellStyle style, const QString& reuseIdentifier)
    : RXSimpleSwitchCell(style, reuseIdentifier) {
    ReaderCellColors::colourRow(*this, false);
    // Must be read after the row is coloured, or reuse would restore the earlier colour.
    titleColor_ = textLabel()->textColor();
    swBtn()->setOnTintColor(ReaderCellColors::color(ReaderManager::ReaderColorKeyAccent));
}

void ReaderSwitchCell::prepareForReuse() {
    RXSimpleSwitchCell::prepareForReuse();
    textLabel()->setTextColor(titleColor_);
}
