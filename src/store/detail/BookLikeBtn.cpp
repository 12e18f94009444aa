/*
 * Builds a button from a thin left line, a heart image and a caption, then recolours heart and
 * caption together whenever the liked state or the theme changes. Both triggers end in
 * chageFavImageState, which reads the stored flag.
 */
#include "src/store/detail/BookLikeBtn.h"

#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Image.h"

BookLikeBtn::BookLikeBtn(const QRectF& frame)
    : platform::Button(platform::Button::Type::Custom, frame) {
    const double w = frame.width();
    const double h = frame.height();
    setBackgroundColor(Qt::transparent);

    auto* line = new platform::View(QRectF(0.5, 0, 0.5, h));
    line->setBackgroundColor(ListCellStyle::lineGrey());
    addSubview(line);
    btnLineView_ = line;

    // The layout is in thirds: in a 60 by 60 frame the heart is a 20-point square at x 20, and the
    // caption fills the bottom 20 points.
    auto* heart = new platform::ImageView(QRectF(w / 3, 0, w / 3, w / 3));
    heart->setImage(platform::Image::named(QString::fromLatin1(kUnwishedImageName)));
    addSubview(heart);
    favImage_ = heart;

    auto* label = new platform::Label(QRectF(w * 0.25, 2 * h / 3, w * 0.5, h / 3));
    label->setText(QString::fromUtf8(kTitle));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(ListCellStyle::lightGrey());
    label->setFont(platform::systemFont(QEBConstants::labelFontSize()));
    addSubview(label);
    btnLabel_ = label;

    // Registered last because the closure uses the heart and caption, which must exist by then.
    QEBThemeColor::qeb_updateColorWithBlock<BookLikeBtn>(
        this, [](BookLikeBtn* button) { button->chageFavImageState(); });
}

void BookLikeBtn::setIsLike(bool isLike) {
    if (isLike == isLike_) {
        return;
    }
    isLike_ = isLike;
    chageFavImageState();
}

void BookLikeBtn::chageFavImageState() {
    ++looksApplied_;
    if (isLike_) {
        // The theme colour is read afresh on each call, so a liked heart picks up a changed theme.
        const QColor theme = QEBConstants::themeMainColor();
        favImage_->setImage(
            platform::Image::named(QString::fromLatin1(kWishedImageName)).tinted(theme));
        btnLabel_->setTextColor(theme);
    } else {
        favImage_->setImage(platform::Image::named(QString::fromLatin1(kUnwishedImageName)));
        btnLabel_->setTextColor(ListCellStyle::lightGrey());
    }
}
