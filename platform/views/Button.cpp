/*
 * Shows a push button whose title, colours and pictures can differ by control state. Setters store
 * values in looks_, keyed by the state bits; refreshContent() picks those for the current state
 * and copies them into the label and the image view, which are made only when first needed. State
 * and tint changes run the same refresh. layoutSubviews() then places the two as one row,
 * measuring what the refresh put into them, so new content must go through refreshContent() before
 * layout. The background picture, the built-in glyphs and the touch glow are not subviews: draw()
 * paints them.
 */
#include "platform/views/Button.h"

#include "platform/views/ImageView.h"

#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr qreal kTitleFontSize = 15;
// The system type pads its title above and below when no content insets are set.
constexpr qreal kSystemVerticalPadding = 6;
constexpr qreal kSystemHighlightedAlpha = 0.2;
// 85 of 255 is one third, so a white pixel of 255 comes out as 170.
constexpr int kHighlightDarkening = 85; // of 255, black over the picture
constexpr qreal kDisabledImageAlpha = 0.5;
const QColor kSystemDisabledTitleColor(142, 142, 147);

// The picture with black laid over its opaque parts (a pressed look).
Image darkened(const Image& image) {
    QImage pixels = image.qimage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&pixels);
    // SourceAtop keeps the alpha of the picture, so transparent pixels stay transparent instead of
    // turning into a grey box.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(pixels.rect(), QColor(0, 0, 0, kHighlightDarkening));
    painter.end();
    // The new Image gets only pixels and a scale, so the cap insets, resizing mode and rendering
    // mode have to be carried over by hand.
    Image out(pixels, image.scale());
    if (image.isResizable()) {
        out = out.resizableImage(image.capInsets(), image.resizingMode());
    }
    return out.withRenderingMode(image.renderingMode());
}

// The picture made partly transparent (a disabled look).
Image faded(const Image& image) {
    QImage pixels(image.qimage().size(), QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size starts with undefined pixels, and the drawing below blends with
    // what is there.
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setOpacity(kDisabledImageAlpha);
    // Pixel for pixel: a picture read from an "@2x" file carries a device pixel ratio, which
    // would otherwise shrink it into a corner of the copy.
    const QRectF whole(image.qimage().rect());
    painter.drawImage(whole, image.qimage(), whole);
    painter.end();
    // Set only after painting: with the ratio already in place the painter would work in points,
    // and the pixel rectangles above would no longer match.
    pixels.setDevicePixelRatio(image.qimage().devicePixelRatio());
    Image out(pixels, image.scale());
    if (image.isResizable()) {
        out = out.resizableImage(image.capInsets(), image.resizingMode());
    }
    return out.withRenderingMode(image.renderingMode());
}

} // namespace

Button::Button(Type type, const QRectF& frame)
    : Control(frame)
    , type_(type) {
    if (type_ == Type::ContactAdd || type_ == Type::InfoDark || type_ == Type::InfoLight ||
        type_ == Type::DetailDisclosure) {
        // The platform's glyph buttons are 22 points square.
        if (frame.isEmpty()) {
            // Only an empty frame gets the default size; its origin is kept, and a caller's own
            // size is respected.
            setFrame(QRectF(frame.topLeft(), QSizeF(22, 22)));
        }
    }
}

Button::~Button() = default;

std::unique_ptr<Button> Button::buttonWithType(Type type) {
    return std::make_unique<Button>(type);
}

// Finds one value of a look: first under exactly `state`, then under StateNormal. Combined bits
// are not taken apart, so highlighted plus disabled without an entry of its own falls back to
// normal, not to the highlighted entry. `get` returns an optional, empty when the look does not
// set that value.
template <class Get>
auto Button::lookup(unsigned state, Get get) const
    -> decltype(get(std::declval<const StateLook&>())) {
    const auto exact = looks_.find(state);
    if (exact != looks_.end()) {
        // An entry may exist for another value's sake. A state with its own picture but no title
        // still takes the normal title.
        if (auto value = get(exact->second)) {
            return value;
        }
    }
    const auto normal = looks_.find(StateNormal);
    if (normal != looks_.end()) {
        return get(normal->second);
    }
    return {};
}

// ---- Per state ----

