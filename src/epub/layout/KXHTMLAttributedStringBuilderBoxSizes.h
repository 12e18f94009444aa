#pragma once
// The box sizes the styled-text builder settles while it converts, since book pages have a
// fixed size: the body box is the screen less the page insets, percentage widths of blocks
// become points against the nearest ancestor whose width is known (and are copied to the
// block's text block), and every image gets a display size that fits the page or fills the
// screen. Holds the body, div and img/image start-handler steps that size boxes.
//
// Runs on the builder's assembly queue, like every other handler; it keeps no state of its own
// beyond the screen geometry read from the conversion options.

#include "platform/core/EdgeInsets.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class KXHTMLElement;
class KXTextAttachment;

class KXHTMLAttributedStringBuilderBoxSizes {
public:
    // Conversion options read here: the screen size (QSizeF) and the page insets
    // (platform::EdgeInsets, or QMarginsF); both zero when absent.
    static const QString kScreenFrameSizeOption;
    static const QString kScreenContentEdgeSizeOption;

    explicit KXHTMLAttributedStringBuilderBoxSizes(const QVariantMap& options);

    QSizeF screenSize() const { return screenSize_; }
    const platform::EdgeInsets& contentInsets() const { return insets_; }
    // The screen less the page insets.
    QSizeF screenContentSize() const;

    // Whether the element's width, min-width or max-width is a percentage, or (when it needs a
    // text block) its last text block's left or right margin is.
    static bool hasPercentInfo(const KXHTMLElement& element);
    // The nearest ancestor whose width can serve as a base; the body (given the screen's
    // content box when it has no size yet) when the walk reaches it; none without a body.
    std::shared_ptr<KXHTMLElement> nearestParentWithSizeDecided(const KXHTMLElement& element) const;
    // Settles the element's width and its text block against a base; true when an auto or
    // percentage width became points.
    static bool adjustElementSizeWithBaseWidth(KXHTMLElement& element, double baseWidth,
                                               double minWidth);

    // body start: the box is the screen's content box.
    void startBody(KXHTMLElement& body) const;
    // div start, before the table bookkeeping: float nesting, auto and percentage widths.
    void startDiv(KXHTMLElement& div) const;
    // img/image start, everything but writing the object: float nesting, full screen, width,
    // the attachment (made from the element and the options, set on the element) with its
    // fitted display size, block and line-height settings, content made invisible. The caller
    // then writes the image at once.
    void startImage(KXHTMLElement& image) const;

private:
    // Floats inside floats do not float.
    static void unfloatNestedFloat(KXHTMLElement& element);
    // Every ancestor strictly between the element and `until`, from the element's parent up,
    // settled against (base, minimum).
    static void adjustAncestorsBetween(const KXHTMLElement& element, const KXHTMLElement* until,
                                       double baseWidth, double minWidth);

    // Fits the attachment's display size to the column of `decided` and the page height.
    void fitDisplaySize(KXHTMLElement& image, KXTextAttachment& attachment,
                        const KXHTMLElement* decided) const;

    QVariantMap options_;
    QSizeF screenSize_{0, 0};
    platform::EdgeInsets insets_;
};
