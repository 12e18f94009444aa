#include "reader-tools/RDownloadBtn.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "reader-tools/ReaderCellColors.h"

RDownloadBtn::RDownloadBtn(Type type, const QRectF& frame)
    : DownloadBtn(type, frame) {
    // The base tinted the button with its own scheme while it was being made.
    applySchemeColor();
}

std::map<int, QColor> RDownloadBtn::colorScheme() const {
    return {{0, ReaderCellColors::color(ReaderManager::ReaderColorKeyAccent)},
            {1, ReaderCellColors::color(ReaderManager::ReaderColorKeyText)},
            {2, ReaderCellColors::color(ReaderManager::ReaderColorKeyDisabled)}};
}
