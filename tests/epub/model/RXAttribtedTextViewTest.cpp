// The book page view: theming the page string, the page background and labels.

#include "src/controller/bookshelf/read/RXAttribtedTextView.h"

#include "tests/support/TestEnvironment.h"

#include "platform/text/Font.h"
#include "platform/text/TextAttributeNames.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/epub/layout/KXHTMLAttributedStringBuilder.h"
#include "src/epub/layout/KXHTMLElement.h"
#include "src/epub/layout/KXTextBlock.h"
#include "src/util/QEBConstants.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace rxattribtedtextviewtest {

using platform::AttributedString;
using platform::AttributeMap;
using platform::TextAttributeName::foregroundColor;

namespace {

// The page rectangle starts at the origin, so frame and bounds hold the same numbers and a page
// without a superview counts as visible. The layout checks below compute their expected frames
// from these two constants, so changing them moves both sides together.
const QRectF kPage(0, 0, 375, 667);
const platform::EdgeInsets kInsets{40, 20, 40, 20};

// If the font isn't installed the lookup gives no value, and a default Font takes its place. The
// colour checks then still run, since they don't depend on glyph shapes.
platform::Font latin() {
    return platform::Font::withName(QStringLiteral("DejaVuSans"), 16).value_or(platform::Font());
}

// Without a colour the key is left out altogether instead of being stored with an invalid QColor.
// That absence is what the theming tests look for in an uncoloured run.
AttributeMap coloured(const std::optional<QColor>& colour) {
    AttributeMap attributes{{platform::TextAttributeName::font, latin()}};
    if (colour) {
        attributes[foregroundColor] = *colour;
    }
    return attributes;
}

// A heading in red, then grey 0.5, black, and a run without a colour.
AttributedString colouredPage() {
    // The tests probe the runs by fixed index: the heading takes 0 to 4, newline included, "grey "
    // 5 to 9, "black " 10 to 15 and "plain" 16 to 20. That is where the indexes 0, 5, 10 and 16
    // come from; changing the length of a word here shifts those after it.
    AttributedString text(QStringLiteral("Head\n"), coloured(QColor::fromRgbF(1, 0, 0)));
    text.append(QStringLiteral("grey "), coloured(QColor::fromRgbF(0.5, 0.5, 0.5)));
    text.append(QStringLiteral("black "), coloured(QColor::fromRgbF(0, 0, 0)));
    text.append(QStringLiteral("plain"), coloured(std::nullopt));
    return text;
}

// A missing attribute and an attribute that holds no colour both give nullopt. The colour is
// returned by value, so the result stays usable after the text is replaced. Callers that
// dereference at once rely on the run having a colour.
std::optional<QColor> colourAt(const AttributedString& text, qsizetype index) {
    const platform::AttributeValue* value = text.attribute(foregroundColor, index);
    if (!value || !value->color()) {
        return std::nullopt;
    }
    return *value->color();
}

// The page gets a const copy of its own, so the string a test built on the stack is never the
// object the page holds.
std::shared_ptr<const AttributedString> shared(const AttributedString& text) {
    return std::make_shared<const AttributedString>(text);
}

// The tolerance absorbs component rounding: 0.5 kept in eight bits is 128/255, about 0.502, which
// is still within 0.01. Alpha isn't compared. An invalid QColor has zero components and so passes
// for black, which is why validity needs its own check where it matters.
bool sameRgb(const QColor& a, const QColor& b) {
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return std::abs(x.redF() - y.redF()) < 0.01 && std::abs(x.greenF() - y.greenF()) < 0.01 &&
           std::abs(x.blueF() - y.blueF()) < 0.01;
}

} // namespace

