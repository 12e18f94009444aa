#include "ui/ErrorView.h"

#include "platform/views/ImageView.h"
#include "ui/ListCellStyle.h"

bool ErrorViewDelegate::onErrorViewWillReload(ErrorView*) {
    return false;
}

ErrorView::ErrorView(const QRectF& frame)
    : ResultSectionView(frame) {
    setImage(platform::Image::named(QString::fromLatin1(kImageName)));
    setRedBtnTitle(QString::fromUtf8(kReloadTitle), this, &ErrorView::onTapReloadBtn);
    // Grey until the next edition switch repaints it in the theme colour.
    redBtn()->setTintColor(ListCellStyle::lightGrey());
    setBackgroundColor(ListCellStyle::pageGrey());
}

void ErrorView::setErrorDesc(const QString& text) {
    setLittleTitle(text);
    redBtn()->setEnabled(true);
    redBtn()->setHidden(false);
}

void ErrorView::onTapReloadBtn(platform::Button* button) {
    ErrorViewDelegate* delegate = delegate_.get();
    if (!delegate || !button) {
        return;
    }
    // A second tap must not start a second load.
    button->setEnabled(false);
    if (!delegate->onErrorViewWillReload(this)) {
        button->setEnabled(true);
    }
}
