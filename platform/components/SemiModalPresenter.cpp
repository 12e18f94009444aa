/*
 * Slides a sheet over a still picture of the window, both held in one overlay view. Presenting
 * checks the host, works out the sheet's height, builds the overlay and animates it in; dismissing
 * animates it out and then tears it down. The state is a Session, a QObject child of the host, and
 * its existence alone marks the host as presenting, until the way out has ended. The animation
 * callbacks hold weak pointers, since the host may go before they run.
 */
#include "platform/components/SemiModalPresenter.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/Geometry.h"
#include "platform/views/Image.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr qreal kStatusBarRoom = 20;
// The tilt of the flip style, and the depth it is seen from.
constexpr qreal kTiltDegrees = 15;
constexpr qreal kEyeDistance = 900;

// Covers the window above the sheet; a touch there may dismiss it.
class Backdrop : public View {
public:
    Backdrop(const QRectF& frame, std::function<void()> touched)
        : View(frame)
        , touched_(std::move(touched)) {}
    // The empty overrides keep the touch here, as the base handling is not reached; only lifting
    // it acts, and a cancelled touch does nothing.
    void touchesBegan(const TouchSet&, Event*) override {}
    void touchesMoved(const TouchSet&, Event*) override {}
    void touchesCancelled(const TouchSet&, Event*) override {}
    void touchesEnded(const TouchSet&, Event*) override {
        if (touched_) {
            touched_();
        }
    }

private:
    std::function<void()> touched_;
};

// The state of one host's sheet, owned by the host (QObject child).
class Session : public QObject {
public:
    explicit Session(ViewController* host)
        : QObject(host)
        , host(host) {}

    QPointer<ViewController> host;
    QPointer<ViewController> controller;
    QPointer<View> overlay;
    QPointer<View> picture;
    QPointer<View> dim;
    QPointer<View> sheet;
    SemiModalPresenter::Options options;
    SemiModalPresenter::Completion dismissBlock;
    bool shown = false;
    bool dismissing = false;

    // Deleting the overlay takes the picture, the dim and a bare sheet view with it. A host being
    // destroyed deletes this child, so the overlay leaves the window on that path too.
    ~Session() override {
        if (overlay) {
            delete overlay.data();
        }
    }
};

// The cast is a dynamic_cast because Session has no Q_OBJECT, which qobject_cast would need. A
// null host answers nullptr, so callers may pass a weak pointer that has emptied.
Session* sessionOf(const ViewController* host) {
    if (!host) {
        return nullptr;
    }
    for (QObject* child : host->children()) {
        if (auto* session = dynamic_cast<Session*>(child)) {
            return session;
        }
    }
    return nullptr;
}

// The window as it is shown now, as one picture.
Image pictureOf(View* window) {
    // A 375 x 667 window at scale 2 gives 750 x 1334 pixels, and the painter is scaled to match
    // because views draw in points. A scale of 0 or less counts as 1, and each side gets at least
    // one pixel.
    const qreal scale = Screen::mainScreen().scale() > 0 ? Screen::mainScreen().scale() : 1;
    const QSizeF size = window->bounds().size();
    QImage pixels(qMax(1, qRound(size.width() * scale)), qMax(1, qRound(size.height() * scale)),
                  QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::white);
    QPainter painter(&pixels);
    painter.scale(scale, scale);
    window->render(painter);
    painter.end();
    return Image(pixels, scale);
}

// 15 degrees is about 0.262 radians, turned about the x axis; the perspective goes in first so
// that the turn shows as depth.
QMatrix4x4 tilted(qreal scale) {
    QMatrix4x4 matrix = geometry::perspective(kEyeDistance);
    matrix = geometry::rotated(matrix, kTiltDegrees * M_PI / 180, 1, 0, 0);
    return geometry::scaled(matrix, scale, scale);
}

QMatrix4x4 pushedBack(qreal scale) {
    return geometry::scaled(QMatrix4x4(), scale, scale);
}

