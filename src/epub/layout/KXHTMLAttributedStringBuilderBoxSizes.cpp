/*
 * Settles the width and height of the body, divs and images as their elements open. The body takes
 * the screen less its insets; a div or image with a fractional size climbs to the nearest ancestor
 * whose width is already known, turns its fraction into points against it, and settles the
 * undecided ancestors passed on the way. Results go both into the element's own size infos and
 * into the text block it opened, so the two have to be changed together. Images also get their
 * attachment here, whose display size is then scaled to the column and page.
 */
#include "epub/layout/KXHTMLAttributedStringBuilderBoxSizes.h"

#include "epub/layout/KXCoreTextParagraphStyle.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"

#include <QtCore/QMarginsF>

#include <algorithm>
#include <cmath>

// Holds a QSizeF; a missing or invalid one leaves the screen size at its initial value.
const QString KXHTMLAttributedStringBuilderBoxSizes::kScreenFrameSizeOption =
    QStringLiteral("KXScreenFrameSize");
// Holds a platform::EdgeInsets or a QMarginsF.
const QString KXHTMLAttributedStringBuilderBoxSizes::kScreenContentEdgeSizeOption =
    QStringLiteral("KXScreenContentEdgeSize");

namespace {

const QString kBodyTag = QStringLiteral("body");
const QString kFullScreenProperty = QStringLiteral("rx-fullscreen");
// Read only for full-screen pictures, with one of the three values below.
const QString kScaleProperty = QStringLiteral("rx-scale");
const QString kScaleFill = QStringLiteral("fill");
const QString kScaleAspectFit = QStringLiteral("aspectfit");
const QString kScaleAspectFill = QStringLiteral("aspectfill");
const QString kMaxHeightKey = QStringLiteral("max-height");

// Box settling rounds down to whole points, measured in single precision.
double floorPoints(double value) {
    // The cast absorbs tiny errors of double arithmetic: 299.9999999999 becomes 300 as a float and
    // stays 300, where flooring the double would give 299.
    return double(std::floor(float(value)));
}

double roundPoints(double value) {
    return double(std::round(float(value)));
}

bool isBody(const KXHTMLElement& element) {
    return element.tagName() == kBodyTag;
}

// Null when the element has no paragraph style or the style has no blocks. Callers check
// isNeedTextBlock() first, so that they act only for an element that opened a box.
std::shared_ptr<KXTextBlock> lastTextBlock(const KXHTMLElement& element) {
    const auto& style = element.paragraphStyle();
    if (!style || style->textBlocks().isEmpty()) {
        return nullptr;
    }
    return style->textBlocks().last();
}

// The element's own box, when it opened one.
std::shared_ptr<KXTextBlock> ownTextBlock(const KXHTMLElement& element) {
    return element.isNeedTextBlock() ? element.textBlock() : nullptr;
}

// Padding and border of both sides, without margins, which are handled apart. A null block counts
// as 0, so the result of ownTextBlock() can be passed on unchecked.
double horizontalBox(const KXTextBlock* block) {
    if (!block) {
        return 0;
    }
    const platform::EdgeInsets padding = block->padding();
    const platform::EdgeInsets border = block->border();
    return padding.left + padding.right + border.left + border.right;
}

// The width an ancestor offers its content: its own width, less its box unless that width is
// still a fraction.
double contentBaseWidth(const KXHTMLElement& ancestor, bool skipAutoWidth) {
    const KXSizeInfo& width = ancestor.widthInfo();
    double base = width.value();
    // A fraction such as 0.5 cannot have points taken from it. With skipAutoWidth an auto width is
    // also returned as it stands.
    if (!width.isPercent() && !(skipAutoWidth && width.isAuto())) {
        base -= horizontalBox(ownTextBlock(ancestor).get());
    }
    return base;
}

// CSS booleans as books write them: "true", "yes", "1".
bool isTrueValue(const QVariant& value) {
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) {
        return false;
    }
    // Only the first character decides: "Yes" and "1" are true, "no", "0" and "off" are false.
    const QChar first = text.at(0).toLower();
    return first == QLatin1Char('t') || first == QLatin1Char('y') ||
           (first >= QLatin1Char('1') && first <= QLatin1Char('9'));
}

// The leading number of a length such as "200px"; 0 when there is none.
double leadingNumber(const QString& text) {
    qsizetype end = 0;
    const QString trimmed = text.trimmed();
    while (end < trimmed.size() &&
           (trimmed.at(end).isDigit() || trimmed.at(end) == QLatin1Char('.'))) {
        ++end;
    }
    bool ok = false;
    const double value = trimmed.left(end).toDouble(&ok);
    return ok ? value : 0;
}

