// The cover animation and the hand-over to and from the reading screens: a book is prepared
// (on the shelf, progress applied, unpacked), its cover flies from where it was tapped to the
// whole screen while swinging open about its left edge over the last page read, the reading
// screen is presented under that page picture, and the picture goes once the screen shows its
// first page. Closing runs it backwards into the recently-read strip.

#include "src/controller/bookshelf/LocalBooksVC.h"

#include "src/app/MainTab.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/ShellManagers.h"
#include "src/controller/bookshelf/BookAtShelfGridCell.h"
#include "src/controller/bookshelf/BookShelfCell.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/RecentReadingSectionView.h"
#include "src/controller/bookshelf/ShelfDirectoryVC.h"
#include "src/controller/bookshelf/read/BaseReadBookVC.h"
#include "src/controller/bookshelf/read/PDFReaderFactory.h"
#include "src/controller/bookshelf/read/ReadBookVCContainer.h"
#include "src/controller/bookshelf/read/ReadBookViewController.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"
#include "src/data/RXDBManager.h"
#include "src/download/EpubUnZipperManager.h"
#include "src/ui/Screenshot.h"
#include "src/util/PrintfFormat.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Application.h"
#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewCell.h"
#include "platform/views/Geometry.h"
#include "platform/views/ImageView.h"
#include "platform/views/Screen.h"
#include "platform/views/TabBarController.h"

#include <QtCore/QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The side-panel options of the reading container: tap and drag to close, side panels as wide
// as the room the page leaves; a tablet adds shadows.
constexpr unsigned kPhoneContainerOptions = platform::SidePanelController::OptionTapToClose |
                                            platform::SidePanelController::OptionPanToClose |
                                            platform::SidePanelController::OptionResizeSideView;
constexpr unsigned kPadContainerOptions =
    kPhoneContainerOptions | platform::SidePanelController::OptionShowShadows;
// Shadows add 2 to the phone's 44. A change to the panel's flag values stops the build here.
static_assert(kPhoneContainerOptions == 44 && kPadContainerOptions == 46);

// The navigation bar above the shelf, and the status bar above it on a phone.
constexpr qreal kNavigationBarHeight = 44;
constexpr qreal kStatusBarHeight = 20;
// The tablet's tab column left of the shelf.
constexpr qreal kPadTabColumnWidth = 64;
// The page behind a closing cover is this much narrower on each side.
constexpr qreal kClosingPageInset = 3;
// The reader colour key of the page background.
constexpr qint64 kPageBackgroundColorKey = 2;
// The file kind of an imported PDF.
constexpr qint32 kPdfFileExt = 1;
// The night reader theme.
constexpr qint64 kNightReaderTheme = 4;
// The first system version with the status bar over the content.
constexpr int kOverlaidStatusBarSystemVersion = 7;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// Compares the major number only: "7.1.2" gives 7. A version that does not start with a number
// reads as 0 and counts as older.
bool statusBarOverlaysContent() {
    return platform::DeviceProfile::current()
               .systemVersion()
               .section(QLatin1Char('.'), 0, 0)
               .toInt() >= kOverlaidStatusBarSystemVersion;
}

QRectF applicationFrame() {
    return platform::Screen::mainScreen().applicationFrame();
}

// The cover swung open: turned a quarter about the vertical axis, edge-on.
QMatrix4x4 openedCoverTransform() {
    return platform::geometry::rotation(-M_PI / 2, 0, 1, 0);
}

// The tablet's status offset under which the opened page starts.
qreal padStatusOffset() {
    if (!isPad() || !statusBarOverlaysContent()) {
        return 0;
    }
    const QRectF bar = platform::Application::shared().statusBarFrame();
    // The smaller side is the bar's thickness whichever way its frame is turned: 1024 by 20 and 20
    // by 1024 both give 20. A hidden bar with an empty frame still counts as 20.
    return std::max(kStatusBarHeight, std::min(bar.height(), bar.width()));
}

// Sizes the reading screen's container as it is presented: the whole window under the
// tablet's status offset, the host's frame on a phone.
void frameReadingContainer(platform::SidePanelController* container, platform::ViewController* host,
                           qreal statusOffset, const QRectF& app) {
    platform::View* view = container->view();
    if (platform::ViewController* screen = container->rootViewController()) {
        // Loaded, so that the container's layout places it.
        screen->view();
    }
    if (isPad()) {
        view->setFrame(QRectF(0, 0, view->frame().width(), app.height() + statusOffset));
    } else {
        view->setFrame(host->view()->frame());
    }
    // Laid out at once rather than at the next pass, so the reading screen has its size when the
    // caller goes on to load it.
    view->setNeedsLayout();
    view->layoutIfNeeded();
}

} // namespace

