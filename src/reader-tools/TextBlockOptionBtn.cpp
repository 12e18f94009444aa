/*
 * Makes a layout option button that takes its selection from ReaderManager at construction and
 * derives its tint from that selection. Both setSelected and the constructor go through
 * setTintColor, which looks up the colour itself, so the selection state has to be settled before
 * it is called.
 */
#include "reader-tools/TextBlockOptionBtn.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "ui/SingleLine.h"

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// From the button's top to the middle of its picture.
qreal pictureCenterY() {
    return isPad() ? 32 : 24;
}

} // namespace

QSizeF TextBlockOptionBtn::fittingSize() {
    return isPad() ? QSizeF(48, 40 + 12 + 32) : QSizeF(48, 36 + 10 + 16);
}

TextBlockOptionBtn::TextBlockOptionBtn(const QString& title, const platform::Image& image,
                                       qint64 tbType)
    : ReadOptionBtn(QRectF(QPointF(0, 0), fittingSize()), title, image)
    , tbType_(tbType) {
    if (tbType_ == ReaderManager::sharedManager().textBlockType()) {
        setSelected(true);
    } else {
        // setSelected(false) would return early on a button not yet selected, so the text colour
        // is applied directly here.
        setTintColor(QColor());
    }
    setNeedsLayout();
}

void TextBlockOptionBtn::setSelected(bool selected) {
    if (selected == isSelected()) {
        return;
    }
    ReadOptionBtn::setSelected(selected);
    // Must follow the base call, because setTintColor reads isSelected(). The empty colour is just
    // a placeholder argument.
    setTintColor(QColor());
}

void TextBlockOptionBtn::setTintColor(const QColor&) {
    ReadOptionBtn::setTintColor(ReaderManager::sharedManager().colorWithKey(
        isSelected() ? ReaderManager::ReaderColorKeyAccent : ReaderManager::ReaderColorKeyText));
}

void TextBlockOptionBtn::layoutSubviews() {
    ReadOptionBtn::layoutSubviews();
    const qreal width = bounds().width();
    platform::ImageView* picture = imgView();
    qreal titleTop = 0;
    if (picture) {
        picture->setCenter(QPointF(width / 2, pictureCenterY()));
        // The name hangs from the picture's real bottom: a 36 point picture centred at 24 ends at
        // 42. Without a picture it starts at titleGap().
        titleTop = picture->frame().bottom();
    }
    if (platform::Label* title = label()) {
        SingleLine::setVisualFrame(*title, QRectF(0, titleTop + titleGap(), width, 0));
    }
}