std::optional<double> maxHeightOf(const KXHTMLElement& image) {
    // The attribute wins over the style. Relative values ("50%", "2em", "2rem") count as no limit,
    // because no base for them is at hand here.
    QString text = image.attributeForKey(kMaxHeightKey);
    if (text.isEmpty()) {
        text = image.styles().value(kMaxHeightKey).toString();
    }
    text = text.trimmed();
    if (text.isEmpty() || text.endsWith(QLatin1Char('%')) || text.endsWith(QLatin1String("em"))) {
        return std::nullopt;
    }
    return leadingNumber(text);
}

} // namespace

KXHTMLAttributedStringBuilderBoxSizes::KXHTMLAttributedStringBuilderBoxSizes(
    const QVariantMap& options)
    : options_(options) {
    const QSizeF screen = options.value(kScreenFrameSizeOption).toSizeF();
    if (screen.isValid()) {
        screenSize_ = screen;
    }
    const QVariant insets = options.value(kScreenContentEdgeSizeOption);
    if (insets.canConvert<platform::EdgeInsets>()) {
        insets_ = insets.value<platform::EdgeInsets>();
    } else if (insets.canConvert<QMarginsF>()) {
        const QMarginsF margins = insets.value<QMarginsF>();
        // EdgeInsets is filled in the order top, left, bottom, right, unlike QMarginsF's own
        // constructor, which starts with left.
        insets_ = {margins.top(), margins.left(), margins.bottom(), margins.right()};
    }
}

QSizeF KXHTMLAttributedStringBuilderBoxSizes::screenContentSize() const {
    return {screenSize_.width() - insets_.left - insets_.right,
            screenSize_.height() - insets_.top - insets_.bottom};
}

// True while a horizontal measure of the element is still a fraction: its width, minimum or
// maximum width, or a side margin of its box. The auto flag makes no difference, so the full-width
// mark startDiv() sets (1.0, percent and auto) counts too.
bool KXHTMLAttributedStringBuilderBoxSizes::hasPercentInfo(const KXHTMLElement& element) {
    if (element.widthInfo().isPercent() ||
        (element.minWidthInfo() && element.minWidthInfo()->isPercent()) ||
        (element.maxWidthInfo() && element.maxWidthInfo()->isPercent())) {
        return true;
    }
    if (!element.isNeedTextBlock()) {
        return false;
    }
    const auto block = lastTextBlock(element);
    return block && (block->margins().at(KXTextBlock::MarginLeft).isPercent() ||
                     block->margins().at(KXTextBlock::MarginRight).isPercent());
}

// Climbs past ancestors whose width is auto or that still hold a fraction, and stops at the body
// whatever its state. The result is null when the element has no such ancestor and no body above
// it, so callers must check.
std::shared_ptr<KXHTMLElement> KXHTMLAttributedStringBuilderBoxSizes::nearestParentWithSizeDecided(
    const KXHTMLElement& element) const {
    std::shared_ptr<KXHTMLElement> ancestor = element.parent();
    while (ancestor && !isBody(*ancestor) &&
           (hasPercentInfo(*ancestor) || ancestor->widthInfo().isAuto())) {
        ancestor = ancestor->parent();
    }
    // A body that still has no size gets the screen's content size here, so the search gives a
    // usable base even if startBody() has not set one.
    if (ancestor && isBody(*ancestor) && ancestor->widthInfo().value() == 0 &&
        ancestor->heightInfo().value() == 0) {
        const QSizeF content = screenContentSize();
        ancestor->widthInfo() = KXSizeInfo::points(content.width());
        ancestor->heightInfo() = KXSizeInfo::points(content.height());
    }
    return ancestor;
}

