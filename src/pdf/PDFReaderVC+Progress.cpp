// The reading position of the PDF screen: the page, zoom and offset stored in the book's
// position, the jumps the panels and the jump button ask for (each leaving a way back), and
// the offer to move to the position pulled from the cloud.

#include "pdf/PDFReaderVC.h"

#include "app/RXRightSlide.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "data/RXDBManager.h"
#include "pdf/PDFAPI.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/LocalizedStrings.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"

#include <algorithm>

namespace {

// The stored position wins when it is newer than the cloud one by more than this, in
// milliseconds.
constexpr qint64 kLocalNewerMarginMs = 1000;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

qint64 msecsSince1970(const QDateTime& time) {
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

} // namespace

qint64 PDFReaderVC::ebookID() const {
    const std::shared_ptr<BookModel>& book = currentEbook();
    return book ? book->ebookIDForDB() : 0;
}

void PDFReaderVC::gotoBookPage(qint64 page) {
    autoHideBars_ = false;
    setSavedProgress(currentEbook() ? currentEbook()->progress() : nullptr);
    showDocumentPage(page);
}

bool PDFReaderVC::saveLocalProgress() {
    const std::shared_ptr<BookModel>& book = currentEbook();
    // Nothing to tell before a page has been shown (the font prompt may still be up).
    if (currentPage_ == 0 || !book) {
        return false;
    }
    if (!book->progress()) {
        book->setProgress(EBookReadProgress::initWithBookModel(*book));
    }
    EBookReadProgress& progress = *book->progress();
    progress.setPdfPage(currentPage_);
    const int total = document_ ? document_->pageTotal() : 0;
    progress.setPercentInBook(total > 0 ? float(std::min(double(currentPage_) / double(total), 1.0))
                                        : 0.0F);
    progress.setUpdateTime(platform::Clock::current().now());
    if (PDFScrollView* container = pdfScrollView()) {
        progress.setPdfZoom(container->currentPageScale());
        progress.setPdfOffset(container->currentPageOffset());
    }
    return RXDBManager::sharedInstance().saveReadProgressToDatabase(progress);
}

void PDFReaderVC::jumpToReadProgress(const std::shared_ptr<EBookReadProgress>& progress) {
    if (!progress) {
        return;
    }
    hideGiftMessageView();
    // Held here: the copy of the place being left replaces the record passed in.
    const qint64 page = progress->pdfPage();
    setSavedProgress(currentEbook() ? currentEbook()->progress() : nullptr);
    showDocumentPage(page);
}

// ---- The cloud position ----

void PDFReaderVC::compareLocalAndRemoteProgress(const std::shared_ptr<EBookReadProgress>& remote,
                                                const std::shared_ptr<EBookReadProgress>& local) {
    if (!remote) {
        return;
    }
    if (local && msecsSince1970(local->updateTime()) >
                     msecsSince1970(remote->updateTime()) + kLocalNewerMarginMs) {
        return;
    }
    const std::shared_ptr<EBookReadProgress> current =
        currentEbook() ? currentEbook()->progress() : nullptr;
    if ((current && current->isSamePositionWith(*remote)) ||
        (local && local->isSamePositionWith(*remote))) {
        return;
    }
    setRemoteReadProgress(remote);
    const QPointer<PDFReaderVC> self(this);
    std::unique_ptr<QVOptionalToastView> offer(QVBaseToastView::toastViewOptionWithTitle(
        platform::localizedString(text(ReadBookViewController::kCloudProgressTitleKey)),
        cloudProgressMessage(*remote),
        QVToastButtonItem{
            platform::localizedString(text(ReadBookViewController::kCloudProgressCancelKey)),
            [self] {
                if (self) {
                    self->setRemoteReadProgress(nullptr);
                }
            }},
        QVToastButtonItem{
            platform::localizedString(text(ReadBookViewController::kCloudProgressConfirmKey)),
            [self] {
                if (!self) {
                    return;
                }
                if (self->sideVCOpened()) {
                    if (auto* panels =
                            platform::SidePanelController::revealSideViewController(self.data())) {
                        panels->popViewControllerAnimated(true);
                    }
                    RXRightSlide::hideSlideVCAnimated(*self, true);
                }
                self->jumpToRemoteProgress();
            }}));
    offer->show();
    // A shown dialog belongs to its window.
    if (offer->superview()) {
        offer.release();
    }
}

QString PDFReaderVC::cloudProgressMessage(const EBookReadProgress& remote) {
    const platform::DateFormatter formatter(text(ReadBookViewController::kCloudDatePattern),
                                            text(ReadBookViewController::kCloudDateLocale));
    return platform::LocalizedStrings::format(
        text(kCloudProgressFormat), {formatter.format(remote.updateTime()), remote.pdfPage()});
}

void PDFReaderVC::jumpToRemoteProgress() {
    const std::shared_ptr<EBookReadProgress> remote = remoteReadProgress();
    const std::shared_ptr<BookModel>& book = currentEbook();
    if (remote && book) {
        if (!book->progress()) {
            book->setProgress(EBookReadProgress::initWithBookModel(*book));
        }
        EBookReadProgress& current = *book->progress();
        setSavedProgress(book->progress());
        loadedProgress_ = false;
        // A page beyond the document opens the end placeholder; one before the first opens
        // the first.
        const qint64 last = (document_ ? document_->pageTotal() : 0) + 1;
        const qint64 page = std::max<qint64>(std::min(remote->pdfPage(), last), 1);
        current.setPdfOffset(remote->pdfOffset());
        current.setPdfZoom(remote->pdfZoom());
        current.setPdfPage(page);
        showDocumentPage(page);
    }
    setRemoteReadProgress(nullptr);
}