// Each row gives the expected colour of the four runs under one theme. Themes 1 and 13 leave the
// runs as they are, and 2 and the custom theme paint them with the text colour. Theme 4 halves the
// components, so red (1, 0, 0) becomes (0.5, 0, 0) and grey 0.5 becomes 0.25. Black would stay
// black when halved, so it takes the text colour, as does the run without a colour.
TEST(RXAttribtedTextView, ThemesKeepOrRepaintTheRunColours) {
    const AttributedString source = colouredPage();
    const QColor text(10, 200, 30);
    const QColor red = QColor::fromRgbF(1, 0, 0);
    struct Case {
        qint64 theme;
        QColor heading, grey, black, plain;
        // When this is true the run must still have no colour at all, and the `plain` entry of the
        // row is a filler that is never compared.
        bool plainKeepsNone;
    } cases[] = {
        {1, red, QColor::fromRgbF(0.5, 0.5, 0.5), QColor::fromRgbF(0, 0, 0), QColor(), true},
        {13, red, QColor::fromRgbF(0.5, 0.5, 0.5), QColor::fromRgbF(0, 0, 0), QColor(), true},
        {4, QColor::fromRgbF(0.5, 0, 0), QColor::fromRgbF(0.25, 0.25, 0.25), text, text, false},
        {2, text, text, text, text, false},
        {ReaderManager::kCustomTheme, text, text, text, text, false},
    };
    for (const Case& c : cases) {
        const AttributedString themed =
            RXAttribtedTextView::themedCopy(source, c.theme, text, QString(), QColor(), true);
        // The indexes below are valid only while the text is unchanged, so a different string ends
        // the test before they are used.
        ASSERT_EQ(themed.string(), source.string()) << c.theme;
        EXPECT_TRUE(sameRgb(*colourAt(themed, 0), c.heading)) << c.theme;
        EXPECT_TRUE(sameRgb(*colourAt(themed, 5), c.grey)) << c.theme;
        EXPECT_TRUE(sameRgb(*colourAt(themed, 10), c.black)) << c.theme;
        if (c.plainKeepsNone) {
            EXPECT_FALSE(colourAt(themed, 16).has_value()) << c.theme;
        } else {
            // Dereferencing an empty optional is undefined, so the colour's presence is asserted
            // first. The source itself has none at 16, so theming must have added it.
            ASSERT_TRUE(colourAt(themed, 16).has_value()) << c.theme;
            EXPECT_TRUE(sameRgb(*colourAt(themed, 16), c.plain)) << c.theme;
        }
    }
    // The source is never changed.
    EXPECT_TRUE(sameRgb(*colourAt(source, 10), QColor::fromRgbF(0, 0, 0)));
}

// The word "a.b" is found at 0 to 2 and, in capitals, at 9 to 11. Read as a regular expression it
// would also match "axb" at 17, because a dot there stands for any character. The space at 3 shows
// that the mark ends with the match.
TEST(RXAttribtedTextView, SearchWordIsLiteralAndCaseless) {
    const AttributedString source(QStringLiteral("a.b then A.B and axb"),
                                  coloured(QColor(Qt::black)));
    const QColor mark(200, 0, 0);
    const AttributedString themed = RXAttribtedTextView::themedCopy(
        source, 1, QColor(Qt::black), QStringLiteral("a.b"), mark, true);
    EXPECT_EQ(*colourAt(themed, 0), mark);
    EXPECT_EQ(*colourAt(themed, 2), mark);
    EXPECT_EQ(*colourAt(themed, 9), mark);
    EXPECT_EQ(*colourAt(themed, 3), QColor(Qt::black));
    EXPECT_EQ(*colourAt(themed, 17), QColor(Qt::black)); // "axb" does not match "a.b"
}

