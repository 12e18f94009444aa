/*
 * Exercises the step that gives body, div and image elements their sizes while HTML is turned into
 * attributed text. The screen size and its insets arrive as options; startBody gives the body
 * their difference, and startDiv and startImage then resolve percentages against the nearest
 * ancestor whose width is already decided. Results are written into the elements and, for boxes
 * and pictures, into their text block or attachment, so the order of the calls matters: a body or
 * an outer float is started before what lies inside it. Most cases build small element trees by
 * hand, and the last one runs a whole HTML string through the converter.
 */
#include "epub/layout/KXHTMLAttributedStringBuilderBoxSizes.h"

#include "ElementTestSupport.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/core/Paths.h"
#include "platform/text/TextAttributeNames.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace kxhtmlattributedstringbuilderboxsizestest {

namespace {

using BoxSizes = KXHTMLAttributedStringBuilderBoxSizes;

// The size goes into the variant directly, while the insets are a type of the platform layer and
// need fromValue.
QVariantMap screenOptions(QSizeF screen, platform::EdgeInsets insets) {
    return {{BoxSizes::kScreenFrameSizeOption, screen},
            {BoxSizes::kScreenContentEdgeSizeOption, QVariant::fromValue(insets)}};
}

// A 320 × 480 screen with 20 points above and below and 10 at the sides: 300 × 440.
QVariantMap phoneOptions() {
    return screenOptions({320, 480}, {20, 10, 20, 10});
}

// A child of `parent` as the builder makes one: a copy with the tag, styled by `css` (div and
// p are blocks, as the default style sheet makes them).
std::shared_ptr<KXHTMLElement> child(const std::shared_ptr<KXHTMLElement>& parent,
                                     const QString& tag, QVariantMap css = {},
                                     const QVariantMap& attributes = {}) {
    if (tag == QLatin1String("div") || tag == QLatin1String("p")) {
        // A display value given by the caller wins; block is only filled in when none was passed.
        css.insert(QStringLiteral("display"), css.value(QStringLiteral("display"), "block"));
    }
    auto made = parent->copy();
    made->setTagName(tag);
    made->setTextScale(1);
    // The element is linked to its parent and given its attributes before the style is applied, so
    // styling can rely on both.
    parent->addChild(made);
    made->setAttributes(attributes);
    made->applyStyleDictionary(css, false);
    return made;
}

// Only the pixel size of the picture matters, hence the plain fill. A failed save is recorded as a
// test failure, but the path is still returned. Using a name again overwrites the earlier picture.
QString writePicture(const QString& name, QSize size) {
    const QString folder = platform::Paths::documents() + QStringLiteral("/book");
    QDir().mkpath(folder);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// Keeps the body together with the sizes object that measured it, since later calls need both.
struct Page {
    std::shared_ptr<KXHTMLElement> body;
    BoxSizes sizes;
};

Page bodyOn(const QVariantMap& options) {
    Page page{makeRoot(), BoxSizes(options)};
    // Starting the body first gives descendants an ancestor with a known width to resolve against.
    page.sizes.startBody(*page.body);
    return page;
}

} // namespace

TEST(KXHTMLAttributedStringBuilderBoxSizes, BodyIsTheScreenLessItsInsets) {
    const Page page = bodyOn(phoneOptions());
    EXPECT_EQ(page.body->widthInfo(), KXSizeInfo::points(300));
    EXPECT_EQ(page.body->heightInfo(), KXSizeInfo::points(440));
    // The content size follows from the options alone and matches what was written into the body.
    EXPECT_EQ(page.sizes.screenContentSize(), QSizeF(300, 440));
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, AbsentOptionsGiveAZeroScreen) {
    const BoxSizes sizes{QVariantMap()};
    EXPECT_EQ(sizes.screenSize(), QSizeF(0, 0));
    // Absent insets count as 0, so the content size does not become negative.
    EXPECT_EQ(sizes.screenContentSize(), QSizeF(0, 0));
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, PercentInfoComesFromWidthsOrBoxMargins) {
    const auto body = makeRoot();
    // A percentage in any one of the three width properties is enough, while a width in pixels is
    // not. The margin row also sets display to block, as percent margins are looked for on boxes.
    const struct {
        const char* name;
        QVariantMap css;
        bool percent;
    } cases[] = {
        {"width", {{"width", "50%"}}, true},
        {"min-width", {{"min-width", "10%"}}, true},
        {"max-width", {{"max-width", "80%"}}, true},
        {"points", {{"width", "100px"}}, false},
        {"margin", {{"display", "block"}, {"margin-left", "5%"}}, true},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto element = child(body, QStringLiteral("div"), c.css);
        EXPECT_EQ(BoxSizes::hasPercentInfo(*element), c.percent);
    }
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, NearestDecidedAncestorSkipsPercentAndAuto) {
    const Page page = bodyOn(phoneOptions());
    const auto fixed = child(page.body, QStringLiteral("div"), {{"width", "200px"}});
    const auto percent = child(fixed, QStringLiteral("div"), {{"width", "50%"}});
    const auto inner = child(percent, QStringLiteral("span"));
    // The walk starts at the parent: the 50% div is not decided yet and is skipped, and the div of
    // 200px ends the search.
    EXPECT_EQ(page.sizes.nearestParentWithSizeDecided(*inner), fixed);
    // An element never answers for itself, so the fixed div gets the body although its own width
    // is known.
    EXPECT_EQ(page.sizes.nearestParentWithSizeDecided(*fixed), page.body);

    // Without a body the walk runs out.
    auto orphan = std::make_shared<KXHTMLElement>();
    orphan->setTagName(QStringLiteral("div"));
    const auto orphanChild = child(orphan, QStringLiteral("p"));
    // Callers have to handle an empty answer, because a tree without a body may hold no decided
    // width at all.
    EXPECT_FALSE(page.sizes.nearestParentWithSizeDecided(*orphanChild));
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, UnsizedBodyGetsTheContentBoxWhenReached) {
    // startBody is deliberately not called here, so the body enters the lookup without a size.
    const BoxSizes sizes(phoneOptions());
    const auto body = makeRoot();
    const auto paragraph = child(body, QStringLiteral("p"));
    // The lookup has a side effect: on reaching the unsized body it writes the content box into
    // it, which the next two lines read back.
    EXPECT_EQ(sizes.nearestParentWithSizeDecided(*paragraph), body);
    EXPECT_EQ(body->widthInfo(), KXSizeInfo::points(300));
    EXPECT_EQ(body->heightInfo(), KXSizeInfo::points(440));

    // A body that has a height keeps its width of 0.
    const auto tallBody = makeRoot();
    tallBody->widthInfo() = KXSizeInfo::points(0);
    // The height of 10 is enough to mark this body as sized, so its width of 0 must not be
    // replaced by 300.
    tallBody->heightInfo() = KXSizeInfo::points(10);
    EXPECT_EQ(sizes.nearestParentWithSizeDecided(*child(tallBody, QStringLiteral("p"))), tallBody);
    EXPECT_EQ(tallBody->widthInfo(), KXSizeInfo::points(0));
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, HalfWidthDivLosesItsMarginsAndBox) {
    const Page page = bodyOn(phoneOptions());
    // Half of the body's 300 is 150. The element keeps 150 less both margins, and its text block
    // also loses both paddings. If the lengths came through unscaled, that would be 150 - 16 = 134
    // for the element and 134 - 5 = 129 for the block.
    const auto div = child(page.body, QStringLiteral("div"),
                           {{"width", "50%"},
                            {"margin-left", "10px"},
                            {"margin-right", "6px"},
                            {"padding-left", "3px"},
                            {"padding-right", "2px"}});
    ASSERT_TRUE(div->isNeedTextBlock());
    page.sizes.startDiv(*div);
    const auto block = div->textBlock();
    ASSERT_TRUE(block);
    // Lengths in px are converted by the element; read them back from the block.
    const double margins = block->pixelValueOfMargin(KXTextBlock::MarginLeft) +
                           block->pixelValueOfMargin(KXTextBlock::MarginRight);
    const double box = block->padding().left + block->padding().right;
    // Margins or paddings of 0 would let the subtractions below pass without testing anything.
    ASSERT_GT(margins, 0);
    ASSERT_GT(box, 0);
    // The percentage has to be gone afterwards, since later steps read the value as points.
    EXPECT_FALSE(div->widthInfo().isPercent() || div->widthInfo().isAuto());
    EXPECT_NEAR(div->widthInfo().value(), 150 - margins, 1e-9);
    EXPECT_FALSE(block->widthInfo().isPercent() || block->widthInfo().isAuto());
    EXPECT_NEAR(block->widthInfo().value(), 150 - margins - box, 1e-9);
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, PercentMarginsAndLimitsResolveAgainstTheBase) {
    const Page page = bodyOn(phoneOptions());
    const auto div = child(page.body, QStringLiteral("div"),
                           {{"width", "200px"}, {"max-width", "50%"}, {"margin-left", "10%"}});
    ASSERT_TRUE(div->isNeedTextBlock());
    // The two numbers are the base width and the minimum width. The answer is false because the
    // width was given; an auto width answers true.
    EXPECT_FALSE(BoxSizes::adjustElementSizeWithBaseWidth(*div, 300, 300));
    // The max-width of 150 lowers 200, then the 30-point margin comes off.
    EXPECT_EQ(div->widthInfo(), KXSizeInfo::points(120));
    // The percentage in the block is replaced by its result, 10% of 300, so it is not resolved a
    // second time against another base.
    EXPECT_EQ(div->textBlock()->margins().at(KXTextBlock::MarginLeft), KXSizeInfo::points(30));
    EXPECT_EQ(div->textBlock()->maxWidthInfo(), KXSizeInfo::points(150));
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, AutoWidthBecomesTheBaseOrTheMinimumForFloats) {
    const auto body = makeRoot();
    const auto block = child(body, QStringLiteral("div"));
    // An auto width takes the base, cut down to whole points, so 200.7 becomes 200. The minimum of
    // 50 plays no part for a box that does not float.
    EXPECT_TRUE(BoxSizes::adjustElementSizeWithBaseWidth(*block, 200.7, 50));
    EXPECT_EQ(block->widthInfo(), KXSizeInfo::points(200));

    const auto floating = child(body, QStringLiteral("div"), {{"float", "left"}});
    // A float takes the minimum instead of the base, also cut down, so 50.9 becomes 50 and not 51.
    EXPECT_TRUE(BoxSizes::adjustElementSizeWithBaseWidth(*floating, 200, 50.9));
    EXPECT_EQ(floating->widthInfo(), KXSizeInfo::points(50));
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, AutoDivsAreLeftToTheLayout) {
    const Page page = bodyOn(phoneOptions());
    const auto plain = child(page.body, QStringLiteral("div"), {{"margin-left", "4px"}});
    page.sizes.startDiv(*plain);
    // Unlike adjustElementSizeWithBaseWidth, which turns an auto width into points, startDiv
    // leaves it open. The plain div holds 1.0 with both flags set and the floating one 0 with only
    // the last.
    EXPECT_EQ(plain->widthInfo(), KXSizeInfo(1.0, true, true));
    ASSERT_TRUE(plain->textBlock());
    EXPECT_EQ(plain->textBlock()->widthInfo(), KXSizeInfo(1.0, true, true));

    const auto floating = child(page.body, QStringLiteral("div"), {{"float", "right"}});
    page.sizes.startDiv(*floating);
    EXPECT_EQ(floating->widthInfo(), KXSizeInfo(0, false, true));
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, FloatInsideFloatStopsFloating) {
    const Page page = bodyOn(phoneOptions());
    const auto outer = child(page.body, QStringLiteral("div"), {{"float", "left"}});
    // The outer float is started first and keeps floating; it is the ancestor that makes the inner
    // one give up its float.
    page.sizes.startDiv(*outer);
    const auto inner = child(outer, QStringLiteral("div"), {{"float", "left"}});
    page.sizes.startDiv(*inner);
    EXPECT_NE(outer->floatStyle(), KXHTMLElement::FloatNone);
    EXPECT_EQ(inner->floatStyle(), KXHTMLElement::FloatNone);
    // Without its float the inner div may have no text block, so the block's style is only checked
    // when there is one.
    if (inner->textBlock()) {
        EXPECT_EQ(inner->textBlock()->floatStyle(), KXTextBlock::FloatNone);
    }
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, PercentDivSettlesTheAncestorsInBetween) {
    const Page page = bodyOn(phoneOptions());
    const auto wrapper = child(page.body, QStringLiteral("div"), {{"width", "80%"}});
    const auto div = child(wrapper, QStringLiteral("div"), {{"width", "50%"}});
    // Only the inner div is started, yet the wrapper gets its size as well.
    page.sizes.startDiv(*div);
    // The percentage is taken from the nearest decided ancestor, the body, and not from the
    // wrapper that is settled along the way: 50% of 300 is 150, whereas 50% of the wrapper's 240
    // would be 120.
    EXPECT_EQ(div->widthInfo(), KXSizeInfo::points(150));
    EXPECT_EQ(wrapper->widthInfo(), KXSizeInfo::points(240));
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, FullScreenImages) {
    // A picture fills the screen when width and height are both 100% or when rx-fullscreen is
    // true; a width of 100% alone is not enough. The value of rx-scale then picks the content
    // mode, and an unknown one falls back to AspectFit.
    const struct {
        const char* name;
        QVariantMap css;
        bool fullScreen;
        qint32 mode;
    } cases[] = {
        {"both 100%", {{"width", "100%"}, {"height", "100%"}}, true, KXTextAttachment::AspectFit},
        {"property", {{"rx-fullscreen", "true"}}, true, KXTextAttachment::AspectFit},
        {"aspectfill",
         {{"rx-fullscreen", "true"}, {"rx-scale", "aspectfill"}},
         true,
         KXTextAttachment::AspectFill},
        {"fill",
         {{"rx-fullscreen", "true"}, {"rx-scale", "fill"}},
         true,
         KXTextAttachment::ScaleToFill},
        {"unknown scale",
         {{"rx-fullscreen", "true"}, {"rx-scale", "stretch"}},
         true,
         KXTextAttachment::AspectFit},
        {"width only", {{"width", "100%"}}, false, KXTextAttachment::AspectFit},
        {"false", {{"rx-fullscreen", "false"}}, false, KXTextAttachment::AspectFit},
    };
    const QString path = writePicture(QStringLiteral("cover.png"), {200, 100});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new page, because starting an image writes sizes into the elements.
        const Page page = bodyOn(phoneOptions());
        const auto image = child(page.body, QStringLiteral("img"), c.css,
                                 {{"src", QUrl::fromLocalFile(path).toString()}});
        page.sizes.startImage(*image);
        const auto attachment = image->textAttachment();
        ASSERT_TRUE(attachment);
        EXPECT_EQ(image->isFullScreen(), c.fullScreen);
        EXPECT_EQ(attachment->isFullScreen(), c.fullScreen);
        EXPECT_EQ(attachment->fullscreenContentMode(), c.mode);
        if (c.fullScreen) {
            // A full-screen picture takes the whole screen of 320 by 480, not the content box of
            // 300 by 440 inside the insets.
            EXPECT_EQ(image->widthInfo(), KXSizeInfo::points(320));
            EXPECT_EQ(image->heightInfo(), KXSizeInfo::points(480));
        }
        EXPECT_TRUE(image->tagContentInvisible());
        // This holds for every row: even a picture that does not fill the screen ends up with a
        // settled width.
        EXPECT_FALSE(image->widthInfo().isAuto());
    }
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, PicturesFitTheColumnAndThePage) {
    // Each picture is scaled by one factor for both sides. The wide one counts as 1000 by 500 and
    // shrinks by 0.3 to 300 by 150; the tall one counts as 50 by 500 and shrinks by 0.88 to 44 by
    // 440. A maximum height of 200 gives the tall one a factor of 0.4, hence 20 by 200, whether it
    // comes from the style or the attribute. Percent and em heights are ignored, so the page
    // height decides again.
    const struct {
        const char* name;
        QSize picture;
        QVariantMap css;
        QVariantMap attributes;
        QSizeF shown;
    } cases[] = {
        {"wide picture", {2000, 1000}, {}, {}, {300, 150}},
        {"tall picture", {100, 1000}, {}, {}, {44, 440}},
        {"small picture", {100, 50}, {}, {}, {50, 25}},
        {"max-height points", {100, 1000}, {{"max-height", "200px"}}, {}, {20, 200}},
        {"max-height attribute", {100, 1000}, {}, {{"max-height", "200"}}, {20, 200}},
        {"max-height percent", {100, 1000}, {{"max-height", "50%"}}, {}, {44, 440}},
        {"max-height em", {100, 1000}, {{"max-height", "3em"}}, {}, {44, 440}},
        {"half width", {2000, 1000}, {{"width", "50%"}}, {}, {150, 75}},
    };
    // All rows write to the same file name with different sizes, so the results also depend on the
    // picture being read again for each row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pictures wider than the page count as drawn for a 2× screen: a 2000-pixel picture
        // is 1000 points wide before fitting, a 100-pixel one 50.
        const QString path = writePicture(QStringLiteral("p.png"), c.picture);
        const Page page = bodyOn(phoneOptions());
        // The row's attributes are constant, so the source is added to a copy.
        QVariantMap attributes = c.attributes;
        attributes.insert(QStringLiteral("src"), QUrl::fromLocalFile(path).toString());
        const auto image = child(page.body, QStringLiteral("img"), c.css, attributes);
        page.sizes.startImage(*image);
        ASSERT_TRUE(image->textAttachment());
        EXPECT_EQ(image->textAttachment()->displaySize(), c.shown);
        EXPECT_FALSE(image->isFullScreen());
    }
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, FloatingImageBecomesANaturalBlock) {
    const Page page = bodyOn(phoneOptions());
    // The image is made as a copy of this paragraph, so centring is what it would keep if the
    // float did not reset its alignment.
    const auto paragraph = child(page.body, QStringLiteral("p"), {{"text-align", "center"}});
    const auto image = child(paragraph, QStringLiteral("img"), {{"float", "left"}});
    page.sizes.startImage(*image);
    // A floating image is laid out as a box of its own, so its display changes to block.
    EXPECT_EQ(image->displayStyle(), KXHTMLElement::DisplayBlock);
    EXPECT_EQ(image->paragraphStyle()->alignment(), platform::ParagraphAlignment::Natural);
    // A multiple of 1 with no minimum or maximum keeps line height settings from stretching or
    // limiting the line that holds the picture.
    EXPECT_DOUBLE_EQ(image->paragraphStyle()->lineHeightMultiple(), 1.0);
    EXPECT_DOUBLE_EQ(image->paragraphStyle()->minimumLineHeight(), 0);
    EXPECT_DOUBLE_EQ(image->paragraphStyle()->maximumLineHeight(), 0);
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, ImagesWithoutAScreenKeepTheirSize) {
    // Footnotes convert without a screen size: nothing may shrink a picture to nothing.
    const QString path = writePicture(QStringLiteral("note.png"), {60, 30});
    // Without options the screen is 0 by 0, so a limit of 0 has to mean no limit here.
    const Page page = bodyOn({});
    const auto image = child(page.body, QStringLiteral("img"), {{"width", "20px"}},
                             {{"src", QUrl::fromLocalFile(path).toString()}});
    page.sizes.startImage(*image);
    ASSERT_TRUE(image->textAttachment());
    // Only a size above 0 is required, as the exact result is not the point of this case.
    EXPECT_GT(image->textAttachment()->displaySize().width(), 0);
    EXPECT_GT(image->textAttachment()->displaySize().height(), 0);
}

