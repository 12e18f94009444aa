/*
 * Colours a section button from the current reader theme and manages its hairline. setRow decides
 * whether the line is wanted; setupThemeColor creates it when first needed and recolours it on
 * later calls.
 */
#include "ui/ZMButton.h"

#include "ui/FlatUI.h"
#include "ui/ReaderThemeProvider.h"

namespace {

constexpr qreal kLineHeight = 0.5;
constexpr qreal kHighlightedAlpha = 0.1;

} // namespace

ZMButton::ZMButton(const QRectF& frame)
    : Button(Type::Custom, frame) {}

void ZMButton::setRow(unsigned row) {
    row_ = row;
    // This overwrites an earlier setShowTopLine, so a caller's own choice has to come after
    // setRow.
    showTopLine_ = row == 0;
}

void ZMButton::setupThemeColor() {
    const std::shared_ptr<ReaderThemeProvider> reader = ReaderThemeProvider::current();
    if (!topLine_ && showTopLine_) {
        auto* line = new platform::View(QRectF(0, 0, bounds().width(), kLineHeight));
        addSubview(line);
        topLine_ = line;
    }
    if (topLine_) {
        // A line once made is kept and merely hidden if the button stops being the first row.
        topLine_->setHidden(!showTopLine_);
        topLine_->setBackgroundColor(
            reader->colorWithKey(ReaderThemeProvider::ReaderColorKeySeparator));
    }
    titleLabel()->setBackgroundColor(QColor());
    const QColor background = reader->colorWithKey(ReaderThemeProvider::ReaderColorKeyBackground);
    QColor highlighted = background;
    highlighted.setAlphaF(kHighlightedAlpha);
    setBackgroundImage(FlatUI::resizableImageWithColor(background), StateNormal);
    setBackgroundImage(FlatUI::resizableImageWithColor(highlighted), StateHighlighted);
    setTitleColor(reader->colorWithKey(ReaderThemeProvider::ReaderColorKeyText), StateNormal);
}
