#pragma once
// A control that runs an action when tapped: a title and an image per state (normal,
// highlighted, selected, disabled and their combinations), title colours, background images,
// insets for the content, title and image, and the system type's tinted look.
//
// The title is a Label and the image an ImageView, both subviews the button owns and lays out
// in layoutSubviews() from titleRectForContentRect() and imageRectForContentRect(), which
// subclasses may override. What a state does not set falls back to the normal state.

#include "platform/core/EdgeInsets.h"
#include "platform/core/ObservableProperty.h"
#include "platform/views/Control.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

#include <map>
#include <memory>
#include <optional>

namespace platform {

class ImageView;

class Button : public Control {
    Q_OBJECT

public:
    // Numbered as the platform numbers them.
    enum class Type {
        Custom = 0,
        System = 1,
        DetailDisclosure = 2,
        InfoLight = 3,
        InfoDark = 4,
        ContactAdd = 5
    };

    explicit Button(Type type = Type::Custom, const QRectF& frame = QRectF());
    ~Button() override;

    // A button of `type`; the caller owns it until it joins a superview.
    static std::unique_ptr<Button> buttonWithType(Type type);

    Type buttonType() const { return type_; }

    // ---- Per state ----
    // A null title or image (QString(), Image()) unsets the state's own; an empty title is one.
    void setTitle(const QString& title, unsigned state = StateNormal);
    QString titleForState(unsigned state) const;
    void setAttributedTitle(const StyledText& title, unsigned state = StateNormal);
    std::optional<StyledText> attributedTitleForState(unsigned state) const;
    void setTitleColor(const QColor& color, unsigned state = StateNormal);
    QColor titleColorForState(unsigned state) const;
    void setTitleShadowColor(const QColor& color, unsigned state = StateNormal);
    QColor titleShadowColorForState(unsigned state) const;
    void setImage(const Image& image, unsigned state = StateNormal);
    Image imageForState(unsigned state) const;
    void setBackgroundImage(const Image& image, unsigned state = StateNormal);
    Image backgroundImageForState(unsigned state) const;

    // What the current state() shows.
    QString currentTitle() const { return titleForState(state()); }
    std::optional<StyledText> currentAttributedTitle() const;
    QColor currentTitleColor() const { return titleColorForState(state()); }
    Image currentImage() const { return imageForState(state()); }
    Image currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The title label and image view (made on first use; they belong to the button). Set the
    // title's font and line settings on the label; its text and colour follow the state.
    Label* titleLabel();
    ImageView* imageView();

    // ---- Layout ----
    EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    EdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    EdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets);

    virtual QRectF backgroundRectForBounds(const QRectF& bounds) const;
    virtual QRectF contentRectForBounds(const QRectF& bounds) const;
    // Image and title side by side, image first, placed by the content alignments; each in the
    // content rectangle less its own insets.
    virtual QRectF titleRectForContentRect(const QRectF& contentRect) const;
    virtual QRectF imageRectForContentRect(const QRectF& contentRect) const;

    // The image and title side by side plus the content insets; at least the background
    // image's size.
    QSizeF sizeThatFits(const QSizeF& size) const override;
    QSizeF intrinsicContentSize() const override;

    // ---- Look ----
    // Darkens the image while highlighted when no highlighted image is set (true by default).
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    // Lightens the image while disabled when no disabled image is set (true by default).
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool adjusts);
    // A soft glow over the button while it is highlighted.
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool shows);

    void setEnabled(bool enabled) override;
    // Told of every change of isEnabled().
    ObservableProperty<bool>& enabledChanges() { return enabledChanges_; }

protected:
    void layoutSubviews() override;
    void draw(QPainter& painter, const QRectF& rect) override;
    void stateDidChange() override;
    void tintColorDidChange() override;
    bool blocksAncestorTap() const override { return true; }

private:
    struct StateLook {
        std::optional<QString> title;
        std::optional<StyledText> attributedTitle;
        QColor titleColor;
        QColor titleShadowColor;
        std::optional<Image> image;
        std::optional<Image> backgroundImage;
    };
    template <class Get>
    auto lookup(unsigned state, Get get) const -> decltype(get(std::declval<const StateLook&>()));

    // The image drawn now: the state's, or the normal one darkened or lightened.
    Image displayedImage() const;
    QColor defaultTitleColor(unsigned state) const;
    void refreshContent();
    // The sizes the layout places: the image's and the title's within `width`.
    QSizeF imageSizeFor() const;
    QSizeF titleSizeFor(qreal width) const;
    void drawGlyph(QPainter& painter) const;
    QRectF placeInRect(const QRectF& rect, const QSizeF& own, qreal before, qreal after) const;

    Type type_;
    std::map<unsigned, StateLook> looks_;
    QPointer<Label> titleLabel_;
    QPointer<ImageView> imageView_;
    EdgeInsets contentEdgeInsets_;
    EdgeInsets titleEdgeInsets_;
    EdgeInsets imageEdgeInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    bool showsTouchWhenHighlighted_ = false;
    ObservableProperty<bool> enabledChanges_;
};

} // namespace platform
