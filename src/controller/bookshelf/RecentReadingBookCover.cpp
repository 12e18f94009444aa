/*
 * Lays out and fills a page about one book: its cover at the bottom left, and beside it the title,
 * the author, the reading progress with the note count, and the last reading time. The constructor
 * makes the views once and places them; updateViewWithBookModel then fills them and can be called
 * again for another book. The sizes come from metrics(), which the layout, the fonts and
 * coverFrameInHeight share. The page is the cover view's delegate and passes the cover's load
 * events on to its own delegate. It holds the book weakly, so the book's owner decides how long it
 * lives.
 */
#include "controller/bookshelf/RecentReadingBookCover.h"

#include "app/ToB_ThemeImage.h"
#include "controller/bookshelf/BookShelfCellLook.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "data/EBookReadProgress.h"
#include "platform/core/DeviceProfile.h"
#include "ui/BookCover.h"
#include "ui/QEBThemeColor.h"
#include "util/DateUtil.h"
#include "util/PrintfFormat.h"
#include "util/QEBConstants.h"

#include <QtCore/QUrl>

#include <algorithm>

namespace {

constexpr char kReadToFormat[] = "已读到 %.1f%%";
constexpr char kNoteCountFormat[] = ",笔记 %ld 条";
constexpr char kLastReadFormat[] = "上次阅读在 %@";
constexpr char kNeverRead[] = "全新";

const QColor kTextColor(51, 51, 51);
const QColor kCoverBorderColor(51, 51, 51);
constexpr qreal kCoverBorderWidth = 0.5;
constexpr qreal kAuthorGap = 6;
// A read time at or before this many milliseconds after 1970 counts as never read.
constexpr qint64 kNeverReadBeforeMs = 1000;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// The page's metrics, tablet / phone.
struct Metrics {
    qreal margin;
    qreal coverWidth;
    qreal coverHeight;
    qreal textGap;    // between the cover and the text column
    qreal lineHeight; // also the title's font size
    qreal smallFont;
    qreal detailGap; // between the author and detail A
    qreal detailBGap;
};

// The values are matched to the fields by position, so reordering Metrics means reordering both
// lists. On a phone the cell margin also serves as the gap beside the cover and the gap above
// detail A.
Metrics metrics() {
    if (isPad()) {
        return {48, 150, 200, 24, 16, 14, 24, 8};
    }
    const qreal margin = QEBConstants::cellMarginBookList();
    return {margin,
            QEBConstants::bookWidthInShelf(),
            QEBConstants::bookHeightInShelf(),
            margin,
            14,
            12,
            margin,
            4};
}

platform::Label* makeLine(platform::View& page, qreal fontSize) {
    auto* label = new platform::Label();
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(kTextColor);
    label->setFont(platform::boldSystemFont(fontSize));
    page.addSubview(label);
    return label;
}

// The stored progress is a fraction: 0.4567 with 3 notes gives "已读到 45.7%,笔记 3 条". A book without
// progress shows 0.0%, and a negative note count is shown as 0.
QString detailA(BookModel& book) {
    const auto& progress = book.progress();
    const float percent = (progress ? progress->percentInBook() : 0.0f) * 100.0f;
    const qint64 notes = std::max<qint64>(book.noteCount(), 0);
    return PrintfFormat::format(kReadToFormat, {double(percent)}) +
           PrintfFormat::format(kNoteCountFormat, {notes});
}

// Missing progress gives an invalid time, which ends in the same "全新" text as a time at the very
// start of 1970. A time of exactly 1000 ms still counts as never read.
QString detailB(const BookModel& book) {
    const auto& progress = book.progress();
    const QDateTime time = progress ? progress->updateTime() : QDateTime();
    if (!time.isValid() || time.toMSecsSinceEpoch() <= kNeverReadBeforeMs) {
        return QString::fromUtf8(kNeverRead);
    }
    return PrintfFormat::format(kLastReadFormat, {DateUtil::getFommatedDateString(time)});
}

} // namespace

// The title font comes first, then the one shared by the other three lines. They must stay equal
// to the fonts the constructor passes to makeLine.
std::vector<QFont> RecentReadingBookCover::textFonts() {
    const Metrics m = metrics();
    return {platform::boldSystemFont(m.lineHeight), platform::boldSystemFont(m.smallFont)};
}

RecentReadingBookCover::RecentReadingBookCover(const QRectF& frame)
    : platform::View(frame) {
    coverView_ = new BookShelfCoverImgView();
    coverView_->setUserInteractionEnabled(false);
    addSubview(coverView_);
    const platform::Image trial = BookShelfCellLook::ribbonImageForSource(BookModel::SourceTrial);
    coverRibbonView_ = new platform::ImageView(trial);
    // The ribbon's frame is fixed to the trial ribbon's size; showRibbonFor later swaps the image
    // without changing the frame. As a subview of the cover, the ribbon moves with it.
    coverRibbonView_->setFrame(QRectF(QPointF(0, 0), trial.size()));
    coverRibbonView_->setHidden(true);
    coverView_->addSubview(coverRibbonView_);
    const Metrics m = metrics();
    titleLb_ = makeLine(*this, m.lineHeight);
    authorLb_ = makeLine(*this, m.smallFont);
    detailALb_ = makeLine(*this, m.smallFont);
    detailBLb_ = makeLine(*this, m.smallFont);
    // Placed at once rather than at the first layout pass, because a drawn cover takes its size
    // from the cover view's frame.
    layoutPage();
    // The subscription ribbon differs per edition, so an edition change fills the page again.
    QEBThemeColor::qeb_updateColorWithBlock<RecentReadingBookCover>(
        this, [](RecentReadingBookCover* page) {
            // If the book is already gone, the page keeps what it shows.
            if (const auto book = page->book_.lock()) {
                page->updateViewWithBookModel(book);
            }
        });
}