// Both names must stand for the same number; moving one step without the other stops the build.
static_assert(int(LocalBooksVC::StepEnlarging) == OpenBookDelegate::kStepFlying);

// ---- Preparation ----

void LocalBooksVC::onWillStartToReadEbook() {
    animationStep_ = StepPreparing;
    const Book book = bookToOpen_;
    if (!book) {
        onFailedToOpenBookToRead();
        return;
    }
    const qint32 format = book->bookFormat();
    RXDBManager& db = RXDBManager::sharedInstance();
    if (const std::shared_ptr<Document> document = book->doc()) {
        if (document->fileExt() == kPdfFileExt) {
            document->checkPDF_MD5InBackground(false);
            // The sum is read straight after the check, so a PDF for which it is still empty is
            // refused.
            if (document->opfMD5().isEmpty()) {
                onFailedToOpenBookToRead();
                return;
            }
        }
        if (idxOfDocumentWithID(document->documentID(), allItems_) == kNotFound) {
            // Only a document with a server copy can have another local copy of it; documents
            // never bound all share server id 0.
            const qint64 copy =
                document->serverID() > 0
                    ? idxOfShelfDocItemWithDocServerID(document->serverID(), allItems_)
                    : kNotFound;
            if (copy == kNotFound) {
                addBooksToShelf({book});
                onFailedToOpenBookToRead();
                return;
            }
            // The shelf's own copy of the same server document is opened.
            bookToOpen_ = allItems_[copy]->book();
        }
    } else if (idxOfEbookWithID(book->bookID(), allItems_) == kNotFound) {
        onFailedToOpenBookToRead();
        return;
    }
    // Read again because bookToOpen_ may now be the shelf's own copy, and a shelf item can be
    // without a book.
    const Book opening = bookToOpen_;
    if (!opening) {
        onFailedToOpenBookToRead();
        return;
    }
    setIsEditing(false);

    const std::shared_ptr<Document> document = opening->doc();
    // Documents use the negated id and store books their own, so document 12 looks up -12 and
    // cannot pick up the progress of store book 12.
    const qint64 entityID = document ? -document->documentID() : opening->bookID();
    if (std::shared_ptr<EBookReadProgress> progress =
            db.progressInfoWithEbookID(entityID, userPin_)) {
        opening->setProgress(std::move(progress));
    }
    const bool unzipped = document ? db.isDocumentUnzipped(document->documentID())
                                   : db.isUnzippedWithBookID(opening->bookID());
    if (format == BookModel::FormatPDF && !unzipped) {
        // A PDF is read as it is; it only needs marking.
        db.markBookModelUnzipped(opening->ebookIDForDB());
        animationWithOpenBook();
    } else if (unzipped) {
        // Only a book already unpacked, or a PDF, flies from here. The two unpacking branches
        // below do not start the animation themselves; the step is still StepPreparing, so a later
        // call to animationWithOpenBook is let through.
        animationWithOpenBook();
    } else if (document) {
        EpubUnZipperManager::sharedInstance().unzipAndSaveFileNamed(opening->fileFullPath(),
                                                                    document->documentID(), true);
    } else {
        EpubUnZipperManager::sharedInstance().unzipBookModel(opening, true);
    }
}

// Ends an opening at whatever point it failed: reports it, takes the flying views away and returns
// to StepIdle. bookToOpen_ is cleared last, since the message needs its title and the shelf check
// needs the book.
void LocalBooksVC::onFailedToOpenBookToRead() {
    const QString title = bookToOpen_ ? bookToOpen_->title() : QString();
    platform::ProgressHud::showErrorWithStatus(
        title.isEmpty() ? QString::fromUtf8(kOpenBookErrorText)
                        : PrintfFormat::format(kCannotOpenBookFormat, {title}));
    animationStep_ = StepIdle;
    discardView(bookInnerView_);
    discardView(coverImgView_);
    bookInnerView_ = nullptr;
    coverImgView_ = nullptr;
    if (bookToOpen_ && idxOfBookOnShelf(*bookToOpen_) == kNotFound) {
        // The shelf no longer matches the database: build it again.
        dismissOpenedDirectoryAnimated(false);
        hasSetupBooksData_ = false;
        isSettingUpBooksData_ = false;
        // Both lists are emptied before the reload, so the collection does not ask about the old
        // items while setupBooksData builds the shelf again.
        allItems_.clear();
        shelfItems_.clear();
        if (collectionView_) {
            collectionView_->reloadData();
        }
        fromType_ = FromShelf;
        setupBooksData();
    }
    bookToOpen_.reset();
    isOpeningBook_ = false;
}

// ---- Opening ----

