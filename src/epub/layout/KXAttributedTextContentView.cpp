/*
 * Shows styled text in a tiled view and places delegate-made subviews over its attachments and
 * links. The text yields a layouter and the layouter a layout frame; both are built on demand and
 * cached under selfLock_, and drawing and subview placement start from the frame. A change of
 * text, insets, scale or size goes through relayoutText, which, once there is a superview, drops
 * both caches, fits the view to the text and asks for new drawing and layout. Subviews sit in one
 * list and two indexes, by attachment address and by link position, which must be kept in step.
 */
#include "epub/layout/KXAttributedTextContentView.h"

#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXCoreTextLayouter.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/views/Screen.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// "<class frame range:visible 'first ten characters...'>", for logs.
const QString kDescriptionFormat = QStringLiteral("<%1 %2 range:%3 '%4...'>");
constexpr qsizetype kDescriptionPrefixLength = 10;
// The link kind a link view made for an audio play control stands for.
constexpr qint64 kAudioControlUrlType = 1;

// The rectangle that stands for "everywhere": subviews of every line are placed.
QRectF infiniteRect() {
    // Reaches a quarter of the largest double to each side of zero, so that right and bottom,
    // being sums of origin and size, stay finite. isInfinite recognises the rectangle by equality,
    // so a caller must pass exactly this one.
    constexpr double half = std::numeric_limits<double>::max() / 2;
    return QRectF(-half / 2, -half / 2, half, half);
}

bool isInfinite(const QRectF& rect) {
    return rect == infiniteRect();
}

// Only the vertical extent counts, and touching edges are not outside: a frame from 0 to 20 is
// kept for a rectangle starting at 20 and lies outside one starting at 21.
bool liesOutside(const QRectF& frame, const QRectF& rect) {
    return frame.bottom() < rect.top() || frame.top() > rect.bottom();
}

// The address is the identity: two attachments with the same content get separate views, and one
// attachment keeps its view when the same text is laid out again.
qint64 keyOf(const platform::TextAttachment* attachment) {
    return qint64(reinterpret_cast<quintptr>(attachment));
}

} // namespace

// A null answer leaves nothing in the indexes, so layoutSubviewsInRect asks again for the same
// attachment on its next pass.
platform::View* KXAttributedTextContentViewDelegate::attributedTextContentViewViewForAttachment(
    KXAttributedTextContentView*, const std::shared_ptr<KXTextAttachment>&, const QRectF&) {
    return nullptr;
}

platform::View* KXAttributedTextContentViewDelegate::attributedTextContentViewViewForLink(
    KXAttributedTextContentView*, const QUrl&, const QString&, const QRectF&) {
    return nullptr;
}

platform::View* KXAttributedTextContentViewDelegate::attributedTextContentViewViewForFootnote(
    KXAttributedTextContentView*, const QUrl&, const QString&, const QRectF&) {
    return nullptr;
}

platform::View*
KXAttributedTextContentViewDelegate::attributedTextContentViewViewForAttributedString(
    KXAttributedTextContentView*, const platform::AttributedString&, const QRectF&) {
    return nullptr;
}

void KXAttributedTextContentViewDelegate::attributedTextContentViewDidDrawLayoutFrame(
    KXAttributedTextContentView*, KXCoreTextLayoutFrame&, QPainter*) {}

// No value leaves the frame's drawing flag as it came in; true or false overwrites it.
std::optional<bool>
KXAttributedTextContentViewDelegate::attributedTextContentViewShouldDrawBackgroundForTextBlock(
    KXAttributedTextContentView*, const std::shared_ptr<KXTextBlock>&, const QRectF&, QPainter*,
    KXCoreTextLayoutFrame&) {
    return std::nullopt;
}

KXAttributedTextContentView::KXAttributedTextContentView(const QRectF& frame)
    : platform::TiledView(frame) {
    setup();
}