// Text blocks are held through shared pointers, so copying just the attribute values would leave
// source and themed copy pointing at the same block. A change made for one theme would then show
// in the source and in later copies.
TEST(RXAttribtedTextView, ThemedCopyHasItsOwnTextBlocks) {
    AttributedString source(QStringLiteral("boxed text"), coloured(QColor(Qt::black)));
    const auto block = std::make_shared<KXTextBlock>();
    source.addAttribute(
        KXHTMLElement::kTextBlocksKey,
        platform::AttributeValue(platform::SharedObjectList{platform::SharedObjectRef(block)}),
        {0, 10});
    const AttributedString themed =
        RXAttribtedTextView::themedCopy(source, 2, QColor(Qt::black), QString(), QColor(), true);
    const platform::AttributeValue* value = themed.attribute(KXHTMLElement::kTextBlocksKey, 0);
    // The attribute, its object list and the list's length are checked in one go, since front() on
    // an empty list is undefined.
    ASSERT_TRUE(value && value->objects() && value->objects()->size() == 1);
    const auto copied = value->objects()->front().as<KXTextBlock>();
    ASSERT_TRUE(copied);
    // Pointers are compared, not contents: the copy must be a different object, and the source
    // must still hold the very block it was given.
    EXPECT_NE(copied.get(), block.get());
    const platform::AttributeValue* original = source.attribute(KXHTMLElement::kTextBlocksKey, 0);
    EXPECT_EQ(original->objects()->front().as<KXTextBlock>().get(), block.get());
}

// No events are processed here, so for a page in view the theming has to be finished when each
// call returns. Compare the off-screen page further down, which isn't ready straight after
// resetContent.
TEST(RXAttribtedTextView, VisiblePageIsThemedAtOnceAndFollowsTheTheme) {
    RXAttribtedTextView page(kPage, kInsets);
    page.setBackgroundOption(2);
    page.resetContent(0, 0, shared(colouredPage()), 3);
    ASSERT_TRUE(page.isContentReady());
    const QColor text = RXAttribtedTextView::textColorInTheme(2);
    EXPECT_TRUE(sameRgb(*colourAt(*page.attributedString(), 0), text));
    page.setBackgroundOption(1);
    // Theme 2 had painted the red heading over. Red can come back only because theming starts
    // again from the original string and not from the last themed copy.
    EXPECT_TRUE(sameRgb(*colourAt(*page.attributedString(), 0), QColor::fromRgbF(1, 0, 0)));
    // A new highlight word repaints the page without new content. "GREY" finds the "grey " run at
    // index 5 because case is ignored.
    page.setHighlightWord(QStringLiteral("GREY"));
    EXPECT_TRUE(sameRgb(*colourAt(*page.attributedString(), 5), QEBConstants::themeMainColor()));
}

TEST(RXAttribtedTextView, NightPageHalvesGreyAndGivesBlackTheNightTextColour) {
    // The manager is shared by the whole process, so what is set here outlives the page. The test
    // puts reading state and theme back at its end.
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.setIsReadingEpub(true);
    hub.setReaderTheme(ReaderManager::kNightTheme);
    RXAttribtedTextView page(kPage, kInsets);
    page.setBackgroundOption(ReaderManager::kNightTheme);
    page.resetContent(0, 0, shared(colouredPage()), 1);
    const QColor night = hub.nightColors().value(ReaderManager::ReaderColorKeyText);
    // sameRgb takes an invalid colour for black, so without this check a missing night colour
    // could agree with a black run that was never repainted.
    ASSERT_TRUE(night.isValid());
    // The grey run goes from 0.5 to 0.25 and the red heading from 1 to 0.5, while the black and
    // the uncoloured run take the night text colour.
    EXPECT_TRUE(
        sameRgb(*colourAt(*page.attributedString(), 5), QColor::fromRgbF(0.25, 0.25, 0.25)));
    EXPECT_TRUE(sameRgb(*colourAt(*page.attributedString(), 10), night));
    EXPECT_TRUE(sameRgb(*colourAt(*page.attributedString(), 16), night));
    EXPECT_TRUE(sameRgb(*colourAt(*page.attributedString(), 0), QColor::fromRgbF(0.5, 0, 0)));
    hub.setIsReadingEpub(false);
    hub.setReaderTheme(1);
}

