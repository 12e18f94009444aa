// The picture a note is shared as: the header chosen by the own text, where the own text, the
// passage, the cover, the title and the author go, the cover's size, the width of a PDF note,
// the footer drawn whole, and the passage view's top inset as the job draws it.

#include "tests/share/notes/ShareNoteKitSupport.h"

#include "src/share/ShareNotePicture.h"

#include <gtest/gtest.h>

namespace sharenotepicturetest {

using sharenotekitsupport::NoteScreen;
using sharenotekitsupport::ShareNoteKitTest;

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The passage picture is white and the page grey, so a pixel of this blue can come from the cover
// alone.
const QColor kCoverColor(30, 90, 160);

// Sizes are in points at scale 2, so a picture 320 points wide holds 640 pixels across.
platform::Image picture(const QSizeF& size, const QColor& color = Qt::white) {
    return platform::Image::filled(color, size, 2);
}

// The passage picture is a fixed 320 by 120. The canvas width of 320 and the 120 added below
// digestOrigin in the placement test both rest on it, so a change here has to be made there too.
ShareNotePicture::Content content(const QString& own, const QSizeF& cover,
                                  const QString& title = utf8("边城"),
                                  const QString& author = utf8("沈从文")) {
    ShareNotePicture::Content c;
    c.digest = picture(QSizeF(320, 120));
    c.ownText = own;
    c.title = title;
    c.author = author;
    // A default QSizeF is invalid (-1 by -1), which is how a case asks for no cover. The cover
    // image then stays default-constructed.
    if (cover.isValid() && !cover.isEmpty()) {
        c.cover = picture(cover, kCoverColor);
    }
    return c;
}

} // namespace