void LocalBooksVC::animationWithOpenBook() {
    // Lets one flight start per opening: a second call finds the step at StepGatheringStart or
    // later and does nothing.
    if (animationStep_ >= StepGatheringStart) {
        return;
    }
    animationStep_ = StepGatheringStart;
    platform::Image picture = platform::Image::named(QString::fromLatin1(kPlaceholderCoverName));
    QRectF cellFrame;
    QRectF coverFrame;
    const Book book = bookToOpen_;
    if (book && fromType_ == FromRecent) {
        qint64 index = idxOfBook(*book, recentBooks_);
        // A book missing from the strip is added when the shelf shows it. The start is then read
        // from the strip's first entry, or from none when the strip is empty.
        if (index == kNotFound) {
            if (const qint64 shown = idxOfBook(*book, bookShelfItems()); shown != kNotFound) {
                addRecentItem(bookShelfItems()[shown]);
            }
            index = recentBooks_.empty() ? kNotFound : 0;
        }
        // May be null, in which case setupCoverViewWithFrame loads the cover from the book's
        // address.
        picture = recentReadCoverImg_;
        if (index != kNotFound && recentSectionView_) {
            const Item& item = recentBooks_[index];
            cellFrame = recentSectionView_->itemFrameForItem(item);
            coverFrame = recentSectionView_->coverFrameForItem(item);
        }
    } else if (book && fromType_ == FromDirectory) {
        const qint64 index = idxOfBook(*book, allItems_);
        ShelfDirectoryVC* folder = currentDirVC_;
        BookAtShelfGridCell* cell = index == kNotFound || !folder
                                        ? nullptr
                                        : folder->cellWithItem(allItems_[std::size_t(index)]);
        if (BookShelfCoverImgView* cover = cell ? cell->coverView() : nullptr) {
            if (cover->hasLoadedImg()) {
                picture = cover->loadedImg();
            }
            coverFrame = cover->frame();
            // The folder's own offset is applied here, which is why onDidGetOpenBookCoverImg
            // leaves the shelf's scrolling and navigation bar out for this source.
            cellFrame = cell->frame().translated(folder->cellOffSet(allItems_[std::size_t(index)]));
        }
    } else if (book && fromType_ == FromShelf) {
        const qint64 index = idxOfBook(*book, bookShelfItems());
        platform::CollectionViewCell* cell =
            index == kNotFound || !collectionView_
                ? nullptr
                : collectionView_->cellForItem(platform::IndexPath(1, int(index)));
        // Gives null both when there is no cell and when the cell is of another class; the
        // placeholder and the empty rectangles then stay.
        const auto* shelfCell = dynamic_cast<BookShelfCell*>(cell);
        if (BookShelfCoverImgView* cover = shelfCell ? shelfCell->coverView() : nullptr) {
            if (cover->hasLoadedImg()) {
                picture = cover->loadedImg();
            }
            coverFrame = cover->frame();
            cellFrame = cell->frame();
        }
    }
    onDidGetOpenBookCoverImg(picture, cellFrame, coverFrame);
}

void LocalBooksVC::onDidGetOpenBookCoverImg(const platform::Image& image, const QRectF& cellFrame,
                                            const QRectF& fromCoverFrame) {
    // Comes first because the steps below need the reader: for the failure check, for its progress
    // display and for the gift page picture.
    setupReadVC();
    if (!readVC_) {
        // No reading screen for this kind of book in this build.
        onFailedToOpenBookToRead();
        return;
    }
    // Remembered separately because slideCoverToHide clears bookToOpen_ once the book is open,
    // while the closing still needs to know which book it was.
    currentReadingEbook_ = bookToOpen_;
    platform::Image inner;
    if (currentReadingEbook_) {
        const QImage stored = RXDBManager::sharedInstance().lastScreenShotForEbookEntity(
            currentReadingEbook_->ebookIDForDB(), userPin_);
        if (!stored.isNull()) {
            inner = platform::Image(stored);
        }
    }
    // Without a stored page picture only a plain background lies under the cover, so the reader is
    // told to show its own progress display.
    if (inner.isNull() && readVC_) {
        readVC_->setShowWithHUD(true);
    }

    // Adds up the cover's place in its cell, the cell's place and the bars around the shelf. On a
    // phone, a cell at (10, 300) with its cover at (5, 5) gives (15, 325); a shelf scrolled by 100
    // then shifts it by 44 - 100 to (15, 269).
    QRectF start(cellFrame.x() + fromCoverFrame.x() + (isPad() ? kPadTabColumnWidth : 0),
                 cellFrame.y() + fromCoverFrame.y() + kStatusBarHeight, fromCoverFrame.width(),
                 fromCoverFrame.height());
    if (fromType_ != FromDirectory) {
        const qreal offset = collectionView_ ? collectionView_->contentOffset().y() : 0;
        start.translate(0, kNavigationBarHeight - offset);
    }

    discardView(bookInnerView_);
    auto* page = new platform::ImageView(start);
    page->setContentMode(platform::ContentMode::ScaleToFill);
    page->setParent(this);
    bookInnerView_ = page;
    setupCoverViewWithFrame(start, image, inner);
    animationStep_ = StepCoverSetUp;
    enlargeCoverAnimation();
}

