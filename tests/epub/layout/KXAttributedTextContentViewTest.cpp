/*
 * Drives a content view that lays out an attributed string, asks a delegate for views to put over
 * attachments and links, and paints the rest itself. A typical test places a view in the fixture's
 * superview, which lays out the string, then sets a recording delegate and calls
 * layoutSubviewsInRect. It then compares the custom views and the recorded calls with the lines of
 * the layout frame. Drawing tests render into an image and count pixels of a known colour.
 * Comparing layout frame pointers before and after a change shows whether the view laid out again.
 */
#include "epub/layout/KXAttributedTextContentView.h"

#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "platform/text/RunDelegate.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/views/Screen.h"
#include "tests/support/TestEnvironment.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kxattributedtextcontentviewtest {

using namespace platform;

namespace {

// Room in the line for the attachment, sized from it.
std::shared_ptr<const platform::RunDelegate>
attachmentRunDelegate(const std::shared_ptr<KXTextAttachment>& attachment) {
    // The lambdas hold the attachment by shared pointer, so it lives as long as the delegate does.
    // They read the sizes when called, so a later size change is seen by the next layout. The
    // width leaves out any inline margin.
    return std::make_shared<const platform::RunDelegate>(
        [attachment] { return attachment->ascentForLayout(); },
        [attachment] { return attachment->descentForLayout(); },
        [attachment] { return attachment->displaySize().width(); });
}

Font latin(double size = 16) {
    // If the lookup by name gives no font, a default Font is used, so the attributes hold a font
    // value either way.
    return Font::withName(QStringLiteral("DejaVuSans"), size).value_or(Font());
}

AttributeMap plain() {
    return {{TextAttributeName::font, latin()},
            {TextAttributeName::foregroundColor, QColor(Qt::black)}};
}

AttributeMap linked(const QString& url, const QColor& color,
                    const QString& guid = QStringLiteral("g1")) {
    AttributeMap attributes = plain();
    // The colour is part of the attributes, so neighbouring pieces with the same address and
    // identifier but different colours become separate runs. The test for one view per line relies
    // on this.
    attributes[TextAttributeName::foregroundColor] = color;
    attributes[KXHTMLElement::kLinkKey] = QUrl(url);
    attributes[KXHTMLElement::kGUIDKey] = guid;
    return attributes;
}

std::shared_ptr<KXTextAttachment> imageAttachment(QSizeF size) {
    auto attachment = std::make_shared<KXTextAttachment>();
    attachment->setOriginalSize(size);
    QImage picture(size.toSize(), QImage::Format_ARGB32);
    // The drawing test looks for this same green to tell whether the image was painted, so the two
    // must change together.
    picture.fill(QColor(0, 200, 0));
    attachment->setContents(picture);
    return attachment;
}

void addAttachment(AttributedString& string, qsizetype index,
                   const std::shared_ptr<KXTextAttachment>& attachment) {
    // Both attributes go on one character, which must already be in the string at that index; the
    // tests use U+FFFC there. The attachment says what to show, the run delegate how much room the
    // line leaves for it.
    string.addAttribute(TextAttributeName::attachment, attachment, TextRange{index, 1});
    string.addAttribute(TextAttributeName::runDelegate, attachmentRunDelegate(attachment),
                        TextRange{index, 1});
}

// Records what it is asked and makes plain views when told to.
class RecordingDelegate : public KXAttributedTextContentViewDelegate {
public:
    unsigned answers = 0;
    bool makeAttachmentViews = true;
    // Passed back unchanged when the view asks about a block background; an empty value means no
    // answer of its own.
    std::optional<bool> drawBackgrounds;
    std::vector<QRectF> attachmentFrames;
    std::vector<std::pair<QUrl, QString>> links;
    std::vector<QUrl> footnotes;
    int drawnFrames = 0;
    int backgroundQuestions = 0;

