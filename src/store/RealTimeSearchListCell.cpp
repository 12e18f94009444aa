/*
 * Fixes a suggestion row's look once in the constructor; after that, setPosition chooses the
 * separator insets and the head line, while reuse clears the text and each layout pass puts the
 * label back in its fixed frame.
 */
#include "src/store/RealTimeSearchListCell.h"

#include "src/store/StoreMetrics.h"
#include "src/ui/ListCellStyle.h"

#include "platform/views/Label.h"

namespace {

constexpr qreal kSuggestionFontSize = 16;

QFont suggestionFont() {
    return platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), kSuggestionFontSize);
}

} // namespace

RealTimeSearchListCell::RealTimeSearchListCell(CellStyle, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Subtitle, reuseIdentifier) {
    contentView()->setBackgroundColor(Qt::transparent);
    setBackgroundColor(ListCellStyle::rowGrey());
    platform::Label* label = textLabel();
    label->setFont(suggestionFont());
    label->setTextColor(ListCellStyle::darkGrey());
    label->setBackgroundColor(Qt::transparent);
    setInsets(storemetrics::margin());
}

void RealTimeSearchListCell::setInsets(qreal inset) {
    setSeparatorLineInset(inset);
    setSeparatorLineTailInset(inset);
}

// Positions 1 and 3 inset the separator at both ends, 0 and 2 run it edge to edge. With a value
// such as 7, the insets and head line set before stay as they were.
void RealTimeSearchListCell::setPosition(int position) {
    position_ = position;
    switch (position) {
    case 0:
        setDrawHeadLine(true);
        setInsets(0);
        break;
    case 1:
        setDrawHeadLine(true);
        setInsets(storemetrics::margin());
        break;
    case 2:
        setDrawHeadLine(false);
        setInsets(0);
        break;
    case 3:
        setDrawHeadLine(false);
        setInsets(storemetrics::margin());
        break;
    default:
        break;
    }
}

void RealTimeSearchListCell::prepareForReuse() {
    CustomSeperatorLineCell::prepareForReuse();
    textLabel()->setText(QString());
    textLabel()->setTextColor(ListCellStyle::darkGrey());
}

void RealTimeSearchListCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    // Set after the base layout so that this frame is the one that stays. A row 320 wide leaves
    // 320 - 2 * 16 = 288 for the text.
    textLabel()->setFrame(QRectF(kTextLeft, 0, bounds().width() - 2 * kTextLeft, kTextHeight));
}