RecentReadingBookCover::~RecentReadingBookCover() {
    // The cover view may outlive this destructor, and a load ending afterwards would otherwise
    // call back into a destroyed page.
    if (coverView_) {
        coverView_->setDelegate(nullptr);
    }
}

// The cover stands on the bottom edge. On a tablet a height of 300 gives top 100, so the rectangle
// is (48, 100, 150, 200). Being computed from the height alone, it needs no page to exist.
QRectF RecentReadingBookCover::coverFrameInHeight(qreal height) {
    const Metrics m = metrics();
    return {m.margin, height - m.coverHeight, m.coverWidth, m.coverHeight};
}

void RecentReadingBookCover::layoutSubviews() {
    platform::View::layoutSubviews();
    layoutPage();
}

void RecentReadingBookCover::layoutPage() {
    const Metrics m = metrics();
    const qreal w = bounds().width();
    const QRectF cover = coverFrameInHeight(bounds().height());
    coverView_->setFrame(cover);
    const qreal x = cover.right() + m.textGap;
    // On a tablet 768 wide the cover ends at 198, the text starts at 222 and is 768 - 222 - 48 -
    // 50 = 448 wide.
    const qreal width = w - x - m.margin - 50;
    // Each line is placed from the bottom of the one above, so this order matters. On a tablet the
    // tops lie 0, 22, 62 and 86 below the cover's top. All four lines use the title's height, even
    // those in the smaller font.
    titleLb_->setFrame(QRectF(x, cover.top(), width, m.lineHeight));
    authorLb_->setFrame(QRectF(x, titleLb_->frame().bottom() + kAuthorGap, width, m.lineHeight));
    detailALb_->setFrame(QRectF(x, authorLb_->frame().bottom() + m.detailGap, width, m.lineHeight));
    detailBLb_->setFrame(
        QRectF(x, detailALb_->frame().bottom() + m.detailBGap, width, m.lineHeight));
}

void RecentReadingBookCover::updateViewWithBookModel(const std::shared_ptr<BookModel>& book) {
    if (!book) {
        return;
    }
    // 1.
    coverView_->setHidden(false);
    // Set before the image is, so that a cover which loads at once is still reported to the page.
    coverView_->setDelegate(this);
    book_ = book;
    // 2.
    QUrl cover;
    // When the book has a document, the title, author and cover address are all taken from it and
    // not from the book.
    if (const auto& doc = book->doc()) {
        titleLb_->setText(doc->bookNameNotNil());
        authorLb_->setText(doc->authorName());
        cover = doc->coverURL();
    } else {
        titleLb_->setText(book->title());
        authorLb_->setText(book->author());
        cover = QUrl(book->coverURL());
    }
    // 3.
    if (!cover.isEmpty()) {
        coverView_->setImgURL(cover);
    } else {
        // Without an address the cover is drawn from the title, which is why the title label has
        // to be filled first.
        coverView_->setCustomImage(
            BookCover::imageWithBookNameAndSize(titleLb_->text(), coverView_->frame().size()));
    }
    // 4. and 5.
    detailALb_->setText(detailA(*book));
    detailBLb_->setText(detailB(*book));
    // 6. A document's page keeps the ribbon hidden since the page was made.
    if (!book->doc()) {
        showRibbonFor(*book);
    }
}

void RecentReadingBookCover::showRibbonFor(const BookModel& book) {
    const platform::Image ribbon = BookShelfCellLook::ribbonImageForSource(book.bookSource());
    coverRibbonView_->setImage(ribbon);
    // A source without a ribbon gives a null image; hiding the view then also clears a ribbon left
    // from the book shown before.
    coverRibbonView_->setHidden(ribbon.isNull());
}

// A null image tells the caller that no cover has been loaded yet.
platform::Image RecentReadingBookCover::loadedImg() const {
    return coverView_->hasLoadedImg() ? coverView_->image() : platform::Image();
}

// Given in the page's own coordinates, and available whether or not an image has loaded.
QRectF RecentReadingBookCover::loadedImgRect() const {
    return coverView_->frame();
}

// The border is added only once there is a result, so an empty cover area shows no frame while
// loading. The page's own delegate is told afterwards and finds the cover already framed.
void RecentReadingBookCover::onDidLoadCover(BookShelfCoverImgView* cover) {
    cover->setBorderWidth(kCoverBorderWidth);
    cover->setBorderColor(kCoverBorderColor);
    cover->setClipsToBounds(true);
    if (BookShelfCoverDelegate* delegate = delegate_.get()) {
        delegate->onDidLoadCover(cover);
    }
}

void RecentReadingBookCover::onFailedLoadCover(BookShelfCoverImgView* cover) {
    // A failure gets the same border and is reported onward as a finished load, so the page's
    // delegate gets onDidLoadCover in both cases and cannot tell them apart by the call.
    onDidLoadCover(cover);
}
