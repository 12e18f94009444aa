/*
 * Checks a rich text label on three fronts: measuring and truncating text, link handling, and
 * painting. The measuring tests build a bare label and read sizes, visible text and format runs
 * back from it. The touch tests go through OnScreen, which puts the label in a key window, turns a
 * character index into a window point and collects the delegate calls in Recorder. The painting
 * tests render into an image and look at its pixels. Where font or colour matters it is set before
 * the text, because plain text takes the label's attributes at the moment it is set.
 */
#include "platform/components/RichTextLabel.h"

#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ViewPicture.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace richtextlabeltest {

namespace {

using platform::EventInjector;
using platform::RichTextLabel;
using platform::StyledText;
using platform::TextRange;

// Keeps each kind of link in its own list, so a test can see what was reported and also that the
// other callbacks stayed quiet. The lists hold copies, which stay valid after the callback
// returns.
struct Recorder : platform::RichTextLabelDelegate {
    std::vector<QUrl> urls;
    std::vector<QVariantMap> addresses;
    std::vector<QString> phones;
    void attributedLabelDidSelectLinkWithURL(RichTextLabel*, const QUrl& url) override {
        urls.push_back(url);
    }
    void attributedLabelDidSelectLinkWithAddress(RichTextLabel*, const QVariantMap& a) override {
        addresses.push_back(a);
    }
    void attributedLabelDidSelectLinkWithPhoneNumber(RichTextLabel*, const QString& p) override {
        phones.push_back(p);
    }
};

// 48 full-width characters without a line break. At 14 points in a width of 120 about eight fit on
// a line, which gives some six lines, so a limit of one to three lines really cuts the text.
const QString kLong = QStringLiteral("山中岁月长，书页翻过一章又一章，灯下的人还在读那本没有结尾的"
                                     "小说，窗外的雨一直下到天明也没有停。");

// A label on a window, for taps.
struct OnScreen {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // Nothing here deletes the label: the constructor hands it to the window with addSubview.
    RichTextLabel* label = new RichTextLabel(QRectF(20, 100, 300, 60));
    Recorder recorder;

