// Page bookmarks of the PDF screen (the top bar's button marks the current page's), kept in
// step with the bookmark list and the sync, and the reading sessions, which run from page to
// page.

#include "pdf/PDFReaderVC.h"

#include "data/BookModel.h"
#include "data/Document.h"
#include "data/RXDBManager.h"
#include "data/ReadBookmark.h"
#include "data/ReadStatistics.h"
#include "epub/Chapter.h"
#include "notes/BookmarkBtn.h"
#include "pdf/PDFAPI.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"

namespace {

// Tells the lists and the screens that the book's bookmarks changed.
void postBookmarksChanged() {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(Chapter::kChapterBookmarksDidChangeNotification));
}

} // namespace

// ---- Page bookmarks ----

bool PDFReaderVC::currentPageHasBookmark() {
    if (currentBookmark_ && currentBookmark_->pdfPage() == currentPage_) {
        return true;
    }
    currentBookmark_ =
        RXDBManager::sharedInstance().pdfBookmarkWithEbookID(ebookID(), userPin(), currentPage_);
    return currentBookmark_ != nullptr;
}

void PDFReaderVC::refreshBookmarkViewWithPage(qint64 page) {
    if (page != currentPage_) {
        return;
    }
    if (BookmarkBtn* button = bookmarkBtn()) {
        button->setMarked(currentPageHasBookmark());
    }
}

void PDFReaderVC::addBookmarkToCurrentPage() {
    const std::shared_ptr<BookModel>& book = currentEbook();
    if (!book) {
        return;
    }
    const std::shared_ptr<ReadBookmark> bookmark = ReadBookmark::init();
    bookmark->setupWithBook(*book, userPin());
    bookmark->setPdfPage(currentPage_);
    bookmark->setChapterTitle(document_ ? document_->chapterTitle(currentPage_) : QString());
    bookmark->setIsPdfMark(true);
    const quint64 rowID = RXDBManager::sharedInstance().saveBookmarkToDB(*bookmark);
    if (rowID == 0) {
        // Not stored: the button stays as it was.
        return;
    }
    bookmark->setBookmarkID(rowID);
    postBookmarksChanged();
    currentBookmark_ = bookmark;
    refreshBookmarkViewWithPage(currentPage_);
}

void PDFReaderVC::removeBookmarkFromCurrentPage() {
    const quint64 id = currentBookmark_ ? currentBookmark_->bookmarkID() : 0;
    if (!RXDBManager::sharedInstance().deleteBookmarkWithID(id)) {
        return;
    }
    postBookmarksChanged();
    currentBookmark_.reset();
    refreshBookmarkViewWithPage(currentPage_);
}

void PDFReaderVC::onBookmarksDeleted() {
    currentBookmark_.reset();
    if (BookmarkBtn* button = bookmarkBtn()) {
        button->setMarked(currentPageHasBookmark());
    }
}

void PDFReaderVC::onDidPullBookmarks(const platform::Notification& notification) {
    BaseReadBookVC::onDidPullBookmarks(notification);
    onBookmarksDeleted();
}

// ---- Reading sessions ----

void PDFReaderVC::startToLogStatis() {
    saveReadStatisticToDB();
    auto session = std::make_shared<ReadStatistics>();
    session->userPin = userPin();
    if (const std::shared_ptr<BookModel>& book = currentEbook()) {
        if (book->doc()) {
            session->docID = book->doc()->documentID();
        } else {
            session->ebookID = book->bookID();
        }
    }
    session->startDt = platform::Clock::current().now();
    session->startPage = currentPage_;
    setStatis(std::move(session));
}

void PDFReaderVC::saveReadStatisticToDB() {
    const std::shared_ptr<ReadStatistics>& session = statis();
    if (!session || !session->startDt.isValid()) {
        return;
    }
    const std::shared_ptr<Document> document = doc();
    session->docServerID = document ? document->serverID() : 0;
    session->endDt = platform::Clock::current().now();
    session->length = double(session->startDt.msecsTo(session->endDt)) / 1000.0;
    session->endPage = currentPage_;
    if (session->length > 0) {
        // One row per session: a later save moves its end rather than adding the time again.
        RXDBManager::sharedInstance().saveReadStatisOfSession(*session);
    }
}
