#pragma once
// What the grid cell and the list cell decide alike about a shelf item: the source ribbon,
// where the book's file stands (downloaded, unpacked, unpacked just now), the generated cover
// and the shared texts. Main thread, but for generatedCover(), which workers may draw too.

#include "platform/views/Image.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QFont>

#include <memory>
#include <vector>

class BookModel;
class BookShelfCellDelegate;
class BookshelfItem;
class EBookReadProgress;
class ShelfBookStateCoverView;

namespace platform {
class View;
} // namespace platform

class BookShelfCellLook {
public:
    // Shown for a book never opened.
    static constexpr char kFreshText[] = "全新";
    // The failed look of a book whose file cannot be fetched.
    static constexpr char kNetworkErrorMsg[] = "网络出错啦\n点击重试";
    // A progress taken at or before this many seconds after 1970 counts as never read.
    static constexpr double kNeverReadSeconds = 1;
    // How long after unpacking ended a book still shows the finished look.
    static constexpr double kJustUnzippedSeconds = 1;

    // Where the book's file stands, read once per refresh (the reads ask the download store
    // and the database).
    struct FileFacts {
        int downloadState = 0;
        double downloadProgress = 0;
        bool unzipped = false;
        // Downloaded, or unpacked, or an imported file that was never downloaded.
        bool onDevice = false;
        // Unpacking ended less than a second ago.
        bool justUnzipped = false;
    };
    static FileFacts fileFacts(BookModel& book);

    // The ribbon of a book source (trial, subscription, borrowed); null for any other source.
    static platform::Image ribbonImageForSource(qint32 bookSource);
    // The ribbon of the item's book; null for items without a book.
    static platform::Image ribbonImage(const BookshelfItem& item);
    // The cover drawn for a book without a cover picture.
    static platform::Image generatedCover(const QString& title, const QSizeF& size);
    // The same, taken from the cell's delegate when it has drawn it ahead.
    static platform::Image generatedCover(BookShelfCellDelegate* delegate, const QString& title,
                                          const QSizeF& size);
    // Loads, on the calling thread, what shaping shelf texts in `fonts` takes (each font with
    // its fallbacks for Chinese), so that the first frame drawing them does not.
    static void loadFonts(const std::vector<QFont>& fonts);
    // The cover address of a book or document item; empty for the add-book tile, folders and
    // items without a book.
    static QString coverText(const BookshelfItem& item);
    // Whether a reading position's time says the book was opened at all.
    static bool hasBeenRead(const std::shared_ptr<EBookReadProgress>& progress);
    // The thin grey frame a loaded cover gets, clipped to it.
    static void giveCoverBorder(platform::View& cover);
    // The overlay back to no state, no error text, hidden; nothing without one.
    static void resetOverlay(ShelfBookStateCoverView* overlay);
    // Seconds since 2001-01-01 00:00 UTC on the platform clock: the time base of a book's
    // unzippedTime.
    static double absoluteTimeNow();
};