// Serves both directions: the opening passes the tapped cover's frame and the last page, the
// closing a full-size frame and no page. It replaces any earlier cover but reuses the page view,
// which the caller must have made.
void LocalBooksVC::setupCoverViewWithFrame(const QRectF& frame, const platform::Image& coverImage,
                                           const platform::Image& innerImage) {
    discardView(coverImgView_);
    if (bookInnerView_) {
        // The page view may still sit in another view. Once taken out, it is given this controller
        // as parent so that it keeps an owner.
        bookInnerView_->removeFromSuperview();
        bookInnerView_->setParent(this);
    }
    auto* cover = new BookShelfCoverImgView(frame);
    cover->setParent(this);
    coverImgView_ = cover;
    if (!coverImage.isNull()) {
        cover->setCustomImage(coverImage);
    } else if (const Book& book = bookToOpen_ ? bookToOpen_ : currentReadingEbook_) {
        cover->setImgURL(QUrl(book->coverURL()));
    }

    platform::View* container = coverHostController()->view();
    if (bookInnerView_) {
        platform::Image page = innerImage;
        if (currentReadingEbook_ && currentReadingEbook_->bookSource() == BookModel::SourceGift &&
            readVC_) {
            // For a gift book the reader's picture of the gift message, when it has one, takes the
            // place of the last page.
            if (const platform::Image gift =
                    readVC_->giftMessageViewScreenshotInRect(container->bounds());
                !gift.isNull()) {
                page = gift;
            }
        }
        if (!page.isNull()) {
            bookInnerView_->setImage(page);
            discardView(innerPageIndicator_);
            auto* indicator =
                new platform::ActivityIndicator(platform::ActivityIndicator::Style::Gray);
            indicator->setHidesWhenStopped(true);
            const platform::EdgeInsets insets = ReaderManager::sharedManager().pageInsets();
            const QRectF app = applicationFrame();
            const QSizeF size = indicator->bounds().size();
            // Places the spinner at the lower right by the page insets. With an application frame
            // of 320 by 460, a 20-wide spinner, insets of 10 right and 30 bottom and a status bar
            // of 20, its corner is at x = 320 - 20 - 10 = 290 and y = 460 - 30 + 20 = 450.
            indicator->setFrame(
                QRectF(app.width() - size.width() - insets.right,
                       app.height() - insets.bottom +
                           platform::Application::shared().statusBarFrame().height(),
                       size.width(), size.height()));
            bookInnerView_->addSubview(indicator);
            indicator->startAnimating();
            innerPageIndicator_ = indicator;
        } else {
            bookInnerView_->setBackgroundColor(
                ReaderManager::sharedManager().colorWithKey(kPageBackgroundColorKey));
        }
        // Added before the cover, so that the cover lies on top and uncovers the page as it swings
        // open.
        container->addSubview(bookInnerView_);
    }
    container->addSubview(cover);
    // Hinged at the middle of its left edge, where it stays.
    cover->setAnchorPoint(QPointF(0, 0.5));
    // Set again after the change of anchor, so the cover lies exactly at `frame` whatever the new
    // hinge did to its position.
    cover->setFrame(frame);
}

// Makes the reader for bookToOpen_ unless one exists, so releaseReadVC must have run before
// another book can get its own. When no reader can be made, readVC_ stays null and
// onDidGetOpenBookCoverImg treats that as a failed opening.
void LocalBooksVC::setupReadVC() {
    if (readVC_ || !bookToOpen_) {
        return;
    }
    BaseReadBookVC* reader = nullptr;
    if (bookToOpen_->bookFormat() == BookModel::FormatPDF) {
        PDFReaderFactory* factory = PDFReaderFactory::installed();
        reader = factory ? factory->makeReader(bookToOpen_) : nullptr;
    } else {
        // The unique_ptr gives the reader up here; releaseReadVC deletes it in the end.
        reader = ReadBookViewController::initWithEbook(bookToOpen_).release();
    }
    if (!reader) {
        return;
    }
    reader->setDelegate(this);
    readVC_ = reader;
    ReadBookVCContainer* container = readVCContainer();
    // The container outlives a single book, so each new reader has to be put in as its root.
    container->setRootViewController(reader);
    container->setNeedAutoRotation(true);
    if (isPad()) {
        container->setOptions(kPadContainerOptions);
    }
}

// Created on first use and kept for later books. It starts with the phone options, which
// setupReadVC replaces on a tablet.
ReadBookVCContainer* LocalBooksVC::readVCContainer() {
    if (!revealSideViewController_) {
        auto* container = new ReadBookVCContainer(readVC_, this);
        container->setOptions(kPhoneContainerOptions);
        revealSideViewController_ = container;
    }
    return revealSideViewController_;
}