TEST(KXHTMLAttributedStringBuilderBoxSizes, ConvertedChapterPicturesAreFitted) {
    const QString wide = writePicture(QStringLiteral("wide.png"), {2000, 1000});
    const QString tall = writePicture(QStringLiteral("tall.png"), {100, 1000});
    const QString html =
        QStringLiteral("<html><body><p>text</p><p><img src=\"%1\"/></p>"
                       "<div style=\"width:50%%\"><img src=\"%2\"/></div>"
                       "</body></html>")
            .arg(QUrl::fromLocalFile(wide).toString(), QUrl::fromLocalFile(tall).toString());
    QVariantMap options = phoneOptions();
    // The largest image size equals the content box of 300 by 440, as the options for a page would
    // give it.
    options.insert(KXTextAttachment::kMaxImageSizeOption, QSizeF(300, 440));
    const auto text = NSAttributedStringHTML::initWithHTMLData(html.toUtf8(), options);
    ASSERT_TRUE(text);
    QList<QSizeF> shown;
    text->enumerateAttribute(
        platform::TextAttributeName::attachment, {0, text->length()},
        [&](const platform::AttributeValue* value, platform::TextRange, bool&) {
            // Stretches of text without an attachment arrive with a null value, and an attachment
            // of another type fails the cast; both are skipped.
            const auto attachment =
                value ? std::dynamic_pointer_cast<KXTextAttachment>(value->attachment()) : nullptr;
            if (attachment) {
                // Sizes are collected in text order, so the wide picture comes first in the
                // comparison.
                shown.append(attachment->displaySize());
            }
        });
    // The wide picture fills the column; the tall one is limited by the page height.
    EXPECT_EQ(shown, (QList<QSizeF>{QSizeF(300, 150), QSizeF(44, 440)}));
}

} // namespace kxhtmlattributedstringbuilderboxsizestest
