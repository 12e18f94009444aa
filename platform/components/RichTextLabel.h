#pragma once
// A label for styled text with tappable links: line spacing, the text block at the top, middle
// or bottom of the label, a line limit with a truncation token closing the last line, links to
// URLs, address dictionaries and phone numbers drawn in a link look and a pressed look, and the
// detection of web links and phone numbers in the texts it is given.
//
// Setting a plain text makes styled text from the label's font, text colour, line spacing and
// alignment as they are at that moment (changing them later restyles nothing until the text is
// set again). Setting any text drops the links and, when detection is on, finds new ones.
// Lines are spaced by the line spacing between them (not after the last), so n lines of one
// font are n x line height + (n - 1) x spacing tall. Ranges are UTF-16 code units.
//
// A touch that starts on a link presses it (redrawn in the active look); lifting it over the
// same link tells the delegate; touches elsewhere go on to the superview. Main thread only.

#include "platform/text/TextRange.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTextCharFormat>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class RichTextLabel;

// What a label tells about a tapped link; every call is optional.
class RichTextLabelDelegate {
public:
    virtual ~RichTextLabelDelegate() = default;
    virtual void attributedLabelDidSelectLinkWithURL(RichTextLabel* label, const QUrl& url);
    virtual void attributedLabelDidSelectLinkWithAddress(RichTextLabel* label,
                                                         const QVariantMap& addressComponents);
    virtual void attributedLabelDidSelectLinkWithPhoneNumber(RichTextLabel* label,
                                                             const QString& phoneNumber);
};

// A look laid over a range of the text: what is set replaces the text's own setting there. The
// background fill (with its corner radius) is drawn behind the glyphs of each line of the range.
struct RichTextAttributes {
    std::optional<QColor> foregroundColor;
    std::optional<QFont> font;
    std::optional<bool> underline;
    QColor backgroundFillColor; // invalid: none
    qreal backgroundCornerRadius = 0;

    // `format` with this look laid over it.
    QTextCharFormat appliedTo(QTextCharFormat format) const;
    friend bool operator==(const RichTextAttributes&, const RichTextAttributes&) = default;
};

struct RichTextLink {
    enum class Type { URL, Address, PhoneNumber };
    Type type = Type::URL;
    TextRange range;
    QUrl url;
    QVariantMap addressComponents;
    QString phoneNumber;
    // The looks the link had when it was added.
    RichTextAttributes attributes;
    RichTextAttributes activeAttributes;
    RichTextAttributes inactiveAttributes;
};

class RichTextLabel : public View {
    Q_OBJECT

public:
    enum class VerticalAlignment { Center = 0, Top = 1, Bottom = 2 };
    // The kinds of things detection finds (the platform's numbers), combinable.
    enum TextCheckingType : quint64 {
        TextCheckingTypeLink = 1ull << 5,
        TextCheckingTypePhoneNumber = 1ull << 11,
    };
    static constexpr const char* kDefaultTruncationToken = "\u2026";

    explicit RichTextLabel(const QRectF& frame = QRectF());
    ~RichTextLabel() override;

    // ---- Text ----
    QString text() const { return styled_.text; }
    // Styled from the label's font, colour, line spacing and alignment as they are now.
    void setText(const QString& text);
    // The styled text as shown, link looks included.
    StyledText attributedText() const { return styled_; }
    void setAttributedText(const StyledText& text);
    // The styled text a plain `text` gets from this label's attributes.
    StyledText attributedTextFromLabelAttributes(const QString& text) const;