// Flies the cover and the page picture to full size while the reader loads underneath, then
// presents the reading container with the page picture on top. What happens to the picture after
// that depends on how far the reader has got when the flight ends.
void LocalBooksVC::enlargeCoverAnimation() {
    if (animationStep_ == StepEnlarging) {
        return;
    }
    animationStep_ = StepEnlarging;
    // Both values are measured once and captured by the completion, so the container is framed
    // with the same numbers after the status bar is hidden as before the flight.
    const qreal statusOffset = padStatusOffset();
    const QRectF app = applicationFrame();
    if (readVC_) {
        // Sized before it loads: its first page is laid out and drawn during the flight.
        frameReadingContainer(readVCContainer(), coverHostController(), statusOffset, app);
        readVC_->startToLoad();
    }
    const QRectF target = fullCoverFrame();
    const QRectF opened = isPad() ? QRectF(0, statusOffset, app.width(), app.height()) : target;
    // The animation blocks can run after the shelf is gone, so they hold a guarded pointer and
    // check it first.
    QPointer<LocalBooksVC> self(this);
    platform::View::animate(
        coverAnimationDuration(), 0, platform::AnimationOptions::CurveEaseOut,
        [self, opened] {
            if (!self) {
                return;
            }
            if (self->coverImgView_) {
                // The size first, while the cover is flat, so it keeps its hinge on the left.
                self->coverImgView_->setFrame(opened);
                self->coverImgView_->setTransform3D(openedCoverTransform());
            }
            if (self->bookInnerView_) {
                self->bookInnerView_->setFrame(opened);
            }
        },
        [self, statusOffset, app](bool) {
            if (!self) {
                return;
            }
            LocalBooksVC& shelf = *self;
            platform::ViewController* host = shelf.coverHostController();
            ReadBookVCContainer* container = shelf.readVCContainer();
            // A container that is already presented is neither given the page picture nor
            // presented again.
            if (host->presentedViewController() != container) {
                std::unique_ptr<platform::ImageView> snapshot;
                if (shelf.bookInnerView_ && shelf.bookInnerView_->superview()) {
                    // Moving the page picture into the container takes it out of the host's view.
                    // The snapshot fills its place there, so the shelf does not show through
                    // before the container is up.
                    snapshot = Screenshot::screenshotView(*shelf.bookInnerView_);
                    shelf.bookInnerView_->superview()->insertSubviewAbove(snapshot.get(),
                                                                          shelf.bookInnerView_);
                }
                if (shelf.bookInnerView_) {
                    // The page picture covers the reading screen until its first page.
                    container->view()->addSubview(shelf.bookInnerView_);
                }
                // The superview holds the snapshot by now, so the unique_ptr lets go of it; the
                // guarded pointer turns null if the snapshot is deleted earlier.
                QPointer<platform::View> placeholder(snapshot.release());
                const bool presented = host->presentViewController(container, false, [placeholder] {
                    if (placeholder) {
                        LocalBooksVC::discardView(placeholder);
                    }
                });
                // When the presentation is refused, the snapshot is taken away here instead of
                // being left to the callback.
                if (!presented && placeholder) {
                    discardView(placeholder);
                }
            }
            // The folder closes only now, after the container has been presented over the shelf.
            shelf.dismissOpenedDirectoryAnimated(true);
            if (!isPad()) {
                platform::Application::shared().setStatusBarHidden(
                    true, platform::Application::StatusBarAnimation::Slide);
            }
            frameReadingContainer(container, host, statusOffset, app);
            shelf.animationStep_ = StepPresented;
            BaseReadBookVC* reader = shelf.readVC_;
            if (!reader) {
                return;
            }
            // Three cases. A failed reader goes straight back to the shelf with a message. A
            // loaded reader either starts its first rendering or, when that is under way or done,
            // has the cover removed here unless it does that itself. A reader still loading is
            // left alone, with the step at StepPresented.
            if (reader->failedToLoadBook()) {
                reader->showBars();
                reader->backToShelf();
                shelf.bookToOpen_.reset();
                platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kOpenFailedText));
            } else if (reader->bookLoaded()) {
                if (!reader->isSettingUpForFirstRender() && !reader->hasFinishedSetup()) {
                    reader->startToRender();
                } else if (!reader->takesCoverAwayAtFirstPage()) {
                    shelf.slideCoverToHide();
                }
            }
        });
}