TEST(ShareNotePicture, PartsArePlacedByWhatTheNoteHas) {
    struct Case {
        const char* name;
        ShareNotePicture::Content content;
        const char* top;
        QSizeF cover; // empty: none drawn
        qreal titleX;
        bool bookBlock;
    };
    // A cover is drawn 80 tall: 40 by 60 becomes 40 by 80, and 120 by 160 becomes 60 by 80. The
    // title starts 10 to the right of it, at 30 + 40 + 10 = 80 or 30 + 60 + 10 = 100, and at the
    // left margin of 30 when there is no cover. An empty title drops the whole block, even though
    // a cover was given.
    const Case cases[] = {
        {"own text, cover 40 wide", content(utf8("心得"), QSizeF(40, 60)), "Share_Top_B95",
         QSizeF(40, 80), 80, true},
        {"no own text, cover 120 wide", content(QString(), QSizeF(120, 160)), "Share_Top_B100",
         QSizeF(60, 80), 100, true},
        {"no cover", content(QString(), QSizeF()), "Share_Top_B100", QSizeF(), 30, true},
        {"no title: no book block", content(utf8("心得"), QSizeF(40, 60), QString()),
         "Share_Top_B95", QSizeF(), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShareNotePicture note(c.content);
        const ShareNotePicture::Layout& layout = note.layout();
        EXPECT_EQ(layout.topImage, QLatin1String(c.top));
        EXPECT_EQ(layout.canvas.width(), 320);
        const bool hasText = !c.content.ownText.isEmpty();
        if (hasText) {
            EXPECT_EQ(layout.ownTextRect.topLeft(), QPointF(30, 50));
            EXPECT_EQ(layout.ownTextRect.width(), 260);
            EXPECT_GT(layout.ownTextRect.height(), 0);
            // The own text starts at 50 and the passage 15 under its end, so the origin is 50 +
            // height + 15. The height depends on the font, which is why it is read from the layout
            // and not written as a number.
            EXPECT_EQ(layout.digestOrigin, QPointF(0, layout.ownTextRect.height() + 65));
        } else {
            EXPECT_TRUE(layout.ownTextRect.isEmpty());
            EXPECT_EQ(layout.digestOrigin, QPointF(0, 50));
        }
        EXPECT_EQ(layout.hasBookBlock, c.bookBlock);
        // The footer closes the picture, drawn whole.
        EXPECT_EQ(layout.bottomOrigin.y(), layout.canvas.height() - 130);
        if (!c.bookBlock) {
            // Without a book block the footer follows straight after the 120 of the passage
            // picture.
            EXPECT_EQ(layout.bottomOrigin.y(), layout.digestOrigin.y() + 120);
            continue;
        }
        // Without own text this is 50 + 120 = 170, with the rule at 170 and the white from 170.5.
        const qreal blockTop = layout.digestOrigin.y() + 120;
        EXPECT_EQ(layout.ruleY, blockTop);
        // The white starts half a point under the rule but keeps the full height, so it reaches
        // half a point past the footer's top.
        EXPECT_EQ(layout.whiteRect,
                  QRectF(0, blockTop + 0.5, 320, layout.bottomOrigin.y() - blockTop));
        if (c.cover.isEmpty()) {
            EXPECT_TRUE(layout.coverRect.isEmpty());
        } else {
            EXPECT_EQ(layout.coverRect, QRectF(QPointF(30, blockTop + 15), c.cover));
        }
        EXPECT_EQ(layout.titleRect.topLeft(), QPointF(c.titleX, blockTop + 15));
        EXPECT_EQ(layout.authorRect.topLeft(),
                  QPointF(c.titleX, blockTop + 15 + layout.titleRect.height() + 5));
        // The block is as tall as its texts, at least the cover's 80, with 15 above and below.
        const qreal texts = layout.titleRect.height() + 5 + layout.authorRect.height();
        // With texts 50 tall, the block is 80 beside a cover and 50 without one.
        const qreal block = c.cover.isEmpty() ? texts : std::max<qreal>(texts, 80);
        EXPECT_EQ(layout.bottomOrigin.y(), blockTop + 15 + block + 15);
    }
}

// The width follows the passage picture here, 500 + 30 = 530, where the other notes in these tests
// are 320 wide. The title stays at 30 because there is no cover.
TEST(ShareNotePicture, APdfNoteIsAsWideAsItsPassagePlusThirty) {
    ShareNotePicture::Content c = content(QString(), QSizeF());
    c.digest = picture(QSizeF(500, 300));
    c.pdfNote = true;
    const ShareNotePicture note(c);
    EXPECT_EQ(note.layout().canvas.width(), 530);
    EXPECT_EQ(note.layout().titleRect.left(), 30);
}

TEST(ShareNotePicture, TheImageShowsTheCoverAtTwiceThePointSize) {
    const ShareNotePicture note(content(utf8("心得"), QSizeF(40, 60)));
    const platform::Image image = note.image();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.scale(), 2);
    // The image reports its size in points like the layout, while qimage() is addressed in pixels.
    // Layout positions therefore have to be doubled before a pixel is read.
    EXPECT_EQ(image.size(), note.layout().canvas);
    // The middle of the cover keeps clear of its edges, where scaling could blend colours. Across,
    // that is 30 + 40 / 2 = 50 points, or pixel 100.
    const QPointF cover = note.layout().coverRect.center() * 2;
    EXPECT_EQ(image.qimage().pixelColor(cover.toPoint()).rgb(), kCoverColor.rgb());
    // Beside the passage, below the header, the own text's page is grey.
    EXPECT_EQ(
        image.qimage().pixelColor(QPoint(4, int(note.layout().ownTextRect.top() * 2) + 2)).rgb(),
        QColor(240, 240, 240).rgb());
}

TEST_F(ShareNoteKitTest, ThePassageViewSitsCloserUnderTheHeaderWithoutOwnText) {
    const QString passage = utf8("山的那边是海，海的那边是山。");
    // Index 0 holds the height with own text, index 1 the height of the passage alone.
    qreal heights[2] = {0, 0};
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "own text" : "passage alone");
        const auto note = savedNote(own ? utf8("心得") : QString(), passage, 12);
        NoteScreen screen;
        const auto kit = makeKit(note, storeBook(QSizeF(120, 160)),
                                 ShareNoteKit::kChannelAfterMadePublic, screen);
        kit->share();
        // The passage picture is read after the share has come through, since the job draws it on
        // the way there.
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen.shared == 1; }, 10000));
        EXPECT_EQ(kit->digestView(), nullptr);
        ASSERT_FALSE(kit->digestImg().isNull());
        EXPECT_EQ(kit->digestImg().size().width(), 320);
        heights[own ? 0 : 1] = kit->digestImg().size().height();
        // The content the kit ended up with is laid out again, so the cover and header checked are
        // those of the real job. The stored cover of 120 by 160 gives 60 by 80.
        const ShareNotePicture drawn(kit->pictureContent());
        EXPECT_EQ(drawn.layout().coverRect.size(), QSizeF(60, 80));
        EXPECT_EQ(drawn.layout().topImage, QLatin1String(own ? "Share_Top_B95" : "Share_Top_B100"));
    }
    // Top insets of 15 and 3.
    EXPECT_EQ(heights[0] - heights[1], 12);
}

} // namespace sharenotepicturetest
