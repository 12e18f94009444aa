/*
 * Builds, fills and measures a bookmark row. The constructor creates the views with colours from
 * the palette, updateBookmark puts in the time and digest, and layoutSubviews fits the digest to
 * the content view. Row heights are worked out by static methods on a temporary label, so no cell
 * is needed; both labels come from the same helper and share its line limit and truncation.
 */
#include "notes/BookmarkCell.h"

#include "community/posts/BookDigestView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/ReadBookmark.h"
#include "notes/ReaderListSelectionMark.h"
#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "reader-tools/ReaderCellColors.h"
#include "ui/RichTextLabelHelper.h"
#include "ui/SingleLine.h"
#include "util/ChineseConverter.h"
#include "util/DateUtil.h"

using Key = ReaderManager::ReaderColorKey;

namespace {

std::unique_ptr<platform::RichTextLabel> digestLabel(const QRectF& frame, qreal fontSize,
                                                     qreal lineHeight) {
    std::unique_ptr<platform::RichTextLabel> label =
        RichTextLabelHelper::initWithFrameNumberOfLines(frame, BookmarkCell::kDigestLines);
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    label->setBackgroundColor(Qt::transparent);
    RichTextLabelHelper::setFontAndLineHeight(*label, platform::systemFont(fontSize), lineHeight);
    return label;
}

} // namespace

BookmarkCell::Metrics BookmarkCell::metrics() {
    return platform::DeviceProfile::current().isPad() ? kPadMetrics : kPhoneMetrics;
}

BookmarkCell::BookmarkCell(CellStyle style, const QString& reuseIdentifier)
    : ReaderBaseCell(style, reuseIdentifier) {
    const Metrics m = metrics();
    auto* icon = new platform::ImageView(
        ReaderCellColors::tintedImage(kIconImageName, Key::ReaderColorKeyAccent));
    icon->setFrame(QRectF(m.icon, icon->image().size()));
    contentView()->addSubview(icon);
    iconView_ = icon;

    // The time starts after the icon's actual width: on a phone a picture 12 wide would put it at
    // 16 + 12 + 14 = 42.
    std::unique_ptr<platform::Label> time = SingleLine::initWithFrameFont(
        QRectF(icon->frame().right() + kTimeGap, m.timeY, kTimeWidth, 0),
        platform::systemFont(kTimeFontSize));
    time->setTextColor(ReaderCellColors::color(Key::ReaderColorKeySecondaryText));
    timeLbl_ = time.get();
    contentView()->addSubview(time.release());

    // This size is provisional; layoutSubviews sets the real one from the content view.
    std::unique_ptr<platform::RichTextLabel> digest =
        digestLabel(QRectF(m.digest, bounds().size()), m.digestFontSize, m.digestLineHeight);
    digest->setTextColor(ReaderCellColors::color(Key::ReaderColorKeyText));
    // The member is set before release() gives up the pointer, since get() would return null
    // afterwards.
    digestLbl_ = digest.get();
    contentView()->addSubview(digest.release());
}

BookmarkCell::~BookmarkCell() = default;

QString BookmarkCell::textFromBookMark(const ReadBookmark& bookmark) {
    // Folded as a quoted passage is.
    return BookDigestView::foldedText(bookmark.digest());
}

// Being static, this measures textFromBookMark and not the virtual textOf. A subclass that shows
// other text has to measure it itself through cellHeightForText.
qreal BookmarkCell::cellHeight(const ReadBookmark& bookmark, qreal width) {
    return cellHeightForText(textFromBookMark(bookmark), width);
}

qreal BookmarkCell::cellHeightForText(const QString& text, qreal width) {
    const Metrics m = metrics();
    const QSizeF size(width - m.digestMargins, 0);
    std::unique_ptr<platform::RichTextLabel> label =
        digestLabel(QRectF(QPointF(), size), kMeasureFontSize, kMeasureLineHeight);
    label->setText(text);
    const qreal textHeight = RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
                                 *label, size, kDigestLines)
                                 .height();
    // On a phone 375 wide the text gets 375 - 32 = 343. If it measures 48 high, the row is 52 + 48
    // = 100, less the label's own bottom margin.
    return m.heightBase + textHeight - RichTextLabelHelper::textBottomMargin(*label);
}

QString BookmarkCell::textOf(const ReadBookmark& bookmark) const {
    return textFromBookMark(bookmark);
}

void BookmarkCell::updateBookmark(const ReadBookmark& bookmark) {
    timeLbl_->setText(DateUtil::getFommatedDateString(bookmark.updatedAt()));
    QString text = textOf(bookmark);
    if (!ReaderManager::sharedManager().isSimplifiedMode()) {
        // The conversion changes the string in place; it works on the local copy, so the bookmark
        // keeps its text.
        ChineseConverter::converterToHKChinese(text);
    }
    digestLbl_->setText(text);
    setNeedsLayout();
}

void BookmarkCell::layoutSubviews() {
    ReaderBaseCell::layoutSubviews();
    const Metrics m = metrics();
    // The content narrows while the edit marks show.
    const QRectF b = contentView()->bounds();
    // The digest takes all the height below its top: a content view 100 high on a phone leaves 100
    // - 38 = 62. For one only 30 high the difference would be -8, which qMax turns into 0.
    digestLbl_->setFrame(QRectF(m.digest.x(), m.digest.y(), b.width() - m.digestMargins,
                                qMax<qreal>(0, b.height() - m.digest.y())));
}

void BookmarkCell::updateEditControlIcon() {
    ReaderListSelectionMark::update(*this);
}
