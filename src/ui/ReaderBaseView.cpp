/*
 * Ties a view's theming bindings to two notifications, one for the reader theme and one for the
 * app's theme colour. Both observers reach the view through a shared relay and onMainThread, which
 * runs the handler at once or queues it. A theme change is handled only while the view is in a
 * window; one that arrives off screen is caught up in willMoveToWindow, because curTheme_ still
 * holds the theme last recorded. The edge lines keep no colour of their own: each draw asks the
 * provider for the separator colour.
 */
#include "ui/ReaderBaseView.h"

#include "platform/core/NotificationCenter.h"
#include "ui/ReaderThemeProvider.h"
#include "util/QEBConstants.h"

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
            (!accentOnly || binding->colorKey() == ReaderThemeProvider::ReaderColorKeyAccent)) {
            binding->applyChanges();
        }
    }
}

} // namespace

ReaderBaseView::ReaderBaseView(const QRectF& frame)
    : View(frame)
    , relay_(std::make_shared<MainThreadRelay>(MainThreadRelay{this})) {
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observers hold the relay, not the view: a post on another thread may still be
    // running one of them while the view goes away on the main thread.
    center.addObserver(
        QString::fromLatin1(ReaderThemeProvider::kReaderThemeChangedNotification), nullptr,
        [relay = relay_](const platform::Notification&) {
            onMainThread(relay, &ReaderBaseView::onThemeChanged);
        },
        this);
    center.addObserver(
        QString::fromLatin1(QEBAppThemeColorChangedNotification), nullptr,
        [relay = relay_](const platform::Notification&) {
            onMainThread(relay, &ReaderBaseView::onGlobalTintColorChanged);
        },
        this);
}

ReaderBaseView::~ReaderBaseView() {
    // Steps already queued hold the relay, which outlives the view, so clearing the pointer turns
    // them into no-ops. Removing the observers alone would not stop those.
    relay_->view = nullptr;
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ReaderBaseView::setDrawLineOption(qint32 option) {
    drawLineOption_ = option;
    setNeedsDisplay();
}

void ReaderBaseView::onMainThread(const std::shared_ptr<MainThreadRelay>& relay,
                                  void (ReaderBaseView::*step)()) {
    // Without an application object there is no main thread to compare with or queue to, so the
    // notification is dropped.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        if (relay->view) {
            (relay->view->*step)();
        }
        return;
    }
    // One queued block per notification; a view gone by then is skipped.
    QMetaObject::invokeMethod(
        app,
        [relay, step] {
            // Read when the block runs, not when it was queued, since the view may be destroyed in
            // between.
            if (relay->view) {
                (relay->view->*step)();
            }
        },
        Qt::QueuedConnection);
}

bool ReaderBaseView::needUpdateThemeColor() const {
    return ReaderThemeProvider::current()->needUpdateUIWithOldTheme(curTheme_);
}

void ReaderBaseView::changeSubviews() {
    // Must come before curTheme_ is overwritten, as the check compares the old value with the
    // current theme. The theme is recorded even when no binding was due.
    if (needUpdateThemeColor()) {
        applyAll(changeableObjs_, false);
    }
    curTheme_ = ReaderThemeProvider::current()->readerTheme();
}

void ReaderBaseView::onThemeChanged() {
    if (window()) {
        changeSubviews();
    }
}

void ReaderBaseView::onGlobalTintColorChanged() {
    // Runs without a window check: nothing here records the tint last applied, so willMoveToWindow
    // could not tell that a change was missed.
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
    // The option is a bit mask: 3 (1 | 2) draws both lines, and 0 leaves before the painter's
    // state is touched.
    if (!(drawLineOption_ & (DrawLineTop | DrawLineBottom))) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(
        ReaderThemeProvider::current()->colorWithKey(ReaderThemeProvider::ReaderColorKeySeparator),
        1));
    const QRectF b = bounds();
    if (drawLineOption_ & DrawLineTop) {
        painter.drawLine(QPointF(b.left(), b.top()), QPointF(b.right(), b.top()));
    }
    if (drawLineOption_ & DrawLineBottom) {
        painter.drawLine(QPointF(b.left(), b.bottom()), QPointF(b.right(), b.bottom()));
    }
    painter.restore();
}
