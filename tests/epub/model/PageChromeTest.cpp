// What a book page shows besides its text: the battery gauge and clock at its foot (phones)
// and the ribbon of a bookmarked page.

#include "controller/bookshelf/read/RXAttribtedTextView.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ReaderThemeSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace pagechrometest {

namespace {

// Checks the parts a page view draws around its text: the battery gauge with its clock, and the
// bookmark ribbon. The fixture's tests change the shared device profile, the test clock or the
// reader's theme, then read frames, text and colours back from the view. The order matters: the
// device kind is set before a page is built, and time moves only when a test advances the clock,
// so refreshes happen at known points.
const QRectF kPage(0, 0, 375, 667);
const platform::EdgeInsets kInsets{40, 20, 40, 20};

std::shared_ptr<const platform::AttributedString> text() {
    return std::make_shared<const platform::AttributedString>(QStringLiteral("text"));
}

// Formats the platform clock with the view's own format, so the expected text follows a change of
// either.
QString clockNow() {
    return platform::Clock::current().now().toLocalTime().toString(
        QString::fromLatin1(RXAttribtedTextView::kClockFormat));
}

// Changes a copy of the current profile and installs it, which leaves the other device settings as
// they were.
void setBattery(double level) {
    platform::DeviceProfile profile = platform::DeviceProfile::current();
    profile.setBatteryLevel(level);
    platform::DeviceProfile::setCurrent(profile);
}

using PageChromeTest = readertheme::ReaderThemeTest;

TEST_F(PageChromeTest, APhonePageShowsTheClockAndTheChargeAndKeepsThemCurrent) {
    setBattery(0.5);
    platform::View container(kPage);
    auto* page = new RXAttribtedTextView(kPage, kInsets);
    container.addSubview(page);
    page->layoutIfNeeded();
    ReadBatteryAndTime* gauge = page->batteryAndTime();
    ASSERT_NE(gauge, nullptr);
    // In the bottom inset, the right inset's width in; as wide as the text view less the page
    // number.
    EXPECT_EQ(gauge->frame(), QRectF(20, 667 - 40 + 9, 40, 15));

    page->resetContent(0, 0, text(), 1);
    EXPECT_EQ(gauge->sysTime(), clockNow());
    // The bar is 20 wide at full charge: 0.5 gives 10 here and 0.9 gives 18 below.
    EXPECT_EQ(gauge->batteryLevel()->frame().width(), 10);

    // Charging: the next ten-second tick shows the new charge.
    setBattery(0.9);
    testsupport::testClock().advance(RXAttribtedTextView::kBatteryRefreshMs);
    EXPECT_EQ(gauge->batteryLevel()->frame().width(), 18);
    // A minute on, the clock has moved with it.
    const QString before = gauge->sysTime();
    // A full minute crosses a minute boundary whatever second the clock stood at, so the shown
    // time has to differ.
    testsupport::testClock().advance(60 * 1000);
    EXPECT_EQ(gauge->sysTime(), clockNow());
    EXPECT_NE(gauge->sysTime(), before);
}

TEST_F(PageChromeTest, TheGaugeTakesThePagesSecondaryTextColour) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    // The theme is set before the page exists, so the label has to pick up its colour without a
    // later theme change to prompt it.
    reader.setReaderTheme(ReaderManager::kNightTheme);
    platform::Window window;
    auto* page = new RXAttribtedTextView(kPage, kInsets);
    window.addSubview(page);
    EXPECT_EQ(page->batteryAndTime()->timeLabel()->textColor(),
              reader.colorWithKey(ReaderManager::ReaderColorKeySecondaryText,
                                  ReaderManager::kNightTheme));
}

TEST_F(PageChromeTest, ATabletPageHasNoGauge) {
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    RXAttribtedTextView page(QRectF(0, 0, 768, 1024), kInsets);
    // The gauge pointer is null on a tablet, so code that uses it has to check first.
    EXPECT_EQ(page.batteryAndTime(), nullptr);
    page.resetContent(0, 0, text(), 1);
    EXPECT_EQ(page.sysTime(), clockNow()) << "the clock is read all the same";
}

TEST_F(PageChromeTest, TheRibbonHangsFromTheTopEdgeWhileThePageHasABookmark) {
    const struct {
        const char* device;
        QRectF page;
        qreal inset;
    } cases[] = {{"phone", kPage, 16}, {"tablet", QRectF(0, 0, 768, 1024), 24}};
    for (const auto& c : cases) {
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.device));
        RXAttribtedTextView page(c.page, kInsets);
        // The count is taken before a ribbon exists, so the checks below measure only what the
        // ribbon adds.
        const size_t bindings = page.changeableObjs()->size();
        EXPECT_EQ(page.fillBookmarkView(), nullptr);
        page.addBookmarkView();
        // The second call must find the ribbon already there; another one would register a second
        // binding.
        page.addBookmarkView();
        BookMarkImageView* ribbon = page.fillBookmarkView();
        ASSERT_NE(ribbon, nullptr);
        EXPECT_EQ(ribbon->superview(), &page);
        EXPECT_EQ(page.changeableObjs()->size(), bindings + 1) << "one ribbon, one binding";
        page.layoutIfNeeded();
        const QSizeF size = BookMarkImageView::bookMarkImg().size();
        // The ribbon's right edge lies one inset in from the page's edge: 375 - 16 = 359 on the
        // phone and 768 - 24 = 744 on the tablet.
        EXPECT_EQ(ribbon->frame(),
                  QRectF(c.page.width() - c.inset - size.width(), 0, size.width(), size.height()))
            << c.device;

        page.removeBookmarkView();
        EXPECT_EQ(page.fillBookmarkView(), nullptr);
        // Removing the ribbon must also take its binding out, or the list would grow with every
        // bookmark set and cleared.
        EXPECT_EQ(page.changeableObjs()->size(), bindings);
        // Removing with no ribbon present must do nothing and still let the next add work.
        page.removeBookmarkView();
        page.addBookmarkView();
        EXPECT_NE(page.fillBookmarkView(), nullptr) << "a new ribbon for the next bookmark";
    }
}

} // namespace

} // namespace pagechrometest