bool present(ViewController* host, ViewController* controller, View* bareView,
             const SemiModalPresenter::Options& options, SemiModalPresenter::Completion completion,
             SemiModalPresenter::Completion dismissBlock) {
    // The refusals come before anything is created, so false leaves the host as it was.
    if (!host || (!controller && !bareView) || sessionOf(host) || !host->isViewLoaded()) {
        return false;
    }
    View* window = host->view()->window();
    if (!window) {
        return false;
    }
    const QRectF area = window->bounds();
    View* sheet = controller ? controller->view() : bareView;
    qreal height = options.sheetHeight;
    // isEmpty is true when either side is 0 or less, so a preferred size of 0 x 300 is passed over
    // for the view's own height. In a 667 tall window an own height of 300 stays, one of 667
    // becomes 647, and an asked height of 900 is cut to 667.
    if (height <= 0 && controller && !controller->preferredContentSize().isEmpty()) {
        height = controller->preferredContentSize().height();
    }
    if (height <= 0) {
        const qreal own = sheet->frame().height();
        height = own > 0 && own < area.height() ? own : area.height() - kStatusBarRoom;
    }
    height = std::min(height, area.height());

    auto* session = new Session(host);
    session->controller = controller;
    session->options = options;
    session->dismissBlock = std::move(dismissBlock);

    auto* overlay = new View(area);
    overlay->setBackgroundColor(options.backgroundColor);
    overlay->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    auto* picture = new View(QRectF(QPointF(0, 0), area.size()));
    // The picture is taken before the overlay joins the window; later it would show the overlay
    // itself.
    picture->setContents(pictureOf(window));
    picture->setUserInteractionEnabled(false);
    auto* dim = new View(picture->bounds());
    dim->setBackgroundColor(options.backgroundColor);
    dim->setAlpha(0);
    picture->addSubview(dim);
    overlay->addSubview(picture);
    QPointer<ViewController> weakHost(host);
    // Covers just the part above the resting sheet: 267 points for a 400 tall sheet in a 667 tall
    // window. The session is looked up at the tap.
    auto* backdrop = new Backdrop(QRectF(0, 0, area.width(), area.height() - height), [weakHost] {
        Session* current = sessionOf(weakHost);
        if (current && current->options.dismissOnTap) {
            SemiModalPresenter::dismissSemiModalView(weakHost);
        }
    });
    overlay->addSubview(backdrop);
    // The controller becomes a child before its view enters the overlay and is told of the move
    // afterwards. The appearance transition opened below is closed by done.
    if (controller) {
        host->addChildViewController(controller);
    }
    sheet->setFrame(QRectF(0, area.height(), area.width(), height));
    sheet->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
    overlay->addSubview(sheet);
    window->addSubview(overlay);
    session->overlay = overlay;
    session->picture = picture;
    session->dim = dim;
    session->sheet = sheet;
    if (controller) {
        controller->didMoveToParentViewController(host);
        controller->beginAppearanceTransition(true, true);
    }

    const double duration = options.animationDuration;
    // The dim's final opacity: a parentAlpha of 0.7 leaves 0.3 of the background colour over the
    // picture.
    const qreal fade = 1 - options.parentAlpha;
    const QRectF rest(0, area.height() - height, area.width(), height);
    QPointer<Session> weak(session);
    const auto done = [weak, completion = std::move(completion)](bool) {
        // With the session gone, through a dead host or a finished dismissal, nothing is announced
        // and the completion does not run.
        if (!weak) {
            return;
        }
        weak->shown = true;
        if (weak->controller) {
            weak->controller->endAppearanceTransition();
        }
        NotificationCenter::defaultCenter().post(
            QString::fromUtf8(SemiModalPresenter::kSemiModalDidShowNotification),
            NotificationObject(weak->host.data()));
        if (completion) {
            completion();
        }
    };
    QPointer<View> weakSheet(sheet);
    QPointer<View> weakPicture(picture);
    QPointer<View> weakDim(dim);
    if (options.tiltParent) {
        // Keyframe times are fractions of the duration. At a parentScale of 0.8 the first half
        // tilts the picture at scale 0.9 and the second flattens it to 0.8, while the dim and the
        // sheet move throughout.
        View::animateKeyframes(
            duration, 0, AnimationOptions(),
            [=] {
                View::addKeyframe(0, 0.5, [=] {
                    if (weakPicture) {
                        weakPicture->setTransform3D(tilted((1 + options.parentScale) / 2));
                    }
                });
                View::addKeyframe(0.5, 0.5, [=] {
                    if (weakPicture) {
                        weakPicture->setTransform3D(pushedBack(options.parentScale));
                    }
                });
                View::addKeyframe(0, 1, [=] {
                    if (weakDim) {
                        weakDim->setAlpha(fade);
                    }
                    if (weakSheet) {
                        weakSheet->setFrame(rest);
                    }
                });
            },
            done);
    } else {
        View::animate(
            duration,
            [=] {
                weakPicture->setTransform3D(pushedBack(options.parentScale));
                weakDim->setAlpha(fade);
                weakSheet->setFrame(rest);
            },
            done);
    }
    return true;
}

} // namespace