// The new view has no superview yet, so the relayoutText inside setAttributedString returns at
// once, and the height of 0 is left for sizeToFit to change. The scales are set in the initialiser
// list because the first frame is built with them.
KXAttributedTextContentView::KXAttributedTextContentView(
    const platform::AttributedString& attributedString, double width,
    const KXLineMarginScale& scale)
    : platform::TiledView(QRectF(0, 0, width, 0))
    , lineHeightScale_(scale.lineHeightScale)
    , paraMarginScale_(scale.paraMarginScale) {
    setup();
    setAttributedString(attributedString);
    sizeToFit();
}

// Tiles are drawn through drawTile, which uses this class's members, so drawing has to stop here:
// by the time the base destructor runs they are gone.
KXAttributedTextContentView::~KXAttributedTextContentView() {
    cancelTileDrawing();
}

void KXAttributedTextContentView::setup() {
    setContentMode(platform::ContentMode::TopLeft);
    // Square tiles: the screen's longer side, in pixels.
    const platform::Screen& screen = platform::Screen::mainScreen();
    const QSizeF size = screen.bounds().size();
    // A screen of 390 by 844 points at scale 3 gives 844 * 3 = 2532, so tiles of 2532 by 2532
    // pixels.
    const int side = int(std::ceil(screen.scale() * std::max(size.width(), size.height())));
    setTileSize(QSize(side, side));
    setLevelsOfDetail(kZoomLevels + 1);
    setLevelsOfDetailBias(kZoomLevels);
    // The height before any text is fitted counts as the page's; relayoutText may resize the view
    // later without changing it.
    pageHeight_ = bounds().height();
    shouldLayoutCustomSubviews_ = true;
    shouldDrawImages_ = true;
    if (!backgroundColor().isValid()) {
        setBackgroundColor(Qt::white);
    }
}

void KXAttributedTextContentView::setAttributedString(
    const platform::AttributedString& attributedString) {
    if (attributedString_ && *attributedString_ == attributedString) {
        return;
    }
    // The text must be stored before relayoutText runs, since layouter() builds from
    // attributedString_. Attachment views go too, not only link views, because they were made for
    // the old text.
    attributedString_ = std::make_unique<platform::AttributedString>(attributedString);
    removeAllCustomViews();
    relayoutText();
}

void KXAttributedTextContentView::setEdgeInsets(const platform::EdgeInsets& edgeInsets) {
    if (edgeInsets == edgeInsets_) {
        return;
    }
    edgeInsets_ = edgeInsets;
    relayoutText();
}

KXLineMarginScale KXAttributedTextContentView::mScale() const {
    return KXLineMarginScale{lineHeightScale_, paraMarginScale_};
}

void KXAttributedTextContentView::setMScale(const KXLineMarginScale& scale) {
    if (scale.lineHeightScale == lineHeightScale_ && scale.paraMarginScale == paraMarginScale_) {
        return;
    }
    lineHeightScale_ = scale.lineHeightScale;
    paraMarginScale_ = scale.paraMarginScale;
    relayoutText();
}

void KXAttributedTextContentView::setBackgroundColor(const QColor& color) {
    platform::View::setBackgroundColor(color);
    // Opaque only for a valid colour with an alpha of exactly 1; an alpha of 0.5 or no colour lets
    // what lies behind show.
    setOpaque(color.isValid() && color.alphaF() == 1);
    // The tiles hold the colour.
    setNeedsDisplay();
}

void KXAttributedTextContentView::setShouldDrawImages(bool shouldDrawImages) {
    if (shouldDrawImages == shouldDrawImages_) {
        return;
    }
    shouldDrawImages_ = shouldDrawImages;
    setNeedsDisplay();
}

void KXAttributedTextContentView::setDrawDebugFrames(bool drawDebugFrames) {
    if (drawDebugFrames == drawDebugFrames_) {
        return;
    }
    drawDebugFrames_ = drawDebugFrames;
    setNeedsDisplay();
}

KXAttributedTextContentViewDelegate* KXAttributedTextContentView::delegate() const {
    return delegate_.get();
}