// Takes the cover away once the reading screen can be seen and marks the opening as finished. The
// state ends at StepOpen even when there is no view to remove.
void LocalBooksVC::slideCoverToHide() {
    if (animationStep_ == StepCoverLeaving) {
        return;
    }
    isOpeningBook_ = false;
    bookToOpen_.reset();
    animationStep_ = StepOpen;
    if (!coverImgView_ && !bookInnerView_) {
        return;
    }
    // Marks the removal as under way, so a call that comes in while the views are taken down
    // returns at the top.
    animationStep_ = StepCoverLeaving;
    if (coverImgView_) {
        // Kept because the closing flies back with this same picture after the cover view is gone.
        recentReadCoverImg_ = coverImgView_->image();
    }
    discardView(coverImgView_);
    coverImgView_ = nullptr;
    if (auto* indicator = qobject_cast<platform::ActivityIndicator*>(innerPageIndicator_)) {
        // The book has its first page: nothing is loading any more.
        indicator->stopAnimating();
    }
    if (bookInnerView_) {
        // Kept for the closing.
        bookInnerView_->removeFromSuperview();
        bookInnerView_->setParent(this);
    }
    animationStep_ = StepOpen;
}

// ---- Closing ----

void LocalBooksVC::onWillCloseCurrentReading(const Book& book) {
    // A second report of the same close, while the cover flies back or once it has landed,
    // would start the closing again over a screen that is being released.
    if (animationStep_ == StepClosing || (animationStep_ == StepClosed && isOpeningBook_)) {
        return;
    }
    if (collectionView_) {
        collectionView_->setTransform(QTransform());
        for (const platform::IndexPath& selected : collectionView_->indexPathsForSelectedItems()) {
            collectionView_->deselectItem(selected, true);
        }
    }
    platform::Application& application = platform::Application::shared();
    if (statusBarOverlaysContent()) {
        if (ReaderManager::sharedManager().readerTheme() == kNightReaderTheme) {
            if (!isPad()) {
                application.setStatusBarStyle(platform::Application::StatusBarStyle::Default);
            }
        } else if (isPad()) {
            application.setStatusBarStyle(platform::Application::StatusBarStyle::LightContent);
        }
        setNeedsStatusBarAppearanceUpdate();
    }
    // The reader can hand back another object for the same book than the one opened. What may have
    // changed while reading is then copied over, for a document both into the opened copy and into
    // the shelf's.
    if (book && currentReadingEbook_ && book != currentReadingEbook_ &&
        book->bookID() == currentReadingEbook_->bookID()) {
        const std::shared_ptr<Document> closed = book->doc();
        const std::shared_ptr<Document> current = currentReadingEbook_->doc();
        if (closed && current && closed->documentID() == current->documentID()) {
            std::vector<std::shared_ptr<Document>> copies{current};
            if (const qint64 index = idxOfDocumentWithID(closed->documentID(), allItems_);
                index != kNotFound && allItems_[index]->book() && allItems_[index]->book()->doc()) {
                copies.push_back(allItems_[index]->book()->doc());
            }
            for (const std::shared_ptr<Document>& copy : copies) {
                copy->setBind(closed->bind());
                copy->setBookID(closed->bookID());
                copy->setServerID(closed->serverID());
                copy->setBookName(closed->bookName());
            }
        } else if (!closed) {
            currentReadingEbook_->setBookSource(book->bookSource());
        }
        currentReadingEbook_->setProgress(book->progress());
    }
    if (book && currentReadingEbook_) {
        // Counted afresh in the database, since notes may have been added or removed while
        // reading.
        currentReadingEbook_->setNoteCount(
            RXDBManager::sharedInstance().allLocalNotesCountWithEbookID(book->ebookIDForDB(),
                                                                        userPin_));
    }
    if (book) {
        if (const qint64 index = idxOfBook(*book, allItems_); index != kNotFound) {
            // A copy of the shared pointer, so the item stays alive while the strip is changed
            // below.
            const Item item = allItems_[index];
            // A book that comes back without a cover address takes title and author from the
            // shelf's item as well.
            if (book->coverURL().isEmpty() && item->book()) {
                book->setCoverURL(item->book()->coverURL());
                book->setTitle(item->book()->title());
                book->setAuthor(item->book()->author());
            }
            if (item->book()) {
                item->book()->setProgress(book->progress());
            }
            // A book its reader could not open was not read: it does not join the strip.
            if (!(readVC_ && readVC_->failedToLoadBook())) {
                addRecentItem(item);
            }
            // Only this book's cell is reloaded, and only when the shelf currently shows the book.
            if (const qint64 shown = idxOfBook(*book, bookShelfItems());
                shown != kNotFound && collectionView_) {
                collectionView_->reloadItems({platform::IndexPath(1, int(shown))});
            }
        }
    }
    RXDBManager::sharedInstance().deleteCurrentReading();
    // Stays set until the queued clean-up after the flight. Together with StepClosed it marks the
    // time between landing and release, which the check at the top looks for.
    isOpeningBook_ = true;
    // Scrolled to the top before the flight, because its target is computed from the scroll offset
    // and the strip should be in view when the cover lands.
    if (collectionView_ && collectionView_->contentSize().height() > view()->bounds().height()) {
        collectionView_->setContentOffset(QPointF(0, 0));
    }

    const int step = animationStep_;
    if (step >= StepPresented && step <= StepOpen) {
        // Tried in order: the picture remembered at opening, the cover view still there, the
        // book's cover when it is a local file, and the placeholder. A remote address is not
        // loaded here, as the flight starts at once.
        platform::Image picture = recentReadCoverImg_;
        if (picture.isNull() && coverImgView_) {
            picture = coverImgView_->image();
        }
        if (picture.isNull() && book) {
            const QUrl cover(book->coverURL());
            if (cover.isLocalFile()) {
                picture = platform::Image::fromFile(cover.toLocalFile());
            }
        }
        if (picture.isNull()) {
            picture = platform::Image::named(QString::fromLatin1(kPlaceholderCoverName));
        }
        closeCurrentBookCover(picture);
    } else if (coverImgView_) {
        // The reading screen was not up yet, so the cover already on the screen flies back from
        // where it is and no new one is made.
        bookToOpen_.reset();
        fromType_ = FromShelf;
        animationStep_ = StepClosed;
        onDidShowCoverWhenCloseReading();
    } else {
        // Nothing to fly back: the closing is over, and later openings are not blocked.
        isOpeningBook_ = false;
    }
}

