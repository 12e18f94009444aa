#include "notes/BookMarkImageView.h"

#include "app/QEBConstants.h"
#include "ui/QEBThemeColor.h"

platform::Image BookMarkImageView::bookMarkImg() {
    return platform::Image::named(QString::fromLatin1(kBookMarkImageName))
        .withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
}

BookMarkImageView::BookMarkImageView()
    : ImageView(bookMarkImg()) {
    setUserInteractionEnabled(false);
    QEBThemeColor::qeb_updateColorWithBlock<BookMarkImageView>(
        this, [](BookMarkImageView* view) { view->setTintColor(QEBConstants::themeMainColor()); });
}

void BookMarkImageView::updateBookMarkImg() {
    setImage(bookMarkImg());
}