// The page keeps the book's string and converts a copy for display. Going back to simplified
// therefore starts from the original characters and needs no reverse conversion, which could be
// ambiguous.
TEST(RXAttribtedTextView, TraditionalDisplayReThemesEveryPage) {
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.setIsSimplifiedMode(true);
    RXAttribtedTextView page(kPage, kInsets);
    page.resetContent(
        0, 0, shared(AttributedString(QStringLiteral("汉字"), coloured(QColor(Qt::black)))), 1);
    EXPECT_EQ(page.attributedString()->string(), QStringLiteral("汉字"));
    hub.setIsSimplifiedMode(false);
    // The page hears of the mode change through the event queue, so its string is still the old
    // one until events have run.
    testsupport::processEvents();
    EXPECT_EQ(page.attributedString()->string(), QStringLiteral("漢字"));
    EXPECT_EQ(page.originalAttributedString()->string(), QStringLiteral("汉字"));
    hub.setIsSimplifiedMode(true);
    testsupport::processEvents();
    EXPECT_EQ(page.attributedString()->string(), QStringLiteral("汉字"));
}

TEST(RXAttribtedTextView, ChapterTitleFollowsTheTextType) {
    ReaderManager& hub = ReaderManager::sharedManager();
    // The mode is set before the page exists, so the page has no change to hear of. The conversion
    // checked first must come from setChapterTitle itself.
    hub.setIsSimplifiedMode(false);
    RXAttribtedTextView page(kPage, kInsets);
    // Set while traditional characters show: converted at once.
    page.setChapterTitle(QStringLiteral("第一章 发展"));
    ASSERT_TRUE(page.chapterLbl());
    EXPECT_EQ(page.chapterLbl()->text(), QStringLiteral("第一章 發展"));
    // Back to simplified: the title as the book gives it, and over again.
    hub.setIsSimplifiedMode(true);
    // As with the page text, the label follows the mode only after events have run. Switching
    // there and back and there again shows that the book's own title is kept beside the shown one.
    testsupport::processEvents();
    EXPECT_EQ(page.chapterLbl()->text(), QStringLiteral("第一章 发展"));
    hub.setIsSimplifiedMode(false);
    testsupport::processEvents();
    EXPECT_EQ(page.chapterLbl()->text(), QStringLiteral("第一章 發展"));
    hub.setIsSimplifiedMode(true);
}

// The page lies one page width to the right, from 375 to 750, outside its container, so its
// theming finishes later and not within resetContent. The second content arrives while the first
// is still being themed, and the result for the first must then be ignored.
TEST(RXAttribtedTextView, LateOffScreenThemingIsDropped) {
    platform::View container(kPage);
    auto* page = new RXAttribtedTextView(kPage.translated(kPage.width(), 0), kInsets);
    container.addSubview(page);
    const AttributedString first(QStringLiteral("first page"), coloured(QColor(Qt::black)));
    const AttributedString second(QStringLiteral("second page"), coloured(QColor(Qt::black)));
    page->resetContent(0, 0, shared(first), 1);
    // This confirms that the first theming is still pending. Were it already done, the test would
    // say nothing about late results.
    EXPECT_FALSE(page->isContentReady());
    page->resetContent(0, 10, shared(second), 2);
    // Waiting ends with the first result that makes the page ready. A stale one could still come
    // after it and overwrite the text, hence the extra rounds of events that follow.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->isContentReady(); }));
    // Let any result still on its way arrive too.
    for (int i = 0; i < 20; ++i) {
        testsupport::processEvents();
    }
    ASSERT_TRUE(page->attributedString());
    EXPECT_EQ(page->attributedString()->string(), second.string());
}

