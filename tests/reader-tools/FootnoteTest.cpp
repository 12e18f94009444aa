// The footnote popup laid out by the book's layout engine: its sizes per device, the height
// that follows the text up to the greatest one, the reader's settings in the conversion, and a
// new note in a popup already shown in its popover.

#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "platform/components/PopoverPresenter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/text/AttributedString.h"
#include "platform/views/PopoverPresentationController.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Window.h"
#include "reader-tools/FootnoteDetailVC.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace footnotetest {

namespace {

using platform::DeviceProfile;
using platform::EdgeInsets;

// A note of `paragraphs` short paragraphs.
QString noteOf(int paragraphs) {
    // Counting starts at 1, so "Note 40" occurs only in a note of at least 40 paragraphs, which
    // the popover test uses to tell its two notes apart. Zero paragraphs give an empty string.
    QString markup;
    for (int i = 1; i <= paragraphs; ++i) {
        markup += QStringLiteral("<p>Note %1: see the letter of March.</p>").arg(i);
    }
    return markup;
}

// A popup made as the reading screen makes it, its view loaded.
std::unique_ptr<FootnoteDetailVC> popupWith(const QString& markup, const QUrl& fileURL = {}) {
    auto popup = std::make_unique<FootnoteDetailVC>(markup, fileURL, nullptr);
    // Called for its effect: the constructor alone does not load the view, and asking for the size
    // does, which also lays out the text.
    popup->caculateContentSize();
    return popup;
}

// Before layout the popup claims a height of two thirds of its width, 280 giving about 186.7, and
// no extra margin. The margin of 20 appears only once the text has been measured.
TEST(FootnoteTest, SizesFollowTheDevice) {
    struct Case {
        const char* device;
        double width;
        double heightBeforeLayout;
        double maxHeight;
        double trimWidth;
        double trimHeight;
        EdgeInsets insets;
    };
    const Case cases[] = {
        {"phone-small", 280, 280.0 * 2 / 3, 200, 0, 0, EdgeInsets(3, 0, 0, 0)},
        {"phone", 335, 335.0 * 2 / 3, 234, 0, 0, EdgeInsets(3, 0, 0, 0)},
        {"tablet", 350, 350.0 * 2 / 3, 234, 13, 5, EdgeInsets(11, 0, 8, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // The sizes are static functions that follow the current device, so it has to be set
        // before a popup is made.
        ASSERT_TRUE(DeviceProfile::setCurrent(QString::fromLatin1(c.device)));
        EXPECT_EQ(FootnoteDetailVC::popupWidth(), c.width);
        EXPECT_EQ(FootnoteDetailVC::maxPopupHeight(), c.maxHeight);
        EXPECT_EQ(FootnoteDetailVC::pageTrimWidth(), c.trimWidth);
        EXPECT_EQ(FootnoteDetailVC::pageTrimHeight(), c.trimHeight);
        const FootnoteDetailVC popup(noteOf(1), QUrl(), nullptr);
        EXPECT_FALSE(popup.isViewLoaded());
        EXPECT_DOUBLE_EQ(popup.preferredContentSize().width(), c.width);
        EXPECT_NEAR(popup.preferredContentSize().height(), c.heightBeforeLayout, 1e-9);
        const auto loaded = popupWith(noteOf(1));
        EXPECT_EQ(loaded->attriContentView()->edgeInsets(), c.insets);
        // On the tablet the trim is taken from both sides: 350 - 2 * 13 = 324 wide and 234 - 2 * 5
        // = 224 high, starting at (13, 5). On the phones it is 0 and the scroll view fills the
        // popup.
        EXPECT_EQ(loaded->scrollView()->frame().topLeft(), QPointF(c.trimWidth, c.trimHeight));
        EXPECT_EQ(loaded->scrollView()->frame().width(), c.width - 2 * c.trimWidth);
        EXPECT_EQ(loaded->attriContentView()->frame().width(), c.width - 2 * c.trimWidth)
            << "the text sits the trim in from both sides";
        EXPECT_EQ(loaded->scrollView()->frame().height(), c.maxHeight - 2 * c.trimHeight);
    }
}

TEST(FootnoteTest, ThePopupIsAsHighAsItsTextUpToTheGreatestHeight) {
    struct Case {
        const char* device;
        int paragraphs;
    };
    const Case cases[] = {
        {"phone-small", 1}, {"phone-small", 3}, {"phone-small", 40}, {"tablet", 1}, {"tablet", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << ", " << c.paragraphs << " paragraphs");
        ASSERT_TRUE(DeviceProfile::setCurrent(QString::fromLatin1(c.device)));
        const auto popup = popupWith(noteOf(c.paragraphs));
        const double width = FootnoteDetailVC::popupWidth();
        const double trimHeight = FootnoteDetailVC::pageTrimHeight();
        const double maxHeight = FootnoteDetailVC::maxPopupHeight();
        const double text = popup->attriContentView()->frame().height();
        // Guards the comparisons below, which would also hold for a note that was not laid out at
        // all.
        ASSERT_GT(text, 10) << "the note is laid out";
        EXPECT_EQ(popup->scrollView()->contentSize(), popup->attriContentView()->frame().size());
        // The height is the text plus the trim above and below, but at most the greatest height.
        // Forty paragraphs on the tablet stop at 234, which makes the preferred size 370 by 254
        // with the margin of 20.
        const double height = std::min(text + 2 * trimHeight, maxHeight);
        EXPECT_EQ(popup->view()->frame().size(), QSizeF(width, height));
        EXPECT_EQ(popup->preferredContentSize(), QSizeF(width + 20, height + 20));
        // Asking again must give the same size, so the 20 is added to the measured size and not to
        // the previous result.
        EXPECT_EQ(popup->caculateContentSize(), QSizeF(width + 20, height + 20));
        if (c.paragraphs == 40) {
            EXPECT_EQ(height, maxHeight) << "a long note scrolls";
            EXPECT_GT(popup->scrollView()->contentSize().height(),
                      popup->scrollView()->frame().height());
        } else {
            EXPECT_LT(height, maxHeight);
        }
    }
}

// Repeats the rule with plain numbers, so that a wrong value in the static size functions cannot
// cancel itself out: 280 + 20 = 300 wide and, for a long note, 200 + 20 = 220 high. The trim is 0
// on this device.
TEST(FootnoteTest, OnASmallPhoneTheSizesAreThoseOfTheTextOrTheGreatest) {
    ASSERT_TRUE(DeviceProfile::setCurrent(QStringLiteral("phone-small")));
    const auto shortNote = popupWith(noteOf(2));
    const double text = shortNote->attriContentView()->frame().height();
    EXPECT_EQ(shortNote->preferredContentSize(), QSizeF(300, text + 20));
    const auto longNote = popupWith(noteOf(40));
    EXPECT_EQ(longNote->view()->frame().height(), 200);
    EXPECT_EQ(longNote->preferredContentSize(), QSizeF(300, 220));
}

TEST(FootnoteTest, TheMarkupIsWrappedInTheFootnoteClass) {
    struct Case {
        QString markup;
        QString html;
    };
    // The last case holds a percent sign, which must come through unchanged, so the markup may not
    // be treated as a format pattern. Empty markup still gets its wrapper.
    const Case cases[] = {
        {QStringLiteral("<p>See p. 12.</p>"),
         QStringLiteral("<div class='rxfootnote'><p>See p. 12.</p></div>")},
        {QString(), QStringLiteral("<div class='rxfootnote'></div>")},
        {QStringLiteral("100%@home"), QStringLiteral("<div class='rxfootnote'>100%@home</div>")},
    };
    for (const Case& c : cases) {
        FootnoteDetailVC popup(QStringLiteral("first"), QUrl(), nullptr);
        popup.setHtml(c.markup);
        EXPECT_EQ(popup.html(), c.html);
        EXPECT_FALSE(popup.isViewLoaded()) << "a new note before the view waits for it";
    }
}

// A note without text must still give an attributed string, empty but not null, and a popup of
// normal width that is merely low.
TEST(FootnoteTest, MarkupOfNothingGivesAnEmptyPopup) {
    ASSERT_TRUE(DeviceProfile::setCurrent(QStringLiteral("phone-small")));
    for (const QString& markup : {QString(), QStringLiteral("<span></span>")}) {
        const auto popup = popupWith(markup);
        const platform::AttributedString* text = popup->attriContentView()->attributedString();
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->string().trimmed().isEmpty());
        const double height = popup->view()->frame().height();
        EXPECT_LT(height, 30);
        EXPECT_EQ(popup->preferredContentSize(), QSizeF(300, height + 20));
    }
}

TEST(FootnoteTest, TheReadersSizeAndSpacingApply) {
    ASSERT_TRUE(DeviceProfile::setCurrent(QStringLiteral("phone-small")));
    ReaderManager& reader = ReaderManager::sharedManager();
    // The manager is shared and keeps its settings, so all three are set here and the first
    // measurement does not depend on what ran before.
    reader.setFontSizeType(0);
    reader.setLineHeightLv(0);
    reader.setParaMarginLv(0);
    const double small = popupWith(noteOf(3))->attriContentView()->frame().height();
    reader.setFontSizeType(5);
    // A new popup is made for each measurement, so its text is converted under the settings just
    // chosen.
    const double large = popupWith(noteOf(3))->attriContentView()->frame().height();
    EXPECT_GT(large, small * 1.3) << "the text scale enlarges the note";
    reader.setLineHeightLv(2);
    reader.setParaMarginLv(-2);
    const auto spaced = popupWith(noteOf(3));
    const KXLineMarginScale scale = spaced->attriContentView()->mScale();
    // Level 2 stands for 1.4 times the line height and level -2 for 0.6 times the paragraph
    // margin.
    EXPECT_EQ(scale.lineHeightScale, 1.4);
    EXPECT_EQ(scale.paraMarginScale, 0.6);
}

TEST(FootnoteTest, TheTextIsDrawnInDarkGrey) {
    ASSERT_TRUE(DeviceProfile::setCurrent(QStringLiteral("phone-small")));
    // Broad, upright letters have strokes wide enough to cover whole pixels, so the darkest pixel
    // shows the text colour itself and not a blend with the background.
    const auto popup = popupWith(QStringLiteral("<p>WWW MMM HHH</p>"));
    platform::View* view = popup->view();
    QImage image(int(view->bounds().width()), int(view->bounds().height()),
                 QImage::Format_ARGB32_Premultiplied);
    // On white, pixels without text have grey value 255 and cannot affect the search for the
    // darkest one.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        view->render(painter);
    }
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Red and blue would drift apart at the letters' edges if the text were drawn in a
            // colour or smoothed per subpixel.
            EXPECT_LE(std::abs(qRed(pixel) - qBlue(pixel)), 2) << "grey only";
            darkest = std::min(darkest, qGray(pixel));
        }
    }
    EXPECT_NEAR(darkest, 68, 3);
}