    unsigned answeredCalls() const override { return answers; }
    View* attributedTextContentViewViewForAttachment(KXAttributedTextContentView*,
                                                     const std::shared_ptr<KXTextAttachment>&,
                                                     const QRectF& frame) override {
        // Recorded before the choice below, so a request that is answered with null still counts
        // as a request.
        attachmentFrames.push_back(frame);
        return makeAttachmentViews ? new View(frame) : nullptr;
    }
    View* attributedTextContentViewViewForLink(KXAttributedTextContentView*, const QUrl& url,
                                               const QString& identifier,
                                               const QRectF& frame) override {
        links.emplace_back(url, identifier);
        return new View(frame);
    }
    View* attributedTextContentViewViewForFootnote(KXAttributedTextContentView*, const QUrl& url,
                                                   const QString&, const QRectF& frame) override {
        footnotes.push_back(url);
        return new View(frame);
    }
    void attributedTextContentViewDidDrawLayoutFrame(KXAttributedTextContentView*,
                                                     KXCoreTextLayoutFrame&, QPainter*) override {
        ++drawnFrames;
    }
    std::optional<bool> attributedTextContentViewShouldDrawBackgroundForTextBlock(
        KXAttributedTextContentView*, const std::shared_ptr<KXTextBlock>&, const QRectF&, QPainter*,
        KXCoreTextLayoutFrame&) override {
        // Counted apart from the reply, so a test can tell "asked and refused" from "never asked".
        ++backgroundQuestions;
        return drawBackgrounds;
    }
};

class KXAttributedTextContentViewTest : public ::testing::Test {
protected:
    // Returns a view that already has a superview and a layout. It is added before the string is
    // set because some changes, such as new insets, only take effect at once when there is a
    // superview. The height of 10 is only a start: the view grows or shrinks to fit its text.
    KXAttributedTextContentView* placedView(const AttributedString& string, double width = 300) {
        auto* view = new KXAttributedTextContentView(QRectF(0, 0, width, 10));
        superview.addSubview(view);
        view->setAttributedString(string);
        return view;
    }
    // Its size is what a full-screen attachment is expected to cover.
    View superview{QRectF(0, 0, 320, 480)};
};

int countColor(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // A pixel counts when each channel differs by less than 50, which lets softened edges
            // of glyphs and images through. For the green (0, 200, 0), a pixel of (30, 180, 20)
            // counts and white does not. Alpha is not compared.
            count += std::abs(qRed(pixel) - color.red()) < 50 &&
                             std::abs(qGreen(pixel) - color.green()) < 50 &&
                             std::abs(qBlue(pixel) - color.blue()) < 50
                         ? 1
                         : 0;
        }
    }
    return count;
}

// Paints the view at one pixel per unit into an image as large as its bounds, starting from
// transparent so that nothing but the view's own painting adds colour.
QImage rendered(View& view) {
    QImage image(view.bounds().size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.render(painter);
    return image;
}

} // namespace

TEST_F(KXAttributedTextContentViewTest, PageFlagsAlwaysAnswerNo) {
    KXAttributedTextContentView view;
    // The setters are accepted but have no effect on the getters, which go on answering false.
    view.setPageHideNo(true);
    view.setPageHideTitle(true);
    EXPECT_FALSE(view.pageHideNo());
    EXPECT_FALSE(view.pageHideTitle());
    EXPECT_EQ(view.mScale().lineHeightScale, 1);
    EXPECT_EQ(view.mScale().paraMarginScale, 1);
    EXPECT_TRUE(view.shouldDrawImages());
    EXPECT_TRUE(view.shouldLayoutCustomSubviews());
    EXPECT_EQ(view.backgroundColor(), QColor(Qt::white));
    EXPECT_TRUE(view.isOpaque());
    // An alpha of 100 lets what is behind show through, so the view must stop reporting itself as
    // opaque.
    view.setBackgroundColor(QColor(0, 0, 0, 100));
    EXPECT_FALSE(view.isOpaque());
    EXPECT_EQ(view.layoutFrame(), nullptr); // no string, nothing to lay out
}

TEST_F(KXAttributedTextContentViewTest, TheSameStringAgainNeitherLaysOutNorDropsViews) {
    AttributedString string(QStringLiteral("Read "), plain());
    string.append(QStringLiteral("this link"),
                  linked(QStringLiteral("https://a.example/"), Qt::blue));
    auto* view = placedView(string);
    RecordingDelegate delegate;
    delegate.answers = KXAttributedTextContentViewDelegate::AnswersViewForLink;
    view->setDelegate(&delegate);
    // Custom views are made by this call, not by setting the delegate, so it has to come before
    // the views are counted.
    view->layoutSubviewsInRect(view->bounds());
    const auto frame = view->layoutFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(view->customViews().size(), 1u);

    // An equal string is recognised by its content. Keeping the frame and the link view avoids the
    // cost of a layout when a caller sets the same text again.
    view->setAttributedString(string);
    EXPECT_EQ(view->layoutFrame(), frame);
    EXPECT_EQ(view->customViews().size(), 1u);

    // This changes only the local string. The view still holds the earlier text, so the next set
    // finds a difference, drops the link view and lays out afresh.
    string.append(QStringLiteral("."), plain());
    view->setAttributedString(string);
    EXPECT_TRUE(view->customViews().empty());
    EXPECT_NE(view->layoutFrame(), frame);
    EXPECT_EQ(view->layoutFrame()->attributedStringFragment().string(), string.string());
}