// Sets the closing up as the opening's last frame: a cover at full size, turned edge-on, over the
// page. The flight then only has to turn it flat and shrink it.
void LocalBooksVC::closeCurrentBookCover(const platform::Image& image) {
    const QRectF app = applicationFrame();
    const QRectF frame = isPad() ? QRectF(0, 0, app.width(), app.height())
                                 : QRectF(QPointF(0, 0), fullCoverFrame().size());
    setupCoverViewWithFrame(frame, image, platform::Image());
    if (bookInnerView_) {
        // Without a page picture the set-up paints the page background colour; cleared here so
        // that it does not hide the reading screen before the page image is set.
        bookInnerView_->setBackgroundColor(Qt::transparent);
    }
    if (coverImgView_) {
        coverImgView_->setTransform3D(openedCoverTransform());
    }
    animationStep_ = StepCoverSetUp;
    onDidShowCoverWhenCloseReading();
}

// Works out where the cover lands, flies it there and then releases the reader and the views. Both
// ways of closing end here, and the step check lets only one flight run.
void LocalBooksVC::onDidShowCoverWhenCloseReading() {
    if (animationStep_ == StepClosing) {
        return;
    }
    animationStep_ = StepClosing;
    const Book book = currentReadingEbook_;
    const qint64 onShelf = book ? idxOfBook(*book, allItems_) : kNotFound;
    const qint64 inStrip = book ? idxOfBook(*book, recentBooks_) : kNotFound;
    const qreal offset = collectionView_ ? collectionView_->contentOffset().y() : 0;
    // Stays empty when the book is not in the strip, or on a phone without a strip view; the cover
    // then shrinks to nothing at the origin.
    QRectF target;
    if (inStrip != kNotFound) {
        const Item item = recentBooks_[inStrip];
        if (isPad()) {
            target = QRectF(kPadStripCoverX,
                            offset + kPadStripCoverTop +
                                (statusBarOverlaysContent() ? kPadStatusBarHeight : 0),
                            kPadStripCoverWidth, kPadStripCoverHeight);
        } else if (recentSectionView_) {
            const QRectF cover = recentSectionView_->coverFrameForItem(item);
            const QRectF page = recentSectionView_->itemFrameForItem(item);
            // Turns the strip's coordinates into the host's. A page at y = 10 with its cover at 5,
            // no scrolling, the bar's 44 and an application frame starting at 20 gives 5 + 10 - 0
            // + 44 + 20 = 79.
            target = QRectF(cover.x() + page.x(),
                            cover.y() + page.y() - offset + kNavigationBarHeight +
                                applicationFrame().y(),
                            cover.width(), cover.height());
        }
        if (onShelf == kNotFound) {
            // The book left the shelf while it was read: it closes into nothing.
            removeRecentItem(item);
            // Only the size goes: the cover still flies to its old place in the strip and vanishes
            // there.
            target.setSize(QSizeF(0, 0));
        }
    }
    if (bookInnerView_) {
        // Taken while the reader still exists. The same image is shown under the closing cover and
        // later stored as the book's last page; without a reader it is null and nothing is stored.
        bookInnerView_->setImage(readerPageImage());
    }
    QPointer<LocalBooksVC> self(this);
    platform::ProgressHud::dismiss();
    platform::View::animate(
        coverAnimationDuration(), 0, platform::AnimationOptions::CurveEaseOut,
        [self, target] {
            if (!self) {
                return;
            }
            if (self->coverImgView_) {
                // Flat first, so the frame is the cover's own.
                self->coverImgView_->setTransform3D(QMatrix4x4());
                self->coverImgView_->setFrame(target);
            }
            if (self->bookInnerView_) {
                // Keeps the page from showing beside the cover: a target 90 wide gives a page 84
                // wide, 3 in from each edge.
                self->bookInnerView_->setFrame(
                    target.adjusted(kClosingPageInset, 0, -kClosingPageInset, 0));
            }
        },
        [self](bool) {
            if (!self) {
                return;
            }
            self->animationStep_ = StepClosed;
            // Queued to the event loop, so the views and the reader are released after the
            // animation's own callback has returned.
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (!self) {
                        return;
                    }
                    LocalBooksVC& shelf = *self;
                    const platform::Image page =
                        shelf.bookInnerView_ ? shelf.bookInnerView_->image() : platform::Image();
                    // Saved before the clean-up below, which drops both the page view and the book
                    // whose id the picture is stored under.
                    if (!page.isNull() && shelf.currentReadingEbook_) {
                        RXDBManager::sharedInstance().saveScreenShotForEntityID(
                            shelf.currentReadingEbook_->ebookIDForDB(), shelf.userPin_,
                            page.qimage());
                    }
                    ShellManagers::shared().syncStatistic();
                    discardView(shelf.coverImgView_);
                    shelf.coverImgView_ = nullptr;
                    shelf.releaseReadVC();
                    shelf.currentReadingEbook_.reset();
                    discardView(shelf.bookInnerView_);
                    shelf.bookInnerView_ = nullptr;
                    shelf.recentReadCoverImg_ = platform::Image();
                    shelf.isOpeningBook_ = false;
                    // Moved out and cleared before the call, so the callback cannot run twice and
                    // may set a new one without it being wiped afterwards. The shelf is already
                    // back in its resting state by then.
                    if (Completion closed = std::move(shelf.bookClosedblock_)) {
                        shelf.bookClosedblock_ = nullptr;
                        closed();
                    }
                    shelf.openBookDetailWithBookID(shelf.idToOpenBookDetailVC_);
                },
                Qt::QueuedConnection);
        });
}