bool SemiModalPresenter::presentSemiViewController(ViewController* host, ViewController* controller,
                                                   const Options& options, Completion completion,
                                                   Completion dismissBlock) {
    if (!controller) {
        return false;
    }
    return present(host, controller, nullptr, options, std::move(completion),
                   std::move(dismissBlock));
}

bool SemiModalPresenter::presentModalControllerInFlipStyle(ViewController* host,
                                                           ViewController* controller) {
    Options options;
    options.tiltParent = true;
    return presentSemiViewController(host, controller, options);
}

bool SemiModalPresenter::presentSemiView(ViewController* host, View* view, const Options& options,
                                         Completion completion) {
    if (!view) {
        return false;
    }
    return present(host, nullptr, view, options, std::move(completion), {});
}

// The walk begins at the controller itself, so one that hosts a sheet and also sits in another
// answers itself, and the inner sheet is dismissed first. A sheet's controller finds its host
// because presenting made it a child.
ViewController* SemiModalPresenter::semiModalHost(const ViewController* controller) {
    for (const ViewController* c = controller; c; c = c->parentViewController()) {
        if (sessionOf(c)) {
            return const_cast<ViewController*>(c);
        }
    }
    return nullptr;
}

ViewController* SemiModalPresenter::semiModalViewController(const ViewController* host) {
    const Session* session = sessionOf(host);
    return session ? session->controller.data() : nullptr;
}

bool SemiModalPresenter::isPresentingSemiModal(const ViewController* host) {
    return sessionOf(host) != nullptr;
}

View* SemiModalPresenter::sheetView(const ViewController* host) {
    const Session* session = sessionOf(host);
    return session ? session->sheet.data() : nullptr;
}

View* SemiModalPresenter::parentPicture(const ViewController* host) {
    const Session* session = sessionOf(host);
    return session ? session->picture.data() : nullptr;
}

void SemiModalPresenter::dismissSemiModalView(ViewController* controller, Completion completion) {
    ViewController* host = semiModalHost(controller);
    Session* session = sessionOf(host);
    // Without a sheet the completion runs at once; while a dismissal is already under way the call
    // returns without running it.
    if (!session || session->dismissing) {
        if (completion && !session) {
            completion();
        }
        return;
    }
    session->dismissing = true;
    ViewController* sheetController = session->controller;
    if (sheetController) {
        sheetController->beginAppearanceTransition(false, true);
    }
    QPointer<Session> weak(session);
    const QRectF area = session->overlay ? session->overlay->bounds() : QRectF();
    const auto done = [weak, completion = std::move(completion)](bool) {
        if (!weak) {
            if (completion) {
                completion();
            }
            return;
        }
        // Taken out first, because the session is deleted below.
        QPointer<ViewController> host = weak->host;
        QPointer<ViewController> sheetController = weak->controller;
        SemiModalPresenter::Completion dismissBlock = std::move(weak->dismissBlock);
        if (sheetController) {
            sheetController->willMoveToParentViewController(nullptr);
            // Leaving the overlay before the session is deleted keeps the controller's view from
            // being deleted with it; a bare view stays inside and goes.
            sheetController->view()->removeFromSuperview();
            sheetController->removeFromParentViewController();
            sheetController->endAppearanceTransition();
        }
        // Deleted before the notification and the blocks, so observers and callers already find
        // the host free and can present again from there.
        delete weak.data();
        NotificationCenter::defaultCenter().post(
            QString::fromUtf8(SemiModalPresenter::kSemiModalDidHideNotification),
            NotificationObject(host.data()));
        if (dismissBlock) {
            dismissBlock();
        }
        if (completion) {
            completion();
        }
    };
    QPointer<View> sheet = session->sheet;
    QPointer<View> picture = session->picture;
    QPointer<View> dim = session->dim;
    View::animate(
        session->options.animationDuration,
        [=] {
            if (sheet) {
                sheet->setFrame(
                    QRectF(0, area.height(), sheet->frame().width(), sheet->frame().height()));
            }
            if (picture) {
                // Back to full size, so the picture fills the window again by the time the overlay
                // goes.
                picture->setTransform3D(QMatrix4x4());
            }
            if (dim) {
                dim->setAlpha(0);
            }
        },
        done);
}

} // namespace platform