TEST_F(KXAttributedTextContentViewTest, InsetsSetWithoutASuperviewWaitForTheNextRelayout) {
    KXAttributedTextContentView view(QRectF(0, 0, 300, 100));
    view.setAttributedString(AttributedString(QStringLiteral("Inset text"), plain()));
    const auto frame = view.layoutFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frame().x(), 0);

    // The insets are given as top, left, bottom, right. The value is stored at once, but without a
    // superview the existing frame stays until a relayout is asked for.
    view.setEdgeInsets(EdgeInsets(10, 20, 5, 30));
    EXPECT_EQ(view.edgeInsets(), EdgeInsets(10, 20, 5, 30));
    EXPECT_EQ(view.layoutFrame(), frame);

    superview.addSubview(&view);
    view.relayoutText();
    const auto relaid = view.layoutFrame();
    ASSERT_NE(relaid, nullptr);
    EXPECT_NE(relaid, frame);
    EXPECT_EQ(relaid->frame().x(), 20);
    EXPECT_EQ(relaid->frame().y(), 10);
    // 300 wide less 20 on the left and 30 on the right.
    EXPECT_EQ(relaid->frame().width(), 250);
    // The view lives on the stack, so it is taken out of the superview and the returned ownership
    // is given up without deleting. Otherwise it would be destroyed a second time when the fixture
    // goes away.
    view.takeFromSuperview().release();
}

TEST_F(KXAttributedTextContentViewTest, TheViewFitsItsTextAndInsets) {
    const QString text =
        QStringLiteral("A paragraph long enough to wrap over a few lines in a view of this width.");
    auto* view = placedView(AttributedString(text, plain()), 200);
    view->setEdgeInsets(EdgeInsets(10, 15, 7, 15));
    const auto frame = view->layoutFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(frame->lines().size(), 2u);
    // The frame's bottom is in the view's coordinates and so already includes the top inset of 10.
    // Only the bottom inset of 7 is added; adding both would count the top twice.
    EXPECT_DOUBLE_EQ(view->bounds().height(), frame->frame().bottom() + 7);
    // A width of 0 stands for the view's present width of 200, while a positive width such as 90
    // is returned as given.
    EXPECT_EQ(view->sizeThatFits(QSizeF(0, 0)), QSizeF(200, frame->frame().bottom() + 7));
    EXPECT_EQ(view->sizeThatFits(QSizeF(90, 0)).width(), 90);

    // A new width lays out again at that width.
    view->setFrame(QRectF(0, 0, 290, 50));
    const auto wider = view->layoutFrame();
    EXPECT_NE(wider, frame);
    EXPECT_EQ(wider->frame().width(), 260);
    // The earlier frame is still read here, after the view has replaced it, so the local variable
    // has to keep it alive.
    EXPECT_LT(wider->lines().size(), frame->lines().size());
    EXPECT_DOUBLE_EQ(view->bounds().height(), wider->frame().bottom() + 7);

    // The suggested size counts the insets; the string's own size leaves the height alone.
    const QSizeF suggested = view->suggestedFrameSizeToFitEntireStringConstraintedToWidth(0);
    const QSizeF bare = view->attributedStringSizeThatFits(0);
    EXPECT_EQ(suggested.height(), bare.height() + 17);
    EXPECT_LE(bare.width(), 260);
    // Not-a-number must be handled like 0. It compares false with every number, so a plain range
    // check would not settle which width to use.
    EXPECT_EQ(view->suggestedFrameSizeToFitEntireStringConstraintedToWidth(
                  std::numeric_limits<double>::quiet_NaN()),
              suggested);

    // Fitted from a string and a width.
    KXAttributedTextContentView fitted(AttributedString(text, plain()), 200,
                                       KXLineMarginScale{1.4, 1});
    ASSERT_NE(fitted.layoutFrame(), nullptr);
    EXPECT_EQ(fitted.mScale().lineHeightScale, 1.4);
    EXPECT_DOUBLE_EQ(fitted.bounds().height(), fitted.layoutFrame()->frame().bottom());
    // The fitted text has 200 to wrap in against 170 in the first view, so it needs no more lines.
    // It is still taller because the line height is scaled by 1.4.
    EXPECT_GT(fitted.bounds().height(), frame->frame().height());
}