// Ranges are a start and a length, so {10, 5} covers "abcde". The run marked 2 wins over the run
// marked 1 although it comes later in the text, so position doesn't decide. The view must take its
// colour from the same run: green, not blue.
TEST(RXAttribtedTextView, ElementPageBackgroundWinsOverTheDocumentOne) {
    AttributedString text(QStringLiteral("0123456789abcdefghij"), coloured(QColor(Qt::black)));
    text.addAttribute(KXHTMLElement::kPageBackgroundRangeKey, qint64(1), {0, 5});
    text.addAttribute(KXHTMLElement::kPageBackgroundColorKey, QColor(Qt::blue), {0, 5});
    text.addAttribute(KXHTMLElement::kPageBackgroundRangeKey, qint64(2), {10, 5});
    text.addAttribute(KXHTMLElement::kPageBackgroundColorKey, QColor(Qt::green), {10, 5});
    EXPECT_EQ(RXAttribtedTextView::currentPageBGEffectRange(text), (platform::TextRange{10, 5}));

    RXAttribtedTextView page(kPage, kInsets);
    page.resetContent(0, 0, shared(text), 1);
    ASSERT_TRUE(page.bgImgView());
    EXPECT_EQ(page.bgImgView()->backgroundColor(), QColor(Qt::green));

    // Without page attributes the background view goes.
    page.resetContent(0, 0, shared(AttributedString(QStringLiteral("plain"))), 2);
    EXPECT_FALSE(page.bgImgView());
}

// A page background is accepted when its file, with dots and links resolved, lies in the book
// folder. Both pictures really exist and can be read, so a refusal can't be put down to a missing
// file.
TEST(RXAttribtedTextView, PageBackgroundPictureIsReadOnlyFromTheBook) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // mkpath creates both levels. Saving a picture doesn't create folders, so they have to be
    // there first.
    QDir(root.path()).mkpath(QStringLiteral("book/images"));
    const QString inside = root.filePath(QStringLiteral("book/images/bg.png"));
    const QString outside = root.filePath(QStringLiteral("secret.png"));
    for (const QString& path : {inside, outside}) {
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(path));
    }
    // The link's own path lies in the book folder but its target doesn't. Comparing path texts
    // alone would let it through.
    QFile::link(outside, root.filePath(QStringLiteral("book/images/link.png")));
    RXAttribtedTextView page(kPage, kInsets);
    EXPECT_FALSE(page.pageBackgroundFile(QUrl::fromLocalFile(inside))); // no book folder yet
    page.setBookFolder(root.filePath(QStringLiteral("book")));
    EXPECT_TRUE(page.pageBackgroundFile(QUrl::fromLocalFile(inside)));
    EXPECT_FALSE(page.pageBackgroundFile(QUrl::fromLocalFile(outside)));
    // This path begins with the book folder, yet its two parent steps lead from book/images up to
    // the root, so it names the outside picture.
    EXPECT_FALSE(page.pageBackgroundFile(
        QUrl::fromLocalFile(root.filePath(QStringLiteral("book/images/../../secret.png")))));
    EXPECT_FALSE(page.pageBackgroundFile(
        QUrl::fromLocalFile(root.filePath(QStringLiteral("book/images/link.png")))));
    // A URL that isn't a local file is refused too, so a book can't make the page fetch its
    // background over the network.
    EXPECT_FALSE(page.pageBackgroundFile(QUrl(QStringLiteral("http://example.com/bg.png"))));

    // A picture inside the book is shown.
    AttributedString text(QStringLiteral("page"), coloured(QColor(Qt::black)));
    text.addAttribute(KXHTMLElement::kPageBackgroundRangeKey, qint64(1), {0, 4});
    text.addAttribute(KXHTMLAttributedStringBuilder::kPageBackgroundImgSrcKey,
                      QUrl::fromLocalFile(inside), {0, 4});
    page.resetContent(0, 0, shared(text), 1);
    ASSERT_TRUE(page.bgImgView());
    // The view exists as soon as resetContent returns, but its picture is loaded afterwards.
    // Checking the image before loading has ended could find it null.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page.isLoadingBackground(); }));
    EXPECT_FALSE(page.bgImgView()->image().isNull());
}

