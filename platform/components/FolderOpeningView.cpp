/*
 * Splits a picture of the container at a line into two parts and slides them apart while a pane
 * holding the content grows between them. open() builds the parts, pane and notch, works out their
 * open frames and moves to them; close() moves them back to the stored closed frames and ends in
 * finishClose(). The state ties these steps together: open() starts from Closed, close() from
 * Opening or Open, and finishClose() leaves Done, so an instance opens a single time.
 */
#include "platform/components/FolderOpeningView.h"

#include "platform/views/Screen.h"

#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr qreal kInnerShadowDepth = 8;
constexpr qreal kInnerShadowAlpha = 0.35;
constexpr qreal kPaneEdgeShade = 0.12;

// One part of the split picture; a tap on it closes the folder.
class PartView : public View {
public:
    PartView(const QRectF& frame, std::function<void()> tapped)
        : View(frame)
        , tapped_(std::move(tapped)) {}
    void touchesBegan(const TouchSet&, Event*) override {}
    void touchesMoved(const TouchSet&, Event*) override {}
    void touchesCancelled(const TouchSet&, Event*) override {}
    void touchesEnded(const TouchSet&, Event*) override {
        if (tapped_) {
            tapped_();
        }
    }

private:
    std::function<void()> tapped_;
};

// The pane's fill, its shaded edges (unless transparent) and the shadows the parts cast on it.
class PaneView : public View {
public:
    PaneView(const QRectF& frame, const QColor& fill, bool transparent, bool shadows)
        : View(frame)
        , fill_(fill)
        , transparent_(transparent)
        , shadows_(shadows) {
        // The pane starts with no height while its content already has the full height; clipping
        // hides what lies outside, so the content is uncovered as the pane grows.
        setClipsToBounds(true);
    }

protected:
    void draw(QPainter& painter, const QRectF&) override {
        const QRectF box = bounds();
        painter.fillRect(box, fill_);
        if (!transparent_) {
            QLinearGradient shade(box.topLeft(), box.bottomLeft());
            shade.setColorAt(0, QColor(0, 0, 0, int(255 * kPaneEdgeShade)));
            shade.setColorAt(0.2, QColor(0, 0, 0, 0));
            shade.setColorAt(0.8, QColor(0, 0, 0, 0));
            shade.setColorAt(1, QColor(0, 0, 0, int(255 * kPaneEdgeShade)));
            painter.fillRect(box, shade);
        }
        if (shadows_) {
            const int alpha = int(255 * kInnerShadowAlpha);
            QLinearGradient top(box.topLeft(), box.topLeft() + QPointF(0, kInnerShadowDepth));
            top.setColorAt(0, QColor(0, 0, 0, alpha));
            top.setColorAt(1, QColor(0, 0, 0, 0));
            painter.fillRect(QRectF(box.left(), box.top(), box.width(), kInnerShadowDepth), top);
            QLinearGradient bottom(box.bottomLeft(),
                                   box.bottomLeft() - QPointF(0, kInnerShadowDepth));
            bottom.setColorAt(0, QColor(0, 0, 0, alpha));
            bottom.setColorAt(1, QColor(0, 0, 0, 0));
            painter.fillRect(QRectF(box.left(), box.bottom() - kInnerShadowDepth, box.width(),
                                    kInnerShadowDepth),
                             bottom);
        }
    }

private:
    QColor fill_;
    bool transparent_;
    bool shadows_;
};

// The small triangle of pane colour that points from the gap at the opening position.
class NotchView : public View {
public:
    NotchView(const QRectF& frame, const QColor& fill, bool pointsUp)
        : View(frame)
        , fill_(fill)
        , up_(pointsUp) {
        setUserInteractionEnabled(false);
    }

protected:
    void draw(QPainter& painter, const QRectF&) override {
        const QRectF box = bounds();
        QPainterPath path;
        if (up_) {
            path.moveTo(box.bottomLeft());
            path.lineTo(box.center().x(), box.top());
            path.lineTo(box.bottomRight());
        } else {
            path.moveTo(box.topLeft());
            path.lineTo(box.center().x(), box.bottom());
            path.lineTo(box.topRight());
        }
        path.closeSubpath();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, fill_);
        painter.restore();
    }

private:
    QColor fill_;
    bool up_;
};