TEST_F(KXAttributedTextContentViewTest, ALinkGetsOneViewPerLine) {
    // Three runs of one link on one line.
    AttributedString string(QStringLiteral("See "), plain());
    // The three pieces share address and identifier and differ only in colour. They must be joined
    // into one tappable area, or the reader would get three views side by side for one link.
    string.append(QStringLiteral("ab"), linked(QStringLiteral("https://a.example/"), Qt::blue));
    string.append(QStringLiteral("cd"), linked(QStringLiteral("https://a.example/"), Qt::red));
    string.append(QStringLiteral("ef"), linked(QStringLiteral("https://a.example/"), Qt::green));
    string.append(QStringLiteral(" end"), plain());
    auto* view = placedView(string);
    RecordingDelegate delegate;
    delegate.answers = KXAttributedTextContentViewDelegate::AnswersViewForLink;
    view->setDelegate(&delegate);
    view->layoutSubviewsInRect(view->bounds());
    ASSERT_EQ(view->customViews().size(), 1u);
    ASSERT_EQ(delegate.links.size(), 1u);
    EXPECT_EQ(delegate.links.front().first, QUrl(QStringLiteral("https://a.example/")));
    EXPECT_EQ(delegate.links.front().second, QStringLiteral("g1"));
    // A link view is looked up by the string position where the link starts on its line. "See "
    // takes positions 0 to 3, so the key is 4, and the view carries the same number as its tag.
    View* linkView = view->customViewForLinkAt(4);
    ASSERT_NE(linkView, nullptr);
    EXPECT_EQ(linkView->tag(), 4);
    const auto line = view->layoutFrame()->lines().front();
    // Position 4 and length 6 cover "abcdef", all three runs.
    const QRectF glyphs = line->frameOfGlyphsWithRange(TextRange{4, 6});
    // The left edge is rounded down to a whole unit, so the width may differ from the glyphs' by
    // up to 1.
    EXPECT_EQ(linkView->frame().x(), std::floor(glyphs.x()));
    EXPECT_NEAR(linkView->frame().width(), glyphs.width(), 1);

    // Placing again reuses what is there.
    view->layoutSubviewsInRect(view->bounds());
    EXPECT_EQ(view->customViews().size(), 1u);
    EXPECT_FALSE(linkView->isHidden());

    // A link that wraps: one view per line, keyed by where the link starts on each line.
    AttributedString wrapping(QStringLiteral("Go "), plain());
    wrapping.append(QStringLiteral("there and onwards to the next line"),
                    linked(QStringLiteral("https://b.example/"), Qt::blue));
    auto* narrow = placedView(wrapping, 140);
    RecordingDelegate second;
    second.answers = KXAttributedTextContentViewDelegate::AnswersViewForLink;
    narrow->setDelegate(&second);
    narrow->layoutSubviewsInRect(narrow->bounds());
    const auto& lines = narrow->layoutFrame()->lines();
    ASSERT_GE(lines.size(), 2u);
    // The link runs from position 3 to the end of the text, so it touches every line and the
    // counts must agree.
    EXPECT_EQ(narrow->customViews().size(), lines.size());
    EXPECT_NE(narrow->customViewForLinkAt(3), nullptr);
    for (size_t i = 1; i < lines.size(); ++i) {
        // After the first line, the link continues from the line's first character, so the line's
        // own start is the key. On the first line the key is 3, after "Go ".
        EXPECT_NE(narrow->customViewForLinkAt(lines[i]->stringRange().location), nullptr) << i;
    }
}

TEST_F(KXAttributedTextContentViewTest, FootnoteLinksAskTheFootnoteCall) {
    AttributedString string(QStringLiteral("Note"), plain());
    AttributeMap footnote = linked(QStringLiteral("note.html#n1"), Qt::blue);
    footnote[KXHTMLElement::kIsRXFootnoteLinkKey] = true;
    string.append(QStringLiteral("[1]"), footnote);
    auto* view = placedView(string);
    RecordingDelegate delegate;
    // There is no separate flag for footnotes here: the link flag covers both calls, and the
    // attribute on the text decides which of the two is made.
    delegate.answers = KXAttributedTextContentViewDelegate::AnswersViewForLink;
    view->setDelegate(&delegate);
    view->layoutSubviewsInRect(view->bounds());
    EXPECT_TRUE(delegate.links.empty());
    ASSERT_EQ(delegate.footnotes.size(), 1u);
    EXPECT_EQ(delegate.footnotes.front(), QUrl(QStringLiteral("note.html#n1")));
}

