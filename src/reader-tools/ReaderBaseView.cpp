/*
 * Keeps a view's colour bindings in step with the reader's theme. Both notifications pass through
 * onMainThread(): a theme change re-applies the bindings only while the view is in a window, an
 * accent change applies the accent bindings at once. A view outside a window catches up in
 * willMoveToWindow(), where curTheme_, the theme last recorded, is checked against the one in
 * force.
 */
#include "reader-tools/ReaderBaseView.h"

#include "app/QEBConstants.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>
#include <QtGui/QPainter>

namespace {

void applyAll(const VNThemeObjList& bindings, bool accentOnly) {
    // A copy: a setter may add or remove bindings while they are applied.
    const VNThemeObjList copy = bindings;
    for (const auto& binding : copy) {
        if (binding &&
            (!accentOnly || binding->colorKey() == ReaderManager::ReaderColorKeyAccent)) {
            binding->applyChanges();
        }
    }
}

} // namespace

ReaderBaseView::ReaderBaseView(const QRectF& frame)
    : View(frame) {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        QString::fromLatin1(ReaderManager::kReaderThemeChangedNotification), nullptr,
        [this](const platform::Notification&) { onMainThread(&ReaderBaseView::onThemeChanged); },
        this);
    center.addObserver(
        QString::fromLatin1(QEBAppThemeColorChangedNotification), nullptr,
        [this](const platform::Notification&) {
            onMainThread(&ReaderBaseView::onGlobalTintColorChanged);
        },
        this);
}

ReaderBaseView::~ReaderBaseView() {
    // Both observers capture `this` and are registered under it, so this one call has to remove
    // them before the view is gone.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ReaderBaseView::setDrawLineOption(qint32 option) {
    drawLineOption_ = option;
    setNeedsDisplay();
}

void ReaderBaseView::onMainThread(void (ReaderBaseView::*step)()) {
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        (this->*step)();
        return;
    }
    // With the view as context object, Qt drops the queued step if the view is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, step] { (this->*step)(); }, Qt::QueuedConnection);
}

bool ReaderBaseView::needUpdateThemeColor() const {
    return ReaderManager::sharedManager().needUpdateUIWithOldTheme(curTheme_);
}

void ReaderBaseView::changeSubviews() {
    if (needUpdateThemeColor()) {
        applyAll(changeableObjs_, false);
    }
    // Recorded even when nothing was applied, so the next check starts from the latest theme seen,
    // not the last one applied.
    curTheme_ = ReaderManager::sharedManager().readerTheme();
}

void ReaderBaseView::onThemeChanged() {
    // Off screen, curTheme_ is left alone on purpose: the old value is what lets
    // willMoveToWindow() notice the change later.
    if (window()) {
        changeSubviews();
    }
}

void ReaderBaseView::onGlobalTintColorChanged() {
    // There is no window check here, because curTheme_ does not track the accent and a hidden view
    // would have no later cue to catch up.
    applyAll(changeableObjs_, true);
}

void ReaderBaseView::willMoveToWindow(platform::View* newWindow) {
    View::willMoveToWindow(newWindow);
    if (newWindow) {
        changeSubviews();
    }
}

void ReaderBaseView::draw(QPainter& painter, const QRectF& rect) {
    View::draw(painter, rect);
    if (!(drawLineOption_ & (DrawLineTop | DrawLineBottom))) {
        return;
    }
    // Subclasses go on drawing with this painter after the base call, so the pen and antialiasing
    // must not leak out.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(
        ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeySeparator), 1));
    const QRectF b = bounds();
    if (drawLineOption_ & DrawLineTop) {
        painter.drawLine(QPointF(b.left(), b.top()), QPointF(b.right(), b.top()));
    }
    if (drawLineOption_ & DrawLineBottom) {
        painter.drawLine(QPointF(b.left(), b.bottom()), QPointF(b.right(), b.bottom()));
    }
    painter.restore();
}
