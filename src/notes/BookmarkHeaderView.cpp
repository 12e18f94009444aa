/*
 * Makes and recycles the section headers that show a chapter title. registerIn gives the table a
 * factory, dequeue takes a header under the same identifier and writes the title, and
 * prepareForReuse empties the label between uses; registerIn has to come first, as it tells the
 * table how to make one. Palette colours and the device's font size are read in the constructor
 * alone, so a later palette change does not reach a header already made.
 */
#include "notes/BookmarkHeaderView.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "platform/views/TableView.h"

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

QColor readerColor(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

} // namespace

BookmarkHeaderView::BookmarkHeaderView(const QString& reuseIdentifier)
    : TableViewHeaderFooterView(reuseIdentifier) {
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    auto* title = new platform::Label(contentView()->bounds());
    title->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    title->setNumberOfLines(1);
    title->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setFont(platform::systemFont(isPad() ? kPadFontSize : kPhoneFontSize));
    QColor text = readerColor(ReaderManager::ReaderColorKeyText);
    // Scales the palette's own alpha instead of replacing it: a text colour at 0.8 ends at 0.8 *
    // 0.75 = 0.6.
    text.setAlphaF(text.alphaF() * kTitleAlpha);
    title->setTextColor(text);
    title->setBackgroundColor(readerColor(ReaderManager::ReaderColorKeyFill));
    contentView()->addSubview(title);
    titleLabel_ = title;
}

BookmarkHeaderView::~BookmarkHeaderView() = default;

qreal BookmarkHeaderView::itemHeight() {
    return isPad() ? kPadHeight : kPhoneHeight;
}

void BookmarkHeaderView::registerIn(platform::TableView& table) {
    table.registerHeaderFooterClass(QString::fromLatin1(kReuseIdentifier),
                                    [](const QString& identifier) -> TableViewHeaderFooterView* {
                                        return new BookmarkHeaderView(identifier);
                                    });
}

BookmarkHeaderView* BookmarkHeaderView::dequeue(platform::TableView& table, const QString& title) {
    // The cast gives null when the table brings nothing or a header of another class; no title is
    // written then and the caller gets the null.
    auto* header = qobject_cast<BookmarkHeaderView*>(
        table.dequeueReusableHeaderFooterView(QString::fromLatin1(kReuseIdentifier)));
    if (header) {
        header->setChapterTItle(title);
    }
    return header;
}

void BookmarkHeaderView::setChapterTItle(const QString& title) {
    titleLabel_->setText(title);
}

void BookmarkHeaderView::prepareForReuse() {
    TableViewHeaderFooterView::prepareForReuse();
    titleLabel_->setText(QString());
}

void BookmarkHeaderView::layoutSubviews() {
    TableViewHeaderFooterView::layoutSubviews();
    // The base places its own title label; ours fills the header.
    titleLabel_->setFrame(contentView()->bounds());
}
