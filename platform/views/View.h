#pragma once
// A rectangle of the screen with the mobile platform's view semantics, on a QGraphicsObject.
//
// Geometry is in points. A view's own coordinate system is its bounds: bounds().topLeft() is
// the point shown at the view's top-left corner, so moving the bounds origin scrolls its drawing
// and its subviews. Frame, center, bounds, anchor point and transform relate as on the platform:
// the anchor point (0..1 of the bounds, default the middle) sits at position() in the
// superview, and the transform turns the view about it. frame() is the box around the
// transformed bounds. Getters answer the model values (what was set last, also while an
// animation runs); what is drawn follows the running animations (presentation values).
//
// Ownership: a subview belongs to its superview and is deleted with it (Qt's item tree).
// removeFromSuperview() detaches a view; a detached view that nothing has claimed by the next
// turn of the event loop is deleted then (the platform frees a view nobody holds). A view is
// claimed by being added to a superview again, by having a QObject parent (setParent(keeper): a
// controller that hides and shows a view it keeps), or by takeFromSuperview(), which hands it to
// the caller. A view that was never in a superview belongs to whoever made it; adding it to a
// superview hands it over. Hold views you do not own through QPointer.
//
// Window coordinates are the coordinates of the scene the window root lives in. All views live
// on the main thread.
//
// QGraphicsItem's own geometry and opacity (transform(), setPos(), setOpacity(), ...) are driven
// by View; use the View members, which hide some of Qt's names on purpose.

#include "platform/core/EdgeInsets.h"
#include "platform/views/AnimationOptions.h"
#include "platform/views/ContentMode.h"
#include "platform/views/Event.h"
#include "platform/views/Image.h"
#include "platform/views/Touch.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QMatrix4x4>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>
#include <QtWidgets/QGraphicsObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class GestureRecognizer;
class LayerAnimation;
struct RunningAnimation;

class View : public QGraphicsObject {
    Q_OBJECT

public:
    // How a view follows its superview's size changes (the platform's numbers).
    enum Autoresizing : unsigned {
        AutoresizingNone = 0,
        FlexibleLeftMargin = 1u << 0,
        FlexibleWidth = 1u << 1,
        FlexibleRightMargin = 1u << 2,
        FlexibleTopMargin = 1u << 3,
        FlexibleHeight = 1u << 4,
        FlexibleBottomMargin = 1u << 5,
    };
    // Corners of a rectangle (the platform's numbers), for maskedCorners() and rounded paths.
    enum RectCorner : unsigned {
        TopLeftCorner = 1u << 0,
        TopRightCorner = 1u << 1,
        BottomLeftCorner = 1u << 2,
        BottomRightCorner = 1u << 3,
        AllCorners = 15u,
    };

    explicit View(const QRectF& frame = QRectF());
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The View behind a scene item, or nullptr.
    static View* fromItem(QGraphicsItem* item);

    // ---- Geometry (model values) ----
    QRectF frame() const;
    // Sets bounds size and position so the untransformed view covers `frame`. With a transform
    // that is not the identity, keeps the transform and sets the size and centre from `frame`.
    void setFrame(const QRectF& frame);
    QRectF bounds() const;
    // Keeps position(): the view grows or shrinks about its anchor point.
    void setBounds(const QRectF& bounds);
    QPointF center() const;
    void setCenter(const QPointF& center);
    // Where the anchor point sits in the superview's coordinates.
    QPointF position() const;
    void setPosition(const QPointF& position);
    // 0..1 in each axis of the bounds; (0.5, 0.5) by default. Changing it keeps position(),
    // so the frame moves (as on the platform).
    QPointF anchorPoint() const;
    void setAnchorPoint(const QPointF& anchor);
    // The view's affine transform about its anchor point (the affine part of transform3D()).
    QTransform transform() const;
    void setTransform(const QTransform& transform);
    // The full transform, with rotations about any axis and perspective (set m(3, 2), the
    // platform's m34, for depth). Drawn as a projective QTransform of the view's plane.
    QMatrix4x4 transform3D() const;
    void setTransform3D(const QMatrix4x4& transform);
    // Higher draws above siblings regardless of their order; equal values keep subview order.
    qreal zPosition() const;
    void setZPosition(qreal z);