// The container as it looks now, when no screenshot was given.
Image pictureOf(View* view) {
    // At scale 2 a 320 by 480 view becomes 640 by 960 pixels; the minimum of one pixel keeps the
    // image paintable when the container has no size.
    const qreal scale = Screen::mainScreen().scale() > 0 ? Screen::mainScreen().scale() : 1;
    const QSizeF size = view->bounds().size();
    QImage pixels(std::max(1, qRound(size.width() * scale)),
                  std::max(1, qRound(size.height() * scale)), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.scale(scale, scale);
    view->render(painter);
    painter.end();
    return Image(pixels, scale);
}

// The piece of `picture` under `rect` (points), as its own image.
Image crop(const Image& picture, const QRectF& rect) {
    if (picture.isNull() || rect.isEmpty()) {
        return {};
    }
    const qreal scale = picture.scale();
    // toAlignedRect() rounds outwards, so no row is lost at a fractional split: a line at 100.3
    // points and scale 2 falls at 200.6, the upper piece takes rows 0 to 200 and the lower one
    // starts at row 200. The intersection drops what lies beyond the picture.
    const QRect pixels =
        QRectF(rect.left() * scale, rect.top() * scale, rect.width() * scale, rect.height() * scale)
            .toAlignedRect()
            .intersected(picture.qimage().rect());
    if (pixels.isEmpty()) {
        return {};
    }
    return Image(picture.qimage().copy(pixels), scale);
}

} // namespace

void FolderOpeningViewDelegate::folderWillClose(FolderOpeningView*) {}

FolderOpeningView::FolderOpeningView()
    : View(QRectF()) {}

FolderOpeningView::~FolderOpeningView() = default;

void FolderOpeningView::setContentView(View* view) {
    // Earlier content is taken out when it still sits in this pane. The new view is merely stored;
    // open() puts it in the pane.
    if (content_ && content_ != view && content_->superview() == pane_) {
        content_->removeFromSuperview();
    }
    content_ = view;
}

View* FolderOpeningView::makePart(const QRectF& rect) {
    QPointer<FolderOpeningView> self(this);
    auto* part = new PartView(rect, [self] {
        if (self) {
            self->close(true);
        }
    });
    part->setClipsToBounds(true);
    // A black sheet over the whole part, invisible until open() raises its alpha. It is the part's
    // first subview, which is how open() finds it again.
    auto* dim = new View(QRectF(QPointF(0, 0), rect.size()));
    dim->setBackgroundColor(QColor(0, 0, 0));
    dim->setAlpha(0);
    dim->setUserInteractionEnabled(false);
    dim->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    part->addSubview(dim);
    addSubview(part);
    return part;
}