// Works in three steps that depend on their order: an auto width becomes points, then fractions
// are resolved, then limits and margins are applied to the result. Returns whether the width
// itself was auto or a fraction; resolving only a limit or a margin does not count.
bool KXHTMLAttributedStringBuilderBoxSizes::adjustElementSizeWithBaseWidth(KXHTMLElement& element,
                                                                           double baseWidth,
                                                                           double minWidth) {
    const std::shared_ptr<KXTextBlock> block = ownTextBlock(element);
    KXSizeInfo& width = element.widthInfo();
    bool settled = false;

    if (width.isAuto()) {
        // A float takes minWidth, the width of the content being settled inside it, while a box in
        // the normal flow fills the base width.
        width = KXSizeInfo::points(
            floorPoints(element.floatStyle() != KXHTMLElement::FloatNone ? minWidth : baseWidth));
        if (block) {
            block->setWidthInfo(width);
        }
        settled = true;
    }

    if (hasPercentInfo(element) && !width.isAuto()) {
        const auto resolve = [baseWidth](KXSizeInfo& info) {
            if (info.isPercent()) {
                // The fraction is stored as 0 to 1 for 0 to 100%, so half of a base of 333 is
                // 166.5 and becomes 166. Side margins below use the same base width.
                info = KXSizeInfo::points(floorPoints(info.value() * baseWidth));
                return true;
            }
            return false;
        };
        settled = resolve(width) || settled;
        if (element.minWidthInfo()) {
            resolve(*element.minWidthInfo());
        }
        if (element.maxWidthInfo()) {
            resolve(*element.maxWidthInfo());
        }
        if (block) {
            resolve(block->margin(KXTextBlock::MarginLeft));
            resolve(block->margin(KXTextBlock::MarginRight));
        }
    }

    // Limits are compared in points only; one that is auto is passed over.
    if (!hasPercentInfo(element) && !width.isAuto()) {
        const auto& minInfo = element.minWidthInfo();
        const auto& maxInfo = element.maxWidthInfo();
        if (minInfo && !minInfo->isPercent() && !minInfo->isAuto() &&
            minInfo->value() > width.value()) {
            width.setValue(minInfo->value());
        }
        if (maxInfo && !maxInfo->isPercent() && !maxInfo->isAuto() &&
            maxInfo->value() < width.value()) {
            width.setValue(maxInfo->value());
        }
        if (block) {
            // Margins come off the element's width, then padding and border off the block's. With
            // a width of 300, margins of 10 and padding of 5 on each side, the element keeps 280
            // and the block 270. The margins are taken from the current width on each call, so
            // calling again for a settled element would narrow it further.
            if (block->floatStyle() == KXTextBlock::FloatNone) {
                width.setValue(width.value() - block->pixelValueOfMargin(KXTextBlock::MarginLeft) -
                               block->pixelValueOfMargin(KXTextBlock::MarginRight));
            }
            block->setWidthInfo(KXSizeInfo::points(width.value() - horizontalBox(block.get())));
            block->setMinWidthInfo(minInfo);
            block->setMaxWidthInfo(maxInfo);
        }
    }
    return settled;
}

void KXHTMLAttributedStringBuilderBoxSizes::startBody(KXHTMLElement& body) const {
    const QSizeF content = screenContentSize();
    body.widthInfo() = KXSizeInfo::points(content.width());
    body.heightInfo() = KXSizeInfo::points(content.height());
}

// A float inside another float, at any depth below the body, is laid out as normal flow. This must
// run before the width is chosen, because startDiv() treats floats differently.
void KXHTMLAttributedStringBuilderBoxSizes::unfloatNestedFloat(KXHTMLElement& element) {
    if (element.floatStyle() == KXHTMLElement::FloatNone) {
        return;
    }
    for (auto ancestor = element.parent(); ancestor && !isBody(*ancestor);
         ancestor = ancestor->parent()) {
        if (ancestor->floatStyle() != KXHTMLElement::FloatNone) {
            element.setFloatStyle(KXHTMLElement::FloatNone);
            if (const auto block = element.isNeedTextBlock() ? lastTextBlock(element) : nullptr) {
                block->setFloatStyle(KXTextBlock::FloatNone);
            }
            return;
        }
    }
}

// Settles the ancestors from the parent upward, stopping before `until`, all against the same base
// width. Without this they would stay undecided although a descendant's width already rests on
// them.
void KXHTMLAttributedStringBuilderBoxSizes::adjustAncestorsBetween(const KXHTMLElement& element,
                                                                   const KXHTMLElement* until,
                                                                   double baseWidth,
                                                                   double minWidth) {
    for (auto ancestor = element.parent(); ancestor && ancestor.get() != until;
         ancestor = ancestor->parent()) {
        adjustElementSizeWithBaseWidth(*ancestor, baseWidth, minWidth);
    }
}