void Button::setTitle(const QString& title, unsigned state) {
    // A null title unsets the state's own, so it falls back to the normal one again.
    if (title.isNull()) {
        looks_[state].title.reset();
    } else {
        looks_[state].title = title;
    }
    refreshContent();
}

QString Button::titleForState(unsigned state) const {
    return lookup(state, [](const StateLook& look) { return look.title; }).value_or(QString());
}

void Button::setAttributedTitle(const StyledText& title, unsigned state) {
    // An empty text is stored as the state's own and hides the normal styled one; refreshContent()
    // then shows the plain title.
    looks_[state].attributedTitle = title;
    refreshContent();
}

std::optional<StyledText> Button::attributedTitleForState(unsigned state) const {
    return lookup(state, [](const StateLook& look) { return look.attributedTitle; });
}

std::optional<StyledText> Button::currentAttributedTitle() const {
    return attributedTitleForState(state());
}

void Button::setTitleColor(const QColor& color, unsigned state) {
    looks_[state].titleColor = color;
    refreshContent();
}

// Used only when neither the state nor normal has a colour. A colour set for normal therefore also
// replaces the disabled grey and the pressed dimming. Disabled is tested before highlighted and
// wins when both bits are set.
QColor Button::defaultTitleColor(unsigned state) const {
    if (type_ == Type::Custom) {
        return QColor(Qt::white);
    }
    if ((state & StateDisabled) != 0) {
        return kSystemDisabledTitleColor;
    }
    QColor color = tintColor();
    if ((state & StateHighlighted) != 0) {
        // Scales the tint's own alpha, so a tint at 0.5 goes to 0.1 when pressed.
        color.setAlphaF(color.alphaF() * kSystemHighlightedAlpha);
    }
    return color;
}

QColor Button::titleColorForState(unsigned state) const {
    // An invalid colour counts as unset, so storing one with setTitleColor() brings back the
    // fallback.
    const auto color = lookup(state, [](const StateLook& look) {
        return look.titleColor.isValid() ? std::optional<QColor>(look.titleColor) : std::nullopt;
    });
    return color ? *color : defaultTitleColor(state);
}

void Button::setTitleShadowColor(const QColor& color, unsigned state) {
    looks_[state].titleShadowColor = color;
    refreshContent();
}

QColor Button::titleShadowColorForState(unsigned state) const {
    const auto color = lookup(state, [](const StateLook& look) {
        return look.titleShadowColor.isValid() ? std::optional<QColor>(look.titleShadowColor)
                                               : std::nullopt;
    });
    return color.value_or(QColor());
}

void Button::setImage(const Image& image, unsigned state) {
    // A null picture clears the state's own, so that lookup() reaches the normal one again.
    if (image.isNull()) {
        looks_[state].image.reset();
    } else {
        looks_[state].image = image;
    }
    refreshContent();
}

Image Button::imageForState(unsigned state) const {
    return lookup(state, [](const StateLook& look) { return look.image; }).value_or(Image());
}

void Button::setBackgroundImage(const Image& image, unsigned state) {
    if (image.isNull()) {
        looks_[state].backgroundImage.reset();
    } else {
        looks_[state].backgroundImage = image;
    }
    refreshContent();
}

Image Button::backgroundImageForState(unsigned state) const {
    return lookup(state, [](const StateLook& look) { return look.backgroundImage; })
        .value_or(Image());
}

// ---- Subviews ----

Label* Button::titleLabel() {
    if (!titleLabel_) {
        auto* label = new Label();
        label->setFont(systemFont(kTitleFontSize));
        label->setLineBreakMode(LineBreakMode::TruncateMiddle);
        label->setNumberOfLines(1);
        addSubview(label);
        // Must be set before refreshContent(), which calls titleLabel() whenever there is a title
        // and no label; otherwise the two would call each other without end.
        titleLabel_ = label;
        refreshContent();
    }
    return titleLabel_;
}

ImageView* Button::imageView() {
    if (!imageView_) {
        auto* view = new ImageView();
        view->setContentMode(ContentMode::ScaleAspectFit);
        // Index 0 puts the picture first among the subviews, whichever of the two views is made
        // first.
        insertSubview(view, 0);
        imageView_ = view;
        refreshContent();
    }
    return imageView_;
}