    // ---- Presentation values (what is drawn now, with running animations applied) ----
    QRectF presentationFrame() const;
    QRectF presentationBounds() const;
    QPointF presentationPosition() const;
    QMatrix4x4 presentationTransform3D() const;
    qreal presentationAlpha() const;
    QColor presentationBackgroundColor() const;
    // Any animatable key path, as drawn now ("opacity", "position", "bounds", "transform",
    // "transform.rotation.z", "backgroundColor", "cornerRadius", "borderWidth", subclasses'
    // own such as "strokeEnd"...). Invalid for an unknown key path.
    QVariant presentationValue(const QString& keyPath) const;
    // The model value of a key path, and setting it as the property's setter does (animated
    // inside an animation block). Sub-paths ("position.x", "transform.scale") work too.
    QVariant valueForKeyPath(const QString& keyPath) const;
    void setValueForKeyPath(const QString& keyPath, const QVariant& value);

    // ---- Appearance ----
    qreal alpha() const;
    void setAlpha(qreal alpha);
    bool isHidden() const;
    void setHidden(bool hidden);
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    QColor backgroundColor() const; // invalid (no fill) by default
    void setBackgroundColor(const QColor& color);
    bool isOpaque() const;
    void setOpaque(bool opaque);
    // The tint colour: set here, else the superview's, else the system blue.
    QColor tintColor() const;
    void setTintColor(const QColor& color);
    qreal cornerRadius() const;
    void setCornerRadius(qreal radius);
    unsigned maskedCorners() const;
    void setMaskedCorners(unsigned corners);
    // A border drawn above the content and the subviews, inside the edge.
    qreal borderWidth() const;
    void setBorderWidth(qreal width);
    QColor borderColor() const; // opaque black by default
    void setBorderColor(const QColor& color);
    QColor shadowColor() const;
    void setShadowColor(const QColor& color);
    qreal shadowOpacity() const; // 0 (no shadow) by default
    void setShadowOpacity(qreal opacity);
    QSizeF shadowOffset() const; // (0, -3) by default
    void setShadowOffset(const QSizeF& offset);
    qreal shadowRadius() const; // 3 by default
    void setShadowRadius(qreal radius);
    std::optional<QPainterPath> shadowPath() const;
    void setShadowPath(std::optional<QPainterPath> path);
    // A picture drawn as the view's content (under draw()), fitted by contentMode().
    Image contents() const;
    void setContents(const Image& image);
    ContentMode contentMode() const;
    void setContentMode(ContentMode mode);
    // A view whose alpha masks this view and its subviews, in this view's bounds coordinates.
    // The view takes it (deletes the previous one); nullptr removes the mask.
    View* maskView() const;
    void setMaskView(View* mask);

    int tag() const;
    void setTag(int tag);
    // This view, else the first view in the subtree (depth first) with `tag`.
    View* viewWithTag(int tag);

    bool isUserInteractionEnabled() const;
    void setUserInteractionEnabled(bool enabled);
    bool isMultipleTouchEnabled() const;
    void setMultipleTouchEnabled(bool enabled);
    bool isExclusiveTouch() const;
    void setExclusiveTouch(bool exclusive);

    unsigned autoresizingMask() const;
    void setAutoresizingMask(unsigned mask);
    bool autoresizesSubviews() const; // true by default
    void setAutoresizesSubviews(bool autoresizes);

