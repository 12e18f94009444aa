/*
 * Seeds the toggle from the shared reader manager and writes back to it only when the value
 * changes, so building the button stores nothing.
 */
#include "reader-tools/UnSimplifiedModeBtn.h"

#include "controller/bookshelf/read/ReaderManager.h"

UnSimplifiedModeBtn::UnSimplifiedModeBtn(const QRectF& frame)
    : DuoStateButton(Type::Custom, frame)
    , isSimplified_(ReaderManager::sharedManager().isSimplifiedMode()) {
    setupOffStateImageOnStateImage(QString::fromLatin1(kSimplifiedImageName),
                                   QString::fromLatin1(kUnsimplifiedImageName));
    // Passing the value already held only sets the on/off picture; the setter returns before it
    // touches the reader.
    setIsSimplified(isSimplified_);
    addTarget(this, &UnSimplifiedModeBtn::ontapTextUnsimplifiedBtn, TouchUpInside);
}

void UnSimplifiedModeBtn::ontapTextUnsimplifiedBtn() {
    setIsSimplified(!isSimplified_);
}

void UnSimplifiedModeBtn::setIsSimplified(bool simplified) {
    // Runs ahead of the equality check because the constructor relies on it for an unchanged
    // value.
    setIsOnState(!simplified);
    if (simplified == isSimplified_) {
        return;
    }
    isSimplified_ = simplified;
    ReaderManager::sharedManager().setIsSimplifiedMode(simplified);
}
