/*
 * Draws one piece of a link and keeps its highlight in step with the link's other pieces. A
 * highlight change is posted through the notification centre with the GUID, and buttons with the
 * same GUID copy the state without posting again. The bounds may be larger than the link's own
 * rectangle to reach the minimum hit size; the content insets record the difference, and text and
 * highlight are placed by them. Text is laid out on the first draw that needs it and kept until
 * the string is replaced.
 */
#include "epub/layout/KXLinkButton.h"

#include "epub/layout/KXCoreTextGlyphRun.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXCoreTextLayoutLine.h"
#include "epub/layout/KXCoreTextLayouter.h"
#include "epub/layout/KXHTMLElement.h"
#include "platform/core/NotificationCenter.h"
#include "platform/text/TextAttributeNames.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

const QString KXLinkButton::kDidHighlightNotification =
    QStringLiteral("KXLinkButtonDidHighlightNotification");
const QString KXLinkButton::kHighlightedKey = QStringLiteral("Highlighted");
const QString KXLinkButton::kGUIDKey = QStringLiteral("GUID");

namespace {

constexpr double kHighlightCornerRadius = 3;
constexpr double kHighlightGrey = 0.73;
constexpr double kHighlightAlpha = 0.4;
// Where superscript and subscript runs sit, as fractions of the run's ascent.
constexpr double kSuperscriptShift = -0.47;
constexpr double kSubscriptShift = 0.25;

} // namespace

KXLinkButton::KXLinkButton(const QRectF& frame)
    : platform::Control(frame) {
    setUserInteractionEnabled(true);
    setEnabled(true);
    setOpaque(false);
    platform::NotificationCenter::defaultCenter().addObserver(
        kDidHighlightNotification, nullptr,
        [this](const platform::Notification& notification) {
            siblingDidHighlight(notification.userInfo, notification.object.qobject());
        },
        this);
}

KXLinkButton::~KXLinkButton() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void KXLinkButton::setHighlighted(bool highlighted) {
    // With showHighlightedBackground_ off, a request to highlight is stored and sent to the
    // siblings as false, so the highlighted text is not used either.
    const bool shown = highlighted && showHighlightedBackground_;
    platform::Control::setHighlighted(shown);
    setNeedsDisplay();
    if (!guid_.isEmpty()) {
        platform::NotificationCenter::defaultCenter().post(
            {kDidHighlightNotification, platform::NotificationObject(static_cast<QObject*>(this)),
             QVariantMap{{kHighlightedKey, shown}, {kGUIDKey, guid_}}});
    }
}

void KXLinkButton::siblingDidHighlight(const QVariantMap& userInfo, const QObject* sender) {
    if (sender == this) {
        return;
    }
    // An empty GUID matches nothing, so buttons without one stay independent.
    if (guid_.isEmpty() || userInfo.value(kGUIDKey).toString() != guid_) {
        return;
    }
    // The base class is called directly, because this class's setHighlighted would post again and
    // the siblings would answer one another without end.
    platform::Control::setHighlighted(userInfo.value(kHighlightedKey).toBool());
    setNeedsDisplay();
}

void KXLinkButton::setFrame(const QRectF& frame) {
    platform::View::setFrame(frame);
    if (!frame.isEmpty()) {
        applyMinimumHitSize();
    }
}

void KXLinkButton::setMinimumHitSize(const QSizeF& size) {
    // An unchanged size must stop here. The bounds may have grown already, and a second pass would
    // find nothing missing and clear the insets.
    if (size == minimumHitSize_) {
        return;
    }
    minimumHitSize_ = size;
    applyMinimumHitSize();
}

void KXLinkButton::applyMinimumHitSize() {
    const QRectF box = bounds();
    // For bounds of 30 by 10 and a minimum of 44 by 44, dw is 14 and dh is 34, giving insets of 7
    // at the sides, 17 above and below, and bounds of 44 by 44. The default minimum is an invalid
    // size of -1 by -1, so nothing grows until one is set.
    const double dw = std::max(0.0, minimumHitSize_.width() - box.width());
    const double dh = std::max(0.0, minimumHitSize_.height() - box.height());
    if (dw > 0 || dh > 0) {
        setContentEdgeInsets({dh / 2, dw / 2, dh / 2, dw / 2});
        setBounds({box.topLeft(), QSizeF(std::max(box.width(), minimumHitSize_.width()),
                                         std::max(box.height(), minimumHitSize_.height()))});
    } else {
        setContentEdgeInsets({});
    }
}

void KXLinkButton::setContentEdgeInsets(const platform::EdgeInsets& insets) {
    contentEdgeInsets_ = insets;
    setNeedsDisplay();
}

QRectF KXLinkButton::contentRectForBounds(const QRectF& bounds) const {
    return bounds.adjusted(contentEdgeInsets_.left, contentEdgeInsets_.top,
                           -contentEdgeInsets_.right, -contentEdgeInsets_.bottom);
}

void KXLinkButton::setAttributedString(std::optional<platform::AttributedString> text) {
    attributedString_ = std::move(text);
    normalRun_ = {};
    setNeedsDisplay();
}