// The label shows in one case out of four: the flag is on and the text doesn't ask to hide the
// number. One page serves all rows, so the third row also shows that a label hidden by earlier
// content comes back.
TEST(RXAttribtedTextView, HiddenPageNumberWinsOverTheFlag) {
    RXAttribtedTextView page(kPage, kInsets);
    AttributedString hiding(QStringLiteral("cover"), coloured(QColor(Qt::black)));
    hiding.addAttribute(KXHTMLElement::kPageHidePageNoKey, true, {0, 5});
    const AttributedString plain(QStringLiteral("text"), coloured(QColor(Qt::black)));
    struct Case {
        const AttributedString* text;
        bool flag;
        bool hidden;
    } cases[] = {{&hiding, true, true},
                 {&hiding, false, true},
                 {&plain, true, false},
                 {&plain, false, true}};
    for (const Case& c : cases) {
        // The flag is set before the content because resetContent is the step after which the
        // label's state is checked.
        page.setShouldShowPageLbl(c.flag);
        page.resetContent(0, 0, shared(*c.text), 1);
        EXPECT_EQ(page.pageLbl()->isHidden(), c.hidden) << c.flag;
    }
}

TEST(RXAttribtedTextView, PageLabelAndErrorPage) {
    RXAttribtedTextView page(kPage, kInsets);
    // The total has to be known before the label is refreshed, as it forms the second half of
    // "5/120".
    page.setTotalPageCount(120);
    page.refreshPageLbl(5);
    EXPECT_EQ(page.pageLbl()->text(), QStringLiteral("5/120"));
    // A negative page number clears the label instead of printing "-1/120".
    page.refreshPageLbl(-1);
    EXPECT_TRUE(page.pageLbl()->text().isEmpty());
    page.renderErrorView();
    EXPECT_EQ(page.attributedString()->string(), QStringLiteral("解析出错了"));
    EXPECT_TRUE(page.pageLbl()->text().isEmpty());
}

TEST(RXAttribtedTextView, TitleLabelsFollowTheirFlagsAndThePageAttributes) {
    RXAttribtedTextView page(kPage, kInsets);
    // Phones never show the book title.
    EXPECT_FALSE(page.shouldShowTitleLbl());
    page.setBookTitle(QStringLiteral("Book"));
    // The label isn't made at all, rather than made and hidden, so code that uses bookLbl() must
    // expect null.
    EXPECT_FALSE(page.bookLbl());
    page.setChapterTitle(QStringLiteral("Chapter one"));
    ASSERT_TRUE(page.chapterLbl());
    EXPECT_EQ(page.chapterLbl()->text(), QStringLiteral("Chapter one"));

    AttributedString hiding(QStringLiteral("full page"), coloured(QColor(Qt::black)));
    hiding.addAttribute(KXHTMLElement::kPageHideTitleKey, true, {0, 9});
    page.resetContent(0, 0, shared(hiding), 1);
    // The attribute covers the nine characters of "full page" and hides the label without removing
    // it. The next content has no such attribute, and the same label shows again.
    EXPECT_TRUE(page.chapterLbl()->isHidden());
    page.resetContent(0, 9, shared(AttributedString(QStringLiteral("text"))), 2);
    EXPECT_FALSE(page.chapterLbl()->isHidden());

    // The labels sit in the insets: the title above the text, the page number below it.
    page.setNeedsLayout();
    page.layoutIfNeeded();
    EXPECT_LT(page.chapterLbl()->frame().bottom(), kInsets.top);
    // The number starts 9 points below the lower edge of the text area and is 15 high. Its width
    // is the page's less both side insets, the width of the text column.
    EXPECT_EQ(page.pageLbl()->frame(), QRectF(kInsets.left, kPage.height() - kInsets.bottom + 9,
                                              kPage.width() - kInsets.left - kInsets.right, 15));

    // With the flag off, setting a title removes the existing label instead of filling it, so
    // chapterLbl() turns null.
    page.setShouldShowChapterLbl(false);
    page.setChapterTitle(QStringLiteral("gone"));
    EXPECT_FALSE(page.chapterLbl());
}

