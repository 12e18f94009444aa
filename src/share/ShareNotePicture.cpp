/*
 * Lays out and paints a shared note as one image. The constructor does the measuring: it makes the
 * labels, adds up the heights of the parts, fixes the canvas size and then places the parts from
 * top to bottom, leaving the results in layout_ and in the labels' frames. image() measures
 * nothing and paints from those, so it can be called again and matches what layout() reports.
 * Optional parts without content keep default layout values and null labels, which the painting
 * tests for.
 */
#include "src/share/ShareNotePicture.h"

#include "src/ui/ImageCanvas.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Label.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace {

const QColor kPageColor(240, 240, 240);
const QColor kRuleColor(191, 191, 191);
const QColor kTitleColor(51, 51, 51);
const QColor kAuthorColor(165, 165, 165);
// The line spacing of the own text, as a share of the timeline's font size.
constexpr qreal kOwnTextSpacingRate = 0.5;

std::unique_ptr<platform::Label> wrappedLabel(const QString& text, const QFont& font,
                                              const QColor& color, int lines) {
    auto label = std::make_unique<platform::Label>();
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    label->setNumberOfLines(lines);
    label->setLineBreakMode(platform::LineBreakMode::WordWrap);
    label->setText(text);
    return label;
}

// The label's text measured in `width`, unlimited in height, and the label put at `origin` in
// that size.
QRectF placeLabel(platform::Label& label, const QPointF& origin, qreal width) {
    const QRectF frame(origin, QSizeF(width, label.sizeThatFits(QSizeF(width, 0)).height()));
    label.setFrame(frame);
    return frame;
}

// The painter's origin is moved to the label's corner, so label frames can stay in canvas
// coordinates. Save and restore keep the shifts of several labels from adding up.
void drawLabel(QPainter& painter, platform::Label& label) {
    painter.save();
    painter.translate(label.frame().topLeft());
    label.render(painter);
    painter.restore();
}

} // namespace

