#pragma once
// A view that lays out one attributed string with the layout engine inside its edge insets,
// draws the laid-out frame, and places the views its delegate makes for attachments and links
// over the text. A book page, a footnote and a note card image are drawn by it.
//
// The page is drawn in tiles (square, the screen's longer side at its scale, finer as a
// scroll view zooms in) on the tile queue: drawLayer() and the delegate's drawing calls run
// there. Everything else is main thread only, like every view. The layouter and layout frame are
// guarded by a lock that is not re-entrant: the delegate's calls run while it is held and must
// not ask this view for its layouter or layout frame.

#include "platform/core/EdgeInsets.h"
#include "platform/views/TiledView.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The header stays clear of the text layer's headers: view and text headers name some types
// alike (text alignment), and files that include this one may see the view side only.
class KXAttributedTextContentView;
class KXCoreTextLayoutFrame;
class KXCoreTextLayouter;
class KXTextAttachment;
class KXTextBlock;
class QPainter;
struct KXLineMarginScale;
namespace platform {
class AttributedString;
}

// What a content view asks the one that makes its attachment and link views. Every call is
// optional; answeredCalls() tells which ones this delegate answers (read when it is set).
class KXAttributedTextContentViewDelegate {
public:
    enum Call : unsigned {
        AnswersViewForAttachment = 1u << 0,
        AnswersViewForLink = 1u << 1, // the footnote call comes with it
        AnswersViewForAttributedString = 1u << 2,
        AnswersDidDrawLayoutFrame = 1u << 3,
        AnswersShouldDrawBackgroundForTextBlock = 1u << 4,
    };

    virtual ~KXAttributedTextContentViewDelegate() = default;
    virtual unsigned answeredCalls() const { return 0; }

    // Views answered here are taken by the content view (added as its subviews).
    virtual platform::View*
    attributedTextContentViewViewForAttachment(KXAttributedTextContentView* view,
                                               const std::shared_ptr<KXTextAttachment>& attachment,
                                               const QRectF& frame);
    virtual platform::View* attributedTextContentViewViewForLink(KXAttributedTextContentView* view,
                                                                 const QUrl& url,
                                                                 const QString& identifier,
                                                                 const QRectF& frame);
    virtual platform::View*
    attributedTextContentViewViewForFootnote(KXAttributedTextContentView* view, const QUrl& url,
                                             const QString& identifier, const QRectF& frame);
    virtual platform::View*
    attributedTextContentViewViewForAttributedString(KXAttributedTextContentView* view,
                                                     const platform::AttributedString& string,
                                                     const QRectF& frame);
    virtual void attributedTextContentViewDidDrawLayoutFrame(KXAttributedTextContentView* view,
                                                             KXCoreTextLayoutFrame& layoutFrame,
                                                             QPainter* context);
    // Whether the frame draws the block's own background; nothing leaves the frame's choice.
    virtual std::optional<bool> attributedTextContentViewShouldDrawBackgroundForTextBlock(
        KXAttributedTextContentView* view, const std::shared_ptr<KXTextBlock>& textBlock,
        const QRectF& frame, QPainter* context, KXCoreTextLayoutFrame& layoutFrame);
};

// A link view that can be told which kind of link it stands for (1: an audio play control).
class KXLinkURLTypeTarget {
public:
    virtual ~KXLinkURLTypeTarget() = default;
    virtual void setUrlType(qint64 urlType) = 0;
};

class KXAttributedTextContentView : public platform::TiledView {
    Q_OBJECT

public:
    // `initWithFrame:`: scale (1, 1).
    explicit KXAttributedTextContentView(const QRectF& frame = QRectF());
    // `initWithAttributedString:width:lineMarginScale:`: that width, fitted to its text.
    KXAttributedTextContentView(const platform::AttributedString& attributedString, double width,
                                const KXLineMarginScale& scale);
    ~KXAttributedTextContentView() override;

    // The string laid out, or null before one is set.
    const platform::AttributedString* attributedString() const { return attributedString_.get(); }
    // A different string: stored, every placed view removed, laid out again.
    void setAttributedString(const platform::AttributedString& attributedString);