void KXAttributedTextContentView::setDelegate(KXAttributedTextContentViewDelegate* delegate) {
    delegate_.reset(delegate);
    // The answered calls are stored here, and subview placement and drawLayer test the stored
    // flags, so a delegate that changes its answer has to be set again.
    delegateFlags_ = delegate != nullptr ? delegate->answeredCalls() : 0;
    const bool linkViews =
        (delegateFlags_ & KXAttributedTextContentViewDelegate::AnswersViewForLink) != 0;
    const bool attachmentViews =
        (delegateFlags_ & KXAttributedTextContentViewDelegate::AnswersViewForAttachment) != 0;
    const bool genericViews =
        (delegateFlags_ & KXAttributedTextContentViewDelegate::AnswersViewForAttributedString) != 0;
    if (!linkViews && !genericViews) {
        removeAllCustomViewsForLinks();
    }
    // Images shown as subviews must not be painted under them as well.
    setShouldDrawImages(!attachmentViews && !genericViews);
}

// Built on first use, and null as long as there is no text. It takes selfLock_ itself, so
// layoutFrame() calls it before locking.
std::shared_ptr<KXCoreTextLayouter> KXAttributedTextContentView::layouter() {
    const std::lock_guard guard(selfLock_);
    if (!layouter_ && attributedString_) {
        layouter_ = KXCoreTextLayouter::create(*attributedString_);
    }
    return layouter_;
}

void KXAttributedTextContentView::setLayouter(std::shared_ptr<KXCoreTextLayouter> layouter) {
    const std::lock_guard guard(selfLock_);
    layouter_ = std::move(layouter);
}

std::shared_ptr<KXCoreTextLayoutFrame> KXAttributedTextContentView::layoutFrame() {
    const auto currentLayouter = layouter();
    const std::lock_guard guard(selfLock_);
    return layoutFrameLocked(currentLayouter);
}

// The caller holds selfLock_. An existing frame is returned as it is, so a changed width, inset or
// scale takes effect only after the cached frame has been dropped.
std::shared_ptr<KXCoreTextLayoutFrame> KXAttributedTextContentView::layoutFrameLocked(
    const std::shared_ptr<KXCoreTextLayouter>& layouter) {
    if (!layouter || layoutFrame_) {
        return layoutFrame_;
    }
    const QRectF bounds = this->bounds();
    // Bounds 320 wide with insets of 10 left and right leave 300 for the text. The height is
    // kOpenHeight and not the view's, so sizeThatFits can read the text's own height from the
    // finished frame.
    const QRectF rect(bounds.x() + edgeInsets_.left, bounds.y() + edgeInsets_.top,
                      bounds.width() - (edgeInsets_.left + edgeInsets_.right),
                      KXCoreTextLayoutFrame::kOpenHeight);
    layoutFrame_ = layouter->layoutFrameWithRect(rect, platform::TextRange{0, 0}, mScale());
    // With a page 480 high, a view shrunk to 200 and insets of 20 above and below, the height set
    // is max(480, 200) - 40 = 440.
    if (layoutFrame_) {
        // The page's height, not the view's: a view fitted to the text of one page and given
        // the next page's text would otherwise centre a lone picture in the old text's height.
        layoutFrame_->setPageHeight(std::max(pageHeight_, bounds.height()) -
                                    (edgeInsets_.top + edgeInsets_.bottom));
    }
    laidOutSize_ = bounds.size();
    if (layoutFrame_ &&
        (delegateFlags_ &
         KXAttributedTextContentViewDelegate::AnswersShouldDrawBackgroundForTextBlock)) {
        // The frame owns the handler, so it refers back to the frame without keeping it.
        KXCoreTextLayoutFrame* frame = layoutFrame_.get();
        const QPointer<KXAttributedTextContentView> self(this);
        // The frame is shared and may outlive the view, hence the QPointer: with the view gone the
        // handler returns and leaves the flag alone. The delegate and its answered calls are
        // looked up at each call, since setDelegate can change them after the frame was built.
        layoutFrame_->setTextBlockHandler([self,
                                           frame](const KXCoreTextLayoutFrame::TextBlockRef& block,
                                                  const QRectF& blockFrame, QPainter* context,
                                                  bool* drawDefaultBackground) {
            if (!self) {
                return;
            }
            KXAttributedTextContentViewDelegate* delegate = self->delegate_.get();
            if (delegate == nullptr ||
                !(delegate->answeredCalls() &
                  KXAttributedTextContentViewDelegate::AnswersShouldDrawBackgroundForTextBlock)) {
                return;
            }
            const std::optional<bool> answer =
                delegate->attributedTextContentViewShouldDrawBackgroundForTextBlock(
                    self.data(), block, blockFrame, context, *frame);
            if (answer && drawDefaultBackground != nullptr) {
                *drawDefaultBackground = *answer;
            }
        });
    }
    return layoutFrame_;
}

