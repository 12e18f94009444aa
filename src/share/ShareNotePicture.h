#pragma once
// The picture a shared reading note is sent as: under the header artwork the reader's own text
// (when there is one) on the page's grey, the quoted passage as drawn by the layout engine, a
// white block with the book's cover, title and author (when the book has a title), and the
// footer artwork. Measured once when made; image() draws it at twice the point size. Main
// thread.

#include "platform/views/Image.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <memory>

namespace platform {
class Label;
}

class ShareNotePicture {
public:
    static constexpr qreal kWidth = 320;
    static constexpr qreal kMargin = 30;
    // A PDF note's picture is this much wider than its passage.
    static constexpr qreal kPdfExtraWidth = 30;
    static constexpr qreal kTopHeight = 50;
    static constexpr qreal kBottomHeight = 130;
    static constexpr qreal kOwnTextGap = 15;
    static constexpr qreal kBookPadding = 15;
    static constexpr qreal kCoverGap = 10;
    static constexpr qreal kCoverMaxWidth = 60;
    static constexpr qreal kCoverHeight = 80;
    static constexpr qreal kAuthorGap = 5;
    static constexpr qreal kBookFontSize = 12;
    static constexpr qreal kOwnTextFontSize = 16;
    static constexpr int kOwnTextMaxLines = 1000;
    static constexpr qreal kRuleWidth = 0.5;
    static constexpr qreal kScale = 2;
    static constexpr char kOwnTextFontFamily[] = "HelveticaNeue";
    // The header over the reader's own text, and the one straight over the passage.
    static constexpr char kTopOverTextImage[] = "Share_Top_B95";
    static constexpr char kTopOverPassageImage[] = "Share_Top_B100";
    static constexpr char kBottomImage[] = "Share_Bottom";

    struct Content {
        // The quoted passage as drawn.
        platform::Image digest;
        QString ownText;
        QString title;
        QString author;
        // Null without a cover.
        platform::Image cover;
        // A note of a PDF page: the picture is as wide as the passage plus 30.
        bool pdfNote = false;
    };

    // Where each part goes, in points.
    struct Layout {
        QSizeF canvas;
        // Empty without own text.
        QRectF ownTextRect;
        QPointF digestOrigin;
        QString topImage;
        // The book block: only for a book with a title.
        bool hasBookBlock = false;
        qreal ruleY = 0;
        QRectF whiteRect;
        // Empty without a cover.
        QRectF coverRect;
        QRectF titleRect;
        // Empty without an author.
        QRectF authorRect;
        QPointF bottomOrigin;
    };

    explicit ShareNotePicture(Content content);
    ~ShareNotePicture();
    ShareNotePicture(const ShareNotePicture&) = delete;
    ShareNotePicture& operator=(const ShareNotePicture&) = delete;

    const Layout& layout() const { return layout_; }
    platform::Image image() const;

private:
    Content content_;
    Layout layout_;
    std::unique_ptr<platform::Label> ownText_;
    std::unique_ptr<platform::Label> title_;
    std::unique_ptr<platform::Label> author_;
};
