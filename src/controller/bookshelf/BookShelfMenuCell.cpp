/*
 * Lays out and colours one menu row. The setters differ in timing: the check mark flag waits for
 * the next layout pass, while the separator flag takes effect at once. Layout centres the title
 * and then runs the registered colour update, which is also where the check mark is placed, tinted
 * and shown or hidden.
 */
#include "src/controller/bookshelf/BookShelfMenuCell.h"

#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {

constexpr qreal kTitleFontPhone = 16;
constexpr qreal kTitleFontPad = 18;
constexpr qreal kInsetPhone = 32;
constexpr qreal kInsetPad = 24;

} // namespace

BookShelfMenuCell::BookShelfMenuCell(CellStyle style, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(style, reuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    platform::Label* title = textLabel();
    title->setFont(platform::systemFont(ListCellStyle::isPad() ? kTitleFontPad : kTitleFontPhone));
    title->setTextColor(ListCellStyle::darkGrey());
    title->setBackgroundColor(Qt::transparent);

    auto* checkMark = new platform::ImageView(QRectF(0, 0, kCheckmarkWidth, kCheckmarkHeight));
    // Template rendering lets the tint set in applyColors decide the image's colour.
    checkMark->setImage(platform::Image::named(QString::fromUtf8(kCheckmarkImage))
                            .withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate));
    checkMark->setHidden(true);
    checkMark_ = checkMark;
    setAccessoryView(checkMark);
    applyInsets();

    QEBThemeColor::qeb_updateColorWithBlock<BookShelfMenuCell>(
        this, [](BookShelfMenuCell* cell) { cell->applyColors(); });
}

platform::ImageView* BookShelfMenuCell::checkMarkView() const {
    return checkMark_;
}

qreal BookShelfMenuCell::sideInset() const {
    return ListCellStyle::isPad() ? kInsetPad : kInsetPhone;
}

void BookShelfMenuCell::setShowCheckMark(bool show) {
    showCheckMark_ = show;
    // The mark itself changes during layout; without this request a reused cell could keep the
    // previous row's mark.
    setNeedsLayout();
}

void BookShelfMenuCell::setShowWholeSeparatorLine(bool whole) {
    showWholeSeparatorLine_ = whole;
    applyInsets();
}

void BookShelfMenuCell::applyInsets() {
    const qreal inset = showWholeSeparatorLine_ ? 0 : sideInset();
    setSeparatorLineInset(inset);
    setSeparatorLineTailInset(inset);
}

void BookShelfMenuCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    platform::Label* title = textLabel();
    ListCellStyle::fitLabel(*title);
    const QRectF b = bounds();
    ListCellStyle::centre(*title, b.width() / 2, b.height() / 2);
    // Runs after the base layout, because applyColors places the mark from the current bounds and
    // reads the flag set since the last pass.
    if (QEBThemeColorDelegate* colors = QEBThemeColor::qebColorDelegate(this)) {
        colors->executeUpdate();
    }
}

void BookShelfMenuCell::applyColors() {
    if (!checkMark_) {
        return;
    }
    const QColor theme = QEBConstants::themeMainColor();
    checkMark_->setTintColor(theme);
    if (!showCheckMark_) {
        checkMark_->setHidden(true);
        textLabel()->setTextColor(ListCellStyle::darkGrey());
        return;
    }
    const QRectF b = bounds();
    // On a phone, a row 320 wide and 44 high puts the mark at x = 320 - 32 - 13 = 275 and y = (44
    // - 16) / 2 = 14.
    checkMark_->setFrame(QRectF(b.width() - sideInset() - kCheckmarkWidth,
                                (b.height() - kCheckmarkHeight) / 2, kCheckmarkWidth,
                                kCheckmarkHeight));
    checkMark_->setHidden(false);
    textLabel()->setTextColor(theme);
}
