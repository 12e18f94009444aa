// The reading position of the EPUB screen: kept in the book's progress record at every page
// change, stored locally, and where the book opens; the offer to move to the cloud position;
// the jumps the lists over the screen ask for; and where an ordinary link leads (a store
// search, a place in the book or a web page).

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/RXRightSlide.h"
#include "app/ScreenFactory.h"
#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"
#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "data/RXDBManager.h"
#include "data/ReadBookmark.h"
#include "epub/Chapter.h"
#include "epub/NaviPoint.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/Application.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"
#include "ui/RXExtention.h"

#include <QtCore/QDir>

namespace {

// The HUD's durations have no effect; the messages are timed by their text.
constexpr double kHudDuration = 1.0;
// A record whose time is not later than this (seconds since 1970) has no real time.
constexpr double kLatestTimelessSeconds = 1;
// The local record wins when it is newer than the cloud one by more than this, in seconds.
constexpr double kLocalNewerMargin = 1;

double secondsSince1970(const QDateTime& time) {
    return time.isValid() ? double(time.toMSecsSinceEpoch()) / 1000.0 : 0;
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

void ReadBookViewController::updateProgressFromPosition() {
    const std::shared_ptr<BookModel> book = currentEbook();
    const std::shared_ptr<Chapter> chapter = curChapter();
    if (!book || !book->progress() || !chapter) {
        return;
    }
    EBookReadProgress& progress = *book->progress();
    // A chapter's start is its first paragraph without converting its text.
    const qint64 offset = curOffsetInChapter();
    const platform::TextRange para =
        offset > 0 ? chapter->paraPositionWithOffsetInChapter(offset) : platform::TextRange{0, 0};
    progress.setChapterIdx(curChapterID());
    progress.setChapterItemRef(chapter->itemRef());
    progress.setParaIdx(qint64(para.location));
    progress.setOffsetInPara(qint64(para.length));
    progress.setUpdateTime(platform::Clock::current().now());
}

bool ReadBookViewController::saveLocalProgress() {
    const std::shared_ptr<BookModel> book = currentEbook();
    const std::shared_ptr<EPub> epubBook = epub();
    if (!book || !epubBook || !bookLoaded() || curChapterID() < 0) {
        return false;
    }
    if (!book->progress()) {
        book->setProgress(EBookReadProgress::initWithBookModel(*book));
    }
    updateProgressFromPosition();
    EBookReadProgress& progress = *book->progress();
    // The share of the book read: by pages once the whole book is counted in this style,
    // else by the position's characters.
    const qint32 total = RXDBManager::sharedInstance().pageTotalCountWithEbookEntityID(
        ebookID(), ReaderManager::sharedManager().readStyle());
    if (epubBook->hasCompletePagesInfoCalculation() && total > 0) {
        progress.setPercentInBook(float(double(displayedPageInBook() + 1) / double(total)));
    } else {
        progress.setPercentInBook(float(epubBook->percentInBook(
            progress.chapterIdx(), progress.paraIdx(), progress.offsetInPara())));
    }
    progress.setUserPin(userPin());
    return RXDBManager::sharedInstance().saveReadProgressToDatabase(progress);
}

void ReadBookViewController::naviToSavedProgress() {
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return;
    }
    qint64 chapterID = book->firstChapterID();
    qint64 offset = 0;
    const std::shared_ptr<BookModel> model = currentEbook();
    const std::shared_ptr<EBookReadProgress> saved = model ? model->progress() : nullptr;
    if (saved && saved->isEpubPosition()) {
        // The item ref survives a book whose spine changed; the index is the fallback.
        std::shared_ptr<Chapter> chapter = book->chapterWithItemRef(saved->chapterItemRef());
        if (!chapter) {
            chapter = book->chapterWithChapterID(saved->chapterIdx());
        }
        if (chapter) {
            chapterID = chapter->chapterIndex();
            offset = std::max<qint64>(
                chapter->offsetInChapterWithPara(saved->paraIdx(), saved->offsetInPara(), true), 0);
        }
    }
    scrollToPosition(chapterID, offset, false);
    startToLogStatisOffsetInChapter(curChapter(), curOffsetInChapter());
}

// ---- The cloud position ----

void ReadBookViewController::compareLocalAndRemoteProgress(
    const std::shared_ptr<EBookReadProgress>& remote,
    const std::shared_ptr<EBookReadProgress>& local) {
    const std::shared_ptr<EPub> book = epub();
    if (!remote || !book) {
        return;
    }
    if (remote->chapterItemRef().isEmpty()) {
        // A record of the old whole-book form names a paragraph of the whole book: the book
        // converts it off the main thread, then it is compared again. The records are kept
        // until then (nobody else holds the pulled one); the screen is not.
        QPointer<ReadBookViewController> self(this);
        platform::DispatchQueue::global(platform::DispatchQueue::Priority::Default)
            ->async([self, book, remote, local] {
                if (!book->updateReadProgress(*remote)) {
                    return;
                }
                platform::DispatchQueue::main()->async([self, remote, local] {
                    if (self) {
                        self->compareLocalAndRemoteProgress(remote, local);
                    }
                });
            });
        return;
    }
    if (local && secondsSince1970(local->updateTime()) >
                     secondsSince1970(remote->updateTime()) + kLocalNewerMargin) {
        return;
    }
    const std::shared_ptr<BookModel> model = currentEbook();
    const std::shared_ptr<EBookReadProgress> current = model ? model->progress() : nullptr;
    if ((current && current->isSamePositionWith(*remote)) ||
        (local && local->isSamePositionWith(*remote))) {
        return;
    }
    setRemoteReadProgress(remote);
    const std::shared_ptr<Chapter> chapter =
        !remote->chapterItemRef().isEmpty() ? book->chapterWithItemRef(remote->chapterItemRef())
                                            : book->chapterWithChapterID(remote->chapterIdx());
    if (!chapter) {
        return;
    }
    const qint64 offset =
        chapter->offsetInChapterTrimParaNewlineEnd(remote->paraIdx(), remote->offsetInPara(), true);
    const std::shared_ptr<Chapter> shown = curChapter();
    if (shown && shown->itemRef() == remote->chapterItemRef() &&
        chapter->getRangeWithPageIdx(curPageIdxInChapter()).contains(offset)) {
        return;
    }
    // A reader who has read past the cloud place since the last local save stays.
    const int localOrder = local ? local->compareWithOtherProgress(*remote) : 0;
    if (shown && localOrder == -1) {
        EBookReadProgress place;
        const platform::TextRange para =
            shown->paraPositionWithOffsetInChapter(curOffsetInChapter());
        place.setChapterIdx(shown->chapterIndex());
        place.setChapterItemRef(shown->itemRef());
        place.setParaIdx(qint64(para.location));
        place.setOffsetInPara(qint64(para.length));
        if (place.compareWithOtherProgress(*remote) == 1) {
            return;
        }
    }
    // A record without a real time stays pending but is never offered.
    if (secondsSince1970(remote->updateTime()) <= kLatestTimelessSeconds) {
        return;
    }
    const QString message = cloudProgressMessage(*remote, chapter, offset);
    QPointer<ReadBookViewController> self(this);
    std::unique_ptr<QVOptionalToastView> offer(QVBaseToastView::toastViewOptionWithTitle(
        platform::localizedString(text(kCloudProgressTitleKey)), message,
        QVToastButtonItem{platform::localizedString(text(kCloudProgressCancelKey)),
                          [self] {
                              if (self) {
                                  self->setRemoteReadProgress(nullptr);
                              }
                          }},
        QVToastButtonItem{platform::localizedString(text(kCloudProgressConfirmKey)), [self] {
                              if (self) {
                                  self->onConfirmCloudProgress();
                              }
                          }}));
    offer->show();
    // A shown dialog belongs to its window.
    if (offer->superview()) {
        offer.release();
    }
}

QString ReadBookViewController::cloudProgressMessage(const EBookReadProgress& remote,
                                                     const std::shared_ptr<Chapter>& chapter,
                                                     qint64 offset) {
    const platform::DateFormatter formatter(text(kCloudDatePattern), text(kCloudDateLocale));
    const QString date = formatter.format(remote.updateTime());
    // Before the chapter's place in the book is known (and in the first chapter) there is no
    // page number.
    const qint64 pageOffset = chapter->currentPageOffsetInBook();
    const std::shared_ptr<EPub> book = epub();
    const std::shared_ptr<NaviPoint> point =
        book ? book->naviPointWithChapter(chapter->chapterIndex(), offset) : nullptr;
    const QString title = point ? point->title() : QString();
    if (pageOffset >= 1) {
        const qint64 page = chapter->getPageIdxWithOffset(offset) + pageOffset + 1;
        return platform::localizedFormat(text(kCloudProgressWithPageKey), {date, page, title});
    }
    return platform::LocalizedStrings::format(text(kCloudProgressFormat), {date, title});
}

void ReadBookViewController::onConfirmCloudProgress() {
    if (presentedViewController()) {
        dismissViewControllerAnimated(true);
    }
    if (sideVCOpened()) {
        if (auto* panels = platform::SidePanelController::revealSideViewController(this)) {
            panels->popViewControllerAnimated(true);
        }
        RXRightSlide::hideSlideVCAnimated(*this, true);
    } else if (RXRightSlide::currentRevealVC(*this)) {
        RXRightSlide::hideSlideVCAnimated(*this, true);
    }
    jumpToReadProgress(remoteReadProgress());
}

void ReadBookViewController::jumpToReadProgress(
    const std::shared_ptr<EBookReadProgress>& progress) {
    const std::shared_ptr<EPub> book = epub();
    if (!progress || !book) {
        return;
    }
    hideGiftMessageView();
    setDontAutoHideBars(true);
    const bool isRemote = progress == remoteReadProgress();
    std::shared_ptr<Chapter> chapter;
    if (!progress->chapterItemRef().isEmpty()) {
        chapter = book->chapterWithItemRef(progress->chapterItemRef());
        progress->setChapterIdx(book->chapterIDWithItemRef(progress->chapterItemRef()));
    } else {
        chapter = book->chapterWithChapterID(progress->chapterIdx());
    }
    if (!chapter) {
        if (isRemote) {
            setRemoteReadProgress(nullptr);
        }
        return;
    }
    const qint64 offset =
        chapter->offsetInChapterWithPara(progress->paraIdx(), progress->offsetInPara(), true);
    RXRightSlide::hideSlideVCAnimated(*this, false);
    if (presentedViewController()) {
        dismissViewControllerAnimated(false);
    }
    const std::shared_ptr<Chapter> shown = curChapter();
    if (!shown || shown->itemRef() != progress->chapterItemRef()) {
        RXExtention::showPagingAnimation();
    }
    QPointer<ReadBookViewController> self(this);
    platform::DispatchQueue::after(
        kJumpToReadProgressDelayMs, platform::DispatchQueue::main(),
        [self, book, progress, offset, isRemote] {
            if (!self) {
                return;
            }
            const qint64 found = book->chapterIDWithItemRef(progress->chapterItemRef());
            self->scrollToPosition(found != EPub::kNotFound ? found : progress->chapterIdx(),
                                   offset, true);
            if (isRemote) {
                self->setRemoteReadProgress(nullptr);
            }
        });
}

// ---- Jumps the lists ask for ----

void ReadBookViewController::showCannotJump() {
    // The paging animation would cover the message.
    RXExtention::dismissPagingAnimation();
    RXExtention::showErrorWithStatusDuration(text(kCannotJumpText), kHudDuration);
}

void ReadBookViewController::jumpToBookPositionWithChapterRef(const QString& chapterRef,
                                                              qint64 paraIdx, qint64 offsetInPara) {
    const std::shared_ptr<EPub> book = epub();
    const std::shared_ptr<Chapter> shown = curChapter();
    if (!shown || shown->itemRef() != chapterRef) {
        RXExtention::showPagingAnimation();
    }
    const std::shared_ptr<Chapter> chapter = book ? book->chapterWithItemRef(chapterRef) : nullptr;
    onMainQueue([this, chapter, paraIdx, offsetInPara] {
        const qint64 offset =
            chapter ? chapter->offsetInChapterWithPara(paraIdx, offsetInPara, false) : kNotFound;
        if (offset == kNotFound) {
            showCannotJump();
            return;
        }
        jumpToBookPositionWithChapterIdx(chapter->chapterIndex(), offset);
    });
}

void ReadBookViewController::jumpToBookPositionWithOldBookMark(
    const std::shared_ptr<ReadBookmark>& bookmark) {
    const std::shared_ptr<EPub> book = epub();
    if (!bookmark || !book) {
        return;
    }
    platform::ProgressHud::showWithStatus(QString());
    if (!book->updateBookMark(*bookmark)) {
        showCannotJump();
        return;
    }
    // Before the jump, which may show the paging animation in the same HUD.
    platform::ProgressHud::dismiss();
    jumpToBookPositionWithChapterRef(bookmark->chapterItemRef(), bookmark->paraIdx(),
                                     bookmark->offsetInPara());
}

// ---- Links ----

bool ReadBookViewController::isBookLocalURL(const QUrl& url) const {
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return false;
    }
    if (url.host().isEmpty() && url.path().isEmpty()) {
        return url.scheme().isEmpty() && url.hasFragment();
    }
    // Only a file of this machine, named by a file URL or by a bare path.
    if (!url.isLocalFile() && !(url.scheme().isEmpty() && url.host().isEmpty())) {
        return false;
    }
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    return book->pathInBook(path).has_value();
}