// Writes a PNG of `size` pixels at `path`.
void writePicture(const QString& path, const QSize& size) {
    // As in other void helpers, a failed save ends only this function and the test continues with
    // the failure recorded.
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(QColor(200, 40, 40));
    ASSERT_TRUE(picture.save(path));
}

TEST(FootnoteTest, PicturesAreFoundBesideTheChapterFile) {
    ASSERT_TRUE(DeviceProfile::setCurrent(QStringLiteral("phone-small")));
    QTemporaryDir book;
    ASSERT_TRUE(QDir(book.path()).mkpath(QStringLiteral("OEBPS/images")));
    writePicture(book.filePath(QStringLiteral("OEBPS/images/seal.png")), QSize(60, 120));
    // The chapter file is never written; just its address matters, as the folder against which
    // images/seal.png is resolved.
    const QUrl chapter = QUrl::fromLocalFile(book.filePath(QStringLiteral("OEBPS/ch01.xhtml")));
    const QString markup = QStringLiteral("<p>Seal:</p><p><img src=\"images/seal.png\"/></p>");
    const double withFile = popupWith(markup, chapter)->attriContentView()->frame().height();
    const double without = popupWith(markup)->attriContentView()->frame().height();
    // The picture is 120 pixels high. Asking for 50 more is enough to tell it from a line of text
    // without fixing the exact layout.
    EXPECT_GE(withFile, without + 50) << "the picture is laid out only when it is found";
}