    platform::EdgeInsets edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const platform::EdgeInsets& edgeInsets);
    KXLineMarginScale mScale() const;
    void setMScale(const KXLineMarginScale& scale);

    // Makes the view opaque exactly when the colour is.
    void setBackgroundColor(const QColor& color);

    bool shouldDrawImages() const { return shouldDrawImages_; }
    void setShouldDrawImages(bool shouldDrawImages);
    bool drawDebugFrames() const { return drawDebugFrames_; }
    void setDrawDebugFrames(bool drawDebugFrames);
    bool shouldLayoutCustomSubviews() const { return shouldLayoutCustomSubviews_; }
    void setShouldLayoutCustomSubviews(bool on) { shouldLayoutCustomSubviews_ = on; }

    QPointF layoutOffset() const { return layoutOffset_; }
    void setLayoutOffset(QPointF offset) { layoutOffset_ = offset; }
    QSizeF backgroundOffset() const { return backgroundOffset_; }
    void setBackgroundOffset(QSizeF offset) { backgroundOffset_ = offset; }

    // Not owned: a QObject delegate is forgotten when it is destroyed.
    KXAttributedTextContentViewDelegate* delegate() const;
    void setDelegate(KXAttributedTextContentViewDelegate* delegate);

    // Page flags the reading screen reads from the page string instead: always false.
    bool pageHideTitle() const { return false; }
    void setPageHideTitle(bool hide) { pageHideTitle_ = hide; }
    bool pageHideNo() const { return false; }
    void setPageHideNo(bool hide) { pageHideNo_ = hide; }

    // Made on first request for the current string, insets, scale and width.
    std::shared_ptr<KXCoreTextLayouter> layouter();
    void setLayouter(std::shared_ptr<KXCoreTextLayouter> layouter);
    std::shared_ptr<KXCoreTextLayoutFrame> layoutFrame();
    void setLayoutFrame(std::shared_ptr<KXCoreTextLayoutFrame> layoutFrame);

    // Drops the layouter and frame and fits the height to the text; only with a superview.
    void relayoutText();

    QSizeF sizeThatFits(const QSizeF& size) const override;
    QSizeF suggestedFrameSizeToFitEntireStringConstraintedToWidth(double width);
    QSizeF attributedStringSizeThatFits(double width);

    void layoutSubviewsInRect(const QRectF& rect);
    void removeSubviewsOutsideRect(const QRectF& rect);
    void removeAllCustomViews();
    void removeAllCustomViewsForLinks();

    // Zoomed in up to 2^kZoomLevels times, pages are drawn at the zoom.
    static constexpr int kZoomLevels = 3;

    // The layer drawing path: background over the clip box, then the frame.
    void drawLayer(QPainter* context, const QRectF& clipBox);
    // The plain drawing path: the frame with its images into the painter.
    void drawRect(QPainter* context);

    // The views placed over the text, and the indexes they are kept under.
    std::vector<platform::View*> customViews() const;
    platform::View* customViewForAttachment(const KXTextAttachment* attachment) const;
    platform::View* customViewForLinkAt(qsizetype location) const;

    QString description() const;

protected:
    void layoutSubviews() override;
    void drawTile(QPainter& painter, const QRectF& rect) override;
    void boundsDidChange() override;

private:
    void setup();
    QSizeF fittingSize(double width, bool addVerticalInsets);
    // Forgets a placed view: out of the list and out of both indexes.
    void forgetCustomView(platform::View* view);
    std::shared_ptr<KXCoreTextLayoutFrame>
    layoutFrameLocked(const std::shared_ptr<KXCoreTextLayouter>& layouter);

    std::unique_ptr<platform::AttributedString> attributedString_;
    std::shared_ptr<KXCoreTextLayoutFrame> layoutFrame_;
    platform::EdgeInsets edgeInsets_;
    std::map<qint64, QPointer<platform::View>> customViewsForAttachmentsIndex_;
    bool drawDebugFrames_ = false;
    bool shouldDrawImages_ = true;
    bool shouldLayoutCustomSubviews_ = true;
    std::vector<QPointer<platform::View>> customViews_;
    std::map<qint64, QPointer<platform::View>> customViewsForLinksIndex_;
    std::shared_ptr<KXCoreTextLayouter> layouter_;
    QPointF layoutOffset_;
    QSizeF backgroundOffset_;
    unsigned delegateFlags_ = 0;
    platform::WeakDelegate<KXAttributedTextContentViewDelegate> delegate_;
    bool pageHideTitle_ = false;
    bool pageHideNo_ = false;
    std::mutex selfLock_;
    // The line-margin scale pair, kept as its two values.
    double lineHeightScale_ = 1;
    double paraMarginScale_ = 1;
    // The size the current layout frame was made for, so size changes lay out again.
    QSizeF laidOutSize_;
    bool fittingSize_ = false;
    // The height the view was given, before it fitted itself to its text: a page's height.
    double pageHeight_ = 0;
};