TEST_F(KXAttributedTextContentViewTest, AnImageInALinkShowsOneView) {
    AttributedString string(QStringLiteral("pic \uFFFC end"), plain());
    const auto attachment = imageAttachment(QSizeF(40, 30));
    // "pic " fills positions 0 to 3, so the placeholder character is at 4. The link below is put
    // on that same character, which makes both an attachment view and a link view possible for it.
    addAttachment(string, 4, attachment);
    string.addAttribute(KXHTMLElement::kLinkKey, QUrl(QStringLiteral("https://c.example/")),
                        TextRange{4, 1});
    struct Case {
        bool makeAttachmentViews;
        size_t attachmentViews;
        size_t linkViews;
    };
    // When the delegate supplies an attachment view, the link is not asked for. When it returns
    // null, the link view takes the place. Either way one view covers the image, never two on top
    // of each other.
    for (const Case c : {Case{true, 1, 0}, Case{false, 0, 1}}) {
        auto* view = placedView(string);
        RecordingDelegate delegate;
        delegate.answers = KXAttributedTextContentViewDelegate::AnswersViewForAttachment |
                           KXAttributedTextContentViewDelegate::AnswersViewForLink;
        delegate.makeAttachmentViews = c.makeAttachmentViews;
        view->setDelegate(&delegate);
        // The attachment flag alone turns off image drawing, even in the round where the delegate
        // goes on to return null.
        EXPECT_FALSE(view->shouldDrawImages());
        view->layoutSubviewsInRect(view->bounds());
        EXPECT_EQ(delegate.attachmentFrames.size(), 1u);
        EXPECT_EQ(view->customViewForAttachment(attachment.get()) != nullptr,
                  c.attachmentViews == 1);
        EXPECT_EQ(delegate.links.size(), c.linkViews);
        EXPECT_EQ(view->customViews().size(), 1u);
        // The view sits on the line's baseline with the image's size.
        const auto line = view->layoutFrame()->lines().front();
        // The image is 30 high and stands on the baseline, so its top is the baseline less 30,
        // rounded up to a whole unit. The size and the top are compared below, the left edge is
        // not.
        const QRectF expected(0, std::ceil(line->baselineOrigin().y() - 30), 40, 30);
        EXPECT_EQ(view->customViews().front()->frame().size(), expected.size());
        EXPECT_EQ(view->customViews().front()->frame().y(), expected.y());
        delete view;
    }
}

TEST_F(KXAttributedTextContentViewTest, AFullScreenAttachmentCoversTheSuperview) {
    AttributedString string(QStringLiteral("Before\n\uFFFC"), plain());
    const auto attachment = imageAttachment(QSizeF(100, 80));
    attachment->setIsFullScreen(true);
    // "Before" and the newline take positions 0 to 6, which puts the placeholder at 7.
    addAttachment(string, 7, attachment);
    auto* view = placedView(string);
    RecordingDelegate delegate;
    delegate.answers = KXAttributedTextContentViewDelegate::AnswersViewForAttachment;
    view->setDelegate(&delegate);
    // The rectangle reaches far beyond the view on all sides, so the attachment cannot be left out
    // for lying outside it.
    view->layoutSubviewsInRect(QRectF(-1000, -1000, 3000, 3000));
    View* shown = view->customViewForAttachment(attachment.get());
    ASSERT_NE(shown, nullptr);
    // The superview's bounds replace both the image's own size of 100 by 80 and its place in the
    // text.
    EXPECT_EQ(shown->frame(), QRectF(0, 0, 320, 480));
}

