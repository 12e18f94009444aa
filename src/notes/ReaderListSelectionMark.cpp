#include "notes/ReaderListSelectionMark.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/views/ImageView.h"
#include "reader-tools/ReaderCellColors.h"
#include "ui/CustomDeleteConfirmCell.h"

void ReaderListSelectionMark::update(CustomDeleteConfirmCell& cell) {
    platform::ImageView* indicator = cell.editIndicator();
    if (!indicator) {
        return;
    }
    indicator->setImage(
        cell.isSelected()
            ? ReaderCellColors::tintedImage(kSelectedImageName, ReaderManager::ReaderColorKeyText)
            : ReaderCellColors::tintedImage(kUnselectedImageName,
                                            ReaderManager::ReaderColorKeyDisabled));
}
