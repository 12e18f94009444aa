/*
 * Implements a tree of views on Qt graphics items. Each view keeps its model values, the ones last
 * set, in Private; animatable setters pass through changeValue(), which stores the value, reports
 * it to the animation engine while that is recording, and ends in applyPresentation(), where
 * running animations are laid over the model and the result goes to the Qt item. Painting uses
 * those shown values for bounds, background and corner radius, while hit testing, frames and
 * conversions use the model. The superview links are kept beside Qt's parent links, and attachTo()
 * and detachFromSuperview() change both together. Layout requests collect in one queue run from
 * the event loop.
 */
#include "platform/views/View.h"

#include "platform/views/AnimationEngine.h"
#include "platform/views/Geometry.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/RasterBands.h"
#include "platform/views/ViewEffect.h"
#include "platform/views/ViewRenderer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform {

namespace {

// Subviews stack by zPosition first, then by their order; other child items (editors, the
// border) choose their own z outside these bands.
constexpr qreal kZPositionBand = 1e7;
// A subview's z is its zPosition times 1e7 plus its index, so the border stays on top for
// zPositions below about 1e8.
constexpr qreal kBorderZ = 1e15;

// The names under which properties are read, written and animated. A property is reachable by key
// path only with a branch in both modelValue() and storeModelValue(), matched by exact spelling.
const QString kPosition = QStringLiteral("position");
const QString kBounds = QStringLiteral("bounds");
const QString kTransform = QStringLiteral("transform");
const QString kOpacity = QStringLiteral("opacity");
const QString kBackgroundColor = QStringLiteral("backgroundColor");
const QString kCornerRadius = QStringLiteral("cornerRadius");
const QString kBorderWidth = QStringLiteral("borderWidth");
const QString kBorderColor = QStringLiteral("borderColor");
const QString kShadowOpacity = QStringLiteral("shadowOpacity");
const QString kShadowRadius = QStringLiteral("shadowRadius");
const QString kShadowOffset = QStringLiteral("shadowOffset");
const QString kShadowColor = QStringLiteral("shadowColor");
const QString kAnchorPoint = QStringLiteral("anchorPoint");
const QString kZPosition = QStringLiteral("zPosition");

// The system's default tint (a bright blue).
const QColor kDefaultTint = QColor(0, 122, 255);

// Sub-paths of a compound property: the base's value with one part read or replaced.
std::optional<QVariant> extractSub(const QString& sub, const QVariant& base) {
    // The choice goes by the stored type, not the property's name, so "x" works for position and
    // anchorPoint alike. An unknown type or part ends in nullopt, which callers can tell from a
    // real 0.
    switch (base.typeId()) {
    case QMetaType::QPointF: {
        const QPointF p = base.toPointF();
        if (sub == QLatin1String("x"))
            return p.x();
        if (sub == QLatin1String("y"))
            return p.y();
        break;
    }
    case QMetaType::QSizeF: {
        const QSizeF s = base.toSizeF();
        if (sub == QLatin1String("width"))
            return s.width();
        if (sub == QLatin1String("height"))
            return s.height();
        break;
    }
    case QMetaType::QRectF: {
        const QRectF r = base.toRectF();
        if (sub == QLatin1String("origin"))
            return r.topLeft();
        if (sub == QLatin1String("size"))
            return r.size();
        if (sub == QLatin1String("origin.x"))
            return r.x();
        if (sub == QLatin1String("origin.y"))
            return r.y();
        if (sub == QLatin1String("size.width"))
            return r.width();
        if (sub == QLatin1String("size.height"))
            return r.height();
        break;
    }
    case QMetaType::QMatrix4x4: {
        const QMatrix4x4 m = base.value<QMatrix4x4>();
        if (sub == QLatin1String("rotation") || sub == QLatin1String("rotation.z")) {
            return geometry::rotationAngleZ(m);
        }
        if (sub == QLatin1String("rotation.x") || sub == QLatin1String("rotation.y")) {
            return 0.0;
        }
        // The lengths of the first two columns give the scale whatever the rotation: scaled by 2
        // and turned by 30 degrees, the first column is about (1.73, 1), whose length is 2. A
        // length has no sign, so a mirrored axis reads as positive.
        const qreal sx = std::hypot(m(0, 0), m(1, 0));
        const qreal sy = std::hypot(m(0, 1), m(1, 1));
        if (sub == QLatin1String("scale") || sub == QLatin1String("scale.x"))
            return sx;
        if (sub == QLatin1String("scale.y"))
            return sy;
        if (sub == QLatin1String("scale.z"))
            return static_cast<qreal>(m(2, 2));
        if (sub == QLatin1String("translation"))
            return QSizeF(m(0, 3), m(1, 3));
        if (sub == QLatin1String("translation.x"))
            return static_cast<qreal>(m(0, 3));
        if (sub == QLatin1String("translation.y"))
            return static_cast<qreal>(m(1, 3));
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

// The writing side of extractSub(): returns a changed copy and leaves the base alone, or nullopt
// for an unknown part, on which storeModelValue() refuses the write. Replacing a rectangle's
// origin keeps its size, and replacing its size keeps the top-left corner.
std::optional<QVariant> applySub(const QString& sub, const QVariant& base, const QVariant& v) {
    switch (base.typeId()) {
    case QMetaType::QPointF: {
        QPointF p = base.toPointF();
        if (sub == QLatin1String("x"))
            p.setX(v.toDouble());
        else if (sub == QLatin1String("y"))
            p.setY(v.toDouble());
        else
            break;
        return p;
    }
    case QMetaType::QSizeF: {
        QSizeF s = base.toSizeF();
        if (sub == QLatin1String("width"))
            s.setWidth(v.toDouble());
        else if (sub == QLatin1String("height"))
            s.setHeight(v.toDouble());
        else
            break;
        return s;
    }
    case QMetaType::QRectF: {
        QRectF r = base.toRectF();
        if (sub == QLatin1String("origin"))
            r.moveTopLeft(v.toPointF());
        else if (sub == QLatin1String("size"))
            r.setSize(v.toSizeF());
        else if (sub == QLatin1String("origin.x"))
            r.moveLeft(v.toDouble());
        else if (sub == QLatin1String("origin.y"))
            r.moveTop(v.toDouble());
        else if (sub == QLatin1String("size.width"))
            r.setWidth(v.toDouble());
        else if (sub == QLatin1String("size.height"))
            r.setHeight(v.toDouble());
        else
            break;
        return r;
    }
    case QMetaType::QMatrix4x4: {
        QMatrix4x4 m = base.value<QMatrix4x4>();
        const qreal value = v.toDouble();
        if (sub == QLatin1String("rotation") || sub == QLatin1String("rotation.z")) {
            // The value is the angle wanted, not a further turn, so only the difference is
            // applied: at a current angle of 0.5, a value of 0.8 turns by 0.3.
            return geometry::rotated(m, value - geometry::rotationAngleZ(m), 0, 0, 1);
        }
        if (sub == QLatin1String("rotation.x"))
            return geometry::rotated(m, value, 1, 0, 0);
        if (sub == QLatin1String("rotation.y"))
            return geometry::rotated(m, value, 0, 1, 0);
        const qreal sx = std::hypot(m(0, 0), m(1, 0));
        const qreal sy = std::hypot(m(0, 1), m(1, 1));
        // Scales are absolute too, so the matrix is multiplied by wanted over current: going from
        // 2 to 3 takes a factor of 1.5. An axis already collapsed to 0 cannot be brought back by a
        // factor; it gets 0 instead of a division by zero.
        const auto ratio = [value](qreal current) { return current != 0 ? value / current : 0; };
        if (sub == QLatin1String("scale")) {
            return geometry::scaled(m, ratio(sx), ratio(sy), 1);
        }
        if (sub == QLatin1String("scale.x"))
            return geometry::scaled(m, ratio(sx), 1, 1);
        if (sub == QLatin1String("scale.y"))
            return geometry::scaled(m, 1, ratio(sy), 1);
        if (sub == QLatin1String("translation.x")) {
            m(0, 3) = static_cast<float>(value);
            return m;
        }
        if (sub == QLatin1String("translation.y")) {
            m(1, 3) = static_cast<float>(value);
            return m;
        }
        if (sub == QLatin1String("translation")) {
            const QSizeF t = v.toSizeF();
            m(0, 3) = static_cast<float>(t.width());
            m(1, 3) = static_cast<float>(t.height());
            return m;
        }
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

// Splits "transform.rotation.z" into ("transform", "rotation.z").
std::pair<QString, QString> splitKeyPath(const QString& keyPath) {
    const qsizetype dot = keyPath.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        // The empty second part is how callers tell a whole property from a part of one.
        return {keyPath, QString()};
    }
    return {keyPath.left(dot), keyPath.mid(dot + 1)};
}

QTransform drawnTransform(const QMatrix4x4& m) {
    return geometry::isAffine(m) ? geometry::toAffine(m) : geometry::toProjective(m);
}

// Model geometry: from a view's bounds coordinates to its superview's (or the scene for a top).
QTransform modelToParent(const QRectF& bounds, const QPointF& anchorPoint, const QPointF& position,
                         const QMatrix4x4& transform) {
    // The anchor is moved to the origin, the transform applied around it, and the anchor then
    // placed at the position. With bounds (0, 0, 100, 50), anchor (0.5, 0.5), no transform and
    // position (200, 100), the point (0, 0) becomes (-50, -25) and then (150, 75). Because the
    // bounds' origin counts in the anchor, an origin of (0, 30) shows the content 30 higher.
    const QPointF anchor(bounds.left() + anchorPoint.x() * bounds.width(),
                         bounds.top() + anchorPoint.y() * bounds.height());
    return QTransform::fromTranslate(-anchor.x(), -anchor.y()) * drawnTransform(transform) *
           QTransform::fromTranslate(position.x(), position.y());
}

// The views waiting for layout at the next turn of the event loop.
class LayoutQueue {
public:
    static LayoutQueue& shared() {
        static LayoutQueue queue;
        return queue;
    }
    // Only the first view of a batch posts a call; those added before it runs join the same batch.
    // The posted call needs an application object and its event loop.
    void add(View* view) {
        views_.emplace_back(view);
        if (!posted_) {
            posted_ = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [this] { run(); }, Qt::QueuedConnection);
        }
    }

private:
    void run() {
        // The flag is cleared and the list taken over before any layout runs, because a layout may
        // ask for another one. Such a request then goes into a fresh list with its own posted call
        // and does not grow the list being walked. Views deleted meanwhile are null here, and
        // those already laid out through an ancestor no longer need it.
        posted_ = false;
        auto views = std::move(views_);
        views_.clear();
        for (const auto& view : views) {
            if (view && view->needsLayout()) {
                view->layoutIfNeeded();
            }
        }
    }
    std::vector<QPointer<View>> views_;
    bool posted_ = false;
};

// There is one first responder for the whole process. The pointer clears itself when the QObject
// part of a view is destroyed; ~View() clears it earlier, so nobody is handed a view that is half
// gone.
QPointer<View>& firstResponderSlot() {
    static QPointer<View> responder;
    return responder;
}

// How far down the subviews an opaque view is looked for that hides a view's background.
constexpr int kDeepestCover = 3;

// Whether `rect` lands on whole device pixels, so that fills of it and of its neighbours meet
// without a shared, blended pixel.
bool onWholePixels(const QRectF& rect) {
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-3; };
    return whole(rect.left()) && whole(rect.top()) && whole(rect.right()) && whole(rect.bottom());
}

QRect wholePixels(const QRectF& rect) {
    // QRect's corner constructor takes the last pixel inside, hence the -1: edges at 10 and 20
    // give the pixels 10 to 19. The rounding suits only rectangles that onWholePixels() has
    // accepted.
    return QRect(QPoint(int(std::lround(rect.left())), int(std::lround(rect.top()))),
                 QPoint(int(std::lround(rect.right())) - 1, int(std::lround(rect.bottom())) - 1));
}

// The device pixels wholly inside `rect`; empty when none.
QRect innerPixels(const QRectF& rect) {
    constexpr qreal kSlack = 1e-3;
    // Edges round inwards: 10.4 to 19.6 gives the pixels 11 to 18. The slack keeps an edge at
    // 10.0004, off only by arithmetic, from losing a whole pixel.
    const int left = int(std::ceil(rect.left() - kSlack));
    const int top = int(std::ceil(rect.top() - kSlack));
    const int right = int(std::floor(rect.right() + kSlack));
    const int bottom = int(std::floor(rect.bottom() + kSlack));
    return right > left && bottom > top ? QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))
                                        : QRect();
}

} // namespace

// The border is drawn above the subviews, so it is a child item stacked over them.
class ViewBorderItem final : public QGraphicsItem {
public:
    // The border is a child item but not an entry in the owner's subviews, so hit testing, layout
    // and restack() pass it by.
    explicit ViewBorderItem(View* owner)
        : QGraphicsItem(owner)
        , owner_(owner) {
        setZValue(kBorderZ);
        setAcceptedMouseButtons(Qt::NoButton);
        setFlag(ItemStacksBehindParent, false);
    }
    QRectF boundingRect() const override { return owner_->presentationBounds(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        const qreal width = owner_->presentationValue(kBorderWidth).toDouble();
        const QColor color = owner_->presentationValue(kBorderColor).value<QColor>();
        if (width <= 0 || !color.isValid() || color.alpha() == 0) {
            return;
        }
        const QRectF bounds = owner_->presentationBounds();
        const qreal radius = owner_->presentationValue(kCornerRadius).toDouble();
        if (radius <= 0 && fillSquareBorder(*painter, bounds, width, color)) {
            return;
        }
        // Inside the edge: the stroke's centre line runs half a width in.
        const QRectF line = bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPen pen(color, width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The line lies half a width inside the edge, so its radius shrinks by as much to keep the
        // outer edge on the view's own corner: radius 8 and width 2 give a line of radius 7. A
        // border wider than twice the radius would make it negative, hence the floor of 0.
        painter->drawPath(geometry::roundedRect(line, std::max<qreal>(0, radius - width / 2),
                                                owner_->maskedCorners()));
        painter->restore();
    }
    void refresh() {
        prepareGeometryChange();
        update();
    }

private:
    // A square border whose edges land on whole device pixels covers whole pixels only: its
    // four sides filled are the pixels of the antialiased stroke, which the paint engine
    // would instead rasterise row by row (and blend on worker threads when translucent).
    static bool fillSquareBorder(QPainter& painter, const QRectF& bounds, qreal width,
                                 const QColor& color) {
        const QTransform device = painter.deviceTransform();
        const QRectF inner = bounds.adjusted(width, width, -width, -width);
        // Rotation, mirroring, edges between pixels or a border so wide that nothing is left
        // inside all go back to the stroke. This is decided before the first fill, so false means
        // nothing has been drawn.
        if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0 ||
            inner.isEmpty() || !onWholePixels(device.mapRect(bounds)) ||
            !onWholePixels(device.mapRect(inner))) {
            return false;
        }
        // Top and bottom take the full width, left and right only the height between them. Each
        // corner is thus filled once; filled twice, it would come out darker with a translucent
        // colour. For a 100 by 50 view and width 2, the side strips are 46 high.
        const QRectF sides[] = {
            QRectF(bounds.left(), bounds.top(), bounds.width(), width),
            QRectF(bounds.left(), inner.bottom(), bounds.width(), width),
            QRectF(bounds.left(), inner.top(), width, inner.height()),
            QRectF(inner.right(), inner.top(), width, inner.height()),
        };
        for (const QRectF& side : sides) {
            RasterBands::fill(painter, side, color);
        }
        return true;
    }

    View* owner_;
};

// The model state plus the links to other views and to Qt objects. What an animation shows is
// worked out from it on demand and not written back here.
struct View::Private {
    QRectF bounds;
    // Where the anchor point lies in the superview's coordinates, not the top-left corner.
    QPointF position;
    QPointF anchor{0.5, 0.5};
    QMatrix4x4 transform;
    qreal zPosition = 0;
    qreal alpha = 1;
    bool hidden = false;
    bool clips = false;
    QColor background;
    bool opaque = true;
    // Invalid means inherited: tintColor() then looks further up.
    QColor tint;
    qreal cornerRadius = 0;
    unsigned maskedCorners = AllCorners;
    qreal borderWidth = 0;
    QColor borderColor{Qt::black};
    QColor shadowColor{Qt::black};
    qreal shadowOpacity = 0;
    QSizeF shadowOffset{0, -3};
    qreal shadowRadius = 3;
    std::optional<QPainterPath> shadowPath;
    Image contents;
    ContentMode contentMode = ContentMode::ScaleToFill;
    std::unique_ptr<View> mask;
    // The view this one masks: it redraws when the mask's look changes (an animated mask).
    View* maskOwner = nullptr;
    int tag = 0;
    bool interaction = true;
    bool multipleTouch = false;
    bool exclusiveTouch = false;
    unsigned autoresizing = AutoresizingNone;
    bool autoresizesSubviews = true;