    // ---- Hierarchy ----
    View* superview() const;
    // Back to front.
    std::vector<View*> subviews() const;
    // The window root this view is in (itself for a window), or nullptr.
    View* window() const;
    virtual bool isWindow() const { return false; }
    void addSubview(View* view);
    // Index among the subviews, clamped to 0..count.
    void insertSubview(View* view, int index);
    void insertSubviewAbove(View* view, View* sibling);
    void insertSubviewBelow(View* view, View* sibling);
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    void exchangeSubviewAtIndex(int index1, int index2);
    void removeFromSuperview();
    // Detaches the view and hands it to the caller (never auto-deleted). Also for a view
    // without superview that the caller wants to own.
    std::unique_ptr<View> takeFromSuperview();
    bool isDescendantOfView(const View* view) const;

    // ---- Layout ----
    // Marks the view for layoutSubviews() at the next turn of the event loop.
    void setNeedsLayout();
    bool needsLayout() const;
    // Lays out now the marked views from the top of this view's tree down to this view's subtree.
    void layoutIfNeeded();
    virtual QSizeF sizeThatFits(const QSizeF& size) const;
    // Sets the bounds size to sizeThatFits(current size).
    void sizeToFit();
    // -1 in an axis with no intrinsic size (the default in both).
    virtual QSizeF intrinsicContentSize() const;

    // ---- Drawing ----
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const QRectF& rect);
    // Draws this view and its subtree, as shown now, with the bounds' top-left corner at the
    // painter's origin (what a snapshot captures).
    void render(QPainter& painter);

    // ---- Hit testing and conversions (model geometry) ----
    // The deepest view under `point` (in this view's bounds coordinates) that takes touches.
    virtual View* hitTest(const QPointF& point, Event* event);
    virtual bool pointInside(const QPointF& point, Event* event);
    // nullptr as the other view means window coordinates. Works between any two views of one
    // tree; through projective transforms too.
    QPointF convertPointToView(const QPointF& point, const View* view) const;
    QPointF convertPointFromView(const QPointF& point, const View* view) const;
    // The box around the converted rectangle's corners.
    QRectF convertRectToView(const QRectF& rect, const View* view) const;
    QRectF convertRectFromView(const QRectF& rect, const View* view) const;

    // ---- Touches (the responder chain: unhandled touches go to the superview) ----
    virtual void touchesBegan(const TouchSet& touches, Event* event);
    virtual void touchesMoved(const TouchSet& touches, Event* event);
    virtual void touchesEnded(const TouchSet& touches, Event* event);
    virtual void touchesCancelled(const TouchSet& touches, Event* event);
    // Asked before a recogniser of this view or an ancestor begins with a touch in this view.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer* recognizer);

    // ---- First responder (one in the app at a time) ----
    virtual bool canBecomeFirstResponder() const;
    virtual bool canResignFirstResponder() const;
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static View* currentFirstResponder();
    // Resigns the first responder when it is this view or in its subtree; with `force` even when
    // it would refuse. True when none is left in the subtree.
    bool endEditing(bool force);

    // ---- Gesture recognisers ----
    std::vector<GestureRecognizer*> gestureRecognizers() const;
    // Moves the recogniser here from any other view; a recogniser without QObject parent gets
    // this view as parent.
    void addGestureRecognizer(GestureRecognizer* recognizer);
    void removeGestureRecognizer(GestureRecognizer* recognizer);

    // ---- Animations (all on platform::Clock) ----
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    // Changes to frame, bounds, center, position, alpha, transform, transform3D,
    // backgroundColor (and animatable key paths of layers) made inside `animations` animate from
    // the value shown (BeginFromCurrentState) or the model value before the change, to the new
    // value. The completion runs once, on the main thread, after the last of them ends, with
    // finished = false when one was removed or replaced before its end. With no change it runs
    // at the next clock turn with true. A zero duration applies at once and still calls back.
    static void animate(double duration, const Animations& animations, Completion completion = {});
    static void animate(double duration, double delay, AnimationOptions options,
                        const Animations& animations, Completion completion = {});
    // A spring: `damping` 0..1 (1 no overshoot), `velocity` in distances per second.
    static void animateWithSpring(double duration, double delay, qreal damping, qreal velocity,
                                  AnimationOptions options, const Animations& animations,
                                  Completion completion = {});
    // Key frames: `animations` calls addKeyframe() for the steps.
    static void animateKeyframes(double duration, double delay, AnimationOptions options,
                                 const Animations& animations, Completion completion = {});
    // Inside animateKeyframes(): changes made by `animations` run from `relativeStart` for
    // `relativeDuration` (fractions of the whole).
    static void addKeyframe(double relativeStart, double relativeDuration,
                            const Animations& animations);
    // A transition of `view`'s whole look (cross-dissolve, flips, curls) while `animations`
    // changes it.
    static void transition(View* view, double duration, AnimationOptions options,
                           const Animations& animations, Completion completion = {});
    // Replaces `from` by `to` in from's superview with a transition (with
    // ShowHideTransitionViews it hides and shows them instead).
    static void transitionFromView(View* from, View* to, double duration, AnimationOptions options,
                                   Completion completion = {});
    static void performWithoutAnimation(const Animations& animations);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // The older begin/commit form; the settings apply to the innermost open block.
    static void beginAnimations();
    static void commitAnimations();
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationOptions::Bits curve);
    static void setAnimationBeginsFromCurrentState(bool fromCurrent);
    static void setAnimationRepeatCount(double count);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    static void setAnimationDidStop(Completion completion);

    // Layer animations on this view, by key (a new one replaces one of the same key). They do
    // not change the model value; the view shows the animated value while it runs.
    void addAnimation(const LayerAnimation& animation, const QString& key);
    void removeAnimation(const QString& key);
    // Removes every animation of this view; their completions get finished = false.
    void removeAllAnimations();
    std::vector<QString> animationKeys() const;
    bool hasAnimations() const;

    // ---- QGraphicsItem ----
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The path of the rounded bounds as drawn (corner radius and masked corners).
    QPainterPath roundedBoundsPath() const;

