#pragma once
// The transparent button a page lays over each piece of a link: all buttons of one link (same
// GUID) light up together, a small piece is given a minimum touch area, and it may draw the
// link's text itself in its normal and highlighted state.
//
// Main thread only. The button observes the highlight notification of its siblings until it
// goes away.

#include "epub/layout/KXAttributedTextContentView.h"
#include "platform/core/EdgeInsets.h"
#include "platform/text/AttributedString.h"
#include "platform/views/Control.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>

class KXCoreTextGlyphRun;
class KXCoreTextLayoutFrame;
class KXCoreTextLayouter;

// A control rather than a titled button: it draws its own text and needs no label.
class KXLinkButton : public platform::Control, public KXLinkURLTypeTarget {
    Q_OBJECT

public:
    // Posted with the button on every highlight change of a button that has a GUID.
    static const QString kDidHighlightNotification;
    static const QString kHighlightedKey;
    static const QString kGUIDKey;

    // Kinds of link (urlType).
    enum URLType : qint32 { OrdinaryLink = 0, AudioPlayControl = 1 };

    explicit KXLinkButton(const QRectF& frame = QRectF());
    ~KXLinkButton() override;

    // Takes showHighlightedBackground into account and tells the other pieces of the link.
    void setHighlighted(bool highlighted) override;
    // Also grows the touch area to the minimum hit size around the same centre.
    void setFrame(const QRectF& frame);
    QSizeF minimumHitSize() const { return minimumHitSize_; }
    // The touch area beyond the link's own rectangle.
    platform::EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(const platform::EdgeInsets& insets);
    // The bounds less the content insets: the link's own rectangle.
    QRectF contentRectForBounds(const QRectF& bounds) const;
    void setMinimumHitSize(const QSizeF& size);

    const QUrl& URL() const { return url_; }
    void setURL(const QUrl& url) { url_ = url; }
    const QString& GUID() const { return guid_; }
    void setGUID(const QString& guid) { guid_ = guid; }
    const std::optional<platform::AttributedString>& attributedString() const {
        return attributedString_;
    }
    void setAttributedString(std::optional<platform::AttributedString> text);
    const std::optional<platform::AttributedString>& highlightedAttributedString() const {
        return highlightedAttributedString_;
    }
    void setHighlightedAttributedString(std::optional<platform::AttributedString> text);
    bool showHighlightedBackground() const { return showHighlightedBackground_; }
    void setShowHighlightedBackground(bool show) { showHighlightedBackground_ = show; }
    qint32 urlType() const { return urlType_; }
    // The content view sets 1 on the view it made for an audio play control.
    void setUrlType(qint64 type) override { urlType_ = qint32(type); }

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    struct TextRun {
        std::shared_ptr<KXCoreTextLayouter> layouter;
        std::shared_ptr<KXCoreTextLayoutFrame> frame;
        std::shared_ptr<KXCoreTextGlyphRun> run;
        bool made = false;
    };

    void applyMinimumHitSize();
    // The first glyph run of the first line of the text, laid out once.
    static const KXCoreTextGlyphRun*
    glyphRunOf(const std::optional<platform::AttributedString>& text, TextRun& cache);
    void drawTextRun(QPainter& painter, const KXCoreTextGlyphRun& run) const;
    void siblingDidHighlight(const QVariantMap& userInfo, const QObject* sender);

    QUrl url_;
    QString guid_;
    QSizeF minimumHitSize_;
    platform::EdgeInsets contentEdgeInsets_;
    std::optional<platform::AttributedString> attributedString_;
    std::optional<platform::AttributedString> highlightedAttributedString_;
    TextRun normalRun_;
    TextRun highlightedRun_;
    bool showHighlightedBackground_ = true;
    qint32 urlType_ = OrdinaryLink;
};
