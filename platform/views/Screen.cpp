/*
 * Builds the scene on first use, with the dimming layer and the status bar in it, and the widget
 * that shows it on first call of view(). Bounds and scale are read from the current device profile
 * at each call; the scene, the dimming rectangle and the widget keep sizes of their own, which
 * profileDidChange() brings up to date. Brightness and the software dimming switch both end in one
 * opacity, applied at once if the scene exists and otherwise when it is made.
 */
#include "platform/views/Screen.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/ScreenView.h"
#include "platform/views/StatusBar.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Above every window, whatever its level.
constexpr qreal kDimmingZ = 1e15;

// Holds the one screen, made at the first call, so that mainScreen() and the shutdown routine
// reach the same pointer.
std::unique_ptr<Screen>& screenSlot() {
    static std::unique_ptr<Screen> slot;
    return slot;
}

} // namespace

struct Screen::Private {
    std::unique_ptr<QGraphicsScene> scene;
    std::unique_ptr<ScreenView> view;
    // Owned by the scene.
    QGraphicsRectItem* dimming = nullptr;
    QPointer<StatusBar> statusBar;
};

Screen& Screen::mainScreen() {
    auto& slot = screenSlot();
    if (!slot) {
        slot = std::make_unique<Screen>();
        if (QCoreApplication::instance() != nullptr) {
            // The widget must go while QApplication still exists.
            qAddPostRoutine([] { screenSlot().reset(); });
        }
    }
    return *slot;
}

Screen::Screen()
    : d_(std::make_unique<Private>()) {}

Screen::~Screen() {
    // The widget shows the scene, so it goes first.
    d_->view.reset();
    if (d_->scene) {
        // Windows belong to whoever made them, not to the scene.
        for (QGraphicsItem* item : d_->scene->items()) {
            // items() lists children too; only top-level items are looked at, as a child leaves
            // with its parent.
            if (item->parentItem() == nullptr) {
                View* view = View::fromItem(item);
                if (view != nullptr && view->isWindow()) {
                    // removeItem() gives ownership back, so deleting the scene below leaves the
                    // window alive.
                    d_->scene->removeItem(item);
                }
            }
        }
        d_->scene.reset();
    }
}

QRectF Screen::bounds() const {
    return DeviceProfile::current().screenBounds();
}

QRectF Screen::applicationFrame() const {
    const QRectF screen = bounds();
    if (Application::shared().isStatusBarHidden()) {
        return screen;
    }
    const qreal bar = DeviceProfile::current().statusBarHeight();
    // Only the top edge moves: a 480 high screen with a 20 high bar gives y 20 and height 460.
    return screen.adjusted(0, bar, 0, 0);
}

qreal Screen::scale() const {
    return DeviceProfile::current().scale();
}

void Screen::setBrightness(qreal brightness) {
    // NaN counts as 0: clamping would let it through, and as it never equals itself the check
    // below would see a change at every call.
    const qreal value = std::clamp<qreal>(std::isnan(brightness) ? 0 : brightness, 0, 1);
    if (value == brightness_) {
        return;
    }
    brightness_ = value;
    applyDimming();
    Q_EMIT brightnessChanged(value);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kBrightnessDidChangeNotification),
                                             NotificationObject(static_cast<QObject*>(this)));
}

qreal Screen::dimmingOpacity() const {
    const qreal floor = wantsSoftwareDimming_ ? 0 : kDarkestVisible;
    // Brightness 0.5 gives 0.5 * 0.8 = 0.4, and 0 gives 0.8. With software dimming the floor is 0,
    // so the same values give 0.5 and 1.
    return (1 - brightness_) * (1 - floor);
}

void Screen::setWantsSoftwareDimming(bool wants) {
    if (wants == wantsSoftwareDimming_) {
        return;
    }
    wantsSoftwareDimming_ = wants;
    applyDimming();
}

void Screen::applyDimming() {
    // Before the scene exists there is no layer; scene() reads the opacity when it makes one.
    if (d_->dimming != nullptr) {
        d_->dimming->setOpacity(dimmingOpacity());
        // At full brightness the layer is hidden, so it isn't painted at all.
        d_->dimming->setVisible(dimmingOpacity() > 0);
    }
}

QGraphicsScene* Screen::scene() {
    if (!d_->scene) {
        const QRectF rect = bounds();
        d_->scene = std::make_unique<QGraphicsScene>(rect);
        d_->scene->setBackgroundBrush(Qt::black);
        // Our views track their own geometry; an index only costs time on every move.
        d_->scene->setItemIndexMethod(QGraphicsScene::NoIndex);
        d_->dimming = new QGraphicsRectItem(rect);
        d_->dimming->setBrush(Qt::black);
        d_->dimming->setPen(Qt::NoPen);
        d_->dimming->setZValue(kDimmingZ);
        // The layer lies above every window, so it must let mouse presses through to them.
        d_->dimming->setAcceptedMouseButtons(Qt::NoButton);
        d_->dimming->setOpacity(dimmingOpacity());
        d_->dimming->setVisible(dimmingOpacity() > 0);
        d_->scene->addItem(d_->dimming);
        auto* bar = new StatusBar();
        d_->scene->addItem(bar);
        // Owned by the scene; the weak pointer turns null when the bar is deleted.
        d_->statusBar = bar;
        // d_->scene is set by now, so a call back into scene() gets this one instead of building
        // another.
        KeyboardEvents::shared().watchScene();
    }
    return d_->scene.get();
}

StatusBar* Screen::statusBar() const {
    return d_->statusBar.data();
}

QGraphicsView* Screen::view() {
    if (!d_->view) {
        d_->view = std::make_unique<ScreenView>(scene());
        d_->view->setFixedSize(bounds().size().toSize());
    }
    return d_->view.get();
}

void Screen::show() {
    view()->show();
}

void Screen::profileDidChange() {
    QGraphicsScene* s = scene();
    // The scene still has the size from before the change, while bounds() already answers the new
    // one. A scene made just now has the new size, so nothing is announced.
    const QRectF before = s->sceneRect();
    const QRectF after = bounds();
    if (before == after) {
        return;
    }
    s->setSceneRect(after);
    d_->dimming->setRect(after);
    if (d_->statusBar) {
        d_->statusBar->followScreen();
    }
    if (d_->view) {
        d_->view->setFixedSize(after.size().toSize());
    }
    for (Window* window : Application::shared().windows()) {
        // Only windows that filled the old bounds exactly follow; one with any other frame keeps
        // it.
        if (window->frame() == before) {
            window->setFrame(after);
        }
    }
    // Sent last, so that receivers find the scene, the widget and the windows at their new sizes.
    Q_EMIT boundsChanged(after);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kModeDidChangeNotification),
                                             NotificationObject(static_cast<QObject*>(this)));
}

QImage Screen::snapshot(qreal scale) {
    const qreal factor = scale > 0 ? scale : this->scale();
    QGraphicsScene* s = this->scene();
    for (Window* window : Application::shared().windows()) {
        // Pending layout is settled first, so that the picture shows final frames.
        window->layoutIfNeeded();
    }
    Q_EMIT willSnapshot(factor);
    const QRectF rect = s->sceneRect();
    // A 320 x 480 scene at factor 2 gives 640 x 960 pixels.
    QImage image((rect.size() * factor).toSize(), QImage::Format_ARGB32_Premultiplied);
    // The painter works in plain pixels; render() does the scaling by mapping the scene's
    // rectangle onto the whole image.
    image.setDevicePixelRatio(1);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    s->render(&painter, QRectF(QPointF(0, 0), image.size()), rect);
    return image;
}

} // namespace platform