void KXAttributedTextContentView::setLayoutFrame(
    std::shared_ptr<KXCoreTextLayoutFrame> layoutFrame) {
    const std::lock_guard guard(selfLock_);
    // Link views were placed by the old frame's ranges and go with it; attachment views stay and
    // are moved by the next layout pass. A null frame schedules nothing here, as relayoutText asks
    // for drawing and layout itself after fitting.
    if (layoutFrame != layoutFrame_) {
        removeAllCustomViewsForLinks();
        if (layoutFrame) {
            setNeedsLayout();
            setNeedsDisplay();
        }
    }
    layoutFrame_ = std::move(layoutFrame);
}

void KXAttributedTextContentView::relayoutText() {
    if (superview() == nullptr) {
        return;
    }
    // Both caches have to be empty before sizeThatFits, which would otherwise measure the old
    // frame.
    setLayouter(nullptr);
    setLayoutFrame(nullptr);
    // setLayoutFrame leaves the link views alone when the frame was null already, so they are
    // removed here in either case.
    removeAllCustomViewsForLinks();
    if (attributedString_) {
        // While this flag is up, boundsDidChange neither takes the fitted height for the page's
        // nor starts another relayout from within this one.
        fittingSize_ = true;
        const QSizeF size = sizeThatFits(bounds().size());
        platform::View::setFrame(QRectF(frame().topLeft(), size));
        laidOutSize_ = bounds().size();
        fittingSize_ = false;
    }
    setNeedsDisplay();
    setNeedsLayout();
}

// A resize from outside sets the page height; one made by relayoutText does not. Before the first
// frame there is nothing to lay out again, and a bounds change that keeps the size costs no
// layout.
void KXAttributedTextContentView::boundsDidChange() {
    platform::TiledView::boundsDidChange();
    if (!fittingSize_) {
        pageHeight_ = bounds().height();
    }
    if (fittingSize_ || !layoutFrame_) {
        return;
    }
    const QSizeF size = bounds().size();
    if (size != laidOutSize_) {
        laidOutSize_ = size;
        relayoutText();
    }
}

// The height comes from the frame laid out at the view's current bounds; the height passed in
// plays no part. The frame starts at the top inset, so its bottom already contains it and only the
// bottom inset is added: 10 above, 100 of text and 10 below give 120. The const_cast is there
// because layoutFrame() may have to build the frame.
QSizeF KXAttributedTextContentView::sizeThatFits(const QSizeF& size) const {
    auto* self = const_cast<KXAttributedTextContentView*>(this);
    const double width = size.width() != 0 ? size.width() : bounds().width();
    const auto frame = self->layoutFrame();
    const double bottom = frame ? frame->frame().bottom() : 0;
    return QSizeF(width, bottom + edgeInsets_.bottom);
}

QSizeF KXAttributedTextContentView::fittingSize(double width, bool addVerticalInsets) {
    // Zero, infinite, NaN and subnormal widths all fall back to the view's own width.
    if (width == 0 || !std::isfinite(width) ||
        std::fabs(width) < std::numeric_limits<double>::min()) {
        width = bounds().width();
    }
    const auto currentLayouter = layouter();
    if (!currentLayouter) {
        return QSizeF();
    }
    QSizeF size = currentLayouter->suggestedFrameSizeToFitEntireStringConstraintedToWidth(
        width - edgeInsets_.left - edgeInsets_.right);
    // Only the height takes insets back: 100 of text with 10 above and below gives 120 with the
    // flag and 100 without.
    if (addVerticalInsets) {
        size.setHeight(size.height() + edgeInsets_.top + edgeInsets_.bottom);
    }
    return size;
}