void KXLinkButton::setHighlightedAttributedString(std::optional<platform::AttributedString> text) {
    highlightedAttributedString_ = std::move(text);
    highlightedRun_ = {};
    setNeedsDisplay();
}

const KXCoreTextGlyphRun*
KXLinkButton::glyphRunOf(const std::optional<platform::AttributedString>& text, TextRun& cache) {
    if (!cache.made) {
        // Set before the layout, so that empty text or a layout without runs is remembered and not
        // tried again on each draw.
        cache.made = true;
        if (text && !text->isEmpty()) {
            cache.layouter = std::make_shared<KXCoreTextLayouter>(*text);
            // The layout uses a fixed open square, not the button's bounds, so resizing the button
            // does not make the cached run stale.
            cache.frame = KXCoreTextLayoutFrame::initWithFrame(
                QRectF(0, 0, KXCoreTextLayoutFrame::kOpenHeight,
                       KXCoreTextLayoutFrame::kOpenHeight),
                *cache.layouter, KXLineMarginScale{1, 1});
            if (cache.frame && !cache.frame->lines().empty()) {
                const auto& runs = cache.frame->lines().front()->glyphRuns();
                if (!runs.empty()) {
                    cache.run = runs.front();
                }
            }
        }
    }
    return cache.run.get();
}

void KXLinkButton::draw(QPainter& painter, const QRectF& rect) {
    platform::Control::draw(painter, rect);
    const bool highlighted = isHighlighted();
    // While highlighted, only the highlighted string is considered; without one no text is drawn.
    if (const KXCoreTextGlyphRun* run =
            highlighted ? glyphRunOf(highlightedAttributedString_, highlightedRun_)
                        : glyphRunOf(attributedString_, normalRun_)) {
        drawTextRun(painter, *run);
    }
    // The translucent grey goes over the text and covers the link's own rectangle, not the
    // enlarged touch area.
    if (highlighted) {
        QPainterPath path;
        path.addRoundedRect(contentRectForBounds(bounds()), kHighlightCornerRadius,
                            kHighlightCornerRadius);
        QColor grey = QColor::fromRgbF(kHighlightGrey, kHighlightGrey, kHighlightGrey);
        grey.setAlphaF(kHighlightAlpha);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, grey);
        painter.restore();
    }
}

void KXLinkButton::drawTextRun(QPainter& painter, const KXCoreTextGlyphRun& run) const {
    const QRectF box = bounds();
    const platform::EdgeInsets insets = contentEdgeInsets();
    const double x0 = box.x() + insets.left;
    double y0 = box.y() + insets.top;
    const double width = box.width() - insets.left - insets.right;
    const double height = box.height() - insets.top - insets.bottom;
    const platform::AttributeMap& attributes = run.attributes();
    const auto find = [&attributes](const QString& key) -> const platform::AttributeValue* {
        const auto found = attributes.find(key);
        return found == attributes.end() ? nullptr : &found->second;
    };

    // y grows downwards, so a superscript moves up and a subscript down: with an ascent of 20 the
    // shifts are -9.4 and 5. Other values leave the run in place.
    double baselineShift = 0;
    if (const auto* superscript = find(platform::TextAttributeName::superscript)) {
        if (superscript->toInteger() == 1) {
            baselineShift = kSuperscriptShift * run.ascent();
        } else if (superscript->toInteger() == -1) {
            baselineShift = kSubscriptShift * run.ascent();
        }
    }
    y0 += baselineShift;

    const auto* foreground = find(platform::TextAttributeName::foregroundColor);
    const QColor lineColor =
        foreground && foreground->color() ? *foreground->color() : QColor(Qt::black);
    const double runHeight = run.ascent() + run.descent();

    painter.save();
    if (const auto* background = find(KXHTMLElement::kBackgroundColorKey);
        background && background->color()) {
        painter.fillRect(QRectF(x0, y0, width, height), *background->color());
    }
    painter.setPen(QPen(lineColor, 1));
    if (const auto* strike = find(KXHTMLElement::kStrikeOutKey); strike && strike->toBool()) {
        // With y0 at 10 and a run height of 16 the line lies at 19.5, so a pen one unit wide fills
        // the row from 19 to 20.
        const double y = std::round(y0 + runHeight / 2 + 1) + 0.5;
        painter.drawLine(QPointF(x0, y), QPointF(x0 + width, y));
    }
    // The presence of the key is enough here, while the strike-out value must also be true.
    if (find(KXHTMLElement::kUnderlineKey)) {
        const double y = std::ceil(y0 + runHeight - run.descent()) + 0.5;
        painter.drawLine(QPointF(x0, y), QPointF(x0 + width, y));
    }
    // The run sits on a baseline above the bottom inset, as far down as its descent allows.
    const double baseline =
        box.y() + box.height() - std::ceil(run.descent() + insets.bottom) + baselineShift;
    // In a box 20 high starting at 0, a descent of 4.2 and a bottom inset of 3 put the baseline at
    // 12, before any superscript or subscript shift.
    run.drawInContext(&painter, QPointF(x0 - run.offset(), baseline));
    painter.restore();
}