void KXHTMLAttributedStringBuilderBoxSizes::startDiv(KXHTMLElement& div) const {
    unfloatNestedFloat(div);

    if (div.widthInfo().isAuto()) {
        const auto block = div.isNeedTextBlock() ? lastTextBlock(div) : nullptr;
        // The auto flag stays, so a full-width div is resolved by the layout, not here.
        if (div.floatStyle() != KXHTMLElement::FloatNone) {
            div.widthInfo() = KXSizeInfo(0, false, true);
            // A float without a width shrinks to its content (a picture, its lines) when it is
            // laid out; a box of no width would stand outside the page's right edge.
            if (block) {
                block->setWidthInfo(div.widthInfo());
            }
        } else {
            // The fraction 1.0 stands for the full width, and the auto flag beside it keeps this
            // div out of the resolving step below.
            div.widthInfo() = KXSizeInfo(1.0, true, true);
            if (block) {
                block->setWidthInfo(div.widthInfo());
            }
        }
    }

    if (hasPercentInfo(div) && !div.widthInfo().isAuto()) {
        const auto decided = nearestParentWithSizeDecided(div);
        if (!decided) {
            return;
        }
        // The parent's padding and border come off first: 50% inside a 300 point parent with 10
        // points of padding on each side is 140, not 150.
        const double base = contentBaseWidth(*decided, false);
        adjustElementSizeWithBaseWidth(div, base, base);
        adjustAncestorsBetween(div, decided.get(), decided->widthInfo().value(),
                               div.widthInfo().value());
    }
}

void KXHTMLAttributedStringBuilderBoxSizes::startImage(KXHTMLElement& image) const {
    unfloatNestedFloat(image);

    // A reference to the live width, not a copy, so fullScreen must be worked out before the
    // branches below overwrite the width and height.
    const KXSizeInfo& declaredWidth = image.widthInfo();
    const bool fullScreen = isTrueValue(image.styles().value(kFullScreenProperty)) ||
                            (declaredWidth.isPercent() && declaredWidth.value() == 1.0 &&
                             image.heightInfo().isPercent() && image.heightInfo().value() == 1.0);

    std::shared_ptr<KXHTMLElement> decided;
    if (fullScreen) {
        image.widthInfo() = KXSizeInfo::points(screenSize_.width());
        image.heightInfo() = KXSizeInfo::points(screenSize_.height());
        image.setIsFullScreen(true);
    } else {
        // An image's height always follows its picture.
        image.heightInfo() = KXSizeInfo(0, false, true);
        // Kept for fitDisplaySize() below even when the image's width is not a fraction. It stays
        // null for full-screen images, which skip that fit.
        decided = nearestParentWithSizeDecided(image);
        if (decided && image.widthInfo().isPercent()) {
            const double base = contentBaseWidth(*decided, false);
            adjustElementSizeWithBaseWidth(image, base, base);
            adjustAncestorsBetween(image, decided.get(), decided->widthInfo().value(),
                                   image.widthInfo().value());
        }
    }

    // Created after the sizes above are written, since it is handed the element. It may be null,
    // and then the scaling is skipped but the paragraph settings below still apply.
    const auto attachment = KXTextAttachment::textAttachmentWithElement(image, options_);
    image.setTextAttachment(attachment);
    if (attachment) {
        attachment->setIsFullScreen(fullScreen);
        attachment->setIsCentredOnPage(
            isTrueValue(image.styles().value(KXTextAttachment::kCentredOnPageProperty)));
        if (fullScreen) {
            const QString scale = image.styles().value(kScaleProperty).toString().trimmed();
            // Stays the choice when the property is missing or unknown; the comparison is
            // case-sensitive.
            qint32 mode = KXTextAttachment::AspectFit;
            if (scale == kScaleFill) {
                mode = KXTextAttachment::ScaleToFill;
            } else if (scale == kScaleAspectFill) {
                mode = KXTextAttachment::AspectFill;
            } else if (scale == kScaleAspectFit) {
                mode = KXTextAttachment::AspectFit;
            }
            attachment->setFullscreenContentMode(mode);
        } else {
            fitDisplaySize(image, *attachment, decided.get());
        }
    }

    KXSizeInfo& width = image.widthInfo();
    width.setIsAuto(false);

    const auto& style = image.paragraphStyle();
    if (image.floatStyle() != KXHTMLElement::FloatNone) {
        image.setDisplayStyle(KXHTMLElement::DisplayBlock);
        if (style && style->alignment() != platform::ParagraphAlignment::Natural) {
            style->setAlignment(platform::ParagraphAlignment::Natural);
        }
        // The float's box stands at the side of the text; the paragraph's first-line indent
        // belongs to the text beside it, not to the picture.
        if (style) {
            style->setFirstLineHeadIndent(0);
            style->setHeadIndent(0);
        }
    }
    image.setTagContentInvisible(true);
    if (style) {
        // Line-height settings meant for text are cleared, so that they do not govern a line that
        // holds a picture.
        style->setLineHeightMultiple(1.0);
        style->setMinimumLineHeight(0);
        style->setMaximumLineHeight(0);
    }
}