QSizeF
KXAttributedTextContentView::suggestedFrameSizeToFitEntireStringConstraintedToWidth(double width) {
    return fittingSize(width, true);
}

QSizeF KXAttributedTextContentView::attributedStringSizeThatFits(double width) {
    return fittingSize(width, false);
}

void KXAttributedTextContentView::layoutSubviews() {
    platform::View::layoutSubviews();
    if (shouldLayoutCustomSubviews_) {
        layoutSubviewsInRect(infiniteRect());
    }
}

// Views outside a bounded rectangle are removed and the others hidden; each one met again while
// walking the lines and runs is then moved and shown. A view whose text does not turn up in this
// pass stays hidden but listed, ready for a later one. The unbounded rectangle visits every line
// and removes nothing.
void KXAttributedTextContentView::layoutSubviewsInRect(const QRectF& rect) {
    const bool everywhere = isInfinite(rect);
    if (!everywhere) {
        removeSubviewsOutsideRect(rect);
    }
    // Fetched before the lock, because layoutFrame() takes selfLock_ itself.
    const auto frame = layoutFrame();
    const std::lock_guard guard(selfLock_);
    if (!frame) {
        return;
    }
    platform::View::performWithoutAnimation([&] {
        const platform::AttributedString& string = frame->attributedStringFragment();
        const KXCoreTextLayoutFrame::LineList lines =
            everywhere ? frame->lines() : frame->linesVisibleInRect(rect);
        for (const auto& view : customViews_) {
            if (view) {
                view->setHidden(true);
            }
        }
        KXAttributedTextContentViewDelegate* delegate = delegate_.get();
        const bool attachmentViews =
            (delegateFlags_ & KXAttributedTextContentViewDelegate::AnswersViewForAttachment) != 0;
        const bool linkViews =
            (delegateFlags_ & KXAttributedTextContentViewDelegate::AnswersViewForLink) != 0;
        const bool genericViews =
            (delegateFlags_ &
             KXAttributedTextContentViewDelegate::AnswersViewForAttributedString) != 0;
        const QSizeF superSize = superview() != nullptr ? superview()->bounds().size() : QSizeF();

        for (const auto& line : lines) {
            const platform::TextRange lineRange = line->stringRange();
            // Counts for one line only, so a link broken across lines gets a view on each: a link
            // over 10 to 40 on lines starting at 0 and 25 has views with the keys 10 and 25.
            qsizetype skip = 0;
            // In the text's order: a link's view covers its runs from its first on, and the
            // runs it passes are skipped. A right-to-left line lists its runs from the right,
            // last in the text first, so a picture before a link's later runs was skipped.
            auto runs = line->glyphRuns();
            std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) {
                return a->stringRange().location < b->stringRange().location;
            });
            for (const auto& run : runs) {
                const platform::TextRange runRange = run->stringRange();
                const qsizetype position = runRange.location;
                // For a link over 10 to 25 and runs at 10, 18 and 25, the first run sets skip to
                // 25, the run at 18 is passed over and the run at 25 is handled.
                if (position < skip) {
                    continue;
                }
                // a. The attachment at the run's start.
                platform::TextRange attachmentRange;
                const platform::AttributeValue* attachmentValue = string.attribute(
                    platform::TextAttributeName::attachment, position, &attachmentRange, lineRange);
                const auto attachment =
                    attachmentValue != nullptr
                        ? std::dynamic_pointer_cast<KXTextAttachment>(attachmentValue->attachment())
                        : nullptr;
                const QUrl* link = nullptr;
                platform::TextRange linkRange;
                bool footnote = false;
                bool audioControl = false;
                QRectF viewFrame;
                qsizetype key = position;
                if (attachment) {
                    // b. The attachment's box on the line, with any link over it.
                    const platform::AttributeValue* linkValue = string.attribute(
                        KXHTMLElement::kLinkKey, position, &linkRange, attachmentRange);
                    link = linkValue != nullptr ? linkValue->url() : nullptr;
                    const auto* footnoteValue =
                        string.attribute(KXHTMLElement::kIsRXFootnoteLinkKey, position);
                    footnote = footnoteValue != nullptr && footnoteValue->toBool();
                    const QRectF runFrame = run->frame();
                    const double ascent = attachment->ascentForLayout();
                    const double descent = attachment->descentForLayout();
                    // Measured up from the baseline: baseline 100, ascent 30 and descent 10 give a
                    // top of 70 and a height of 40.
                    viewFrame = QRectF(runFrame.x(), line->baselineOrigin().y() - ascent,
                                       run->width(), ascent + descent);
                    // A centred attachment that starts its line moves up by its descent, in the
                    // same example from 70 to 60.
                    if (attachment->verticalAlignment() == KXTextAttachment::Center &&
                        position <= lineRange.location) {
                        viewFrame.translate(0, -descent);
                    }
                } else {
                    // c. One view per link per line, over all of the link's glyphs there.
                    const platform::AttributeValue* linkValue =
                        string.attribute(KXHTMLElement::kLinkKey, position, &linkRange, lineRange);
                    link = linkValue != nullptr ? linkValue->url() : nullptr;
                    const auto* footnoteValue =
                        string.attribute(KXHTMLElement::kIsRXFootnoteLinkKey, position);
                    footnote = footnoteValue != nullptr && footnoteValue->toBool();
                    const auto* audioValue =
                        string.attribute(KXHTMLElement::kIsRXAudioControlLinkKey, position);
                    audioControl = audioValue != nullptr && audioValue->toBool();
                    if (link != nullptr) {
                        // linkRange is confined to this line, so the frame covers just the link's
                        // glyphs here, and its start is the key by which customViewForLinkAt finds
                        // the view.
                        viewFrame = line->frameOfGlyphsWithRange(linkRange);
                        key = linkRange.location;
                        skip = linkRange.end();
                    } else {
                        viewFrame = run->frame();
                    }
                }
                // d. Whole points; a full-screen attachment covers the superview.
                if (viewFrame.isEmpty()) {
                    continue;
                }
                // drawLayer shifts the text by the same offset; without this step the views would
                // not lie over what they belong to.
                if (!layoutOffset_.isNull()) {
                    viewFrame.translate(layoutOffset_);
                }
                if (attachment && attachment->isFullScreen()) {
                    viewFrame = QRectF(QPointF(0, 0), superSize);
                } else {
                    // For example x 10.6, y 20.2, width 30.5 and height 15.4 become 10, 21, 31 and
                    // 15.
                    viewFrame =
                        QRectF(std::floor(viewFrame.x()), std::ceil(viewFrame.y()),
                               std::round(viewFrame.width()), std::round(viewFrame.height()));
                }
                // e. Only what lies in the rectangle.
                if (liesOutside(viewFrame, rect)) {
                    continue;
                }
                // f. The attachment's view, reused by the attachment's identity.
                bool attachmentHasView = false;
                if (attachment && (attachmentViews || genericViews)) {
                    const qint64 attachmentKey = keyOf(attachment.get());
                    const auto found = customViewsForAttachmentsIndex_.find(attachmentKey);
                    // The pointer is null if the view has been destroyed meanwhile; a newly made
                    // view then replaces the entry. A live view was hidden at the start of this
                    // pass, so it has to be shown again.
                    if (found != customViewsForAttachmentsIndex_.end() && found->second) {
                        platform::View* existing = found->second.data();
                        existing->setFrame(viewFrame);
                        existing->setAlpha(1);
                        existing->setHidden(false);
                        existing->setNeedsLayout();
                        existing->setNeedsDisplay();
                        attachmentHasView = true;
                    } else if (delegate != nullptr) {
                        platform::View* made =
                            attachmentViews
                                ? delegate->attributedTextContentViewViewForAttachment(
                                      this, attachment, viewFrame)
                                : delegate->attributedTextContentViewViewForAttributedString(
                                      this,
                                      string.substring(
                                          platform::TextRange{position, runRange.length}),
                                      viewFrame);
                        if (made != nullptr) {
                            made->setTag(int(attachmentKey));
                            addSubview(made);
                            // The list serves hiding and removal, the index finding the view
                            // again, so a new view goes into both.
                            customViews_.emplace_back(made);
                            customViewsForAttachmentsIndex_[attachmentKey] = made;
                            attachmentHasView = true;
                        }
                    }
                }
                // g. The link's view, unless the attachment already shows one.
                if (link == nullptr || attachmentHasView || delegate == nullptr ||
                    !(linkViews || genericViews)) {
                    continue;
                }
                // A linked attachment gets here only when it has no view of its own; its key is
                // then the run's position and not the start of the link.
                const auto existingLink = customViewsForLinksIndex_.find(key);
                if (existingLink != customViewsForLinksIndex_.end() && existingLink->second) {
                    // Placing again (a second layout pass) shows the view made before.
                    existingLink->second->setFrame(viewFrame);
                    existingLink->second->setHidden(false);
                    continue;
                }
                platform::View* made = nullptr;
                if (linkViews) {
                    // Read at the key, the first character of the link on this line; without a
                    // GUID text there the identifier is a null string.
                    const auto* guidValue = string.attribute(KXHTMLElement::kGUIDKey, key);
                    const QString identifier = guidValue != nullptr && guidValue->text() != nullptr
                                                   ? *guidValue->text()
                                                   : QString();
                    made = footnote ? delegate->attributedTextContentViewViewForFootnote(
                                          this, *link, identifier, viewFrame)
                                    : delegate->attributedTextContentViewViewForLink(
                                          this, *link, identifier, viewFrame);
                    // The audio mark is read only for links without an attachment, so linked
                    // attachments never get this kind. A view that does not implement
                    // KXLinkURLTypeTarget is left as it was made.
                    if (made != nullptr && audioControl) {
                        if (auto* target = dynamic_cast<KXLinkURLTypeTarget*>(made)) {
                            target->setUrlType(kAudioControlUrlType);
                        }
                    }
                } else {
                    const qsizetype length = attachment ? runRange.length : linkRange.length;
                    made = delegate->attributedTextContentViewViewForAttributedString(
                        this, string.substring(platform::TextRange{key, length}), viewFrame);
                }
                if (made != nullptr) {
                    made->setTag(int(key));
                    addSubview(made);
                    customViews_.emplace_back(made);
                    customViewsForLinksIndex_[key] = made;
                }
            }
        }
    });
}