    // The font is set before a test sets its text, so the text takes it and over() can measure
    // with the same one. Top alignment and no line limit keep the first line at the top of the
    // text block.
    OnScreen() {
        window->makeKeyAndVisible();
        window->addSubview(label);
        label->setDelegate(&recorder);
        label->setFont(platform::systemFont(16));
        label->setNumberOfLines(0);
        label->setVerticalAlignment(RichTextLabel::VerticalAlignment::Top);
    }
    // The window point over character `index` of the first line.
    QPointF over(int index) const {
        // The x position comes from measuring the text before the character with a second label in
        // the same font, in a width of 1000 so that it does not wrap. The extra 6 points across
        // and 8 down land inside a 16-point glyph rather than on its edge: for index 9 of
        // full-width text that is about 9 * 16 + 6 = 150 points from the left of the text.
        const QString text = label->text();
        RichTextLabel probe(QRectF(0, 0, 300, 60));
        probe.setFont(label->font());
        probe.setText(text.left(index));
        const qreal before = index == 0 ? 0 : probe.sizeThatFits(QSizeF(1000, 0)).width();
        return label->convertPointToView(label->textRect().topLeft() + QPointF(before + 6, 8),
                                         nullptr);
    }
};

// Height is n lines plus n - 1 gaps. Were a gap added after the last line too, each expectation
// below would be off by 7.
TEST(RichTextLabelTest, LinesAreSpacedBetweenNotAfterAndLimitedByCountAndHeight) {
    RichTextLabel label(QRectF(0, 0, 120, 400));
    label.setFont(platform::systemFont(14));
    label.setLineSpacing(7);
    label.setText(kLong);
    const qreal line = platform::fontLineHeight(label.font());
    struct Case {
        int lines;
        QSizeF constraints;
        int expectLines;
    };
    // A line count of 0 and a height of 0 both mean no limit. The last two rows sit on either side
    // of the boundary: two lines and their gap need exactly 2 * line + 7, so one point less leaves
    // room for a single line.
    const Case cases[] = {{2, QSizeF(120, 0), 2},
                          {3, QSizeF(120, 0), 3},
                          {0, QSizeF(120, 2 * line + 7), 2},
                          {0, QSizeF(120, 2 * line + 6), 1}};
    for (const Case& c : cases) {
        label.setNumberOfLines(c.lines);
        const QSizeF size = label.sizeThatFits(c.constraints);
        // The measured height is rounded up to whole points. Taking off 1e-6 first keeps a
        // rounding error just above a whole number from adding a point, so 47.0000000001 stays 47.
        EXPECT_DOUBLE_EQ(size.height(),
                         std::ceil(c.expectLines * line + (c.expectLines - 1) * 7 - 1e-6))
            << c.lines << " lines in " << c.constraints.height();
        EXPECT_LE(size.width(), 120);
    }
    // The class measure reads the spacing the plain text inherited.
    const StyledText styled = label.attributedText();
    EXPECT_DOUBLE_EQ(styled.lineSpacing, 7);
    EXPECT_DOUBLE_EQ(
        RichTextLabel::sizeThatFitsAttributedString(styled, QSizeF(120, 0), 2).height(),
        std::ceil(2 * line + 7 - 1e-6));
    // An empty text measures zero both ways, with no minimum height of one line.
    EXPECT_EQ(RichTextLabel::sizeThatFitsAttributedString(StyledText(), QSizeF(120, 0), 0),
              QSizeF(0, 0));
    label.setNumberOfLines(0);
    // With a preferred width set, the intrinsic size equals a fit to that width with no height
    // limit.
    label.setPreferredMaxLayoutWidth(120);
    EXPECT_EQ(label.intrinsicContentSize(), label.sizeThatFits(QSizeF(120, 0)));
}

// The token depends on text being left over, not on the line limit being reached: a short text
// under the same limit shows none, and Clip drops the rest silently.
TEST(RichTextLabelTest, TheLastShownLineEndsWithTheTokenOnlyWhenTextIsLeft) {
    struct Case {
        platform::LineBreakMode mode;
        int lines;
        QString text;
        bool token;
    };
    // In the last row the first paragraph fits its line easily, yet the token is due because a
    // second paragraph is left over.
    const Case cases[] = {
        {platform::LineBreakMode::TruncateTail, 2, kLong, true},
        {platform::LineBreakMode::TruncateTail, 1, kLong, true},
        {platform::LineBreakMode::Clip, 2, kLong, false},
        {platform::LineBreakMode::TruncateTail, 2, QStringLiteral("短句"), false},
        {platform::LineBreakMode::TruncateTail, 1, QStringLiteral("第一行\n第二行"), true},
    };
    for (const Case& c : cases) {
        RichTextLabel label(QRectF(0, 0, 150, 200));
        label.setFont(platform::systemFont(15));
        label.setLineBreakMode(c.mode);
        label.setNumberOfLines(c.lines);
        label.setTruncationTokenString(QStringLiteral("…"));
        label.setText(c.text);
        const QString shown = label.visibleText();
        EXPECT_EQ(shown.endsWith(QStringLiteral("…")), c.token) << shown.toStdString();
        EXPECT_LE(label.numberOfVisibleLines(), c.lines);
        EXPECT_LE(label.textRect().width(), 150);
    }
    // No token or break mode is set on this label, so the result also fixes the defaults:
    // truncation at the tail with "…".
    RichTextLabel label(QRectF(0, 0, 150, 200));
    label.setNumberOfLines(1);
    label.setText(QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(label.visibleText(), QStringLiteral("第一行…")) << "the token follows the paragraph";
}

TEST(RichTextLabelTest, TheTokenIsDrawnInItsOwnColour) {
    RichTextLabel label(QRectF(0, 0, 160, 30));
    label.setFont(platform::systemFont(16));
    label.setTextColor(Qt::black);
    // A solid glyph makes sure that the single pixel row sampled below crosses ink.
    label.setTruncationTokenString(QStringLiteral("■"));
    platform::RichTextAttributes token;
    token.foregroundColor = QColor(255, 0, 0);
    label.setTruncationTokenStringAttributes(token);
    label.setText(kLong);
    QImage image(160, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    label.render(painter);
    // Painting is ended before the image is read.
    painter.end();
    const QRectF text = label.textRect();
    bool red = false;
    // The token closes the line, so the last 16 points before the right edge, one full-width glyph
    // at this font size, are searched along the middle row. One reddish pixel is enough. The
    // thresholds allow for smoothed edges, while black text fails on red and the white ground
    // fails on green.
    for (int x = int(text.right()) - 16; x < int(text.right()); ++x) {
        const QColor c = image.pixelColor(x, int(text.center().y()));
        red = red || (c.red() > 200 && c.green() < 80 && c.blue() < 80);
    }
    EXPECT_TRUE(red) << "the token at the line's end is red";
}

// Changing the label's colour leaves the existing text alone. Setting the same string again must
// not be skipped as unchanged, since that is how a new colour reaches the text.
TEST(RichTextLabelTest, PlainTextTakesTheLabelAttributesOfTheMomentItIsSet) {
    RichTextLabel label(QRectF(0, 0, 200, 40));
    label.setTextColor(QColor(51, 51, 51));
    label.setText(QStringLiteral("书名"));
    label.setTextColor(QColor(255, 0, 0));
    // One run covers the whole text, so formats[0] speaks for every character. ASSERT stops the
    // test before the index could run past an empty list.
    ASSERT_EQ(label.attributedText().formats.size(), 1);
    EXPECT_EQ(label.attributedText().formats[0].format.foreground().color(), QColor(51, 51, 51));
    label.setText(label.text());
    EXPECT_EQ(label.attributedText().formats[0].format.foreground().color(), QColor(255, 0, 0));
}

TEST(RichTextLabelTest, TextBlockFollowsTheVerticalAlignment) {
    RichTextLabel label(QRectF(0, 0, 200, 100));
    label.setTextInsets(platform::EdgeInsets(10, 5, 10, 5));
    label.setText(QStringLiteral("一行"));
    const qreal height = label.textRect().height();
    struct Case {
        RichTextLabel::VerticalAlignment alignment;
        qreal top;
    };
    // The insets of 10 above and below leave 80 of the 100 points. For a text 20 high the tops
    // would be 10, 10 + (80 - 20) / 2 = 40 and 90 - 20 = 70.
    const Case cases[] = {{RichTextLabel::VerticalAlignment::Top, 10},
                          {RichTextLabel::VerticalAlignment::Center, 10 + (80 - height) / 2},
                          {RichTextLabel::VerticalAlignment::Bottom, 90 - height}};
    for (const Case& c : cases) {
        // The new alignment shows in textRect() at once, without setting the text again.
        label.setVerticalAlignment(c.alignment);
        EXPECT_DOUBLE_EQ(label.textRect().top(), c.top);
        EXPECT_DOUBLE_EQ(label.textRect().left(), 5);
    }
}

TEST(RichTextLabelTest, LinkRangesAreClampedAndStyled) {
    RichTextLabel label(QRectF(0, 0, 200, 40));
    label.setText(QStringLiteral("密码忘记了？"));
    platform::RichTextAttributes look;
    look.foregroundColor = QColor(241, 83, 83);
    look.underline = false;
    label.setLinkAttributes(look);
    // Adding a link returns its index, here 0 for the first. The text has six characters, so a
    // length of 99 is cut back to 6 rather than refused.
    EXPECT_EQ(label.addLinkToAddress({{QStringLiteral("resetPwd"), QStringLiteral("1")}},
                                     TextRange{0, 99}),
              0);
    EXPECT_EQ(label.links()[0].range, (TextRange{0, 6}));
    // A range that covers nothing is refused with -1: this one is empty, and the next starts at 9,
    // beyond the end of the text.
    EXPECT_EQ(label.addLinkToURL(QUrl(QStringLiteral("https://a.example")), TextRange{3, 0}), -1);
    EXPECT_EQ(label.addLinkToURL(QUrl(QStringLiteral("https://a.example")), TextRange{9, 2}), -1);
    const auto formats = label.attributedText().formats;
    ASSERT_FALSE(formats.isEmpty());
    // The link's look is expected in the last format entry, after the one for the plain text.
    EXPECT_EQ(formats.back().format.foreground().color(), QColor(241, 83, 83));
    EXPECT_FALSE(formats.back().format.fontUnderline());
    label.setText(QStringLiteral("新文字"));
    EXPECT_TRUE(label.links().empty()) << "a new text drops the links";
}

TEST(RichTextLabelTest, DetectsWebAddressesAndPhoneNumbersOnlyWhenAsked) {
    const QString text = QStringLiteral(
        "详见 https://book.example.com/a?id=3。客服 400-810-5678，或 www.example.org.");
    RichTextLabel label(QRectF(0, 0, 300, 80));
    label.setText(text);
    EXPECT_TRUE(label.links().empty());
    label.setEnabledTextCheckingTypes(RichTextLabel::TextCheckingTypeLink |
                                      RichTextLabel::TextCheckingTypePhoneNumber);
    // Detection runs when text is set, so the same text is set again after the types are switched
    // on.
    label.setText(text);
    ASSERT_EQ(label.links().size(), 3u);
    EXPECT_EQ(label.links()[0].url, QUrl(QStringLiteral("https://book.example.com/a?id=3")));
    EXPECT_EQ(label.links()[1].url, QUrl(QStringLiteral("http://www.example.org")));
    EXPECT_EQ(label.links()[2].type, platform::RichTextLink::Type::PhoneNumber);
    EXPECT_EQ(label.links()[2].phoneNumber, QStringLiteral("400-810-5678"));
    label.setEnabledTextCheckingTypes(RichTextLabel::TextCheckingTypePhoneNumber);
    // The order number has 14 digits and must not be taken for a phone number, neither whole nor
    // in part. The 11-digit number after it is the single match.
    label.setText(QStringLiteral("订单号 20231234567890 不是电话，13912345678 是"));
    ASSERT_EQ(label.links().size(), 1u);
    EXPECT_EQ(label.links()[0].phoneNumber, QStringLiteral("13912345678"));
}

TEST(RichTextLabelTest, ATapOnALinkTellsTheDelegateByKind) {
    OnScreen s;
    s.label->setText(QStringLiteral("遇到问题？您可以联系客服。"));
    // Characters 8 to 11 are the phone link and 0 to 3 the address link, so the taps at 9, 1 and 6
    // hit the phone link, the address link and the gap between them. The delegate gets the value
    // passed here, not the text under the link.
    s.label->addLinkToPhoneNumber(QStringLiteral("4008105678"), TextRange{8, 4});
    s.label->addLinkToAddress({{QStringLiteral("agreement"), 1}}, TextRange{0, 4});
    EventInjector touch(s.window.get());
    touch.tap(s.over(9));
    touch.tap(s.over(1));
    touch.tap(s.over(6)); // plain text
    EXPECT_EQ(s.recorder.phones, (std::vector<QString>{QStringLiteral("4008105678")}));
    ASSERT_EQ(s.recorder.addresses.size(), 1u);
    EXPECT_TRUE(s.recorder.addresses[0].contains(QStringLiteral("agreement")));
    EXPECT_TRUE(s.recorder.urls.empty());
}

TEST(RichTextLabelTest, APressedLinkShowsActiveAndLeavingItCancels) {
    OnScreen s;
    s.label->setText(QStringLiteral("打开链接看看"));
    s.label->addLinkToURL(QUrl(QStringLiteral("https://x.example")), TextRange{2, 2});
    EventInjector touch(s.window.get());
    const int id = touch.touchDown(s.over(2));
    ASSERT_NE(s.label->activeLink(), nullptr);
    // The point (290, 50) is still inside the 300 by 60 label but away from the link, so it is
    // leaving the link that cancels, not leaving the label.
    touch.touchMove(id, s.label->convertPointToView(QPointF(290, 50), nullptr));
    EXPECT_EQ(s.label->activeLink(), nullptr);
    touch.touchUp(id);
    EXPECT_TRUE(s.recorder.urls.empty());
    // The cancelled press must leave nothing behind that blocks a later tap.
    touch.tap(s.over(3));
    EXPECT_EQ(s.recorder.urls, (std::vector<QUrl>{QUrl(QStringLiteral("https://x.example"))}));
    EXPECT_EQ(s.label->activeLink(), nullptr);
    s.label->setUserInteractionEnabled(false);
    touch.tap(s.over(3));
    EXPECT_EQ(s.recorder.urls.size(), 1u) << "a label without touches has no working links";
}

TEST(RichTextLabelTest, TheActiveLookFillsBehindThePressedLink) {
    OnScreen s;
    s.label->setText(QStringLiteral("打开链接看看"));
    platform::RichTextAttributes active;
    active.backgroundFillColor = QColor(0, 200, 0);
    active.backgroundCornerRadius = 5;
    s.label->setActiveLinkAttributes(active);
    // The link covers all six characters, which puts the centre of the text block well inside the
    // filled area.
    s.label->addLinkToURL(QUrl(QStringLiteral("https://x.example")), TextRange{0, 6});
    EventInjector touch(s.window.get());
    const int id = touch.touchDown(s.over(1));
    ASSERT_NE(s.label->activeLink(), nullptr);
    // The finger is still down here. The active look lasts as long as the press, so rendering
    // after the release would miss it.
    QImage image(300, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    s.label->render(painter);
    painter.end();
    const QRectF text = s.label->textRect();
    // Two points below the top, between the third and fourth characters, the sample should meet
    // fill rather than glyph, and it is far from the rounded corners.
    EXPECT_EQ(image.pixelColor(int(text.center().x()), int(text.top()) + 2), QColor(0, 200, 0));
    touch.touchCancel(id);
    EXPECT_EQ(s.label->activeLink(), nullptr);
}

// The label drawn at `at` (in points) at 2x into a fresh picture.
QImage renderAt(RichTextLabel& label, const QPointF& at) {
    // The picture has room for the farthest position used below: 43.25 + 200 points across come to
    // 486.5 pixels at 2x, under 560.
    return testsupport::renderAt(label, at, QSize(560, 200));
}

TEST(RichTextLabelTest, DrawnAgainElsewhereOrChangedTheTextIsAsIfDrawnAnew) {
    // Builds equal labels, so one with a drawing history can be compared with one that has none.
    const auto make = [] {
        auto label = std::make_unique<RichTextLabel>(QRectF(0, 0, 200, 60));
        label->setFont(platform::systemFont(15));
        label->setTextColor(QColor(40, 40, 40));
        label->setText(QStringLiteral("Hello 你好，世界。 A second line comes after a break"));
        return label;
    };
    auto label = make();
    auto fresh = make();
    // At 2x this is pixel (20.5, 15) and the next point is (86.5, 55): 66 and 40 whole pixels
    // apart, with the same fraction left over.
    const QPointF first(10.25, 7.5);
    const QPointF moved(43.25, 27.5); // whole device pixels away: the stored picture serves
    const QImage before = renderAt(*label, first);
    QImage blank(before.size(), before.format());
    blank.fill(Qt::white);
    // Without this check two empty pictures would pass the comparisons that follow.
    ASSERT_NE(before, blank);
    EXPECT_EQ(renderAt(*label, moved), renderAt(*fresh, moved));
    EXPECT_EQ(renderAt(*label, first), before);

    // Another phase within a pixel, another colour and another text each draw anew.
    const QPointF between(10.5, 7.75);
    // A newly made label is the reference, because `fresh` has already been drawn once. The
    // position is pixel (21, 15.5), so both fractions differ from the earlier ones.
    EXPECT_EQ(renderAt(*label, between), renderAt(*make(), between));
    label->setTextColor(QColor(200, 0, 0));
    fresh->setTextColor(QColor(200, 0, 0));
    // Each label sets its own text again so that the new colour takes effect.
    fresh->setText(fresh->text());
    label->setText(label->text());
    EXPECT_EQ(renderAt(*label, first), renderAt(*fresh, first));
    label->setText(QStringLiteral("World"));
    fresh->setText(QStringLiteral("World"));
    const QImage changed = renderAt(*label, first);
    EXPECT_NE(changed, before);
    EXPECT_EQ(changed, renderAt(*fresh, first));
}

} // namespace

} // namespace richtextlabeltest
