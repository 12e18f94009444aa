/*
 * Answers the questions a shelf cell has about its item with static functions that keep no state
 * between calls. fileFacts() turns one round of reads from the book into flags, so a cell can
 * choose its look without asking the book again. Ribbon and cover text come from the item's book
 * and type, and the generated cover is taken from the delegate before it is drawn here. Times are
 * compared on a clock that starts in 2001, while reading positions use the 1970 epoch.
 */
#include "src/controller/bookshelf/BookShelfCellLook.h"

#include "src/controller/bookshelf/BookShelfCellDelegate.h"
#include "src/controller/bookshelf/ShelfBookStateCoverView.h"
#include "src/controller/bookshelf/ZOZuruDownloadProgressView.h"

#include "src/app/ToB_ThemeImage.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"
#include "src/download/DownloadAssistant.h"
#include "src/ui/BookCover.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/Clock.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"

#include <QtGui/QTextLayout>

namespace {

constexpr char kFontSample[] = "书架上的第本文件夹作者全新已读到 Aa 0123456789.%";
constexpr char kTrialRibbonName[] = "Badge_CoverLabel_Trial";
constexpr char kVipRibbonName[] = "Badge_CoverLabel_VIP";
constexpr char kBorrowRibbonName[] = "Badge_CoverLabel_Borrow";

const QColor kCoverBorderColor(179, 179, 179);
constexpr double kCoverBorderWidth = 0.5;

// 2001-01-01 00:00 UTC in seconds since 1970.
constexpr double kReferenceDateSince1970 = 978307200;

} // namespace

// The state and the unpacked flag are read first because onDevice is built from them. An unpacked
// book counts as on the device whatever its download state; an imported one needs StateNone
// together with a document.
BookShelfCellLook::FileFacts BookShelfCellLook::fileFacts(BookModel& book) {
    FileFacts facts;
    facts.downloadState = book.downloadState();
    facts.downloadProgress = book.downloadProgress();
    facts.unzipped = book.hasUnZipped();
    facts.onDevice = facts.downloadState == DownloadAssistant::StateFinished || facts.unzipped ||
                     (facts.downloadState == DownloadAssistant::StateNone && book.doc() != nullptr);
    // Both times are seconds since 2001. Unpacked at 1000.0 and asked at 1000.4 gives 0.4, so
    // true; asked at 1001.0 gives 1.0, which is no longer below the limit.
    facts.justUnzipped = absoluteTimeNow() - book.unzippedTime() < kJustUnzippedSeconds;
    return facts;
}

platform::Image BookShelfCellLook::ribbonImage(const BookshelfItem& item) {
    return item.book() ? ribbonImageForSource(item.book()->bookSource()) : platform::Image();
}

// The subscription ribbon goes through the theme lookup, the other two are plain named images.
// Both borrow sources share one ribbon.
platform::Image BookShelfCellLook::ribbonImageForSource(qint32 bookSource) {
    switch (bookSource) {
    case BookModel::SourceTrial:
        return platform::Image::named(QString::fromLatin1(kTrialRibbonName));
    case BookModel::SourceSubscription:
        return ToB_ThemeImage::tob_themeImageNamed(QString::fromLatin1(kVipRibbonName));
    case BookModel::SourceStoreBorrow:
    case BookModel::SourceBuyBorrow:
        return platform::Image::named(QString::fromLatin1(kBorrowRibbonName));
    default:
        return {};
    }
}

platform::Image BookShelfCellLook::generatedCover(const QString& title, const QSizeF& size) {
    return BookCover::imageWithBookNameAndSize(title, size);
}

platform::Image BookShelfCellLook::generatedCover(BookShelfCellDelegate* delegate,
                                                  const QString& title, const QSizeF& size) {
    // A null image from the delegate means it has nothing ready, which is also its default answer,
    // so the cover is then drawn on the spot.
    if (delegate) {
        if (platform::Image ahead = delegate->generatedCoverAhead(title, size); !ahead.isNull()) {
            return ahead;
        }
    }
    return generatedCover(title, size);
}

void BookShelfCellLook::loadFonts(const std::vector<QFont>& fonts) {
    // Chinese and Latin letters, digits and signs, as titles, authors and progress show them.
    const QString sample = QString::fromUtf8(kFontSample);
    for (const QFont& font : fonts) {
        QTextLayout layout(sample, font);
        // The line gets no width, so ending the layout lets it take the whole sample. Nothing is
        // painted and the layout is dropped; the fonts loaded on the way are the point.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    }
}

QString BookShelfCellLook::coverText(const BookshelfItem& item) {
    const std::shared_ptr<BookModel>& book = item.book();
    if (!book) {
        return {};
    }
    if (item.itemType() == BookshelfItem::TypeBook) {
        return book->coverURL();
    }
    // A document item whose book has no document falls through to the empty text.
    if (item.itemType() == BookshelfItem::TypeDocument && book->doc()) {
        return book->doc()->coverURL().toString();
    }
    return {};
}

bool BookShelfCellLook::hasBeenRead(const std::shared_ptr<EBookReadProgress>& progress) {
    if (!progress || !progress->updateTime().isValid()) {
        return false;
    }
    // Compared in milliseconds and strictly: 1000 ms after 1970 is still never read, 1001 ms is
    // read. A zero timestamp is a valid date, so the validity check above does not catch it.
    return progress->updateTime().toMSecsSinceEpoch() > kNeverReadSeconds * 1000;
}

void BookShelfCellLook::giveCoverBorder(platform::View& cover) {
    cover.setBorderWidth(kCoverBorderWidth);
    cover.setBorderColor(kCoverBorderColor);
    cover.setClipsToBounds(true);
}

void BookShelfCellLook::resetOverlay(ShelfBookStateCoverView* overlay) {
    if (!overlay) {
        return;
    }
    overlay->setFileState(ShelfFileStateNone);
    overlay->setErrorMsg(QString());
    overlay->setHidden(true);
}

// Moves the 1970 clock to the 2001 base: 978307260 becomes 60.
double BookShelfCellLook::absoluteTimeNow() {
    return platform::Clock::current().timeIntervalSince1970() - kReferenceDateSince1970;
}