std::shared_ptr<Chapter> ReadBookViewController::chapterWithBookURL(const QUrl& url) const {
    const std::shared_ptr<EPub> book = epub();
    if (!book || url.path().isEmpty() || !isBookLocalURL(url)) {
        return nullptr;
    }
    const QString path = QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : url.path());
    // The spine names chapters by their path below the package document's folder.
    const QString base = QDir::cleanPath(book->ebookBaseURL().toLocalFile()) + u'/';
    if (!path.startsWith(base)) {
        return nullptr;
    }
    return book->chapterWithSpinePath(path.mid(base.size()));
}

void ReadBookViewController::scrollToAnchor(const std::shared_ptr<Chapter>& chapter,
                                            const QString& anchor) {
    // A link without an anchor, or with one the chapter lacks, opens the chapter at its start
    // rather than at its end.
    qint64 offset = anchor.isEmpty() ? 0 : chapter->offsetInChapterForAnchorID(anchor);
    if (offset == Chapter::kNotFound || offset < 0) {
        offset = 0;
    }
    scrollToPosition(chapter->chapterIndex(), offset, true);
}

void ReadBookViewController::jumpToBookPositionWithInnerURL(const QUrl& url) {
    onMainQueue([this, url] {
        if (url.path().isEmpty()) {
            return;
        }
        if (const std::shared_ptr<Chapter> chapter = chapterWithBookURL(url)) {
            scrollToAnchor(chapter, url.fragment());
        }
    });
}