ShareNotePicture::ShareNotePicture(Content content)
    : content_(std::move(content)) {
    const QSizeF digest = content_.digest.isNull() ? QSizeF() : content_.digest.size();
    const qreal width = content_.pdfNote ? digest.width() + kPdfExtraWidth : kWidth;
    const qreal textWidth = width - 2 * kMargin;
    const bool hasText = !content_.ownText.isEmpty();
    // The title alone switches the block on: an author or a cover without a title is not shown.
    layout_.hasBookBlock = !content_.title.isEmpty();
    layout_.topImage = QString::fromLatin1(hasText ? kTopOverTextImage : kTopOverPassageImage);

    // The book block is measured first: its height joins the content's.
    qreal contentHeight = digest.height();
    qreal coverWidth = 0;
    qreal bookHeight = 0;
    if (layout_.hasBookBlock) {
        // A cover wider than 60 is held to 60, a narrower one keeps its width. With a cover 45
        // wide in a picture 320 wide the book text gets 320 - 60 - (45 + 10) = 205; without a
        // cover it gets the full 260.
        coverWidth = content_.cover.isNull()
                         ? 0
                         : std::min<qreal>(content_.cover.size().width(), kCoverMaxWidth);
        const qreal bookTextWidth =
            content_.cover.isNull() ? textWidth : textWidth - (coverWidth + kCoverGap);
        title_ =
            wrappedLabel(content_.title, platform::boldSystemFont(kBookFontSize), kTitleColor, 0);
        // Only the height is wanted here. The origin is provisional, since the top of the block
        // depends on the own text, which is measured later; the labels keep this size when they
        // are moved to their final place.
        bookHeight = placeLabel(*title_, QPointF(), bookTextWidth).height();
        if (!content_.author.isEmpty()) {
            author_ =
                wrappedLabel(content_.author, platform::systemFont(kBookFontSize), kAuthorColor, 0);
            bookHeight += placeLabel(*author_, QPointF(), bookTextWidth).height() + kAuthorGap;
        }
        if (!content_.cover.isNull()) {
            // The cover sets the least height. A title and an author of 15 each make 15 + 15 + 5 =
            // 35, which is raised to 80, and the block then adds 15 + 80 + 15 = 110 to the
            // content.
            bookHeight = std::max(bookHeight, kCoverHeight);
        }
        contentHeight += kBookPadding + bookHeight + kBookPadding;
    }
    qreal ownTextHeight = 0;
    if (hasText) {
        platform::StyledText styled(content_.ownText);
        styled.lineSpacing = QEBConstants::timelineFontSize() * kOwnTextSpacingRate;
        ownText_ =
            wrappedLabel(QString(),
                         platform::fontWithSize(QFont(QString::fromLatin1(kOwnTextFontFamily)),
                                                kOwnTextFontSize),
                         kTitleColor, kOwnTextMaxLines);
        // The label was made with an empty text; the styled one must go in before placeLabel() so
        // that its line spacing counts in the measured height.
        ownText_->setAttributedText(styled);
        layout_.ownTextRect = placeLabel(*ownText_, QPointF(kMargin, kTopHeight), textWidth);
        ownTextHeight = layout_.ownTextRect.height();
        contentHeight += ownTextHeight;
    }

    // The own text sits 15 points above the passage; the canvas grows by as much so that the
    // footer is drawn whole.
    const qreal textGap = hasText ? kOwnTextGap : 0;
    // With a passage 200 high, an own text of 40 and no book block, the content is 240 and the
    // canvas 240 + 50 + 130 + 15 = 435. The passage starts at 40 + 50 + 15 = 105 and ends at 305,
    // just where the footer begins (435 - 130).
    layout_.canvas = QSizeF(width, contentHeight + kTopHeight + kBottomHeight + textGap);
    const qreal bottomLine = layout_.canvas.height();
    qreal y = hasText ? ownTextHeight + kTopHeight + kOwnTextGap : kTopHeight;
    layout_.digestOrigin = QPointF(0, y);
    if (layout_.hasBookBlock) {
        y += digest.height();
        layout_.ruleY = y;
        layout_.whiteRect = QRectF(0, y + kRuleWidth, kWidth, bottomLine - kBottomHeight - y);
        if (!content_.cover.isNull()) {
            layout_.coverRect = QRectF(kMargin, y + kBookPadding, coverWidth, kCoverHeight);
        }
        const qreal textX = content_.cover.isNull() ? kMargin : kMargin + coverWidth + kCoverGap;
        layout_.titleRect = QRectF(QPointF(textX, y + kBookPadding), title_->frame().size());
        // drawLabel() goes by the label's own frame, not by titleRect, so the two must be set
        // together.
        title_->setFrame(layout_.titleRect);
        if (author_) {
            layout_.authorRect =
                QRectF(QPointF(textX, y + kBookPadding + layout_.titleRect.height() + kAuthorGap),
                       author_->frame().size());
            author_->setFrame(layout_.authorRect);
        }
    }
    layout_.bottomOrigin = QPointF(0, bottomLine - kBottomHeight);
}

// Defined here because the header only declares Label, and unique_ptr needs the complete type to
// delete it.
ShareNotePicture::~ShareNotePicture() = default;

platform::Image ShareNotePicture::image() const {
    ImageCanvas canvas(layout_.canvas, kScale);
    if (!canvas.isValid()) {
        return platform::Image();
    }
    QPainter& painter = canvas.painter();
    painter.fillRect(QRectF(QPointF(), layout_.canvas), kPageColor);
    if (ownText_) {
        drawLabel(painter, *ownText_);
    }
    content_.digest.drawAtPoint(painter, layout_.digestOrigin);
    // Painted after the own text and the passage, so the header artwork lies on top wherever they
    // overlap. The footer comes last for the same reason.
    platform::Image::named(layout_.topImage).drawAtPoint(painter, QPointF());
    if (layout_.hasBookBlock) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(kRuleColor, kRuleWidth));
        // At a scale of 2 the rule of 0.5 points is one pixel high. Its centre lies a quarter
        // point below ruleY, so it covers ruleY to ruleY + 0.5, where the white block begins;
        // antialiasing is off to keep it from blurring into the next row.
        painter.drawLine(QPointF(0, layout_.ruleY + kRuleWidth / 2),
                         QPointF(layout_.canvas.width(), layout_.ruleY + kRuleWidth / 2));
        painter.restore();
        painter.fillRect(layout_.whiteRect, Qt::white);
        if (!layout_.coverRect.isEmpty()) {
            content_.cover.draw(painter, layout_.coverRect);
        }
        drawLabel(painter, *title_);
        if (author_) {
            drawLabel(painter, *author_);
        }
    }
    platform::Image::named(QString::fromLatin1(kBottomImage))
        .drawAtPoint(painter, layout_.bottomOrigin);
    return canvas.image();
}