TEST_F(KXAttributedTextContentViewTest, TheDelegateDecidesWhoDrawsImages) {
    struct Case {
        unsigned answers;
        bool drawsImages;
    };
    // Either the attachment flag or the attributed string flag hands images over to the delegate.
    // The link flag alone leaves the drawing with the view.
    const Case cases[] = {
        {0, true},
        {KXAttributedTextContentViewDelegate::AnswersViewForLink, true},
        {KXAttributedTextContentViewDelegate::AnswersViewForAttachment, false},
        {KXAttributedTextContentViewDelegate::AnswersViewForAttributedString, false},
    };
    const QColor green(0, 200, 0);
    AttributedString string(QStringLiteral("\uFFFC"), plain());
    addAttachment(string, 0, imageAttachment(QSizeF(40, 30)));
    for (const Case& c : cases) {
        auto* view = placedView(string, 100);
        RecordingDelegate delegate;
        delegate.answers = c.answers;
        // No attachment view is made, so any green found can come only from the content view's own
        // drawing.
        delegate.makeAttachmentViews = false;
        view->setDelegate(&delegate);
        EXPECT_EQ(view->shouldDrawImages(), c.drawsImages) << c.answers;
        // The image covers 40 by 30, or 1200 pixels. The limit of 500 leaves room for scaling and
        // soft edges but is far above what stray pixels would reach.
        EXPECT_EQ(countColor(rendered(*view), green) > 500, c.drawsImages) << c.answers;
        delete view;
    }
}

TEST_F(KXAttributedTextContentViewTest, DrawingPaintsTheBackgroundAndTheText) {
    auto* view = placedView(AttributedString(QStringLiteral("Drawn text"), plain()), 200);
    view->setBackgroundColor(QColor(250, 240, 200));
    RecordingDelegate delegate;
    delegate.answers = KXAttributedTextContentViewDelegate::AnswersDidDrawLayoutFrame;
    view->setDelegate(&delegate);
    const QImage image = rendered(*view);
    // The text covers little of the view, so more than half of the pixels must still show the
    // background.
    EXPECT_GT(countColor(image, QColor(250, 240, 200)), image.width() * image.height() / 2);
    EXPECT_GT(countColor(image, Qt::black), 20);
    EXPECT_EQ(delegate.drawnFrames, 1);

    // A layout offset moves the text.
    QImage plainImage(200, int(view->bounds().height()), QImage::Format_ARGB32);
    // The two images share their pixels only until one is painted on; the painter then gives that
    // one its own copy, so the two drawings stay apart.
    QImage shiftedImage = plainImage;
    {
        QPainter painter(&plainImage);
        view->drawLayer(&painter, QRectF(plainImage.rect()));
    }
    // Only the offset changes between the two drawings, so a shift of the ink can have no other
    // cause.
    view->setLayoutOffset(QPointF(30, 0));
    {
        QPainter painter(&shiftedImage);
        view->drawLayer(&painter, QRectF(shiftedImage.rect()));
    }
    // Goes through the columns from the left and returns the first with a dark pixel. The
    // background (250, 240, 200) has a grey value of 237, far above the limit of 100, so only text
    // counts. Without any ink it returns -1; if both images were blank the difference would be 0
    // and the check would fail.
    auto leftmostInk = [](const QImage& image) {
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(x, y)) < 100) {
                    return x;
                }
            }
        }
        return -1;
    };
    EXPECT_NEAR(leftmostInk(shiftedImage) - leftmostInk(plainImage), 30, 1);
}

TEST_F(KXAttributedTextContentViewTest, TheDelegateDecidesAboutBlockBackgrounds) {
    const QColor yellow(250, 220, 0);
    auto block = std::make_shared<KXTextBlock>();
    block->setBackgroundColor(yellow);
    block->setPadding(EdgeInsets(6, 6, 6, 6));
    AttributedString string(QStringLiteral("Boxed\n"), plain());
    // The block attribute covers the whole paragraph, including its newline. The value is a list
    // because text can lie in several blocks at once.
    string.addAttribute(KXHTMLElement::kTextBlocksKey,
                        makeSharedObjectList(std::vector<std::shared_ptr<KXTextBlock>>{block}),
                        TextRange{0, string.length()});
    struct Case {
        unsigned answers;
        std::optional<bool> answer;
        bool drawn;
    };
    const Case cases[] = {
        {0, std::nullopt, false}, // nobody asked: no block backgrounds
        {KXAttributedTextContentViewDelegate::AnswersShouldDrawBackgroundForTextBlock, true, true},
        {KXAttributedTextContentViewDelegate::AnswersShouldDrawBackgroundForTextBlock, false,
         false},
    };
    for (const Case& c : cases) {
        auto* view = placedView(string, 200);
        RecordingDelegate delegate;
        delegate.answers = c.answers;
        delegate.drawBackgrounds = c.answer;
        view->setDelegate(&delegate);
        // placedView laid out the string before there was a delegate. This gives a new frame made
        // with the delegate in place, before anything is drawn.
        view->relayoutText();
        EXPECT_EQ(countColor(rendered(*view), yellow) > 100, c.drawn);
        // The mask decides whether the question is put at all, and the reply is used only after
        // that.
        EXPECT_EQ(delegate.backgroundQuestions > 0, c.answers != 0);
        delete view;
    }
}