TEST(RXAttribtedTextView, CustomThemeRereadsItsTextColour) {
    RXAttribtedTextView page(kPage, kInsets);
    page.setBackgroundOption(2);
    page.resetContent(0, 0, shared(colouredPage()), 1);
    page.setBackgroundOption(ReaderManager::kCustomTheme);
    // Index 10 is the black run, which the custom theme repaints. The colour is copied out, so it
    // can be compared after further theme calls.
    const QColor first = *colourAt(*page.attributedString(), 10);
    EXPECT_TRUE(sameRgb(first, RXAttribtedTextView::textColorInTheme(ReaderManager::kCustomTheme)));
    // The same theme again re-reads the colour; an unchanged colour themes nothing anew.
    const AttributedString* before = page.attributedString();
    page.setBackgroundOption(ReaderManager::kCustomTheme);
    page.setBackgroundOption(ReaderManager::kCustomTheme);
    // The pointer itself is compared: a new themed copy would be another object, even with equal
    // text and colours.
    EXPECT_EQ(page.attributedString(), before);
    EXPECT_TRUE(sameRgb(*colourAt(*page.attributedString(), 10), first));
}

TEST(RXAttribtedTextView, ClockTimerRunsWhileThePageIsInASuperview) {
    platform::View container(kPage);
    auto* page = new RXAttribtedTextView(kPage, kInsets);
    container.addSubview(page);
    // Being in a superview isn't enough: the timer starts when content is set.
    EXPECT_FALSE(page->hasBatteryTimer());
    page->resetContent(0, 0, shared(AttributedString(QStringLiteral("text"))), 1);
    EXPECT_TRUE(page->hasBatteryTimer());
    // Both this string and the page read the platform clock, which the test moves by hand, so the
    // comparison doesn't depend on real time passing.
    const QString clock = platform::Clock::current().now().toLocalTime().toString(
        QString::fromLatin1(RXAttribtedTextView::kClockFormat));
    EXPECT_EQ(page->sysTime(), clock);
    // A minute on, the timer has read the clock again.
    testsupport::testClock().advance(61 * 1000);
    // This is read after the clock has moved on by 61 seconds, so the page must have refreshed its
    // time and not kept the one from when it was filled.
    const QString later = platform::Clock::current().now().toLocalTime().toString(
        QString::fromLatin1(RXAttribtedTextView::kClockFormat));
    testsupport::processEvents();
    EXPECT_EQ(page->sysTime(), later);
    // Out of its superview the page stops the timer; the next content starts a new one.
    page->removeFromSuperview();
    EXPECT_FALSE(page->hasBatteryTimer());
    container.addSubview(page);
    page->resetContent(0, 4, shared(AttributedString(QStringLiteral("more"))), 2);
    EXPECT_TRUE(page->hasBatteryTimer());
}