// Takes the view out of the list and both indexes together. The callers read their QPointer after
// removeFromSuperview, so if the removal destroyed the view the argument is null, and the entries
// that have become null are erased instead.
void KXAttributedTextContentView::forgetCustomView(platform::View* view) {
    std::erase_if(customViews_, [view](const QPointer<platform::View>& kept) {
        return kept.isNull() || kept.data() == view;
    });
    std::erase_if(customViewsForAttachmentsIndex_,
                  [view](const auto& entry) { return entry.second.data() == view; });
    std::erase_if(customViewsForLinksIndex_,
                  [view](const auto& entry) { return entry.second.data() == view; });
}

void KXAttributedTextContentView::removeSubviewsOutsideRect(const QRectF& rect) {
    // A copy is walked because forgetCustomView erases from customViews_ during the loop.
    const std::vector<QPointer<platform::View>> placed = customViews_;
    for (const auto& view : placed) {
        if (view && liesOutside(view->frame(), rect)) {
            view->removeFromSuperview();
            forgetCustomView(view.data());
        }
    }
}

void KXAttributedTextContentView::removeAllCustomViewsForLinks() {
    // The index is moved out so that forgetCustomView can erase from the member without disturbing
    // the loop; clear() gives the moved-from map a known empty state.
    const auto links = std::move(customViewsForLinksIndex_);
    customViewsForLinksIndex_.clear();
    for (const auto& [key, view] : links) {
        if (view) {
            view->removeFromSuperview();
            forgetCustomView(view.data());
        }
    }
}

