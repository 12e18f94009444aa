// The footnote popup laid out by the book's layout engine: its sizes per device, the height
// that follows the text up to the greatest one, the reader's settings in the conversion, and a
// new note in a popup already shown in its popover.

#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "platform/components/PopoverPresenter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/text/AttributedString.h"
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

namespace {

using platform::DeviceProfile;
using platform::EdgeInsets;

// A note of `paragraphs` short paragraphs.
QString noteOf(int paragraphs) {
    QString markup;
    for (int i = 1; i <= paragraphs; ++i) {
        markup += QStringLiteral("<p>Note %1: see the letter of March.</p>").arg(i);
    }
    return markup;
}

// A popup made as the reading screen makes it, its view loaded.
std::unique_ptr<FootnoteDetailVC> popupWith(const QString& markup, const QUrl& fileURL = {}) {
    auto popup = std::make_unique<FootnoteDetailVC>(markup, fileURL, nullptr);
    popup->caculateContentSize();
    return popup;
}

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
        ASSERT_GT(text, 10) << "the note is laid out";
        EXPECT_EQ(popup->scrollView()->contentSize(), popup->attriContentView()->frame().size());
        const double height = std::min(text + 2 * trimHeight, maxHeight);
        EXPECT_EQ(popup->view()->frame().size(), QSizeF(width, height));
        EXPECT_EQ(popup->preferredContentSize(), QSizeF(width + 20, height + 20));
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

TEST(FootnoteTest, OnASmallPhoneTheSizesAreThoseOfTheTextOrTheGreatest) {
    ASSERT_TRUE(DeviceProfile::setCurrent(QStringLiteral("phone-small")));
    const auto shortNote = popupWith(noteOf(2));
    const double text = shortNote->attriContentView()->frame().height();
    EXPECT_EQ(shortNote->preferredContentSize(), QSizeF(300, text + 20));
    const auto longNote = popupWith(noteOf(40));
    EXPECT_EQ(longNote->view()->frame().height(), 200);
    EXPECT_EQ(longNote->preferredContentSize(), QSizeF(300, 220));
}

} // namespace