// Gives the picture for the current state, with the pressed or disabled look worked into it where
// that applies. The stored pictures stay unchanged, so the look goes away with the next refresh
// after the state ends.
Image Button::displayedImage() const {
    const unsigned now = state();
    Image image = imageForState(now);
    if (image.isNull()) {
        return image;
    }
    // imageForState() does not tell where its picture came from. A picture set for this very state
    // is shown as given; only one borrowed from normal is faded or darkened.
    const auto exactImage = [this](unsigned state) {
        const auto it = looks_.find(state);
        return it != looks_.end() && it->second.image.has_value();
    };
    // On a system button a picture with no mode of its own is drawn as a template; an explicit
    // mode is kept.
    if (type_ == Type::System && image.renderingMode() == Image::RenderingMode::Automatic) {
        image = image.withRenderingMode(Image::RenderingMode::AlwaysTemplate);
    }
    if ((now & StateDisabled) != 0 && adjustsImageWhenDisabled_ && !exactImage(now)) {
        return faded(image);
    }
    // System buttons are left out because refreshContent() dims their whole image view instead.
    if ((now & StateHighlighted) != 0 && adjustsImageWhenHighlighted_ && !exactImage(now) &&
        type_ == Type::Custom) {
        return darkened(image);
    }
    return image;
}

// Brings both subviews in line with the current state. When one is missing, its getter makes it
// and calls back here; that inner call does the full refresh, so the outer one returns at once.
void Button::refreshContent() {
    const unsigned now = state();
    const QString title = titleForState(now);
    const std::optional<StyledText> styled = attributedTitleForState(now);
    const bool hasTitle = !title.isEmpty() || (styled && !styled->isEmpty());
    if (hasTitle && !titleLabel_) {
        titleLabel(); // makes the label and comes back here
        return;
    }
    if (titleLabel_) {
        // A styled title that is not empty wins over the plain one.
        if (styled && !styled->isEmpty()) {
            titleLabel_->setAttributedText(*styled);
        } else {
            titleLabel_->setText(title);
        }
        titleLabel_->setTextColor(titleColorForState(now));
        titleLabel_->setShadowColor(titleShadowColorForState(now));
        // Hiding matters to layout too: titleSizeFor() counts a hidden label as zero, which gives
        // the picture the full row.
        titleLabel_->setHidden(!hasTitle);
    }
    const Image image = displayedImage();
    if (!image.isNull() && !imageView_) {
        imageView();
        return;
    }
    if (imageView_) {
        imageView_->setImage(image);
        imageView_->setHidden(image.isNull());
        const bool fade = type_ == Type::System && (now & StateHighlighted) != 0;
        // Written on every refresh, so the value 1 restores the view once the press ends.
        imageView_->setAlpha(fade ? kSystemHighlightedAlpha : 1);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void Button::setEnabled(bool enabled) {
    const bool before = isEnabled();
    Control::setEnabled(enabled);
    // The second value is read back after the base class has run, so it is the resulting state and
    // not just the argument.
    enabledChanges_.changed(before, isEnabled());
}

void Button::stateDidChange() {
    Control::stateDidChange();
    refreshContent();
}

void Button::tintColorDidChange() {
    Control::tintColorDidChange();
    // The default title colour is derived from the tint and copied into the label, so it would go
    // stale without a refresh.
    refreshContent();
}

// ---- Layout ----

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    contentEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
    titleEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
    imageEdgeInsets_ = insets;
    setNeedsLayout();
}

QRectF Button::backgroundRectForBounds(const QRectF& bounds) const {
    // The background fills the whole bounds; the content insets move only the picture and the
    // title.
    return bounds;
}

QRectF Button::contentRectForBounds(const QRectF& bounds) const {
    return contentEdgeInsets_.inset(bounds);
}

QSizeF Button::imageSizeFor() const {
    if (!imageView_ || imageView_->isHidden()) {
        return QSizeF(0, 0);
    }
    return imageView_->image().size();
}

QSizeF Button::titleSizeFor(qreal width) const {
    if (!titleLabel_ || titleLabel_->isHidden()) {
        return QSizeF(0, 0);
    }
    // Insets larger than the button can make the width negative; it is then passed as 0.
    return titleLabel_->sizeThatFits(QSizeF(width > 0 ? width : 0, 0));
}

// Places a box of `own` size in `rect` as the part of a row [before | own | after] aligned by
// the content alignments.
QRectF Button::placeInRect(const QRectF& rect, const QSizeF& own, qreal before, qreal after) const {
    // With a rect 100 wide, a picture of 20 and a title of 40, centring leaves 40 spare. The
    // picture (before 0, after 40) lands at x = 20 and the title (before 20, after 0) at x = 40,
    // so two separate calls form one closed row. Aligned right they land at 40 and 60.
    qreal width = own.width();
    qreal height = own.height();
    qreal x = rect.x() + before;
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Center:
        x = rect.x() + (rect.width() - (before + width + after)) / 2 + before;
        break;
    case ContentHorizontalAlignment::Left:
        break;
    case ContentHorizontalAlignment::Right:
        // QRectF::right() is x plus width, without the minus one of QRect, so the row ends exactly
        // at the edge.
        x = rect.right() - (before + width + after) + before;
        break;
    case ContentHorizontalAlignment::Fill:
        width = std::max<qreal>(0, rect.width() - before - after);
        break;
    }
    qreal y = rect.y();
    switch (contentVerticalAlignment()) {
    case ContentVerticalAlignment::Center:
        y = rect.y() + (rect.height() - height) / 2;
        break;
    case ContentVerticalAlignment::Top:
        break;
    case ContentVerticalAlignment::Bottom:
        y = rect.bottom() - height;
        break;
    case ContentVerticalAlignment::Fill:
        height = rect.height();
        break;
    }
    return QRectF(x, y, width, height);
}

