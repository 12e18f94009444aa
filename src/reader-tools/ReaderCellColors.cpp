/*
 * Looks up the reader's colours and sizes for list rows. Colours are read at the time of the call,
 * so a row or picture made earlier does not follow a later theme change until it is coloured
 * again.
 */
#include "reader-tools/ReaderCellColors.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "ui/CustomSeperatorBgView.h"
#include "ui/CustomSeperatorLineCell.h"
#include "ui/Tint.h"

QColor ReaderCellColors::color(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

void ReaderCellColors::colourRow(CustomSeperatorLineCell& cell, bool selectedWash) {
    cell.setBgColor(color(ReaderManager::ReaderColorKeyBackground));
    // Without the wash, the cell's selected fill is left as it was.
    if (selectedWash) {
        QColor wash = color(ReaderManager::ReaderColorKeyText);
        wash.setAlphaF(kSelectedWashAlpha);
        cell.setSelectedBgColor(wash);
    }
    // A cell may have no background view; it then gets the other colours but no separator colour.
    if (CustomSeperatorBgView* background = cell.bgView()) {
        background->setSeperatorColor(color(ReaderManager::ReaderColorKeySeparator));
    }
    cell.textLabel()->setTextColor(color(ReaderManager::ReaderColorKeyText));
}

platform::Image ReaderCellColors::tintedImage(const char* name, qint64 key) {
    const platform::Image picture = platform::Image::named(QString::fromLatin1(name));
    // A missing picture is returned as it is, so the tinting step never receives a null one.
    return picture.isNull() ? picture : Tint::imageWithTintColor(picture, color(key));
}

qreal ReaderCellColors::sideInset() {
    return platform::DeviceProfile::current().isPad() ? 24 : 16;
}

qreal ReaderCellColors::titleFontSize() {
    return platform::DeviceProfile::current().isPad() ? 18 : 16;
}