// A reading screen that makes the views of links.
class LinkViews : public QObject, public KXAttributedTextContentViewDelegate {
public:
    int asked = 0;
    // Announces the one call this delegate answers, so that a user of the interface can tell it
    // apart from calls left at their defaults.
    unsigned answeredCalls() const override { return AnswersViewForLink; }
    platform::View* attributedTextContentViewViewForLink(KXAttributedTextContentView*, const QUrl&,
                                                         const QString&,
                                                         const QRectF& frame) override {
        ++asked;
        return new platform::View(frame);
    }
};

TEST(FootnoteTest, LinksInTheNoteAskTheReadingScreenForTheirViews) {
    ASSERT_TRUE(DeviceProfile::setCurrent(QStringLiteral("phone-small")));
    // Declared before the popup, which holds a plain pointer to it, so the screen outlives the
    // popup.
    LinkViews screen;
    const QString markup = QStringLiteral("<p>See <a href=\"ch02.xhtml#n3\">note 3</a>.</p>");
    FootnoteDetailVC popup(markup, QUrl(), &screen);
    EXPECT_EQ(popup.delegate(), &screen);
    popup.caculateContentSize();
    EXPECT_EQ(popup.attriContentView()->delegate(), &screen);
    // The views of links are asked for during layout, so it is forced before counting. The check
    // is "at least one", because the number of layout passes is left open.
    popup.attriContentView()->layoutIfNeeded();
    EXPECT_GE(screen.asked, 1);

    LinkViews other;
    // The view is loaded by now, so the new delegate has to be handed on to the content view as
    // well.
    popup.setDelegate(&other);
    EXPECT_EQ(popup.attriContentView()->delegate(), &other);
    // The extra space makes the markup differ from what is shown, so this is a new note. Its link
    // view must be requested from the new screen, whose count starts at 0.
    popup.setHtml(markup + QStringLiteral(" "));
    popup.attriContentView()->layoutIfNeeded();
    EXPECT_GE(other.asked, 1);
}

