/*
 * Keeps a marked flag and redraws the button's picture from it, tinting the named image with the
 * reader's current palette each time. Theme changes and state changes both end in setMarked.
 */
#include "notes/BookmarkBtn.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/views/ImageView.h"
#include "ui/Tint.h"

namespace {

platform::Image tinted(const char* name, qint64 colorKey) {
    const platform::Image image = platform::Image::named(QString::fromLatin1(name));
    // A missing picture is returned as it is, without tinting.
    if (image.isNull()) {
        return image;
    }
    return Tint::imageWithTintColor(image, ReaderManager::sharedManager().colorWithKey(colorKey));
}

} // namespace

platform::Image BookmarkBtn::markedImage() {
    return tinted(kMarkedImageName, ReaderManager::ReaderColorKeyAccent);
}

platform::Image BookmarkBtn::notMarkedImage() {
    return tinted(kNotMarkedImageName, ReaderManager::ReaderColorKeyText);
}

BookmarkBtn::BookmarkBtn(const QRectF& frame)
    : VNSimpleBtn(frame, notMarkedImage()) {}

// There is no early return for an unchanged state, because setTintColor relies on the repeated
// call to tint again.
void BookmarkBtn::setMarked(bool marked) {
    marked_ = marked;
    if (imgView()) {
        imgView()->setImage(marked ? markedImage() : notMarkedImage());
    }
}

void BookmarkBtn::setTintColor(const QColor& /*color*/) {
    setMarked(marked_);
}