    // The superview pointer, the superview's list and Qt's parent item describe the same link and
    // have to change together. The list runs from back to front within one zPosition and does not
    // own the views; Qt deletes them as child items.
    View* superview = nullptr;
    std::vector<View*> subviews;
    bool needsLayout = false;
    std::vector<QPointer<GestureRecognizer>> recognizers;
    // May still hold animations that have ended, so whoever asks what is running has to check
    // their ended flag.
    std::vector<std::shared_ptr<RunningAnimation>> animations;
    bool orphanCheckPending = false;
    // Set while the view is held by the pointer that takeFromSuperview() returned. It tells an
    // orphan check that is already posted to leave the view alone.
    bool takenByCaller = false;
    ViewBorderItem* border = nullptr;
    ViewEffect* effect = nullptr;
    // The bounds Qt was last told about. boundingRect() returns these and not the animated value,
    // because Qt must be warned with prepareGeometryChange() before an item's rectangle changes.
    QRectF drawnBounds;

    // Tells `root` and the descendants that inherit its tint that the tint changed.
    static void tintColorDidChangeInTree(View* root);
};

View::View(const QRectF& frame)
    : d_(std::make_unique<Private>()) {
    // Makes Qt pass the part that really needs painting, which paint() hands on to draw(); without
    // the flag the exposed rectangle is the whole bounding rectangle.
    setFlag(ItemUsesExtendedStyleOption, true);
    setAcceptedMouseButtons(Qt::NoButton);
    d_->bounds = QRectF(QPointF(0, 0), frame.size());
    // The default anchor is the middle, so the position is the frame's centre: a frame of (10, 20,
    // 100, 50) gives (60, 45), and the bounds start at (0, 0).
    d_->position = frame.topLeft() + QPointF(frame.width() / 2, frame.height() / 2);
    d_->drawnBounds = d_->bounds;
    applyPresentation();
}

View::~View() {
    if (firstResponderSlot() == this) {
        firstResponderSlot() = nullptr;
    }
    AnimationEngine::shared().forget(this);
    // Subviews go with their superview (Qt deletes child items); forget them first so their
    // own destructors do not reach back into a half-destroyed view.
    for (View* sub : d_->subviews) {
        sub->d_->superview = nullptr;
    }
    // Reached only by a view deleted on its own. One that dies along with its superview had this
    // pointer cleared by the superview's destructor, and so does not touch a list that no longer
    // exists.
    if (d_->superview) {
        auto& siblings = d_->superview->d_->subviews;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

View* View::fromItem(QGraphicsItem* item) {
    if (!item) {
        return nullptr;
    }
    // Plain items such as the border are no graphics objects, so they give nullptr here as well,
    // as do objects of other classes.
    return qobject_cast<View*>(item->toGraphicsObject());
}

std::vector<std::shared_ptr<RunningAnimation>>& View::runningAnimations() {
    return d_->animations;
}

// ---- Geometry ----

QRectF View::frame() const {
    const QSizeF size = d_->bounds.size();
    if (d_->transform.isIdentity()) {
        return {d_->position -
                    QPointF(d_->anchor.x() * size.width(), d_->anchor.y() * size.height()),
                size};
    }
    // With a transform the frame is the upright box around the transformed bounds: a 100 by 50
    // view turned by 90 degrees at position (200, 100) has the frame (175, 50, 50, 100).
    return modelToParent(d_->bounds, d_->anchor, d_->position, d_->transform).mapRect(d_->bounds);
}

void View::setFrame(const QRectF& frame) {
    const QSizeF size(std::max<qreal>(0, frame.width()), std::max<qreal>(0, frame.height()));
    if (d_->transform.isIdentity()) {
        // Only the size of the bounds changes; their origin stays, so a scrolled view stays
        // scrolled. The position is then worked out from the clamped size, so that the anchor
        // lands where the new frame puts it.
        setBounds(QRectF(d_->bounds.topLeft(), size));
        setPosition(frame.topLeft() +
                    QPointF(d_->anchor.x() * size.width(), d_->anchor.y() * size.height()));
        return;
    }
    setBounds(QRectF(d_->bounds.topLeft(), size));
    setCenter(frame.center());
}

QRectF View::bounds() const {
    return d_->bounds;
}

void View::setBounds(const QRectF& bounds) {
    const QRectF clean(bounds.topLeft(), QSizeF(std::max<qreal>(0, bounds.width()),
                                                std::max<qreal>(0, bounds.height())));
    const QRectF old = d_->bounds;
    if (old == clean) {
        return;
    }
    changeValue(kBounds, clean);
    // The new bounds are already stored, so the callbacks see them, and the old size is passed
    // along because autoresizing needs both. A change of origin alone, as in scrolling, reaches
    // boundsDidChange() but starts neither autoresizing nor layout.
    if (old.size() != clean.size()) {
        boundsSizeChanged(old.size());
    }
    boundsDidChange();
}

QPointF View::center() const {
    return d_->position;
}
void View::setCenter(const QPointF& center) {
    setPosition(center);
}
QPointF View::position() const {
    return d_->position;
}
void View::setPosition(const QPointF& position) {
    if (position != d_->position) {
        changeValue(kPosition, position);
    }
}
QPointF View::anchorPoint() const {
    return d_->anchor;
}
void View::setAnchorPoint(const QPointF& anchor) {
    if (anchor != d_->anchor) {
        changeValue(kAnchorPoint, anchor);
    }
}
QTransform View::transform() const {
    return geometry::toAffine(d_->transform);
}
void View::setTransform(const QTransform& transform) {
    setTransform3D(geometry::fromAffine(transform));
}
QMatrix4x4 View::transform3D() const {
    return d_->transform;
}
void View::setTransform3D(const QMatrix4x4& transform) {
    if (transform != d_->transform) {
        changeValue(kTransform, transform);
    }
}
qreal View::zPosition() const {
    return d_->zPosition;
}
void View::setZPosition(qreal z) {
    if (z != d_->zPosition) {
        changeValue(kZPosition, z);
        // The stacking values are worked out from the stored zPositions, so this comes after the
        // change.
        if (superview()) {
            superview()->restack();
        }
    }
}

// ---- Presentation ----

QVariant View::presentationValue(const QString& keyPath) const {
    const auto [base, sub] = splitKeyPath(keyPath);
    if (!sub.isEmpty()) {
        // A part is read from the shown value of its whole property, so that animations of the
        // whole and of any of its parts all count in it.
        const QVariant whole = presentationValue(base);
        if (whole.isValid()) {
            if (auto v = extractSub(sub, whole)) {
                return *v;
            }
        }
        return modelValue(keyPath);
    }
    QVariant value = modelValue(keyPath);
    if (d_->animations.empty() || !value.isValid()) {
        return value;
    }
    const qint64 now = AnimationEngine::nowNs();
    const QString prefix = keyPath + QLatin1Char('.');
    // Starts from the model value and applies the animations in list order, each one receiving the
    // result of those before it. An animation without a value at this moment leaves the result as
    // it is. All of them use the same instant, so the parts of one property agree.
    for (const auto& animation : d_->animations) {
        if (animation->keyPath == keyPath) {
            if (auto v = animation->valueAt(now, value)) {
                value = *v;
            }
        } else if (animation->keyPath.startsWith(prefix)) {
            // An animation of a part adds to the whole: its part is taken out, animated and put
            // back. Reading "transform" while "transform.scale" stands at 1.5 on its way from 1 to
            // 2 gives an identity model back as a matrix scaled by 1.5.
            const QString part = animation->keyPath.mid(prefix.size());
            const QVariant partModel = extractSub(part, value).value_or(QVariant());
            if (auto v = animation->valueAt(now, partModel)) {
                if (auto whole = applySub(part, value, *v)) {
                    value = *whole;
                }
            }
        }
    }
    return value;
}

QRectF View::presentationBounds() const {
    // Without animations the shown value is the model value, so the lookup by name and the trip
    // through QVariant are spared. The other getters below do the same.
    return d_->animations.empty() ? d_->bounds : presentationValue(kBounds).toRectF();
}
QPointF View::presentationPosition() const {
    return d_->animations.empty() ? d_->position : presentationValue(kPosition).toPointF();
}
QMatrix4x4 View::presentationTransform3D() const {
    return d_->animations.empty() ? d_->transform
                                  : presentationValue(kTransform).value<QMatrix4x4>();
}
qreal View::presentationAlpha() const {
    return d_->animations.empty() ? d_->alpha : presentationValue(kOpacity).toDouble();
}
QColor View::presentationBackgroundColor() const {
    return d_->animations.empty() ? d_->background
                                  : presentationValue(kBackgroundColor).value<QColor>();
}
QRectF View::presentationFrame() const {
    const QRectF b = presentationBounds();
    const QPointF anchor(b.left() + d_->anchor.x() * b.width(),
                         b.top() + d_->anchor.y() * b.height());
    const QTransform t =
        QTransform::fromTranslate(-anchor.x(), -anchor.y()) *
        drawnTransform(presentationTransform3D()) *
        QTransform::fromTranslate(presentationPosition().x(), presentationPosition().y());
    return t.mapRect(b);
}

QVariant View::valueForKeyPath(const QString& keyPath) const {
    return modelValue(keyPath);
}

void View::setValueForKeyPath(const QString& keyPath, const QVariant& value) {
    const auto [base, sub] = splitKeyPath(keyPath);
    // Bounds go through setBounds(), since a plain store would skip the clamping, the autoresizing
    // of subviews and the layout request. Setting "bounds.size.width" to 80 on a 100 by 50 view
    // passes on a rectangle of 80 by 50.
    if (base == kBounds) {
        const QVariant whole =
            sub.isEmpty() ? value : applySub(sub, d_->bounds, value).value_or(QVariant());
        if (whole.isValid()) {
            setBounds(whole.toRectF());
        }
        return;
    }
    changeValue(keyPath, value);
}

QVariant View::modelValue(const QString& keyPath) const {
    const auto [base, sub] = splitKeyPath(keyPath);
    if (!sub.isEmpty()) {
        const QVariant whole = modelValue(base);
        return extractSub(sub, whole).value_or(QVariant());
    }
    if (keyPath == kPosition)
        return d_->position;
    if (keyPath == kBounds)
        return d_->bounds;
    if (keyPath == kTransform)
        return d_->transform;
    if (keyPath == kOpacity)
        return d_->alpha;
    if (keyPath == kBackgroundColor)
        return d_->background;
    if (keyPath == kCornerRadius)
        return d_->cornerRadius;
    if (keyPath == kBorderWidth)
        return d_->borderWidth;
    if (keyPath == kBorderColor)
        return d_->borderColor;
    if (keyPath == kShadowOpacity)
        return d_->shadowOpacity;
    if (keyPath == kShadowRadius)
        return d_->shadowRadius;
    if (keyPath == kShadowOffset)
        return d_->shadowOffset;
    if (keyPath == kShadowColor)
        return d_->shadowColor;
    if (keyPath == kAnchorPoint)
        return d_->anchor;
    if (keyPath == kZPosition)
        return d_->zPosition;
    // An invalid value marks an unknown key path; callers test for it instead of mistaking a
    // default for an answer.
    return {};
}

// Writes the model and nothing else: the item is not refreshed and no animation is told, which is
// changeValue()'s work. Values are brought into range here, opacities to 0 to 1 and radii and
// widths to at least 0. The result says only whether the key path is known.
bool View::storeModelValue(const QString& keyPath, const QVariant& value) {
    const auto [base, sub] = splitKeyPath(keyPath);
    if (!sub.isEmpty()) {
        // A part is spliced into the current whole, which is then stored under its own name, so
        // the clamping and conversions of the whole apply to parts too.
        const auto whole = applySub(sub, modelValue(base), value);
        return whole && storeModelValue(base, *whole);
    }
    if (keyPath == kPosition)
        d_->position = value.toPointF();
    else if (keyPath == kBounds)
        d_->bounds = value.toRectF();
    else if (keyPath == kTransform) {
        // Callers may pass a flat transform or a full matrix; the model keeps the 4x4 form.
        d_->transform = value.typeId() == QMetaType::QTransform
                            ? geometry::fromAffine(value.value<QTransform>())
                            : value.value<QMatrix4x4>();
    } else if (keyPath == kOpacity)
        d_->alpha = std::clamp(value.toDouble(), 0.0, 1.0);
    else if (keyPath == kBackgroundColor)
        d_->background = value.value<QColor>();
    else if (keyPath == kCornerRadius)
        d_->cornerRadius = std::max(0.0, value.toDouble());
    else if (keyPath == kBorderWidth)
        d_->borderWidth = std::max(0.0, value.toDouble());
    else if (keyPath == kBorderColor)
        d_->borderColor = value.value<QColor>();
    else if (keyPath == kShadowOpacity)
        d_->shadowOpacity = std::clamp(value.toDouble(), 0.0, 1.0);
    else if (keyPath == kShadowRadius)
        d_->shadowRadius = std::max(0.0, value.toDouble());
    else if (keyPath == kShadowOffset)
        d_->shadowOffset = value.toSizeF();
    else if (keyPath == kShadowColor)
        d_->shadowColor = value.value<QColor>();
    else if (keyPath == kAnchorPoint)
        d_->anchor = value.toPointF();
    else if (keyPath == kZPosition)
        d_->zPosition = value.toDouble();
    else
        return false;
    return true;
}

void View::changeValue(const QString& keyPath, const QVariant& value) {
    // Both the old model value and the value on screen have to be read before the store, which
    // changes them. The value on screen differs from the old one while an earlier animation is
    // still running, and the engine is given both.
    const QVariant old = modelValue(keyPath);
    auto& engine = AnimationEngine::shared();
    const QVariant shown = engine.isRecording() ? presentationValue(keyPath) : QVariant();
    if (!storeModelValue(keyPath, value)) {
        return;
    }
    // Read back because storing may clamp: setting an opacity of 1.5 on a view at 1 stores 1
    // again, and so is not reported as a change.
    const QVariant stored = modelValue(keyPath);
    if (engine.isRecording() && old != stored) {
        engine.propertyChanged(this, keyPath, shown, old, stored);
    }
    presentationDidChange();
}

void View::presentationDidChange() {
    applyPresentation();
}

void View::applyPresentation() {
    const QRectF b = presentationBounds();
    // Qt has to hear of the change while boundingRect() still gives the old rectangle; otherwise
    // the area the view leaves may not be repainted. So the new bounds are stored only after the
    // call.
    if (b != d_->drawnBounds) {
        prepareGeometryChange();
        d_->drawnBounds = b;
        if (d_->border) {
            d_->border->refresh();
        }
    }
    const QPointF pos = presentationPosition();
    const QPointF anchor(b.left() + d_->anchor.x() * b.width(),
                         b.top() + d_->anchor.y() * b.height());
    const QTransform t = QTransform::fromTranslate(-anchor.x(), -anchor.y()) *
                         drawnTransform(presentationTransform3D()) *
                         QTransform::fromTranslate(pos.x(), pos.y());
    // Transform, opacity and visibility are passed on only when they differ, which spares Qt work
    // on calls that change something else.
    if (t != QGraphicsItem::transform()) {
        QGraphicsItem::setTransform(t);
    }
    const qreal alpha = presentationAlpha();
    if (alpha != opacity()) {
        setOpacity(alpha);
    }
    // The item's own flag, not isVisible(): under a hidden superview isVisible() is false
    // whatever the view's own state, and a view hidden there would show again with it.
    if (isVisibleTo(parentItem()) == d_->hidden) {
        setVisible(!d_->hidden);
    }
    if (d_->border) {
        d_->border->update();
    }
    update();
    // A mask is held outside the item tree, so updating it repaints nothing on screen; the view it
    // masks has to be redrawn instead.
    if (d_->maskOwner) {
        d_->maskOwner->update();
    }
}

// ---- Appearance ----

qreal View::alpha() const {
    return d_->alpha;
}
void View::setAlpha(qreal alpha) {
    changeValue(kOpacity, alpha);
}
bool View::isHidden() const {
    return d_->hidden;
}
void View::setHidden(bool hidden) {
    if (hidden != d_->hidden) {
        // Hiding has no key path, so it takes effect at once and is not recorded for an animation.
        d_->hidden = hidden;
        applyPresentation();
    }
}
bool View::clipsToBounds() const {
    return d_->clips;
}
void View::setClipsToBounds(bool clips) {
    if (clips != d_->clips) {
        d_->clips = clips;
        updateEffect();
        update();
    }
}
QColor View::backgroundColor() const {
    return d_->background;
}
void View::setBackgroundColor(const QColor& color) {
    if (color != d_->background) {
        changeValue(kBackgroundColor, color);
    }
}
bool View::isOpaque() const {
    return d_->opaque;
}
void View::setOpaque(bool opaque) {
    d_->opaque = opaque;
}
QColor View::tintColor() const {
    for (const View* v = this; v; v = v->superview()) {
        if (v->d_->tint.isValid()) {
            return v->d_->tint;
        }
    }
    return kDefaultTint;
}
void View::setTintColor(const QColor& color) {
    if (color == d_->tint) {
        return;
    }
    // An invalid colour is a legal value here: the view goes back to inheriting, and its tree is
    // told all the same.
    d_->tint = color;
    Private::tintColorDidChangeInTree(this);
}
void View::Private::tintColorDidChangeInTree(View* root) {
    std::vector<View*> stack{root};
    while (!stack.empty()) {
        View* v = stack.back();
        stack.pop_back();
        v->tintColorDidChange();
        v->update();
        for (View* sub : v->d_->subviews) {
            // A subview with its own tint shields everything below it, since the views there find
            // that tint first.
            if (!sub->d_->tint.isValid()) {
                stack.push_back(sub);
            }
        }
    }
}
qreal View::cornerRadius() const {
    return d_->cornerRadius;
}
void View::setCornerRadius(qreal radius) {
    changeValue(kCornerRadius, radius);
    // With clipping on, a radius above 0 moves the clipping from Qt's flags to the effect, and a
    // radius of 0 moves it back.
    updateEffect();
}
unsigned View::maskedCorners() const {
    return d_->maskedCorners;
}
void View::setMaskedCorners(unsigned corners) {
    d_->maskedCorners = corners & AllCorners;
    update();
}
qreal View::borderWidth() const {
    return d_->borderWidth;
}
void View::setBorderWidth(qreal width) {
    changeValue(kBorderWidth, width);
    // The border item is made the first time it is needed and then kept. Back at width 0 it stays
    // and paints nothing.
    if (d_->borderWidth > 0 && !d_->border) {
        d_->border = new ViewBorderItem(this);
    }
    if (d_->border) {
        d_->border->update();
    }
}
QColor View::borderColor() const {
    return d_->borderColor;
}
void View::setBorderColor(const QColor& color) {
    changeValue(kBorderColor, color);
    if (d_->border) {
        d_->border->update();
    }
}
QColor View::shadowColor() const {
    return d_->shadowColor;
}
void View::setShadowColor(const QColor& color) {
    changeValue(kShadowColor, color);
    updateEffect();
}
qreal View::shadowOpacity() const {
    return d_->shadowOpacity;
}
void View::setShadowOpacity(qreal opacity) {
    changeValue(kShadowOpacity, opacity);
    updateEffect();
}
QSizeF View::shadowOffset() const {
    return d_->shadowOffset;
}
void View::setShadowOffset(const QSizeF& offset) {
    changeValue(kShadowOffset, offset);
    updateEffect();
}
qreal View::shadowRadius() const {
    return d_->shadowRadius;
}
void View::setShadowRadius(qreal radius) {
    changeValue(kShadowRadius, radius);
    updateEffect();
}
std::optional<QPainterPath> View::shadowPath() const {
    return d_->shadowPath;
}
void View::setShadowPath(std::optional<QPainterPath> path) {
    d_->shadowPath = std::move(path);
    updateEffect();
}
Image View::contents() const {
    return d_->contents;
}
void View::setContents(const Image& image) {
    d_->contents = image;
    update();
}
ContentMode View::contentMode() const {
    return d_->contentMode;
}
void View::setContentMode(ContentMode mode) {
    d_->contentMode = mode;
    update();
}
View* View::maskView() const {
    return d_->mask.get();
}
void View::setMaskView(View* mask) {
    if (mask == d_->mask.get()) {
        return;
    }
    if (mask && mask->superview()) {
        // release() gives up the pointer without deleting the view, because d_->mask takes it over
        // below.
        mask->takeFromSuperview().release();
    }
    if (mask) {
        // From here on d_->mask is the owner. A QObject parent left in place would delete the mask
        // a second time.
        mask->setParent(nullptr);
        mask->d_->maskOwner = this;
    }
    d_->mask.reset(mask);
    updateEffect();
}

int View::tag() const {
    return d_->tag;
}
void View::setTag(int tag) {
    d_->tag = tag;
}
View* View::viewWithTag(int tag) {
    // The search goes depth first and starts with the view itself. Tags start out as 0, so a
    // search for 0 stops at the first view that has not been tagged.
    if (d_->tag == tag) {
        return this;
    }
    for (View* sub : d_->subviews) {
        if (View* found = sub->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

bool View::isUserInteractionEnabled() const {
    return d_->interaction;
}
void View::setUserInteractionEnabled(bool enabled) {
    d_->interaction = enabled;
}
bool View::isMultipleTouchEnabled() const {
    return d_->multipleTouch;
}
void View::setMultipleTouchEnabled(bool enabled) {
    d_->multipleTouch = enabled;
}
bool View::isExclusiveTouch() const {
    return d_->exclusiveTouch;
}
void View::setExclusiveTouch(bool exclusive) {
    d_->exclusiveTouch = exclusive;
}
unsigned View::autoresizingMask() const {
    return d_->autoresizing;
}
void View::setAutoresizingMask(unsigned mask) {
    d_->autoresizing = mask;
}
bool View::autoresizesSubviews() const {
    return d_->autoresizesSubviews;
}
void View::setAutoresizesSubviews(bool autoresizes) {
    d_->autoresizesSubviews = autoresizes;
}

// Has to run after a change of clipping, corner radius, mask or shadow, as these together decide
// who clips and whether an effect is needed. A shadow whose colour is invalid or fully transparent
// counts as none.
void View::updateEffect() {
    const bool roundedClip = d_->clips && d_->cornerRadius > 0;
    const bool shadow =
        d_->shadowOpacity > 0 && d_->shadowColor.isValid() && d_->shadowColor.alpha() > 0;
    const bool needed = roundedClip || shadow || d_->mask;
    // Qt clips along paths without antialiasing: rounded clipping is left to the effect's mask,
    // Qt clips only square bounds.
    setFlag(ItemClipsChildrenToShape, d_->clips && !roundedClip);
    setFlag(ItemClipsToShape, d_->clips && !roundedClip);
    // setGraphicsEffect() makes Qt the owner. The pointer kept here is cleared when the effect is
    // dropped, since it would otherwise point at a deleted object and block the making of the next
    // one.
    if (needed && !d_->effect) {
        d_->effect = new ViewEffect(this);
        setGraphicsEffect(d_->effect);
    } else if (!needed && d_->effect) {
        setGraphicsEffect(nullptr); // deletes it
        d_->effect = nullptr;
    } else if (d_->effect) {
        d_->effect->refresh();
    }
    update();
}

// ---- Hierarchy ----

View* View::superview() const {
    return d_->superview;
}
std::vector<View*> View::subviews() const {
    return d_->subviews;
}

View* View::window() const {
    const View* top = this;
    while (top->d_->superview) {
        top = top->d_->superview;
    }
    // A tree whose top is an ordinary view is in no window, so its views get nullptr.
    return top->isWindow() ? const_cast<View*>(top) : nullptr;
}

void View::addSubview(View* view) {
    insertSubview(view, static_cast<int>(d_->subviews.size()));
}

void View::insertSubview(View* view, int index) {
    if (!view || view == this || isDescendantOfView(view)) {
        return; // a view cannot hold itself or an ancestor
    }
    if (view->superview() == this) {
        // Moving within the same superview only reorders and calls none of the move hooks. The
        // index counts positions before the removal: in A, B, C, moving A to 2 leaves B, C and
        // turns the index into 1, giving B, A, C, with A in front of what stood at 2 before it.
        // addSubview() on a view already held passes 3 and gives B, C, A.
        auto& subs = d_->subviews;
        const auto it = std::find(subs.begin(), subs.end(), view);
        const int from = static_cast<int>(it - subs.begin());
        subs.erase(it);
        index = std::clamp(index > from ? index - 1 : index, 0, static_cast<int>(subs.size()));
        subs.insert(subs.begin() + index, view);
        restack();
        return;
    }
    view->attachTo(this, index);
}

void View::insertSubviewAbove(View* view, View* sibling) {
    const auto& subs = d_->subviews;
    const auto it = std::find(subs.begin(), subs.end(), sibling);
    if (it == subs.end()) {
        addSubview(view);
        return;
    }
    int index = static_cast<int>(it - subs.begin()) + 1;
    if (view && view->superview() == this) {
        const auto self = std::find(subs.begin(), subs.end(), view);
        if (self - subs.begin() < index) {
            // insertSubview() removes it first; keep the target right above the sibling.
            index = static_cast<int>(it - subs.begin()) + 1;
        }
    }
    insertSubview(view, index);
}

void View::insertSubviewBelow(View* view, View* sibling) {
    const auto& subs = d_->subviews;
    const auto it = std::find(subs.begin(), subs.end(), sibling);
    // A sibling that is not held here sends the view to the back, whereas insertSubviewAbove()
    // then puts it at the front.
    insertSubview(view, it == subs.end() ? 0 : static_cast<int>(it - subs.begin()));
}

void View::bringSubviewToFront(View* view) {
    if (view && view->superview() == this) {
        insertSubview(view, static_cast<int>(d_->subviews.size()));
    }
}

void View::sendSubviewToBack(View* view) {
    if (view && view->superview() == this) {
        insertSubview(view, 0);
    }
}

void View::exchangeSubviewAtIndex(int index1, int index2) {
    auto& subs = d_->subviews;
    const int n = static_cast<int>(subs.size());
    if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n || index1 == index2) {
        return;
    }
    std::swap(subs[index1], subs[index2]);
    restack();
}

void View::attachTo(View* superview, int index) {
    // Window and tint are found by walking up the superviews, so the old ones have to be read
    // before the view moves. The "will" hooks then run with the old links intact and the "did"
    // hooks once the new ones are complete; the window hooks run only if the window really
    // changes.
    View* const oldWindow = window();
    const QColor oldTint = tintColor();
    View* const newWindow = superview->window();
    willMoveToSuperview(superview);
    if (oldWindow != newWindow) {
        notifyWindowChange(oldWindow, newWindow, false);
    }
    if (d_->superview) {
        d_->superview->willRemoveSubview(this);
        auto& old = d_->superview->d_->subviews;
        old.erase(std::remove(old.begin(), old.end(), this), old.end());
    } else if (scene() && !parentItem()) {
        scene()->removeItem(this);
    }
    auto& subs = superview->d_->subviews;
    // Clamped this late because the hooks called above may have changed the new superview's list,
    // and callers may pass an index out of range.
    index = std::clamp(index, 0, static_cast<int>(subs.size()));
    subs.insert(subs.begin() + index, this);
    d_->superview = superview;
    d_->takenByCaller = false;
    setParentItem(superview);
    superview->restack();
    didMoveToSuperview();
    // A view that inherits its tint takes on its new superview's.
    if (!d_->tint.isValid() && tintColor() != oldTint) {
        Private::tintColorDidChangeInTree(this);
    }
    if (oldWindow != newWindow) {
        notifyWindowChange(oldWindow, newWindow, true);
    }
    superview->didAddSubview(this);
    // A view that enters a tree lays out before it is next drawn.
    setNeedsLayout();
}

void View::removeFromSuperview() {
    detachFromSuperview(false);
}

// Ownership passes to the caller, also when the view has no superview. Dropping the result
// therefore deletes the view.
std::unique_ptr<View> View::takeFromSuperview() {
    detachFromSuperview(true);
    return std::unique_ptr<View>(this);
}

void View::detachFromSuperview(bool handToCaller) {
    // Set before the early return below, so that it counts for a view already detached. After
    // removeFromSuperview() and then takeFromSuperview() in the same turn, the check posted by the
    // first finds the flag and does not delete what the caller now owns.
    d_->takenByCaller = handToCaller;
    View* const sup = d_->superview;
    if (!sup) {
        if (handToCaller && scene() && !parentItem()) {
            scene()->removeItem(this);
        }
        return;
    }
    View* const oldWindow = window();
    sup->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    if (oldWindow) {
        notifyWindowChange(oldWindow, nullptr, false);
    }
    // The first responder anywhere in the leaving subtree loses its place without being asked
    // whether it may resign. The slot is emptied first, so isFirstResponder() is already false
    // when the view is told.
    if (View* responder = firstResponderSlot(); responder && responder->isDescendantOfView(this)) {
        firstResponderSlot() = nullptr;
        responder->firstResponderWasTaken();
    }
    auto& subs = sup->d_->subviews;
    subs.erase(std::remove(subs.begin(), subs.end(), this), subs.end());
    d_->superview = nullptr;
    QGraphicsScene* const sceneBefore = scene();
    setParentItem(nullptr);
    // Losing its parent leaves an item in the scene as a top-level one, where it would go on being
    // drawn, so it has to be taken out as well.
    if (sceneBefore) {
        sceneBefore->removeItem(this);
    }
    didMoveToSuperview();
    if (oldWindow) {
        notifyWindowChange(oldWindow, nullptr, true);
    }
    if (!handToCaller) {
        scheduleOrphanCheck();
    }
}

void View::scheduleOrphanCheck() {
    // The decision is put off to a later turn of the event loop, so a view can be removed and
    // added elsewhere without being deleted in between. One pending check is enough for several
    // removals. With the view as the call's context, Qt drops the call if the view is deleted
    // first.
    if (d_->orphanCheckPending) {
        return;
    }
    d_->orphanCheckPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            d_->orphanCheckPending = false;
            // A view is deleted only if by now it has no superview, no scene and no QObject
            // parent, and no caller has taken it.
            if (!d_->superview && !scene() && !parent() && !d_->takenByCaller) {
                delete this;
            }
        },
        Qt::QueuedConnection);
}

bool View::isDescendantOfView(const View* view) const {
    // A view counts as its own descendant. insertSubview() relies on this when it refuses an
    // ancestor, and endEditing() relies on it to find a responder that is the view itself.
    for (const View* v = this; v; v = v->d_->superview) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

void View::restack() {
    const auto& subs = d_->subviews;
    for (size_t i = 0; i < subs.size(); ++i) {
        // zPosition 0 at index 5 gives 5, and zPosition 1 at index 0 gives 10000000, so a higher
        // zPosition beats the order in the list. It has to be redone after a change of either.
        subs[i]->setZValue(subs[i]->d_->zPosition * kZPositionBand + static_cast<qreal>(i));
    }
}

void View::notifyWindowChange(View* oldWindow, View* newWindow, bool after) {
    Q_UNUSED(oldWindow);
    // Runs over the whole subtree, a view before its subviews. A move calls it twice: before the
    // links change, with the window to come, and after they have changed.
    std::vector<View*> stack{this};
    while (!stack.empty()) {
        View* v = stack.back();
        stack.pop_back();
        if (after) {
            v->didMoveToWindow();
        } else {
            v->willMoveToWindow(newWindow);
        }
        for (View* sub : v->d_->subviews) {
            stack.push_back(sub);
        }
    }
}

void View::willMoveToSuperview(View*) {}
void View::didMoveToSuperview() {}
void View::willMoveToWindow(View*) {}
void View::didMoveToWindow() {}
void View::didAddSubview(View*) {}
void View::willRemoveSubview(View*) {}
void View::tintColorDidChange() {}
void View::firstResponderWasTaken() {}
void View::boundsDidChange() {}

// ---- Layout ----

void View::setNeedsLayout() {
    // The flag keeps a view that is marked repeatedly from queueing more than once; runLayout()
    // clears it.
    if (!d_->needsLayout) {
        d_->needsLayout = true;
        LayoutQueue::shared().add(this);
    }
}

bool View::needsLayout() const {
    return d_->needsLayout;
}

void View::layoutIfNeeded() {
    // Ancestors first: their layout may move or resize this view.
    View* top = this;
    // The walk does not stop at the first marked ancestor but goes to the root and keeps the
    // highest one, since its layout can affect everything below. Unmarked views in between do not
    // end it.
    for (View* v = d_->superview; v; v = v->d_->superview) {
        if (v->d_->needsLayout) {
            top = v;
        }
    }
    top->runLayout();
}

void View::runLayout() {
    if (d_->needsLayout) {
        // Cleared before the layout, so that a setNeedsLayout() made during it counts as a new
        // request and is not wiped out.
        d_->needsLayout = false;
        layoutSubviews();
    }
    // Works on a copy, because laying out one subview may add, remove or delete others. Those that
    // are gone or have moved elsewhere are skipped. The walk goes down even when this view needed
    // nothing itself, as a marked view may lie deeper.
    const std::vector<QPointer<View>> subs(d_->subviews.begin(), d_->subviews.end());
    for (const auto& sub : subs) {
        if (sub && sub->superview() == this) {
            sub->runLayout();
        }
    }
}

void View::layoutSubviews() {}

QSizeF View::sizeThatFits(const QSizeF&) const {
    // The default answer is the present size, so sizeToFit() leaves an untransformed view as it is
    // until a subclass measures its content.
    return d_->bounds.size();
}

void View::sizeToFit() {
    const QSizeF size = sizeThatFits(d_->bounds.size());
    const QRectF f = frame();
    setFrame(QRectF(f.topLeft(), size));
}

QSizeF View::intrinsicContentSize() const {
    return {-1, -1};
}

void View::boundsSizeChanged(const QSizeF& oldSize) {
    // Autoresizing comes before the layout request, so layoutSubviews() has the last word on the
    // subviews' frames.
    if (d_->autoresizesSubviews) {
        autoresizeSubviews(oldSize);
    }
    setNeedsLayout();
    if (d_->contentMode == ContentMode::Redraw) {
        update();
    }
}

void View::autoresizeSubviews(const QSizeF& oldSize) {
    const QSizeF newSize = d_->bounds.size();
    // Shares the change of one axis among the flexible parts, in proportion to their sizes
    // (evenly when they are all zero).
    const auto share = [](qreal delta, qreal oldTotal, std::array<qreal, 3> parts,
                          std::array<bool, 3> flexible) {
        Q_UNUSED(oldTotal);
        // With left margin 20, width 120 and right margin 60 in a superview growing from 200 to
        // 290, and width and right margin flexible, the sum is 180 and the growth 90. The width
        // gains 60 and the margin 30, giving 20, 180 and 90. A negative margin, from a subview
        // that sticks out, counts as 0 and takes no share.
        qreal sum = 0;
        int count = 0;
        for (int i = 0; i < 3; ++i) {
            if (flexible[i]) {
                sum += std::max<qreal>(0, parts[i]);
                ++count;
            }
        }
        if (count == 0) {
            return parts;
        }
        for (int i = 0; i < 3; ++i) {
            if (flexible[i]) {
                parts[i] += sum > 0 ? delta * std::max<qreal>(0, parts[i]) / sum : delta / count;
            }
        }
        return parts;
    };
    for (View* sub : d_->subviews) {
        const unsigned m = sub->d_->autoresizing;
        if (m == AutoresizingNone) {
            continue;
        }
        // The subview's frame still belongs to the old size, so its right and bottom margins are
        // measured against that.
        const QRectF f = sub->frame();
        const auto h = share(newSize.width() - oldSize.width(), oldSize.width(),
                             {f.left(), f.width(), oldSize.width() - f.right()},
                             {(m & FlexibleLeftMargin) != 0, (m & FlexibleWidth) != 0,
                              (m & FlexibleRightMargin) != 0});
        const auto v = share(newSize.height() - oldSize.height(), oldSize.height(),
                             {f.top(), f.height(), oldSize.height() - f.bottom()},
                             {(m & FlexibleTopMargin) != 0, (m & FlexibleHeight) != 0,
                              (m & FlexibleBottomMargin) != 0});
        // The third part of each axis is not passed on: it follows from the other two. Shrinking
        // may push a size below 0, hence the limits.
        sub->setFrame(QRectF(h[0], v[0], std::max<qreal>(0, h[1]), std::max<qreal>(0, v[1])));
    }
}

// ---- Drawing ----

void View::setNeedsDisplay() {
    update();
}
void View::setNeedsDisplayInRect(const QRectF& rect) {
    update(rect);
}

void View::render(QPainter& painter) {
    ViewRenderer::renderTree(*this, painter);
}

QRectF View::boundingRect() const {
    return d_->drawnBounds;
}

QPainterPath View::roundedBoundsPath() const {
    const qreal radius =
        d_->animations.empty() ? d_->cornerRadius : presentationValue(kCornerRadius).toDouble();
    return geometry::roundedRect(d_->drawnBounds, radius, d_->maskedCorners);
}

QPainterPath View::shape() const {
    if (d_->cornerRadius > 0) {
        return roundedBoundsPath();
    }
    QPainterPath path;
    // Qt clips to this shape under the flags that updateEffect() sets for a view without rounded
    // corners, so square clipping works with a plain rectangle.
    path.addRect(d_->drawnBounds);
    return path;
}

void View::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    // What a subview fills opaquely when drawn as it stands (bounds coordinates); empty when
    // it lets anything beneath show.
    const auto opaqueCover = [](const View& sub) {
        const Private& d = *sub.d_;
        // Each test names a way for the ground to show through. Doubt has to end in an empty
        // cover: a cover missed costs one needless fill, while a cover wrongly claimed would leave
        // a hole in the background.
        if (!sub.isVisible() || sub.opacity() < 1 || (sub.flags() & ItemStacksBehindParent) ||
            !d.animations.empty() || d.cornerRadius > 0 || d.mask || ViewEffect::isNeeded(sub) ||
            !d.background.isValid() || d.background.alpha() < 255) {
            return QRectF();
        }
        return d.drawnBounds;
    };
    // A view that leaves its subviews' drawing as it is: no fade, effect or animation.
    const auto isPlainContainer = [](const View& sub) {
        const Private& d = *sub.d_;
        return sub.isVisible() && sub.opacity() >= 1 && !(sub.flags() & ItemStacksBehindParent) &&
               d.animations.empty() && !d.mask && !ViewEffect::isNeeded(sub);
    };
    // Subviews that fill their whole frame opaquely hide this view's background beneath them:
    // full-screen views stacked on one another would otherwise each fill the screen. Decided
    // on whole device pixels only (this view's fill on them, and of a cover the pixels wholly
    // inside it), where leaving the hidden part unfilled changes no pixel.
    const auto fillUncovered = [this, &opaqueCover, &isPlainContainer](
                                   QPainter& painter, const QRectF& area, const QColor& colour) {
        const QTransform device = painter.deviceTransform();
        const QRectF placed = device.mapRect(area);
        // The reckoning in whole pixels works only for an upright, unmirrored mapping. Under a
        // painter opacity below 1 the covers are drawn translucent too, so the background has to
        // be there beneath them.
        if (painter.opacity() < 1 || device.type() > QTransform::TxScale || device.m11() <= 0 ||
            device.m22() <= 0 || !onWholePixels(placed)) {
            RasterBands::fill(painter, area, colour);
            return;
        }
        QRegion uncovered(wholePixels(placed));
        // Opaque views further down hide it as well, seen through plain containers (a scroll
        // view over its pages): a view's whole subtree draws after its background. `limit` is
        // what the containers' clips leave of a cover, in device pixels.
        const std::function<void(const View&, int, const QRectF&)> subtract =
            [&](const View& parent, int depth, const QRectF& limit) {
                for (View* sub : parent.d_->subviews) {
                    if (uncovered.isEmpty()) {
                        return;
                    }
                    const QTransform toThis = sub->itemTransform(this);
                    // A scaled or turned subview is not counted as a cover, nor is anything inside
                    // it; at worst more gets filled than needed.
                    if (toThis.type() > QTransform::TxTranslate) {
                        continue;
                    }
                    const QRectF mapped = device.mapRect(toThis.mapRect(sub->d_->drawnBounds));
                    if (const QRectF cover = opaqueCover(*sub); !cover.isEmpty()) {
                        // The pixels wholly inside an opaque fill take its colour whatever lies
                        // beneath; those on its soft or rounded edges mix with it.
                        const QRect covered =
                            innerPixels(device.mapRect(toThis.mapRect(cover)) & limit);
                        if (!covered.isEmpty()) {
                            uncovered -= covered;
                        }
                        // An opaque cover is not searched further, so subviews that stick out of
                        // it do not count.
                        continue;
                    }
                    // Direct subviews are looked at with depth 0, and a container is entered only
                    // below 3, so the search ends four levels down. A container whose own
                    // rectangle misses what is still uncovered is passed over.
                    if (depth >= kDeepestCover || !isPlainContainer(*sub) ||
                        !mapped.intersects(QRectF(uncovered.boundingRect()))) {
                        continue;
                    }
                    // A clipping container shows its subviews only inside itself, so the limit
                    // narrows to its rectangle. Without that, a page scrolled out of a scroll view
                    // would count as covering what lies beside it.
                    subtract(*sub, depth + 1, sub->clipsToBounds() ? limit & mapped : limit);
                }
            };
        subtract(*this, 0, placed);
        const QTransform back = device.inverted();
        // The rectangles of a region do not overlap, so a translucent background is blended once
        // per pixel. They are in device pixels and have to be mapped back for the painter.
        for (const QRect& part : uncovered) {
            RasterBands::fill(painter, back.mapRect(QRectF(part)), colour);
        }
    };
    const QRectF bounds = d_->drawnBounds;
    const QColor background = presentationBackgroundColor();
    const qreal radius =
        d_->animations.empty() ? d_->cornerRadius : presentationValue(kCornerRadius).toDouble();
    // The layers go from the bottom up: background, contents image, then draw(). Subviews and the
    // border follow as child items.
    if (background.isValid() && background.alpha() > 0) {
        if (radius > 0) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->fillPath(geometry::roundedRect(bounds, radius, d_->maskedCorners), background);
            painter->restore();
        } else {
            fillUncovered(*painter, bounds, background);
        }
    }
    if (!d_->contents.isNull()) {
        painter->save();
        // Some content modes place the image beyond the bounds; only a clipping view cuts it off
        // there.
        if (d_->clips) {
            painter->setClipRect(bounds, Qt::IntersectClip);
        }
        d_->contents.draw(*painter, contentRect(d_->contentMode, d_->contents.size(), bounds), 1,
                          tintColor());
        painter->restore();
    }
    // Without an option, or with an empty exposed rectangle, draw() is asked for the whole bounds.
    // The painter is saved around the call, so what a subclass sets on it does not last.
    const QRectF exposed = option && !option->exposedRect.isEmpty() ? option->exposedRect : bounds;
    painter->save();
    draw(*painter, exposed);
    painter->restore();
}

void View::draw(QPainter&, const QRectF&) {}

// ---- Hit testing and conversions ----

bool View::isBlockedByAnimation() const {
    // An ended animation may still be in the list but no longer blocks.
    return std::any_of(d_->animations.begin(), d_->animations.end(),
                       [](const auto& a) { return a->blocksInteraction && !a->ended; });
}

View* View::hitTest(const QPointF& point, Event* event) {
    // These are model values: a view fading in towards alpha 1 can be hit from the start, unless
    // its animation blocks interaction. A refusal here covers the whole subtree.
    if (d_->hidden || !d_->interaction || d_->alpha < 0.01 || isBlockedByAnimation()) {
        return nullptr;
    }
    // This also holds for the subtree, so a subview cannot be hit where it sticks out of this
    // view's area.
    if (!pointInside(point, event)) {
        return nullptr;
    }
    // Front to back: zPosition first, then the later subview.
    std::vector<View*> order = d_->subviews;
    // The stable sort keeps list order among equal zPositions, and the walk from the end then
    // gives the same front-to-back order as restack() does for drawing.
    std::stable_sort(order.begin(), order.end(),
                     [](View* a, View* b) { return a->d_->zPosition < b->d_->zPosition; });
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        View* sub = *it;
        if (View* hit = sub->hitTest(sub->convertPointFromView(point, this), event)) {
            return hit;
        }
    }
    return this;
}

bool View::pointInside(const QPointF& point, Event*) {
    // The right and bottom edges do not belong to the view, so neighbours share no point: with
    // views spanning 0 to 100 and 100 to 200, x = 100 hits the second only.
    const QRectF& b = d_->bounds;
    return point.x() >= b.left() && point.x() < b.right() && point.y() >= b.top() &&
           point.y() < b.bottom();
}

namespace {

QTransform toWindowTransform(const View* view) {
    // Each step maps into the superview and is multiplied on the right, so the view's own step
    // applies first. The topmost view's step is included, so the result is in the coordinates
    // around that view. Only model values are used, so a running animation does not shift
    // conversions.
    QTransform t;
    for (const View* v = view; v; v = v->superview()) {
        t = t * modelToParent(v->bounds(), v->anchorPoint(), v->position(), v->transform3D());
    }
    return t;
}

} // namespace

QPointF View::convertPointToView(const QPointF& point, const View* view) const {
    const QPointF inWindow = toWindowTransform(this).map(point);
    if (!view) {
        return inWindow;
    }
    // A view scaled to 0 has no inverse; Qt then answers with the identity, and the point comes
    // back unconverted from the outer coordinates.
    return toWindowTransform(view).inverted().map(inWindow);
}

QPointF View::convertPointFromView(const QPointF& point, const View* view) const {
    const QPointF inWindow = view ? toWindowTransform(view).map(point) : point;
    return toWindowTransform(this).inverted().map(inWindow);
}

QRectF View::convertRectToView(const QRectF& rect, const View* view) const {
    QTransform t = toWindowTransform(this);
    if (view) {
        // Both ways are joined into one transform before the rectangle is mapped. Mapping twice
        // would take an upright box around a turned rectangle in between, and the result would
        // grow even between two views turned alike.
        t = t * toWindowTransform(view).inverted();
    }
    return t.mapRect(rect);
}

QRectF View::convertRectFromView(const QRectF& rect, const View* view) const {
    QTransform t = toWindowTransform(this).inverted();
    if (view) {
        t = toWindowTransform(view) * t;
    }
    return t.mapRect(rect);
}

// ---- Touches and responders ----

void View::touchesBegan(const TouchSet& touches, Event* event) {
    // By default a touch passes up the superviews until a class overrides the method, and is
    // dropped at the top. The other three phases do the same.
    if (d_->superview) {
        d_->superview->touchesBegan(touches, event);
    }
}
void View::touchesMoved(const TouchSet& touches, Event* event) {
    if (d_->superview) {
        d_->superview->touchesMoved(touches, event);
    }
}
void View::touchesEnded(const TouchSet& touches, Event* event) {
    if (d_->superview) {
        d_->superview->touchesEnded(touches, event);
    }
}
void View::touchesCancelled(const TouchSet& touches, Event* event) {
    if (d_->superview) {
        d_->superview->touchesCancelled(touches, event);
    }
}

bool View::gestureRecognizerShouldBegin(GestureRecognizer*) {
    return true;
}

bool View::canBecomeFirstResponder() const {
    return false;
}
bool View::canResignFirstResponder() const {
    return true;
}

bool View::becomeFirstResponder() {
    if (isFirstResponder()) {
        return true;
    }
    // The view's own refusal is checked before the current responder is asked to resign, so a
    // failed attempt does not cost that one its place.
    if (!canBecomeFirstResponder()) {
        return false;
    }
    if (View* current = firstResponderSlot(); current && !current->resignFirstResponder()) {
        return false;
    }
    firstResponderSlot() = this;
    return true;
}

bool View::resignFirstResponder() {
    if (!isFirstResponder()) {
        // Having nothing to give up counts as success.
        return true;
    }
    if (!canResignFirstResponder()) {
        return false;
    }
    firstResponderSlot() = nullptr;
    return true;
}

bool View::isFirstResponder() const {
    return firstResponderSlot() == this;
}

View* View::currentFirstResponder() {
    return firstResponderSlot();
}

bool View::endEditing(bool force) {
    View* const current = firstResponderSlot();
    if (!current || !current->isDescendantOfView(this)) {
        return true;
    }
    if (current->resignFirstResponder()) {
        return true;
    }
    // The view refused, so the slot is emptied over its head and the view told through
    // firstResponderWasTaken(). Without force the refusal stands and the answer is false.
    if (force) {
        firstResponderSlot() = nullptr;
        current->firstResponderWasTaken();
        return true;
    }
    return false;
}

// ---- Gesture recognisers ----

std::vector<GestureRecognizer*> View::gestureRecognizers() const {
    std::vector<GestureRecognizer*> out;
    for (const auto& r : d_->recognizers) {
        if (r) {
            out.push_back(r);
        }
    }
    return out;
}

void View::addGestureRecognizer(GestureRecognizer* recognizer) {
    if (!recognizer) {
        return;
    }
    // A recogniser serves one view at a time, so it first leaves the one it is on. Adding it again
    // to the same view changes nothing.
    if (View* other = recognizer->view(); other && other != this) {
        other->removeGestureRecognizer(recognizer);
    }
    auto& list = d_->recognizers;
    if (std::find(list.begin(), list.end(), recognizer) != list.end()) {
        return;
    }
    // Entries of deleted recognisers have turned null and are swept out here, before the list
    // grows.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    list.emplace_back(recognizer);
    // The view adopts a recogniser without an owner, which is then deleted along with it; an
    // existing parent stays the owner.
    if (!recognizer->parent()) {
        recognizer->setParent(this);
    }
    recognizer->setView(this);
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer) {
    auto& list = d_->recognizers;
    const auto it = std::find(list.begin(), list.end(), recognizer);
    if (it == list.end()) {
        return;
    }
    list.erase(it);
    recognizer->setView(nullptr);
}

// ---- Layer animations ----

void View::addAnimation(const LayerAnimation& animation, const QString& key) {
    AnimationEngine::shared().add(this, animation, key);
}

void View::removeAnimation(const QString& key) {
    // An empty key is how removeAllAnimations() asks the engine for everything, so it must not get
    // through from here.
    if (!key.isEmpty()) {
        AnimationEngine::shared().remove(this, key);
    }
}

void View::removeAllAnimations() {
    AnimationEngine::shared().remove(this, QString());
}

std::vector<QString> View::animationKeys() const {
    std::vector<QString> keys;
    for (const auto& a : d_->animations) {
        // Animations that have ended may linger in the list and are left out. One added without a
        // key is listed under its key path.
        if (!a->ended) {
            keys.push_back(a->key.isEmpty() ? a->keyPath : a->key);
        }
    }
    return keys;
}

bool View::hasAnimations() const {
    return std::any_of(d_->animations.begin(), d_->animations.end(),
                       [](const auto& a) { return !a->ended; });
}

} // namespace platform