// Works out a width and a height limit, then scales the display size by the tightest one, keeping
// its proportions. With a 300 by 400 content area, a 600 by 300 picture without a width gets
// factors 0.5 and 1.33 and ends as 300 by 150. A head indent of 20 lowers the limit to 280 and
// gives 280 by 140.
void KXHTMLAttributedStringBuilderBoxSizes::fitDisplaySize(KXHTMLElement& image,
                                                           KXTextAttachment& attachment,
                                                           const KXHTMLElement* decided) const {
    const QSizeF content = screenContentSize();
    const double columnWidth = decided ? contentBaseWidth(*decided, true) : content.width();

    double limitWidth = std::min(columnWidth, content.width());
    // Inside a list item or a definition the picture stands at the item's text edge.
    if (const auto& style = image.paragraphStyle();
        style && image.floatStyle() == KXHTMLElement::FloatNone) {
        // A negative indent must not widen the limit. Floats are left out because startImage()
        // sets their indents to 0, though only after this call.
        limitWidth -= std::max(0.0, style->headIndent());
    }
    if (const auto block = ownTextBlock(image)) {
        limitWidth -= horizontalBox(block.get());
        const KXSizeInfo& left = block->margins().at(KXTextBlock::MarginLeft);
        const KXSizeInfo& right = block->margins().at(KXTextBlock::MarginRight);
        const double margins = block->pixelValueOfMargin(KXTextBlock::MarginLeft) +
                               block->pixelValueOfMargin(KXTextBlock::MarginRight);
        // Margins may still be fractions here, since startImage() resolves them only for an image
        // with a fractional width. A negative sum is ignored, so it cannot widen the limit.
        if (!left.isPercent() && !right.isPercent() && margins > 0) {
            limitWidth -= margins;
        }
    }

    double limitHeight = screenSize_.height() - insets_.top - insets_.bottom;
    if (const auto parent = image.parent()) {
        if (const auto parentBlock = parent->textBlock()) {
            limitHeight -= parentBlock->padding().top + parentBlock->padding().bottom;
        }
    }
    if (const auto maxHeight = maxHeightOf(image)) {
        limitHeight = std::min(limitHeight, *maxHeight);
    }

    KXSizeInfo& width = image.widthInfo();
    // A width of 0 means none was given, so the image may use the whole limit; a smaller declared
    // width is kept.
    if (width.value() < columnWidth) {
        width.setValue(width.value() > 0 ? std::min(limitWidth, width.value()) : limitWidth);
    }
    const QSizeF display = attachment.displaySize();
    // A width larger than the picture's display size is brought down to it, so a 100 point picture
    // in a 300 point column is not stretched.
    if (display.width() < width.value()) {
        width.setValue(display.width());
    }

    const bool widerThanImage = display.width() > width.value() && width.value() != 0;
    const bool tallerThanPage = limitHeight != 0 && display.height() > limitHeight;
    const bool widerThanColumn = limitWidth != 0 && display.width() > limitWidth;
    // A picture within its limits keeps its size. The checks for 0 also protect the divisions
    // below.
    if (!(widerThanImage || tallerThanPage || widerThanColumn) || display.width() <= 0 ||
        display.height() <= 0) {
        return;
    }
    // The image's own width limits the fit as well as the column, so a percentage width is
    // kept; a limit of 0 means the page gave none.
    double factor = -1;
    // Keeps the smallest factor, so every positive limit is respected; -1 marks that none has been
    // seen yet.
    const auto consider = [&factor](double limit, double extent) {
        if (limit > 0) {
            const double f = limit / extent;
            factor = factor < 0 ? f : std::min(factor, f);
        }
    };
    consider(limitWidth, display.width());
    consider(width.value(), display.width());
    consider(limitHeight, display.height());
    if (factor < 0) {
        return;
    }
    // Both sides use one factor and are rounded separately: 640 by 427 at a limit of 300 has
    // factor 0.46875 and becomes 300 by 200.
    attachment.setDisplaySize(
        {roundPoints(display.width() * factor), roundPoints(display.height() * factor)});
}