void ReadBookViewController::jumpToNormalURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme.startsWith(u"rx")) {
        const QString link = url.toString(QUrl::FullyEncoded);
        const qsizetype equals = link.lastIndexOf(u'=');
        if (!link.startsWith(text(kStoreSearchLinkPrefix)) || equals < 0) {
            return;
        }
        const QString bookName = QUrl::fromPercentEncoding(link.mid(equals + 1).toUtf8());
        if (bookName.isEmpty()) {
            return;
        }
        if (std::unique_ptr<platform::ViewController> page =
                ScreenFactory::shared().makeSearchBookToOpenVC(bookName)) {
            RXRightSlide::revealSlideVC(*this, page.release());
        }
        return;
    }
    if (isBookLocalURL(url)) {
        const std::shared_ptr<EPub> book = epub();
        // A place in the book is found by its page only once every page is counted.
        if (!book || !book->hasCompletePagesInfoCalculation()) {
            return;
        }
        onMainQueue([this, url] {
            const std::shared_ptr<Chapter> chapter =
                url.path().isEmpty() ? curChapter() : chapterWithBookURL(url);
            if (chapter) {
                scrollToAnchor(chapter, url.fragment());
            }
        });
        return;
    }
    // Anything else opens only as a web page, and only from the web.
    if (scheme != u"http" && scheme != u"https") {
        return;
    }
    std::unique_ptr<platform::ViewController> page =
        ScreenFactory::shared().makeQEBWebViewController(url, this);
    if (!page) {
        return;
    }
    // Until the app has its own web page, the desktop's browser shows the link.
    if (page->property(ScreenFactory::kDefaultMarker).toBool()) {
        platform::Application::shared().openURL(url);
        return;
    }
    RXRightSlide::revealSlideVC(*this, page.release());
}