TEST(RXAttribtedTextView, TextureMaskFollowsTheThemeAndExtraViewsGoWithNewContent) {
    ReaderManager& hub = ReaderManager::sharedManager();
    RXAttribtedTextView page(kPage, kInsets);
    // The theme has to be set first: setBackgroundColor is passed just a colour, and the page
    // takes from the manager whether a mask is needed.
    hub.setReaderTheme(RXAttribtedTextView::kMaskedTextureTheme);
    page.setBackgroundColor(QColor(Qt::gray));
    ASSERT_TRUE(page.viewWithTag(RXAttribtedTextView::kBgMaskTag));
    hub.setReaderTheme(1);
    page.setBackgroundColor(QColor(Qt::white));
    // The old mask is looked for only after events have run, as views may leave the page later
    // than the call that drops them.
    testsupport::processEvents();
    EXPECT_FALSE(page.viewWithTag(RXAttribtedTextView::kBgMaskTag));

    auto* extra = new platform::View(QRectF(0, 0, 10, 10));
    page.addExtraView(extra);
    // Adding the same view twice keeps one entry. New content then detaches it, so its superview
    // turns null along with the emptied list.
    page.addExtraView(extra);
    EXPECT_EQ(page.extraViews().size(), 1u);
    EXPECT_EQ(extra->superview(), &page);
    page.resetContent(0, 0, shared(AttributedString(QStringLiteral("next"))), 1);
    EXPECT_TRUE(page.extraViews().empty());
    EXPECT_EQ(extra->superview(), nullptr);
}

TEST(RXAttribtedTextView, TextureThemeTilesItsPictureUnderTheMask) {
    ReaderManager& hub = ReaderManager::sharedManager();
    RXAttribtedTextView page(kPage, kInsets);
    // The view is looked up by tag on each call and not kept, so after a theme change the lambda
    // gives the current view, or null once it has gone. A kept pointer might refer to a removed
    // view.
    const auto tiles = [&page] {
        return dynamic_cast<platform::ImageView*>(
            page.viewWithTag(RXAttribtedTextView::kBgPatternTag));
    };
    hub.setReaderTheme(25);
    page.setBackgroundColor(hub.colorWithKey(ReaderManager::ReaderColorKeyBackground, 25));
    ASSERT_NE(tiles(), nullptr);
    EXPECT_FALSE(tiles()->image().isNull());
    // The picture must be resizable in tile mode: it then repeats over the whole page, whose
    // bounds the view fills, instead of being stretched.
    EXPECT_TRUE(tiles()->image().isResizable());
    EXPECT_EQ(tiles()->image().resizingMode(), platform::Image::ResizingMode::Tile);
    EXPECT_EQ(tiles()->frame(), page.bounds());

    // Theme 28 keeps its mask above its picture.
    hub.setReaderTheme(RXAttribtedTextView::kMaskedTextureTheme);
    page.setBackgroundColor(QColor(Qt::gray));
    // Subviews are listed from back to front, so the picture at 0 is drawn first and the mask at 1
    // over it. Swapping them would hide the mask behind the picture.
    const std::vector<platform::View*> layers = page.subviews();
    ASSERT_GE(layers.size(), 2u);
    EXPECT_EQ(layers[0], tiles());
    EXPECT_EQ(layers[1], page.viewWithTag(RXAttribtedTextView::kBgMaskTag));

    hub.setReaderTheme(2);
    page.setBackgroundColor(QColor(Qt::white));
    testsupport::processEvents();
    EXPECT_EQ(tiles(), nullptr);
    EXPECT_EQ(page.viewWithTag(RXAttribtedTextView::kBgMaskTag), nullptr);
}

TEST(RXAttribtedTextView, APageFilledOutsideTheWindowTakesThePageColours) {
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.setReaderTheme(2);
    RXAttribtedTextView page(kPage, kInsets);
    // The page must have no window here, or the test would not cover the case it is about: colours
    // have to be taken when content is set, not on entering a window.
    ASSERT_EQ(page.window(), nullptr);
    page.resetContent(0, 0, shared(AttributedString(QStringLiteral("next"))), 2);
    // Theme 2 was set before the page was made, and neither setBackgroundOption nor
    // setBackgroundColor is called, so both colours have to come from the shared manager.
    EXPECT_TRUE(sameRgb(page.backgroundColor(),
                        hub.colorWithKey(ReaderManager::ReaderColorKeyBackground, 2)));
    EXPECT_TRUE(sameRgb(page.pageLbl()->textColor(),
                        hub.colorWithKey(ReaderManager::ReaderColorKeySecondaryText, 2)));
}

} // namespace rxattribtedtextviewtest