protected:
    // Lays out the subviews; the default does nothing (autoresizing ran before it).
    virtual void layoutSubviews();
    // Custom content, in bounds coordinates; `rect` is the part to redraw. Called after the
    // background and contents are drawn, before subviews.
    virtual void draw(QPainter& painter, const QRectF& rect);
    // Hooks around moves in the tree; the defaults do nothing.
    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(View* newWindow);
    virtual void didMoveToWindow();
    virtual void didAddSubview(View* subview);
    virtual void willRemoveSubview(View* subview);
    virtual void tintColorDidChange();
    // The view stopped being first responder without its resignFirstResponder() running: it
    // left the window's tree, or endEditing(true) took it over a refusal.
    virtual void firstResponderWasTaken();
    // Called whenever the drawn geometry or a drawn property changed (subclasses that keep
    // derived state, such as shape caches, refresh it).
    virtual void boundsDidChange();
    // The store behind valueForKeyPath()/setValueForKeyPath(): subclasses with their own
    // animatable properties answer and store their whole key paths ("strokeEnd", "colors") and
    // pass the rest on. storeModelValue() answers false for a key path it does not know.
    virtual QVariant modelValue(const QString& keyPath) const;
    virtual bool storeModelValue(const QString& keyPath, const QVariant& value);
    // Called after a drawn property changed or an animation moved it; the default repaints.
    virtual void presentationDidChange();

private:
    struct Private;
    friend class AnimationEngine;
    friend class ViewRenderer;
    friend class ViewEffect;
    std::unique_ptr<Private> d_;

    std::vector<std::shared_ptr<RunningAnimation>>& runningAnimations();
    bool isBlockedByAnimation() const;
    void changeValue(const QString& keyPath, const QVariant& value);
    void boundsSizeChanged(const QSizeF& oldSize);
    void applyPresentation();
    void detachFromSuperview(bool handToCaller);
    void attachTo(View* superview, int index);
    void restack();
    void notifyWindowChange(View* oldWindow, View* newWindow, bool after);
    void runLayout();
    void autoresizeSubviews(const QSizeF& oldSize);
    void scheduleOrphanCheck();
    void updateEffect();
};

} // namespace platform
