/*
 * Extends the bookmark row with a right-aligned page number and supplies the chapter title as the
 * row's text. The constructor creates the label, updateBookmark fills it after the base has filled
 * the row, and layoutSubviews keeps it at the right edge.
 */
#include "notes/PDFBookMarkCell.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/ReadBookmark.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "reader-tools/ReaderCellColors.h"
#include "ui/SingleLine.h"

PDFBookMarkCell::PageMetrics PDFBookMarkCell::pageMetrics() {
    return platform::DeviceProfile::current().isPad() ? kPadPageMetrics : kPhonePageMetrics;
}

PDFBookMarkCell::PDFBookMarkCell(CellStyle style, const QString& reuseIdentifier)
    : BookmarkCell(style, reuseIdentifier) {
    const PageMetrics m = pageMetrics();
    std::unique_ptr<platform::Label> page = SingleLine::initWithFrameFont(
        QRectF(bounds().width() - m.rightMargin - m.width, m.y, m.width, 0),
        platform::systemFont(kPageFontSize));
    page->setTextAlignment(platform::TextAlignment::Right);
    page->setTextColor(ReaderCellColors::color(ReaderManager::ReaderColorKeySecondaryText));
    pageLable_ = page.get();
    // The content view takes over the label here; pageLable_ only observes it.
    contentView()->addSubview(page.release());
}

PDFBookMarkCell::~PDFBookMarkCell() = default;

QString PDFBookMarkCell::textFromBookMark(const ReadBookmark& bookmark) {
    return bookmark.chapterTitle().trimmed();
}

// Uses the same trimmed title that textOf gives the base, so the measured height belongs to the
// text shown.
qreal PDFBookMarkCell::cellHeight(const ReadBookmark& bookmark, qreal width) {
    return cellHeightForText(textFromBookMark(bookmark), width);
}

QString PDFBookMarkCell::textOf(const ReadBookmark& bookmark) const {
    return textFromBookMark(bookmark);
}

void PDFBookMarkCell::updateBookmark(const ReadBookmark& bookmark) {
    BookmarkCell::updateBookmark(bookmark);
    pageLable_->setText(QString::number(bookmark.pdfPage()));
}

void PDFBookMarkCell::layoutSubviews() {
    BookmarkCell::layoutSubviews();
    const PageMetrics m = pageMetrics();
    QRectF frame = pageLable_->frame();
    // Only the left edge moves; top and size stay as the constructor set them. On a phone row 320
    // wide the label starts at 320 - 16 - 64 = 240 and ends 16 before the edge.
    frame.moveLeft(contentView()->bounds().width() - m.rightMargin - m.width);
    pageLable_->setFrame(frame);
}
