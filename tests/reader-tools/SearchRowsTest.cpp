// The rows and the navigator of the search, on a phone and on a tablet: row heights, the
// keyword's colour in a digest, the navigator's buttons and the touches its mask keeps.

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "reader-tools/SearchResultCell.h"
#include "reader-tools/SearchResultNavigator.h"
#include "tests/support/TestEnvironment.h"
#include "util/QEBConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace searchrowstest {

namespace {

using platform::DeviceProfile;

QString deviceName(bool pad) {
    return pad ? QStringLiteral("tablet") : QStringLiteral("phone");
}

TEST(SearchRows, TheRowHeightFollowsTheDigestsLines) {
    struct Case {
        bool pad;
        qreal base;
        qreal lineHeight;
        qreal bottomMargin;
    };
    for (const Case c : {Case{false, 42 + 10, 24, 8}, Case{true, 62 + 16, 26, 8}}) {
        SCOPED_TRACE(deviceName(c.pad).toStdString());
        DeviceProfile::Override device(deviceName(c.pad));
        EXPECT_EQ(SearchResultCell::cellHeightWithFTSearchResult(QString(), 320), 0);
        const qreal one =
            SearchResultCell::cellHeightWithFTSearchResult(QStringLiteral("123"), 320);
        // The tablet's 18-point font is a fraction of a point taller than its line height, and
        // a label measures whole points.
        EXPECT_NEAR(one, std::round(c.base + c.lineHeight - c.bottomMargin), 1);
        // A digest three times as wide as the row takes more lines, each one line height.
        const QString longDigest = QString(60, QChar(0x9CB8));
        const qreal many = SearchResultCell::cellHeightWithFTSearchResult(longDigest, 320);
        EXPECT_GT(many, one);
        EXPECT_EQ(std::fmod(many - one, c.lineHeight), 0);
    }
}

TEST(SearchRows, EveryMatchOfTheKeyWordInTheDigestIsColoured) {
    SearchResultCell row;
    row.setDigest(QStringLiteral("The Whale and the whale (whale)."), QStringLiteral("WHALE"));
    const platform::StyledText digest = row.digestLabel()->attributedText();
    ASSERT_EQ(digest.formats.size(), 3);
    const int starts[] = {4, 18, 25};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(digest.formats[i].start, starts[i]);
        EXPECT_EQ(digest.formats[i].length, 5);
        EXPECT_EQ(digest.formats[i].format.foreground().color(), QEBConstants::themeMainColor());
    }
    row.setDigest(QStringLiteral("a.b axb"), QStringLiteral("a.b"));
    EXPECT_EQ(row.digestLabel()->attributedText().formats.size(), 1);
}

TEST(SearchRows, ADigestWithItsKeyWordColouredShowsEveryLineOfItsRow) {
    // The row is as tall as the digest laid out without colours; the coloured word keeps the
    // shapes and widths of the text around it, so no line is pushed out of the row.
    const struct {
        const char* name;
        QString digest;
        QString keyWord;
    } cases[] = {
        {"Devanagari",
         QString::fromUtf8("\u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f \u0927\u0930"
                           "\u094d\u092e \u0915\u093e \u092a\u093e\u0932\u0928 \u0915\u0930"
                           "\u0924\u0947 \u0939\u0948\u0902\u0964 \u0927\u0930\u094d\u092e"
                           "\u0915\u094d\u0937\u0947\u0924\u094d\u0930\u0947 \u0915\u0941"
                           "\u0930\u0941\u0915\u094d\u0937\u0947\u0924\u094d\u0930\u0947 "
                           "\u0938\u092e\u0935\u0947\u0924\u093e \u092f\u0941\u092f\u0941"
                           "\u0924\u094d\u0938\u0935\u0903 \u0927\u0930\u094d\u092e"),
         QString::fromUtf8("\u0927\u0930\u094d\u092e")},
        {"Arabic",
         QString::fromUtf8("\u0641\u064a \u0627\u0644\u0628\u062f\u0621 \u0643\u0627\u0646 "
                           "\u0627\u0644\u0643\u0644\u0645\u0629 \u0648\u0627\u0644\u0643"
                           "\u0644\u0645\u0629 \u0643\u0627\u0646 \u0639\u0646\u062f "
                           "\u0627\u0644\u0644\u0647 \u0648\u0643\u0627\u0646 \u0627\u0644"
                           "\u0643\u0644\u0645\u0629 \u0627\u0644\u0644\u0647 \u0647\u0630"
                           "\u0627 \u0643\u0627\u0646 \u0641\u064a \u0627\u0644\u0628\u062f"
                           "\u0621 \u0639\u0646\u062f \u0627\u0644\u0644\u0647"),
         QString::fromUtf8("\u0644\u0643\u0644\u0645")},
    };
    for (const auto& c : cases) {
        for (qreal width = 200; width <= 400; width += 10) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(width)));
            SearchResultCell row;
            row.setDigest(c.digest, c.keyWord);
            ASSERT_FALSE(row.digestLabel()->attributedText().formats.isEmpty());
            row.setFrame(QRectF(0, 0, width,
                                SearchResultCell::cellHeightWithFTSearchResult(c.digest, width)));
            row.layoutIfNeeded();
            const platform::Label* label = row.digestLabel();
            EXPECT_LE(label->frame().bottom(), row.bounds().bottom() + 8);
            QString shown = label->visibleText();
            shown.remove(u'\n');
            EXPECT_EQ(shown, c.digest);
        }
    }
}

TEST(SearchRows, TheNavigatorsButtonsSitAtTheBottomCentre) {
    struct Case {
        bool pad;
        QSizeF size;
        qreal side;
        qreal centreY;
        qreal offset;
    };
    for (const Case c : {Case{false, {375, 667}, 48, 667 - 4 - 18, 60},
                         Case{true, {768, 1024}, 60, 1024 - 32 - 18, 92}}) {
        SCOPED_TRACE(deviceName(c.pad).toStdString());
        DeviceProfile::Override device(deviceName(c.pad));
        SearchResultNavigator navigator(QRectF(QPointF(), c.size));
        const qreal midX = c.size.width() / 2;
        EXPECT_EQ(navigator.searchButton()->frame().center(), QPointF(midX, c.centreY));
        EXPECT_EQ(navigator.previousButton()->frame().center(),
                  QPointF(midX - c.offset, c.centreY));
        EXPECT_EQ(navigator.nextButton()->frame().center(), QPointF(midX + c.offset, c.centreY));
        EXPECT_EQ(navigator.nextButton()->frame().size(), QSizeF(c.side, c.side));
        EXPECT_EQ(navigator.maskView()->frame(), QRectF(QPointF(), c.size));

        // Between the buttons the navigator keeps the touch; elsewhere the mask takes it.
        const QPointF between(midX - c.offset / 2, c.centreY - c.side / 2 + 1);
        EXPECT_EQ(navigator.hitTest(between, nullptr), &navigator);
        EXPECT_EQ(navigator.hitTest(QPointF(10, 10), nullptr), navigator.maskView());
        EXPECT_EQ(navigator.hitTest(QPointF(midX + c.offset, c.centreY), nullptr),
                  navigator.nextButton());
    }
}

} // namespace

} // namespace searchrowstest