    // ---- Attributes that plain texts inherit ----
    QFont font() const { return font_; }
    void setFont(const QFont& font);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    // Extra space between lines, in points.
    qreal lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(qreal spacing);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);

    // ---- Layout ----
    // 1 by default; 0 for as many as the text needs.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    // TruncateTail by default; the truncating modes close the last shown line with the token
    // (the head and middle modes truncate the tail as well), Clip cuts without one, the wrapping
    // modes choose where lines break.
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    VerticalAlignment verticalAlignment() const { return verticalAlignment_; }
    void setVerticalAlignment(VerticalAlignment alignment);
    EdgeInsets textInsets() const { return textInsets_; }
    void setTextInsets(const EdgeInsets& insets);
    // "…" by default; drawn in the format of the last shown character with the token
    // attributes over it.
    QString truncationTokenString() const { return truncationToken_; }
    void setTruncationTokenString(const QString& token);
    RichTextAttributes truncationTokenStringAttributes() const { return tokenAttributes_; }
    void setTruncationTokenStringAttributes(const RichTextAttributes& attributes);

    // ---- Links ----
    // Looks given to links added from now on (the system's blue, underlined, by default).
    RichTextAttributes linkAttributes() const { return linkAttributes_; }
    void setLinkAttributes(const RichTextAttributes& attributes);
    // The look while pressed (red by default).
    RichTextAttributes activeLinkAttributes() const { return activeLinkAttributes_; }
    void setActiveLinkAttributes(const RichTextAttributes& attributes);
    RichTextAttributes inactiveLinkAttributes() const { return inactiveLinkAttributes_; }
    void setInactiveLinkAttributes(const RichTextAttributes& attributes);
    // Detection of the checked types in every text set from now on; none by default.
    quint64 enabledTextCheckingTypes() const { return checkingTypes_; }
    void setEnabledTextCheckingTypes(quint64 types);

    // Each adds a link over `range` (clamped to the text; nothing for an empty range) with the
    // current link looks, laid over the text at once. Answers the link's index in links().
    int addLinkToURL(const QUrl& url, const TextRange& range);
    int addLinkToAddress(const QVariantMap& addressComponents, const TextRange& range);
    int addLinkToPhoneNumber(const QString& phoneNumber, const TextRange& range);
    const std::vector<RichTextLink>& links() const { return links_; }
    // The link under `point` (bounds coordinates), or nullptr.
    const RichTextLink* linkAtPoint(const QPointF& point) const;
    // The link being pressed, or nullptr.
    const RichTextLink* activeLink() const;

    RichTextLabelDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(RichTextLabelDelegate* delegate) { delegate_ = delegate; }

    // The web addresses detection finds in `text`, in order, each with its completed address
    // (a scheme added where the text has none).
    struct DetectedWebLink {
        TextRange range;
        QUrl url;
    };
    static std::vector<DetectedWebLink> detectedWebLinks(const QString& text);

    // ---- Measuring ----
    // The size `text` needs within `constraints` (0 or less in a dimension: no limit) and
    // `numberOfLines` (0: no limit): whole points, the widest line and the lines that fit.
    static QSizeF sizeThatFitsAttributedString(const StyledText& text, const QSizeF& constraints,
                                               int numberOfLines);
    // This label's text within `size`, its line limit and insets.
    QSizeF sizeThatFits(const QSizeF& size) const override;
    // The width intrinsicContentSize() wraps at; 0 for none.
    qreal preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(qreal width) { preferredMaxLayoutWidth_ = width; }
    QSizeF intrinsicContentSize() const override;
    // The rectangle the text block takes in the bounds, vertical alignment applied.
    QRectF textRect() const;
    // The characters shown, line by line joined by line feeds (a truncated line ends with the
    // token), and the number of lines; for tests and callers that place things after the text.
    QString visibleText() const;
    int numberOfVisibleLines() const;

    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    void boundsDidChange() override;

private:
    struct Layout;
    int addLink(RichTextLink link);
    void detectLinks();
    void changed();
    const Layout& layout() const;
    QRectF textBounds() const;
    QPointF textOrigin(const Layout& layout) const;
    void setActive(int index);

    StyledText styled_;
    QFont font_;
    QColor textColor_{0, 0, 0};
    qreal lineSpacing_ = 0;
    TextAlignment alignment_ = TextAlignment::Natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    VerticalAlignment verticalAlignment_ = VerticalAlignment::Center;
    EdgeInsets textInsets_;
    QString truncationToken_ = QString::fromUtf8(kDefaultTruncationToken);
    RichTextAttributes tokenAttributes_;
    RichTextAttributes linkAttributes_;
    RichTextAttributes activeLinkAttributes_;
    RichTextAttributes inactiveLinkAttributes_;
    quint64 checkingTypes_ = 0;
    qreal preferredMaxLayoutWidth_ = 0;
    std::vector<RichTextLink> links_;
    int active_ = -1;
    RichTextLabelDelegate* delegate_ = nullptr;
    mutable std::unique_ptr<Layout> cache_;
};

} // namespace platform