bool FolderOpeningView::open(bool animated) {
    if (state_ != State::Closed || !container_ || !content_) {
        return false;
    }
    const QRectF area = container_->bounds();
    const qreal width = area.width();
    const qreal height = area.height();
    // A position outside the container is pulled to its edge; at 0 the upper part is empty and
    // crop() gives it a null image.
    const qreal line = std::clamp(position_.y(), 0.0, height);
    const qreal paneHeight =
        content_->frame().height() > 0 ? content_->frame().height() : height / 2;
    // The picture has to be taken before this view joins the container, or it would show the
    // folder itself.
    const Image picture = screenshot_.isNull() ? pictureOf(container_) : screenshot_;

    setFrame(area);
    container_->addSubview(this);
    topClosed_ = QRectF(0, 0, width, line);
    bottomClosed_ = QRectF(0, line, width, height - line);
    paneClosed_ = QRectF(0, line, width, 0);

    top_ = makePart(topClosed_);
    top_->setContents(crop(picture, topClosed_));
    topDim_ = top_->subviews().front();
    bottom_ = makePart(bottomClosed_);
    bottom_->setContents(crop(picture, bottomClosed_));
    bottomDim_ = bottom_->subviews().front();

    auto* pane = new PaneView(paneClosed_, contentBackground_, transparentPane_, shadows_);
    // The content keeps its left edge and width, or takes the container's width when it has none.
    // Its height becomes paneHeight, half the container's for content without a height.
    QRectF contentFrame = content_->frame();
    contentFrame.moveTop(0);
    if (contentFrame.width() <= 0) {
        contentFrame.setWidth(width);
    }
    contentFrame.setHeight(paneHeight);
    content_->setFrame(contentFrame);
    pane->addSubview(content_);
    addSubview(pane);
    pane_ = pane;

    const bool down = direction_ == Direction::Down;
    if (notch_) {
        // The notch sits at the foot of the upper part pointing up, or at the head of the lower
        // part pointing down, centred on the position: x 100 gives 90 to 110.
        const QRectF notch(position_.x() - kNotchWidth / 2, down ? line - kNotchHeight : 0,
                           kNotchWidth, kNotchHeight);
        auto* view = new NotchView(notch, contentBackground_, down);
        view->setAutoresizingMask(down ? View::FlexibleTopMargin : View::FlexibleBottomMargin);
        (down ? top_ : bottom_)->addSubview(view);
    }

    QRectF topOpen = topClosed_;
    QRectF bottomOpen = bottomClosed_;
    QRectF paneOpen;
    if (down) {
        // shift is the height that doesn't fit below the line, and all three frames move up by it.
        // In a container 480 high with the line at 300 and a pane of 240, shift is 60: the upper
        // part rises 60, the pane covers 240 to 480 and the lower part starts at 480, out of
        // sight.
        const qreal shift = std::max<qreal>(0, line + paneHeight - height);
        topOpen.translate(0, -shift);
        bottomOpen.translate(0, paneHeight - shift);
        paneOpen = QRectF(0, line - shift, width, paneHeight);
    } else {
        // Here shift is the height that doesn't fit above the line, and it pushes the frames down.
        // With the line at 100 and a pane of 240, shift is 140: the upper part rises 100, the pane
        // covers 0 to 240 and the lower part starts at 240.
        const qreal shift = std::max<qreal>(0, paneHeight - line);
        topOpen.translate(0, -(paneHeight - shift));
        bottomOpen.translate(0, shift);
        paneOpen = QRectF(0, line - paneHeight + shift, width, paneHeight);
    }
    state_ = State::Opening;
    QPointer<FolderOpeningView> self(this);
    const qreal dimmed = darkens_ ? kDarkenedAlpha : 0;
    const auto apply = [self, topOpen, bottomOpen, paneOpen, dimmed] {
        if (!self) {
            return;
        }
        self->top_->setFrame(topOpen);
        self->bottom_->setFrame(bottomOpen);
        self->pane_->setFrame(paneOpen);
        self->topDim_->setAlpha(dimmed);
        self->bottomDim_->setAlpha(dimmed);
    };
    const auto done = [self](bool) {
        // A close() during the opening has already set Closing; without this check the end of the
        // opening animation would set the state back to Open.
        if (self && self->state_ == State::Opening) {
            self->state_ = State::Open;
        }
    };
    if (animated) {
        View::animate(kAnimationDuration, 0, AnimationOptions::CurveEaseOut, apply, done);
    } else {
        apply();
        done(true);
    }
    return true;
}

void FolderOpeningView::close(bool animated) {
    if (state_ != State::Open && state_ != State::Opening) {
        return;
    }
    // Set before the callbacks run, so a close() called from one of them returns at once.
    state_ = State::Closing;
    QPointer<FolderOpeningView> self(this);
    if (delegate_) {
        delegate_->folderWillClose(this);
    }
    // The delegate or the callback may delete this view, so self is tested after both calls before
    // members are used.
    if (self && closeBlock_) {
        closeBlock_();
    }
    if (!self) {
        return;
    }
    const auto apply = [self] {
        if (!self) {
            return;
        }
        self->top_->setFrame(self->topClosed_);
        self->bottom_->setFrame(self->bottomClosed_);
        self->pane_->setFrame(self->paneClosed_);
        self->topDim_->setAlpha(0);
        self->bottomDim_->setAlpha(0);
    };
    const auto done = [self](bool) {
        if (self) {
            self->finishClose();
        }
    };
    if (animated) {
        View::animate(kAnimationDuration, 0,
                      AnimationOptions(AnimationOptions::CurveEaseIn |
                                       AnimationOptions::BeginFromCurrentState),
                      apply, done);
    } else {
        apply();
        done(true);
    }
}

void FolderOpeningView::finishClose() {
    state_ = State::Done;
    removeFromSuperview();
    // Run from a copy, so the function stays alive if it replaces completionBlock_ or deletes the
    // view.
    Callback completion = completionBlock_;
    if (completion) {
        completion();
    }
}

} // namespace platform