QRectF Button::imageRectForContentRect(const QRectF& contentRect) const {
    const QSizeF image = imageSizeFor();
    if (image.isEmpty()) {
        return QRectF(contentRect.center(), QSizeF(0, 0));
    }
    const QRectF area = imageEdgeInsets_.inset(contentRect);
    // Width and height are cut separately, which can change the proportions of the box. The
    // aspect-fit mode set in imageView() keeps the picture itself undistorted.
    const QSizeF own(std::min(image.width(), area.width()),
                     std::min(image.height(), area.height()));
    // The title's width is needed here only to align the pair; titleRectForContentRect() sets its
    // actual frame.
    const qreal titleWidth = titleSizeFor(contentRect.width() - own.width()).width();
    return placeInRect(area, own, 0, titleWidth);
}

QRectF Button::titleRectForContentRect(const QRectF& contentRect) const {
    const QSizeF image = imageSizeFor();
    const QRectF imageArea = imageEdgeInsets_.inset(contentRect);
    const qreal imageWidth = std::min(image.width(), imageArea.width());
    // Picture and title each use their own insets, so one can shift without the other. In the
    // centred example in placeInRect(), a left title inset of 8 makes the area 92 wide and puts
    // the title at 8 + 16 + 20 = 44: it moves by 4, half the inset, while the picture stays at 20.
    const QRectF area = titleEdgeInsets_.inset(contentRect);
    // The picture takes its width first and the title gets the rest. In 100 points without insets,
    // a picture of 80 leaves 20 for a title that wants 40.
    const qreal available = std::max<qreal>(0, area.width() - imageWidth);
    QSizeF title = titleSizeFor(available);
    if (title.isEmpty()) {
        return QRectF(contentRect.center(), QSizeF(0, 0));
    }
    title.setWidth(std::min(title.width(), available));
    title.setHeight(std::min(title.height(), area.height()));
    return placeInRect(area, title, imageWidth, 0);
}

// The offered size is ignored: the result is the natural size of the content. Image and title
// insets are not counted, so room for them has to come from the content insets.
QSizeF Button::sizeThatFits(const QSizeF&) const {
    const QSizeF image = imageSizeFor();
    const QSizeF title = titleSizeFor(0);
    qreal width = image.width() + title.width() + contentEdgeInsets_.horizontal();
    qreal height = std::max(image.height(), title.height()) + contentEdgeInsets_.vertical();
    // A system button with a picture of 20 by 20, a title of 40 by 18 and no insets comes to 60 by
    // 32. Setting any content inset drops this padding.
    if (type_ == Type::System && !title.isEmpty() && contentEdgeInsets_.isZero()) {
        height += 2 * kSystemVerticalPadding;
    }
    const Image background = currentBackgroundImage();
    // The background acts as a minimum size, so it is not squeezed below its own size when the
    // button is sized to fit.
    if (!background.isNull()) {
        width = std::max(width, background.size().width());
        height = std::max(height, background.size().height());
    }
    return QSizeF(width, height);
}