TEST_F(KXAttributedTextContentViewTest, ViewsOutsideARectangleAreRemoved) {
    AttributedString string;
    // Each line has its own link with its own address, so the number of link views equals the
    // number of lines reached.
    for (int i = 0; i < 12; ++i) {
        string.append(QStringLiteral("line "), plain());
        string.append(QStringLiteral("link%1\n").arg(i),
                      linked(QStringLiteral("https://d.example/%1").arg(i), Qt::blue));
    }
    auto* view = placedView(string, 300);
    RecordingDelegate delegate;
    delegate.answers = KXAttributedTextContentViewDelegate::AnswersViewForLink;
    view->setDelegate(&delegate);
    view->layoutSubviewsInRect(view->bounds());
    ASSERT_EQ(view->customViews().size(), 12u);

    const auto& lines = view->layoutFrame()->lines();
    // The bottom of the line at index 2, so the rectangle takes in three lines.
    const QRectF firstThree(0, 0, 300, lines[2]->frame().bottom());
    // Placing for a smaller rectangle also removes what lies outside it: of the 12 views, 9 go. A
    // long text therefore does not keep a view for every link it contains.
    view->layoutSubviewsInRect(firstThree);
    EXPECT_EQ(view->customViews().size(), 3u);
    for (View* placed : view->customViews()) {
        EXPECT_LE(placed->frame().top(), firstThree.bottom());
    }
    view->removeAllCustomViews();
    EXPECT_TRUE(view->customViews().empty());
    // Position 5 is the first link, after "line ". The lookup by position has to be emptied
    // together with the list, or it would hand out a view that was removed.
    EXPECT_EQ(view->customViewForLinkAt(5), nullptr);
}

TEST_F(KXAttributedTextContentViewTest, LayoutSubviewsPlacesOnlyWhenAsked) {
    AttributedString string(QStringLiteral("x "), plain());
    string.append(QStringLiteral("link"), linked(QStringLiteral("https://e.example/"), Qt::blue));
    auto* view = placedView(string);
    RecordingDelegate delegate;
    delegate.answers = KXAttributedTextContentViewDelegate::AnswersViewForLink;
    view->setDelegate(&delegate);
    // This switch affects the regular layout pass. Each pass below is first marked as needed, so
    // that layoutIfNeeded has work to do.
    view->setShouldLayoutCustomSubviews(false);
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_TRUE(view->customViews().empty());
    view->setShouldLayoutCustomSubviews(true);
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->customViews().size(), 1u);
    // "x link" has six characters, so the range starts at 0 with length 6.
    EXPECT_TRUE(view->description().contains(QStringLiteral("range:{0, 6}")));
    EXPECT_TRUE(view->description().contains(QStringLiteral("'x link...'")));
}

TEST_F(KXAttributedTextContentViewTest, LayingOutAgainGivesTheSameLines) {
    // Blocks are shared by the string; each layout must start from them afresh.
    auto floating = std::make_shared<KXTextBlock>();
    floating->setFloatStyle(KXTextBlock::FloatLeft);
    floating->setWidthInfo(KXSizeInfo::points(100));
    const auto picture = imageAttachment(QSizeF(100, 60));
    AttributeMap floated = plain();
    floated[KXHTMLElement::kTextBlocksKey] =
        makeSharedObjectList(std::vector<std::shared_ptr<KXTextBlock>>{floating});
    // The placeholder and its newline form a paragraph inside the floating block. The words
    // appended afterwards are outside it and flow around it.
    AttributedString string(QStringLiteral("\uFFFC"), floated);
    addAttachment(string, 0, picture);
    string.append(QStringLiteral("\n"), floated);
    string.append(QStringLiteral("Words that flow beside the floated picture and then below it, "
                                 "long enough to pass its bottom edge.\n"),
                  plain());
    auto* view = placedView(string, 300);
    // Reads the view's current frame each time it is called, so the same lambda gives the
    // positions before and after a relayout.
    auto origins = [&] {
        std::vector<QPointF> result;
        for (const auto& line : view->layoutFrame()->lines()) {
            result.push_back(line->baselineOrigin());
        }
        return result;
    };
    const auto first = origins();
    ASSERT_GT(first.size(), 2u);
    EXPECT_EQ(first[1].x(), 100); // beside the float
    view->relayoutText();
    EXPECT_EQ(origins(), first);
    view->setFrame(QRectF(0, 0, 300, 20)); // a height change lays out again too
    EXPECT_EQ(origins(), first);
}

