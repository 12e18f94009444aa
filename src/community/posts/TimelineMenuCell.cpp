/*
 * Styles the row's title once in the constructor, then fits and centres it at each layout pass,
 * while setShowWholeSeparatorLine switches the separator between inset and full width.
 */
#include "src/community/posts/TimelineMenuCell.h"

#include "src/ui/ListCellStyle.h"

#include "platform/views/Label.h"

#include <QtGui/QFont>

TimelineMenuCell::TimelineMenuCell(CellStyle, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Subtitle, reuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    platform::Label* title = textLabel();
    title->setFont(platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), kTitleFontSize));
    title->setTextColor(ListCellStyle::darkGrey());
    title->setBackgroundColor(Qt::transparent);
    // The flag is false already; the call is needed because the setter also applies the insets.
    setShowWholeSeparatorLine(false);
}

void TimelineMenuCell::setShowWholeSeparatorLine(bool whole) {
    showWholeSeparatorLine_ = whole;
    const qreal inset = whole ? 0 : (ListCellStyle::isPad() ? kInsetPad : kInsetPhone);
    setSeparatorLineInset(inset);
    setSeparatorLineTailInset(inset);
}

void TimelineMenuCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    platform::Label* title = textLabel();
    // Fitting comes first, since centring depends on the label's final size.
    ListCellStyle::fitLabel(*title);
    const QRectF b = bounds();
    ListCellStyle::centre(*title, b.width() / 2, b.height() / 2);
}