// ---- Helpers ----

void LocalBooksVC::setBookInnerView(platform::ImageView* view) {
    bookInnerView_ = view;
}

// The controller whose view the covers fly in and which presents the reader. The result is never
// null: without a tab bar controller the shelf itself stands in.
platform::ViewController* LocalBooksVC::coverHostController() {
    platform::ViewController* host = nullptr;
    if (isPad()) {
        host = MainTab::mainTabBarController();
    } else {
        host = tabBarController();
        if (!host) {
            host = MainTab::tabBarController();
        }
    }
    return host ? host : this;
}

// On a phone this is the host view's frame, the same one the reading container gets, so cover and
// page end in the same place.
QRectF LocalBooksVC::fullCoverFrame() {
    if (isPad()) {
        return applicationFrame();
    }
    return coverHostController()->view()->frame();
}

double LocalBooksVC::coverAnimationDuration() {
    return isPad() ? kCoverDurationPad : kCoverDurationPhone;
}

// A book with a document is matched by document id alone and any other by book id, so an imported
// file is not mistaken for a store book with the same number.
qint64 LocalBooksVC::idxOfBook(const BookModel& book, const Items& items) {
    if (const std::shared_ptr<Document>& document = book.doc()) {
        return idxOfDocumentWithID(document->documentID(), items);
    }
    return idxOfEbookWithID(book.bookID(), items);
}

platform::Image LocalBooksVC::readerPageImage() const {
    return readVC_ ? readVC_->screenshotImg() : platform::Image();
}

void LocalBooksVC::releaseReadVC() {
    BaseReadBookVC* reader = readVC_;
    if (!reader) {
        return;
    }
    // The closing has been handled: the screen going away must not report another one.
    reader->setDelegate(nullptr);
    if (ReadBookVCContainer* container = revealSideViewController_) {
        // The container stays for the next book, so it gets an empty root, parented to itself, and
        // no longer refers to the reader that is about to go.
        container->setRootViewController(new platform::ViewController(container));
        if (container->isViewLoaded() && container->view()->superview()) {
            container->view()->removeFromSuperview();
        }
    }
    readVC_ = nullptr;
    // Deleted from the event loop, so a call still running inside the reader does not lose its
    // object.
    reader->deleteLater();
}

// Accepts null. The view leaves the screen at once but is deleted later, so callers clear or
// replace their own pointer instead of waiting for it to become null.
void LocalBooksVC::discardView(platform::View* view) {
    if (view) {
        view->takeFromSuperview().release()->deleteLater();
    }
}
