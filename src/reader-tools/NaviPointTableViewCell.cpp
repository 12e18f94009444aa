/*
 * Shows a catalogue entry as an indented title and a right-hand page number, and works out the row
 * height such an entry needs. The static height calculation and the live row share titleWidth and
 * the level attributes, so the text is measured at the width it is laid out in. updateTitle stores
 * the level, and layoutSubviews places the labels from it again when the row's size changes. The
 * disabled and current flags both lead to updateTextColors, which picks the colours.
 */
#include "reader-tools/NaviPointTableViewCell.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "ui/RichTextLabelHelper.h"
#include "ui/RichTextLabelLevel.h"
#include "ui/SingleLine.h"
#include "util/ChineseConverter.h"

using Key = ReaderManager::ReaderColorKey;

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

QColor readerColor(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

QFont pageFont() {
    return platform::systemFont(isPad() ? NaviPointTableViewCell::kPadPageFontSize
                                        : NaviPointTableViewCell::kPhonePageFontSize);
}

// The title's width at `level` in a row `width` wide.
qreal titleWidth(qreal width, qint64 level) {
    // The level + 2 indents are the level + 1 before the title and one after the page column. On a
    // phone at level 1 in a row 375 wide the title gets 375 - 48 - 64 = 263; it starts at 32 and
    // ends at 295, just where the page column begins.
    return width - qreal(level + 2) * NaviPointTableViewCell::indent() -
           NaviPointTableViewCell::pageWidth();
}

} // namespace

NaviPointTableViewCell::NaviPointTableViewCell(CellStyle style, const QString& reuseIdentifier)
    : ReaderBaseCell(style, reuseIdentifier) {
    std::unique_ptr<platform::RichTextLabel> title =
        RichTextLabelHelper::initWithFrameNumberOfLines(QRectF(), 0);
    title->setBackgroundColor(Qt::transparent);
    // The plain pointer is taken before release() hands the label to the content view; the member
    // only watches it.
    titleLbl_ = title.get();
    contentView()->addSubview(title.release());

    std::unique_ptr<platform::Label> page = SingleLine::initWithFrameFont(QRectF(), pageFont());
    page->setTextAlignment(platform::TextAlignment::Right);
    page->setTextColor(readerColor(Key::ReaderColorKeySecondaryText));
    pageLbl_ = page.get();
    contentView()->addSubview(page.release());

    setShouldDrawSeperatorLine(true);
    // Comes after both labels are made, since it colours them through their pointers.
    updateTextColors();
}

qreal NaviPointTableViewCell::indent() {
    return isPad() ? kPadIndent : kPhoneIndent;
}

qreal NaviPointTableViewCell::pageWidth() {
    return isPad() ? kPadPageWidth : kPhonePageWidth;
}

qreal NaviPointTableViewCell::topInset() {
    return isPad() ? kPadTopInset : kPhoneTopInset;
}

// Measures with a temporary label, so no row is needed. The added height is twice the top inset
// (28 for 14 on a phone, 30 for 15 on a tablet), which leaves the same room below the text as
// above it.
qreal NaviPointTableViewCell::cellHeightForTitle(const QString& title, qint64 level, qreal width) {
    std::unique_ptr<platform::RichTextLabel> label =
        RichTextLabelHelper::initWithFrameNumberOfLines(QRectF(0, 0, titleWidth(width, level), 0),
                                                        0);
    RichTextLabelLevel::setupLevelAttributes(*label, int(level));
    label->setText(title);
    return RichTextLabelHelper::heightToFitWidth(*label) -
           RichTextLabelHelper::textBottomMargin(*label) +
           (isPad() ? kPadAddedHeight : kPhoneAddedHeight);
}

qreal NaviPointTableViewCell::labelWidthWithLevel(qint64 level) const {
    return titleWidth(bounds().width(), level);
}

void NaviPointTableViewCell::updateTitle(const QString& title, qint64 level) {
    level_ = level;
    RichTextLabelLevel::setupLevelAttributes(*titleLbl_, int(level));
    const qreal x = qreal(level + 1) * indent();
    QRectF frame = titleLbl_->frame();
    // setLeft keeps the right edge and so changes the width; the width has to be set after it.
    frame.setLeft(x);
    frame.setWidth(labelWidthWithLevel(level));
    titleLbl_->setFrame(frame);
    // The converter changes its argument in place, so it works on a copy.
    QString shown = title;
    if (!ReaderManager::sharedManager().isSimplifiedMode()) {
        ChineseConverter::converterToHKChinese(shown);
    }
    titleLbl_->setText(shown);
    setSeparatorLineInset(x);
}

void NaviPointTableViewCell::setTextDisabled(bool disabled) {
    disabled_ = disabled;
    updateTextColors();
}

void NaviPointTableViewCell::setIsCurrent(bool isCurrent) {
    // A disabled row still records that it is current, though its colours stay as they are;
    // enabling it later brings out the current colours.
    if (isCurrent_ == isCurrent) {
        return;
    }
    isCurrent_ = isCurrent;
    if (!disabled_) {
        updateTextColors();
    }
}

// Disabled wins over current, and current over plain. The colours are read from the reader at the
// time of the call, so a row has to be coloured again after a theme change. On a tablet the
// current row's texts take the background colour, to stand out from the accent fill.
void NaviPointTableViewCell::updateTextColors() {
    const bool pad = isPad();
    // Only the tablet marks the current row with a fill.
    setSelectedBgColor(pad ? readerColor(Key::ReaderColorKeyAccent)
                           : readerColor(Key::ReaderColorKeyBackground));
    QColor title;
    QColor page = readerColor(Key::ReaderColorKeySecondaryText);
    if (disabled_) {
        title = readerColor(Key::ReaderColorKeyDisabled);
    } else if (isCurrent_) {
        title = readerColor(pad ? Key::ReaderColorKeyBackground : Key::ReaderColorKeyAccent);
        if (pad) {
            page = readerColor(Key::ReaderColorKeyBackground);
        }
    } else {
        title = readerColor(Key::ReaderColorKeyText);
    }
    RichTextLabelHelper::updateTextColor(*titleLbl_, title);
    pageLbl_->setTextColor(page);
}

// Deselecting a row also ends its being current.
void NaviPointTableViewCell::setSelected(bool selected, bool animated) {
    ReaderBaseCell::setSelected(selected, animated);
    setIsCurrent(selected);
}

void NaviPointTableViewCell::layoutSubviews() {
    ReaderBaseCell::layoutSubviews();
    const qreal width = bounds().width();
    const qreal top = topInset();
    titleLbl_->setFrame(QRectF(qreal(level_ + 1) * indent(), top, labelWidthWithLevel(level_),
                               bounds().height() - top));
    const qreal pageX = width - indent() - pageWidth();
    SingleLine::setVisualFrame(*pageLbl_, QRectF(pageX, top, pageWidth(), 0));
}
