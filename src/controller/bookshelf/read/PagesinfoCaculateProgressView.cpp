/*
 * Shows pagination progress by listening for finished calculation runs. Each notification makes it
 * ask the database how many chapters are stored and divide that by the chapter total, so the owner
 * has to set the book id and the total before the bar can move.
 */
#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXDBManager.h"
#include "epub/ChapterPagesInfoCalculation.h"
#include "platform/core/Notification.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/ProgressView.h"

#include <QtGui/QColor>

PagesinfoCaculateProgressView::PagesinfoCaculateProgressView(const QRectF& frame)
    : platform::View(frame) {
    progressView_ = new platform::ProgressView(barFrame());
    progressView_->setTrackTintColor(QColor(217, 217, 217));
    progressView_->setProgressTintColor(QColor(165, 165, 165));
    progressView_->setProgress(0);
    addSubview(progressView_);
    setBackgroundColor(Qt::transparent);
    // The last argument registers this view as the token that the destructor removes; the callback
    // captures this, so it must not stay registered after the view is gone.
    platform::NotificationCenter::defaultCenter().addObserver(
        ChapterPagesInfoCalculation::kDidFinishCalculationOperationNotification, nullptr,
        [this](const platform::Notification& notification) {
            onCaculationOperationFinished(notification);
        },
        this);
}

PagesinfoCaculateProgressView::~PagesinfoCaculateProgressView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QRectF PagesinfoCaculateProgressView::barFrame() const {
    const QRectF area = bounds();
    // The bar's top edge lies one point above the middle: a height of 40 gives y = 19, and the bar
    // reaches down to 27.
    return {0, area.height() * 0.5 - 1, area.width(), kBarHeight};
}

void PagesinfoCaculateProgressView::layoutSubviews() {
    platform::View::layoutSubviews();
    if (progressView_) {
        progressView_->setFrame(barFrame());
    }
}

void PagesinfoCaculateProgressView::onCaculationOperationFinished(
    const platform::Notification& notification) {
    const qint64 type =
        notification.userInfo.value(ChapterPagesInfoCalculation::kPagesInfoReadTypeKey)
            .toLongLong();
    // Runs for another reading style are ignored, and a total of zero or less stops here before
    // the division.
    if (type != ReaderManager::sharedManager().readStyle() || chapterTotalCount_ <= 0 ||
        !progressView_) {
        return;
    }
    // The count is read afresh instead of being incremented, so a missed or repeated notification
    // causes no drift; 30 stored of 120 gives 0.25.
    const qint64 stored = RXDBManager::sharedInstance().cachedPagesInfoCount(ebookEntityID_, type);
    progressView_->setProgress(float(double(stored) / double(chapterTotalCount_)));
}