void KXAttributedTextContentView::removeAllCustomViews() {
    // All three containers are emptied before the first removal, so whatever runs during one finds
    // no entry for a view on its way out.
    const auto placed = std::move(customViews_);
    customViews_.clear();
    customViewsForAttachmentsIndex_.clear();
    customViewsForLinksIndex_.clear();
    for (const auto& view : placed) {
        if (view) {
            view->removeFromSuperview();
        }
    }
}

std::vector<platform::View*> KXAttributedTextContentView::customViews() const {
    std::vector<platform::View*> views;
    for (const auto& view : customViews_) {
        if (view) {
            views.push_back(view.data());
        }
    }
    return views;
}

platform::View*
KXAttributedTextContentView::customViewForAttachment(const KXTextAttachment* attachment) const {
    const auto found = customViewsForAttachmentsIndex_.find(keyOf(attachment));
    return found == customViewsForAttachmentsIndex_.end() ? nullptr : found->second.data();
}

// The location must be the key itself: for a link over 10 to 40 broken at 25, the locations 10 and
// 25 can find a view and 12 finds none.
platform::View* KXAttributedTextContentView::customViewForLinkAt(qsizetype location) const {
    const auto found = customViewsForLinksIndex_.find(location);
    return found == customViewsForLinksIndex_.end() ? nullptr : found->second.data();
}

