#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QMetaObject>

#include <algorithm>

ReadBookViewController::ReadBookViewController(std::shared_ptr<EPub> epub, QObject* parent)
    : platform::ViewController(parent)
    , epub_(std::move(epub))
    , batchQueue_(std::make_shared<platform::OperationQueue>(
          QStringLiteral("ReadBookViewController.batches")))
    , delegateRef_(static_cast<ChapterPagesInfoCalculationDelegate*>(this),
                   [](ChapterPagesInfoCalculationDelegate*) {}) {
    batchQueue_->setMaxConcurrentOperationCount(1);
    batchQueue_->setQualityOfService(platform::Operation::QualityOfService::Background);
}

ReadBookViewController::~ReadBookViewController() {
    std::vector<QueueRef> queues;
    {
        const std::lock_guard lock(lock_);
        queues.push_back(batchQueue_);
        if (onLoadCalcQueue_) {
            queues.push_back(onLoadCalcQueue_);
        }
        if (queueDict_) {
            for (const auto& [type, queue] : *queueDict_) {
                queues.push_back(queue);
            }
        }
        queues.insert(queues.end(), retiredQueues_.begin(), retiredQueues_.end());
    }
    for (const QueueRef& queue : queues) {
        if (queue) {
            queue->cancelAllOperations();
        }
    }
    // Runs call back into the screen from their threads; none may be left running.
    for (const QueueRef& queue : queues) {
        if (queue) {
            queue->waitUntilAllOperationsAreFinished();
        }
    }
    delegateRef_.reset();
}

void ReadBookViewController::setCurrentContentView(platform::View* view) {
    currentContentView_ = view;
    updatePageRect();
}

void ReadBookViewController::updatePageRect() {
    const QRectF bounds = currentContentView_ ? currentContentView_->bounds() : QRectF();
    const std::lock_guard lock(lock_);
    pageRect_ = bounds;
}

void ReadBookViewController::hidePageLbls() {
    pageLblsHidden_ = true;
    for (const QPointer<platform::Label>& label : pageLbls_) {
        if (label) {
            label->setHidden(true);
        }
    }
}

void ReadBookViewController::showPageLbls() {
    pageLblsHidden_ = false;
    for (const QPointer<platform::Label>& label : pageLbls_) {
        if (label) {
            label->setHidden(false);
        }
    }
}

void ReadBookViewController::setPageLblText(size_t index, const QString& text) {
    if (index < pageLbls_.size() && pageLbls_[index]) {
        pageLbls_[index]->setText(text);
    }
}

void ReadBookViewController::updateCurrentDisplayPageIdxInProgressView() {
    // The bottom bar's page slider shows the position; it arrives with the reading screen.
}

void ReadBookViewController::scrollToPosition(qint64 chapterID, qint64 offsetInChapter,
                                              bool waitAllViewsReady) {
    setCurChapterID(chapterID);
    setCurOffsetInChapter(offsetInChapter);
    const QueueRef queue = onLoadCalcQueue();
    queue->cancelAllOperations();
    if (isChapterReady(chapterID, offsetInChapter, 3, 6)) {
        return;
    }
    const Operations operations = getPagebreakCalOperations(chapterID, offsetInChapter, 3, 3);
    if (operations.empty()) {
        return;
    }
    queue->setQualityOfService(platform::Operation::QualityOfService::UserInitiated);
    queue->addOperations({operations.begin(), operations.end()}, waitAllViewsReady);
}

PagesinfoCaculateProgressView* ReadBookViewController::calcuProgress() {
    if (!calcuProgress_) {
        calcuProgress_ = new PagesinfoCaculateProgressView(QRectF());
        view()->addSubview(calcuProgress_);
    }
    return calcuProgress_;
}

void ReadBookViewController::setCalcuProgress(PagesinfoCaculateProgressView* progress) {
    // Only taking the bar away is meaningful; the bar makes itself on first access.
    if (progress || !calcuProgress_) {
        return;
    }
    calcuProgress_->removeFromSuperview();
    calcuProgress_ = nullptr;
}

void ReadBookViewController::onMainQueue(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void ReadBookViewController::retireQueue(QueueRef queue) {
    if (!queue) {
        return;
    }
    const std::lock_guard lock(lock_);
    retiredQueues_.push_back(std::move(queue));
}

void ReadBookViewController::pruneRetiredQueues() {
    std::vector<QueueRef> idle;
    {
        const std::lock_guard lock(lock_);
        const auto busy = std::stable_partition(
            retiredQueues_.begin(), retiredQueues_.end(),
            [](const QueueRef& queue) { return queue->operationCount() > 0; });
        idle.assign(busy, retiredQueues_.end());
        retiredQueues_.erase(busy, retiredQueues_.end());
    }
    // Idle queues are destroyed here, outside the lock.
}