TEST_F(KXAttributedTextContentViewTest, ARelayoutKeepsAttachmentViewsAndDropsLinkViews) {
    AttributedString string(QStringLiteral("pic \uFFFC and "), plain());
    const auto attachment = imageAttachment(QSizeF(30, 20));
    addAttachment(string, 4, attachment);
    string.append(QStringLiteral("a link"), linked(QStringLiteral("https://f.example/"), Qt::blue));
    auto* view = placedView(string);
    RecordingDelegate delegate;
    delegate.answers = KXAttributedTextContentViewDelegate::AnswersViewForAttachment |
                       KXAttributedTextContentViewDelegate::AnswersViewForLink;
    view->setDelegate(&delegate);
    view->layoutSubviewsInRect(view->bounds());
    // These pointers turn null if their view is deleted, so the checks after the relayout can tell
    // a kept view from a destroyed one.
    const QPointer<View> attachmentView = view->customViewForAttachment(attachment.get());
    // "pic " is 4 characters, the placeholder 1 and " and " 5, so the link starts at 10.
    const QPointer<View> linkView = view->customViewForLinkAt(10);
    ASSERT_NE(attachmentView, nullptr);
    ASSERT_NE(linkView, nullptr);

    // Attachment views are found by their attachment, which is the same object after a relayout,
    // so they can stay. Link views are found by string position and line, which a new layout can
    // change, so they are dropped and made again.
    view->relayoutText();
    EXPECT_EQ(view->customViewForAttachment(attachment.get()), attachmentView.data());
    EXPECT_EQ(view->customViewForLinkAt(10), nullptr);
    EXPECT_EQ(linkView->superview(), nullptr);

    view->layoutSubviewsInRect(view->bounds());
    EXPECT_EQ(delegate.attachmentFrames.size(), 1u); // reused, not asked again
    EXPECT_FALSE(attachmentView->isHidden());
    EXPECT_NE(view->customViewForLinkAt(10), nullptr);
    // Asked once before the relayout and once after it, unlike the attachment.
    EXPECT_EQ(delegate.links.size(), 2u);
    EXPECT_EQ(view->customViews().size(), 2u);
}

TEST_F(KXAttributedTextContentViewTest, APageIsDrawnInScreenSizedTilesAtTheZoomShown) {
    AttributedString string(QStringLiteral("Tiles of text drawn at the zoom they are shown at."),
                            plain());
    KXAttributedTextContentView* view = placedView(string);
    const Screen& screen = Screen::mainScreen();
    // The side is the longer edge of the screen in device pixels, rounded up, and the tiles are
    // square. A screen of 320 by 480 at scale 2 would give 960.
    const int side = int(
        std::ceil(screen.scale() * std::max(screen.bounds().width(), screen.bounds().height())));
    EXPECT_EQ(view->tileSize(), QSize(side, side));

    // The view shown four times larger than the screen's scale: one fine tile holds its corner.
    const qreal pixels = screen.scale() * 4;
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(pixels, pixels);
    // The painter is already scaled, so the clip is given in view units. At a screen scale of 1
    // the 200 pixels span 200 / 4 = 50 units, which a single tile can cover.
    painter.setClipRect(QRectF(0, 0, image.width() / pixels, image.height() / pixels));
    view->render(painter);
    painter.end();
    ASSERT_EQ(view->cachedTileCount(), 1);
    // The tile keeps its number of pixels while the zoom rises, so it covers less of the view: at
    // a side of 480 and 4 pixels per unit, 120 units.
    EXPECT_DOUBLE_EQ(view->cachedTileRects().front().width(), side / pixels);
    EXPECT_GT(countColor(image, QColor(Qt::black)), 100) << "the text, drawn large";

    // New text is drawn anew.
    view->setAttributedString(AttributedString(QStringLiteral("Other text."), plain()));
    // The tiles are thrown away as soon as the text is set, before any new drawing, so old text
    // cannot be shown from the cache.
    EXPECT_EQ(view->cachedTileCount(), 0);
}

} // namespace kxattributedtextcontentviewtest