// Paints the background, then the text, then the delegate's additions on top. save and restore
// enclose the changes to clip, brush origin and offset, so the caller gets its painter back as it
// was.
void KXAttributedTextContentView::drawLayer(QPainter* context, const QRectF& clipBox) {
    if (context == nullptr) {
        return;
    }
    context->save();
    context->setClipRect(clipBox, Qt::IntersectClip);
    if (!backgroundOffset_.isNull()) {
        context->setBrushOrigin(QPointF(backgroundOffset_.width(), backgroundOffset_.height()));
    }
    const QColor background = backgroundColor();
    if (background.isValid()) {
        // Filled before the translation, because clipBox is in the view's coordinates; the layout
        // offset moves the text and not the background.
        context->fillRect(clipBox, background);
    }
    if (!layoutOffset_.isNull()) {
        context->translate(layoutOffset_);
    }
    const auto frame = layoutFrame();
    {
        // Held while the frame is drawn, so setLayoutFrame on another thread waits until this is
        // done; the delegate's call runs under the lock too.
        const std::lock_guard guard(selfLock_);
        if (frame) {
            frame->drawInContext(context, shouldDrawImages_);
            KXAttributedTextContentViewDelegate* delegate = delegate_.get();
            if (delegate != nullptr &&
                (delegateFlags_ & KXAttributedTextContentViewDelegate::AnswersDidDrawLayoutFrame)) {
                delegate->attributedTextContentViewDidDrawLayoutFrame(this, *frame, context);
            }
        }
    }
    context->restore();
}

// Draws the whole frame with images on, whatever shouldDrawImages_ says, and without the
// background and offsets that drawLayer applies.
void KXAttributedTextContentView::drawRect(QPainter* context) {
    if (const auto frame = layoutFrame()) {
        frame->drawInContext(context, true);
    }
}

void KXAttributedTextContentView::drawTile(QPainter& painter, const QRectF& rect) {
    drawLayer(&painter, rect);
}

// May build the layout, hence the const_cast. All four places are filled by one arg call, so a
// "%1" in the text is not taken for a place marker. Text beginning "Chapter One" shows as 'Chapter
// On...'.
QString KXAttributedTextContentView::description() const {
    auto* self = const_cast<KXAttributedTextContentView*>(this);
    const auto frame = self->layoutFrame();
    const platform::TextRange range = frame ? frame->visibleStringRange() : platform::TextRange{};
    const QString text =
        frame ? frame->attributedStringFragment().string().mid(range.location, range.length)
              : QString();
    return kDescriptionFormat.arg(QString::fromLatin1(metaObject()->className()),
                                  KXStringFromRect(this->frame()), KXStringFromRange(range),
                                  text.left(kDescriptionPrefixLength));
}
