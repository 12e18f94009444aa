/*
 * Takes a book from the wish to download it to a queued task. addDownloadTask turns it away or
 * asks first; _addDownloadTask replaces a live task with the same identifier, saves a first-time
 * item, posts its events and queues the new task. Cancelling one book goes back through
 * taskForIdentifier, which drops dead map entries as it meets them. The map has no lock of its
 * own, so the calls belong on one thread.
 */
#include "src/download/ZODOdevDownloadManager.h"

#include "src/account/UserManager.h"
#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/DownloadEvents.h"
#include "src/download/ZODOdevDownloadTask.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/util/NetworkUtil.h"

#include "platform/components/ProgressHud.h"

ZODOdevDownloadManager& ZODOdevDownloadManager::sharedInstance() {
    static ZODOdevDownloadManager manager;
    return manager;
}

ZODOdevDownloadManager::ZODOdevDownloadManager() {
    queue_.setMaxConcurrentOperationCount(1);
    queue_.setQualityOfService(platform::Operation::QualityOfService::Utility);
}

ZODOdevDownloadManager::~ZODOdevDownloadManager() {
    for (const std::shared_ptr<platform::Operation>& operation : queue_.operations()) {
        if (const auto task = std::dynamic_pointer_cast<ZODOdevDownloadTask>(operation)) {
            task->stop();
        }
    }
}

void ZODOdevDownloadManager::addDownloadTask(const std::shared_ptr<BookModel>& book) {
    if (!book) {
        return;
    }
    if (!NetworkUtil::IsEnableNetwork()) {
        platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kNoNetworkMessage));
        return;
    }
    const std::shared_ptr<Document>& doc = book->doc();
    // A document's size comes in bytes and is converted, while a store book's size() is used as
    // megabytes: 4194304 bytes make 4.0 and ask off Wi-Fi, and exactly 3 does not.
    const double megabytes = doc ? double(doc->yunFileSize()) / kBytesPerMegabyte : book->size();
    if (megabytes > kNoWifiAskAboveMegabytes && !NetworkUtil::IsEnableWIFI()) {
        std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
            QString::fromUtf8(kNoWifiQuestion), QVToastButtonItem{QString::fromUtf8(kNoWifiNo), {}},
            QVToastButtonItem{QString::fromUtf8(kNoWifiYes),
                              [this, book] { _addDownloadTask(book); }}));
        // The unique_ptr keeps the dialog until show() has run; one that has no superview
        // afterwards is deleted on return.
        question->show();
        // A shown dialog belongs to its window.
        if (question->superview()) {
            question.release();
        }
        return;
    }
    _addDownloadTask(book);
}

void ZODOdevDownloadManager::_addDownloadTask(const std::shared_ptr<BookModel>& book) {
    const QString pin = UserManager::currentUserPin();
    if (!pin.isEmpty() && book->userPin().isEmpty()) {
        book->setUserPin(pin);
    }
    const QString identifier = book->downloadIdentifier();
    // Cancelled before the map entry is overwritten below, since afterwards the old task could no
    // longer be found by its identifier.
    if (const std::shared_ptr<ZODOdevDownloadTask> previous = taskForIdentifier(identifier)) {
        previous->cancel();
    }
    if (book->bookID() > 0) {
        RXDBManager::sharedInstance().checkOthersDownloadWithBook(*book);
    }
    const std::shared_ptr<ZODOdevDownloadTask> task = ZODOdevDownloadTask::initWithEBook(*book);
    tasksMap_[identifier] = task;
    // Only a task with no step behind it is saved and announced as started; one that resumes goes
    // straight to the queue.
    if (task->downloadStep() == DownloadAssistant::StepNone) {
        RXDBManager& db = RXDBManager::sharedInstance();
        if (const std::shared_ptr<Document>& doc = book->doc()) {
            db.addYunDocument(*doc, doc->userPin());
        } else {
            db.saveBook(book, false);
        }
        task->postMessageName(QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookStart),
                              *task->ebook(), {});
        task->ebook()->setDownloadState(DownloadAssistant::StateWaiting);
    }
    queue_.addOperation(task);
    // The count includes the task just added: with the limit of 1, a task joining an empty queue
    // makes 1 and posts nothing here, and the next one makes 2 and is announced as waiting.
    if (queue_.operationCount() > queue_.maxConcurrentOperationCount()) {
        task->ebook()->setDownloadState(DownloadAssistant::StateWaiting);
        task->postMessageName(QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookWaiting),
                              *task->ebook(), {});
    }
}

void ZODOdevDownloadManager::cancelDownloadTask(const std::shared_ptr<BookModel>& book) {
    if (!book) {
        return;
    }
    if (const std::shared_ptr<ZODOdevDownloadTask> task =
            taskForIdentifier(book->downloadIdentifier())) {
        task->cancel();
        return;
    }
    book->setDownloadState(DownloadAssistant::StatePaused);
}

void ZODOdevDownloadManager::cancelAllDownloadTasks() {
    // Each task handles its own cancel; the queue is held meanwhile, so that a task finishing
    // now cannot start one about to be cancelled.
    const bool suspended = queue_.isSuspended();
    queue_.setSuspended(true);
    for (const std::shared_ptr<platform::Operation>& operation : queue_.operations()) {
        if (const auto task = std::dynamic_pointer_cast<ZODOdevDownloadTask>(operation)) {
            task->cancel();
        } else {
            operation->cancel();
        }
    }
    // Puts back the earlier setting, so a queue that was suspended before the call stays
    // suspended.
    queue_.setSuspended(suspended);
}

std::shared_ptr<ZODOdevDownloadTask>
ZODOdevDownloadManager::taskForIdentifier(const QString& identifier) {
    const auto it = tasksMap_.find(identifier);
    if (it == tasksMap_.end()) {
        return nullptr;
    }
    std::shared_ptr<ZODOdevDownloadTask> task = it->second.lock();
    // A finished task may still be held elsewhere, so a successful lock alone does not mean it is
    // live.
    if (!task || task->isFinished()) {
        tasksMap_.erase(it);
        return nullptr;
    }
    return task;
}