// Goes from a short note to a long one and back while the popover is open, so the popup must be
// able to grow and to shrink.
TEST(FootnoteTest, ANewNoteInAShownPopupReplacesTheTextAndResizesThePopover) {
    ASSERT_TRUE(DeviceProfile::setCurrent(QStringLiteral("phone-small")));
    platform::Window window;
    window.makeKeyAndVisible();
    auto* link = new platform::View(QRectF(100, 40, 30, 20));
    window.addSubview(link);
    auto* popup = new FootnoteDetailVC(noteOf(1), QUrl(), nullptr);
    // Measured before presenting, so the popover opens at the size of the text and not at the
    // provisional one.
    const QSizeF first = popup->caculateContentSize();
    platform::PopoverPresenter popover(popup);
    platform::PopoverAppearance look = popover.appearance();
    // With the insets and the layout margins at 0, the popover's content frame is exactly the
    // popup's preferred size and the two can be compared directly.
    look.contentInsets = platform::EdgeInsets::uniform(0);
    popover.setAppearance(look);
    popover.setPopoverLayoutMargins(platform::EdgeInsets::uniform(0));
    popover.presentPopoverFromRect(link->bounds(), link,
                                   platform::PopoverPresentationController::ArrowUp |
                                       platform::PopoverPresentationController::ArrowDown,
                                   false);
    ASSERT_TRUE(popover.isPopoverVisible());
    EXPECT_EQ(popover.contentFrameInWindow().size(), first);

    // Once the view is loaded, setHtml lays out the new note by itself. No size is asked for here,
    // yet the popup and its popover must follow at once.
    popup->setHtml(noteOf(40));
    const platform::AttributedString* text = popup->attriContentView()->attributedString();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->string().contains(QStringLiteral("Note 40")));
    EXPECT_EQ(popup->preferredContentSize(), QSizeF(300, 220));
    EXPECT_TRUE(popover.isPopoverVisible());
    EXPECT_EQ(popover.contentFrameInWindow().size(), QSizeF(300, 220));

    popup->setHtml(noteOf(1));
    EXPECT_FALSE(popup->attriContentView()->attributedString()->string().contains(
        QStringLiteral("Note 40")));
    EXPECT_EQ(popup->preferredContentSize(), first) << "it does not widen with each new note";
    // The popover has to shrink along with the popup, back to the size it was opened with.
    EXPECT_EQ(popover.contentFrameInWindow().size(), first);
}

} // namespace

} // namespace footnotetest
