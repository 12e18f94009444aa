/*
 * Lays out a table row to look like a section title. The constructor strips the row of its ground
 * and selection look, and the button exists only after additionalBtn() has been called. Layout and
 * reuse test the pointer directly, since calling the accessor there would create a button in every
 * row.
 */
#include "ui/FakeSectionTitleView.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "ui/ListCellStyle.h"
#include "ui/QEBThemeColor.h"
#include "util/QEBConstants.h"

namespace {
constexpr qreal kHighlightedAlpha = 0.25;
constexpr qreal kButtonVerticalInset = 6;
} // namespace

FakeSectionTitleView::FakeSectionTitleView(CellStyle style, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(style, reuseIdentifier) {
    setBgColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
    textLabel()->setTextColor(ListCellStyle::lightGrey());
    textLabel()->setFont(platform::systemFont(ListCellStyle::detailFontSize()));
    textLabel()->setBackgroundColor(Qt::transparent);
}

platform::Button* FakeSectionTitleView::additionalBtn() {
    // The pointer doesn't own the button and turns null if the button is destroyed, in which case
    // the next call makes a new one.
    if (!additionalBtn_) {
        auto* button = new platform::Button(platform::Button::Type::Custom);
        button->setBackgroundColor(Qt::transparent);
        button->setContentEdgeInsets(
            platform::EdgeInsets(kButtonVerticalInset, 0, kButtonVerticalInset, 0));
        button->titleLabel()->setFont(platform::systemFont(ListCellStyle::detailFontSize()));
        // Registered with the theme helper so that both title colours are worked out again from
        // the current theme colour.
        QEBThemeColor::qeb_updateColorWithBlock<platform::Button>(button, [](platform::Button* b) {
            QColor theme = QEBConstants::themeMainColor();
            b->setTitleColor(theme, platform::Control::StateNormal);
            // Changes the local copy only after the normal colour has been set from it, so just
            // the highlighted title is faded.
            theme.setAlphaF(kHighlightedAlpha);
            b->setTitleColor(theme, platform::Control::StateHighlighted);
        });
        contentView()->addSubview(button);
        additionalBtn_ = button;
    }
    return additionalBtn_;
}

void FakeSectionTitleView::layoutSubviews() {
    // The base class lays out first; the positions set below then replace its own for the title.
    CustomSeperatorLineCell::layoutSubviews();
    const qreal h = bounds().height();
    const bool pad = ListCellStyle::isPad();
    const qreal left = ListCellStyle::sideInset() + ListCellStyle::groupedMargin(csStyle());
    platform::Label* title = textLabel();
    // Fitted before it is placed, because the centre is worked out from the fitted width.
    ListCellStyle::fitLabel(*title);
    // The text sits low in the row, 8 (16 on a tablet) points above the bottom. The font's size
    // is read through fontSize: system fonts carry a pixel size, and their point size is -1.
    const qreal centreY = h - platform::fontSize(title->font()) / 2 - (pad ? 16 : 8);
    // Height 44 and a font of 12 on a phone give a centre at 44 - 6 - 8 = 30.
    ListCellStyle::centre(*title, left + title->frame().width() / 2, centreY);
    if (additionalBtn_) {
        // Sized first, as both alignments need half the current width. Right-aligned in a content
        // width of 320, with left at 16 and a button 40 wide, the centre is 320 - 16 - 20 = 284;
        // otherwise the button starts at the title's right edge.
        additionalBtn_->sizeToFit();
        const qreal half = additionalBtn_->frame().width() / 2;
        const qreal x = btnRightAlignment_ ? contentView()->frame().width() - left - half
                                           : title->frame().right() + half;
        ListCellStyle::centre(*additionalBtn_, x, centreY);
    }
}

void FakeSectionTitleView::prepareForReuse() {
    CustomSeperatorLineCell::prepareForReuse();
    if (additionalBtn_) {
        // Without this a tap in the reused row would still run the action of the row shown before.
        additionalBtn_->removeTarget(nullptr, platform::Control::AllEvents);
        additionalBtn_->setTitle(QStringLiteral(""), platform::Control::StateNormal);
    }
}
