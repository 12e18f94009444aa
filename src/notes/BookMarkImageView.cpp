/*
 * Wraps a tintable ribbon picture in an image view; picture and colour are refreshed apart, by
 * updateBookMarkImg and by the theme block.
 */
#include "notes/BookMarkImageView.h"

#include "ui/QEBThemeColor.h"
#include "util/QEBConstants.h"

platform::Image BookMarkImageView::bookMarkImg() {
    return platform::Image::named(QString::fromLatin1(kBookMarkImageName))
        .withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
}

BookMarkImageView::BookMarkImageView()
    : ImageView(bookMarkImg()) {
    setUserInteractionEnabled(false);
    // The view arrives as the block's argument, so the block captures no pointer of its own.
    QEBThemeColor::qeb_updateColorWithBlock<BookMarkImageView>(
        this, [](BookMarkImageView* view) { view->setTintColor(QEBConstants::themeMainColor()); });
}

void BookMarkImageView::updateBookMarkImg() {
    setImage(bookMarkImg());
}