QSizeF Button::intrinsicContentSize() const {
    return sizeThatFits(QSizeF());
}

void Button::layoutSubviews() {
    Control::layoutSubviews();
    // Both frames are worked out from the same content rect and from the views' contents, not from
    // each other's frames, so the order of the two steps does not matter.
    const QRectF content = contentRectForBounds(bounds());
    if (imageView_) {
        imageView_->setFrame(imageRectForContentRect(content));
    }
    if (titleLabel_) {
        titleLabel_->setFrame(titleRectForContentRect(content));
    }
}

// ---- Look ----

void Button::setAdjustsImageWhenHighlighted(bool adjusts) {
    adjustsImageWhenHighlighted_ = adjusts;
    refreshContent();
}

void Button::setAdjustsImageWhenDisabled(bool adjusts) {
    adjustsImageWhenDisabled_ = adjusts;
    refreshContent();
}

void Button::setShowsTouchWhenHighlighted(bool shows) {
    showsTouchWhenHighlighted_ = shows;
    // The glow is painted in draw() and takes no room, so no layout is needed.
    setNeedsDisplay();
}

// The platform's glyph buttons: a ringed "i" (info, detail disclosure) or a ringed "+".
void Button::drawGlyph(QPainter& painter) const {
    QColor color = type_ == Type::InfoLight ? QColor(Qt::white) : tintColor();
    if (isHighlighted()) {
        color.setAlphaF(color.alphaF() * kSystemHighlightedAlpha);
    }
    const QPointF center = bounds().center();
    // Radius 10 plus half of the 1 point pen reaches 10.5 from the centre, which fits the default
    // 22 point square with its 11 on each side.
    const qreal radius = 10;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(center, radius, radius);
    if (type_ == Type::ContactAdd) {
        painter.setPen(QPen(color, 1.5));
        painter.drawLine(center + QPointF(-5, 0), center + QPointF(5, 0));
        painter.drawLine(center + QPointF(0, -5), center + QPointF(0, 5));
    } else {
        painter.setPen(QPen(color, 2));
        // The stem of the "i" runs from 1 above the centre to 5 below it, as y grows downwards.
        // The dot above it is filled without a pen, so its radius stays exactly 1.25.
        painter.drawLine(center + QPointF(0, -1), center + QPointF(0, 5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(center + QPointF(0, -4.5), 1.25, 1.25);
    }
    painter.restore();
}

void Button::draw(QPainter& painter, const QRectF& rect) {
    Control::draw(painter, rect);
    const unsigned now = state();
    Image background = currentBackgroundImage();
    if (!background.isNull()) {
        const auto it = looks_.find(now);
        const bool exact = it != looks_.end() && it->second.backgroundImage.has_value();
        // Follows the rule of displayedImage(), that a background set for this very state is left
        // as it is, with two differences: system buttons are darkened too, and highlighted is
        // tested before disabled.
        if (!exact && (now & StateHighlighted) != 0 && adjustsImageWhenHighlighted_) {
            background = darkened(background);
        } else if (!exact && (now & StateDisabled) != 0 && adjustsImageWhenDisabled_) {
            background = faded(background);
        }
        background.draw(painter, backgroundRectForBounds(bounds()), 1, tintColor());
    }
    // The glyph stands in only while there is no picture to show; custom and system buttons have
    // none.
    if (type_ != Type::Custom && type_ != Type::System && currentImage().isNull()) {
        drawGlyph(painter);
    }
    if (showsTouchWhenHighlighted_ && isHighlighted()) {
        const QPointF center = bounds().center();
        // The limit is the full shorter side, not half of it. A button 16 points square gets a
        // radius of 16, so the fading rim falls outside its bounds; from 20 points up the radius
        // stays at 20.
        const qreal radius = std::min<qreal>(20, std::min(bounds().width(), bounds().height()));
        QRadialGradient glow(center, radius);
        glow.setColorAt(0, QColor(255, 255, 255, 200));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(center, radius, radius);
    }
}

} // namespace platform
