// The style section and the more colours panel driven with touches: the font size steps stop
// at the ends of the levels and store the new level from a background queue; the bare (PDF)
// form only enables its pair; the theme buttons mark the theme in force (none for the custom
// theme, page 2 of the panel for a texture) and a tap sets the theme.

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "reader-tools/MoreColorsView.h"
#include "reader-tools/ReadStyleSection.h"
#include "tests/reader-tools/StyleSectionSupport.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "ui/RXExtention.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <atomic>

namespace stylesectiontest {

namespace {

using Key = ReaderManager::ReaderColorKey;
using readertheme::chrome;
using readertheme::inkOf;
using sectiontest::PostCounter;
using sectiontest::SectionTest;

// Adds two things to the shared fixture: the removal of the paging indicator, which is reached
// through static calls and so outlives a section, and a helper that builds the full form. Cases
// set the hub first and build the view afterwards, because the view takes its starting level or
// theme from the hub.
class StyleSectionTest : public SectionTest {
protected:
    // The indicator goes first, while the window still exists. One left up would make
    // isShowingPagingAnimation() true at the start of the next case.
    void TearDown() override {
        dismissIndicator();
        SectionTest::TearDown();
    }

    // As the reading screen does once the new pages show; the HUD fades out on the clock.
    static void dismissIndicator() {
        RXExtention::dismissPagingAnimation();
        // The dismissal comes before the advance: the fade has to be under way for the test clock
        // to carry it to its end, and the event pass then runs what has come due.
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
    }

    // The height is asked for at the moment of the call, so a device profile override must already
    // be in place. The section joins the window; cases that build several delete each one before
    // showing the next.
    ReadStyleSection* fullSection(qreal width = 375) {
        return show(
            new ReadStyleSection(QRectF(0, 100, width, ReadStyleSection::height(true)), true));
    }
};

// ---- Font size ----

TEST_F(StyleSectionTest, FontStepsStopAtTheEndsAndStoreTheLevelInTheBackground) {
    struct Case {
        qint64 stored;
        bool downEnabled;
        bool upEnabled;
        bool tapUp;
        qint64 after; // the level the tap leaves (the stored one when it is refused)
        bool upEnabledAfter;
    };
    // The levels run from -2 to 7. A stored 9 is kept as it is, not clamped: "-" takes it to 8,
    // which is still above 7, so "+" stays disabled. From 7 the same tap gives 6 and "+" comes
    // back.
    const Case cases[] = {
        {7, true, false, true, 7, false},   // "+" at the top takes no tap
        {7, true, false, false, 6, true},   // one step down enables "+" again
        {-2, false, true, false, -2, true}, // "-" at the bottom takes no tap
        {-2, false, true, true, -1, true},
        {9, true, false, false, 8, false}, // a level above the range still steps down
        {1, true, true, true, 2, true},
    };
    ReaderManager& hub = ReaderManager::sharedManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << (c.tapUp ? " +" : " -"));
        hub.setFontSizeType(c.stored);
        ReadStyleSection* section = fullSection();
        EXPECT_EQ(section->curFontSizeLv(), c.stored);
        EXPECT_EQ(section->decreaseFontBtn()->isEnabled(), c.downEnabled);
        EXPECT_EQ(section->increaseFontBtn()->isEnabled(), c.upEnabled);

        // Counting starts only after the setup, so a post caused by storing the row's level or
        // building the section is not taken for one from the tap.
        const PostCounter posts(ReaderManager::kReadStyleChangedNotification);
        // Atomic because the observer writes it on the posting thread while the test's thread
        // reads it. It is declared before the token, so the token goes first at the end of the
        // round. The wait below asks for the flag as well as the count, since these are two
        // observers and one may have run before the other.
        std::atomic<bool> postedOffMain{false};
        const auto token = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(ReaderManager::kReadStyleChangedNotification), nullptr,
            [&postedOffMain](const platform::Notification&) {
                postedOffMain = QThread::currentThread() != QCoreApplication::instance()->thread();
            });
        // The section's own level and its buttons change within the tap, so they are checked at
        // once; the hub's level follows later and needs the wait below.
        tap(c.tapUp ? section->increaseFontBtn() : section->decreaseFontBtn());
        EXPECT_EQ(section->curFontSizeLv(), c.after);
        EXPECT_EQ(section->increaseFontBtn()->isEnabled(), c.upEnabledAfter);
        if (c.after != c.stored) {
            EXPECT_TRUE(RXExtention::isShowingPagingAnimation());
            // The level is stored before the notification goes out: wait for the post.
            EXPECT_TRUE(testsupport::waitUntil(
                [&posts, &postedOffMain] { return posts.count() == 1 && postedOffMain; }));
            // Read only after the wait; straight after the tap the background queue might not have
            // stored the level yet.
            EXPECT_EQ(hub.fontSizeType(), c.after);
            EXPECT_TRUE(postedOffMain) << "the level is stored from a background queue";
        } else {
            // A refused tap gives no post to wait for, so one more event pass gives a stray
            // indicator or post the chance to show itself before the checks.
            testsupport::processEvents();
            EXPECT_FALSE(RXExtention::isShowingPagingAnimation());
            EXPECT_EQ(hub.fontSizeType(), c.stored);
            EXPECT_EQ(posts.count(), 0);
        }
        // Each round must start without the indicator: the second row steps from 7 to 6 and puts
        // it up, and the third, refused at -2, expects none.
        dismissIndicator();
        delete section;
    }
}

TEST_F(StyleSectionTest, AStepBackToTheStoredLevelTakesTheIndicatorAway) {
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.setFontSizeType(3);
    ReadStyleSection* section = fullSection();
    // The section's level moved away from the stored one before (a step still on its way).
    section->setCurFontSizeLv(2);
    // The hub holds 3 and the section 2, so "+" brings the section to the level already stored.
    // With nothing to store there is no post, and nobody else would take the indicator down.
    const PostCounter posts(ReaderManager::kReadStyleChangedNotification);
    tap(section->increaseFontBtn());
    EXPECT_EQ(section->curFontSizeLv(), 3);
    // The indicator may go a little after the tap, so the condition runs an event pass each time
    // it is asked.
    EXPECT_TRUE(testsupport::waitUntil([] {
        testsupport::processEvents();
        return !RXExtention::isShowingPagingAnimation();
    })) << "nothing re-paginates, so the section takes the indicator away itself";
    EXPECT_EQ(posts.count(), 0);
    EXPECT_EQ(hub.fontSizeType(), 3);
}

TEST_F(StyleSectionTest, ThePdfFormEnablesBothAtAZoomBetweenItsLevels) {
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.setFontSizeType(2);
    // Without the second constructor argument the section takes its bare form: the font size pair
    // alone, with the other buttons null and the list of theme buttons empty.
    auto* section = show(new ReadStyleSection(QRectF(0, 0, 375, ReadStyleSection::height(false))));
    EXPECT_FALSE(section->hasThemeBtns());
    EXPECT_EQ(section->unsimplifiedBtn(), nullptr);
    EXPECT_EQ(section->moreColorBtn(), nullptr);
    EXPECT_EQ(section->adjustLayoutBtn(), nullptr);
    EXPECT_TRUE(section->themeBtns().empty());

    // The owner of the bare form sets the limits itself. With 1 to 10, a level of 1.5 lies
    // strictly between them, so both buttons are enabled; levels need not be whole numbers.
    section->setKMaxFontSizelv(10);
    section->setKMinFontSizelv(1);
    section->setCurFontSizeLv(1.5);
    section->updateFontSizeBtnEnable();
    EXPECT_TRUE(section->decreaseFontBtn()->isEnabled());
    EXPECT_TRUE(section->increaseFontBtn()->isEnabled());
    // Setting the level does not refresh the buttons. At 10 the "+" stays enabled until
    // updateFontSizeBtnEnable() compares the level with the maximum.
    section->setCurFontSizeLv(10);
    EXPECT_TRUE(section->increaseFontBtn()->isEnabled()) << "a plain store";
    section->updateFontSizeBtnEnable();
    EXPECT_FALSE(section->increaseFontBtn()->isEnabled());

    // The PDF screen connects the pair to its zoom; the section steps nothing itself.
    const PostCounter posts(ReaderManager::kReadStyleChangedNotification);
    // "-" is enabled at 10, so an unchanged level shows that the bare section does not handle the
    // tap, not that a disabled button swallowed it.
    tap(section->decreaseFontBtn());
    EXPECT_EQ(section->curFontSizeLv(), 10);
    EXPECT_FALSE(RXExtention::isShowingPagingAnimation());
    EXPECT_EQ(posts.count(), 0);
    EXPECT_EQ(hub.fontSizeType(), 2);
}

// ---- Sizes ----

TEST_F(StyleSectionTest, TheRowsSitWhereThePhoneAndTabletSizesPutThem) {
    struct Case {
        const char* profile;
        qreal width;
        qreal fullHeight;
        qreal bareHeight;
        qreal m;
        qreal r;
        qreal g;
        qreal firstX;
        qreal themeHeight;
    };
    for (const Case& c : {Case{"phone", 375, 150, 44, 16, 44, 8, 12, 50},
                          Case{"tablet", 320, 180, 48, 24, 48, 16, 20, 60}}) {
        SCOPED_TRACE(c.profile);
        // Lasts for one round and comes before everything measured in it, since the static heights
        // and the frames depend on the profile.
        const platform::DeviceProfile::Override profile{QString::fromLatin1(c.profile)};
        EXPECT_EQ(ReadStyleSection::height(true), c.fullHeight);
        EXPECT_EQ(ReadStyleSection::height(false), c.bareHeight);
        EXPECT_EQ(ThemeOptionBtn::height(), c.themeHeight);

        ReadStyleSection* section = fullSection(c.width);
        section->layoutIfNeeded();
        const qreal w = c.width;
        // On the phone this is 375 / 3 - 16 = 109. The buttons start at 12, 133 and 254, each step
        // being 109 + 16 - 4 = 121, and the last ends at 363, 12 short of the right edge.
        const qreal bw = w / 3 - c.m;
        EXPECT_EQ(section->decreaseFontBtn()->frame(), QRectF(c.firstX, 0, bw, c.r));
        EXPECT_EQ(section->increaseFontBtn()->frame(), QRectF(c.firstX + bw + c.m - 4, 0, bw, c.r));
        EXPECT_EQ(section->unsimplifiedBtn()->frame(),
                  QRectF(c.firstX + 2 * (bw + c.m - 4), 0, bw, c.r));
        ASSERT_EQ(section->themeBtns().size(), 4u);
        // The four theme buttons share the width between the margins: (375 - 32) / 4 = 85.75 on
        // the phone, so the 32 wide sample sits 26.875 in from its button's left edge.
        const qreal a = (w - 2 * c.m) / 4;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(section->themeBtns()[i]->frame(),
                      QRectF(c.m + i * a, c.r + c.g, a, c.themeHeight));
        }
        ThemeOptionBtn* first = section->themeBtns()[0];
        EXPECT_EQ(first->sampleView()->frame(), QRectF((a - 32) / 2, 0, 32, 32));
        // The button stops one unit above the section's bottom edge: on the phone it runs from 106
        // to 149 in a height of 150.
        EXPECT_EQ(section->adjustLayoutBtn()->frame(), QRectF(0, c.fullHeight - c.r, w, c.r - 1));
        delete section;

        auto* bare = show(new ReadStyleSection(QRectF(0, 0, w, c.bareHeight)));
        bare->layoutIfNeeded();
        // The pair meets in the middle: on the phone "-" covers 16 to 187.5 and "+" 187.5 to 359.
        EXPECT_EQ(bare->decreaseFontBtn()->frame(), QRectF(c.m, 0, w / 2 - c.m, c.r));
        EXPECT_EQ(bare->increaseFontBtn()->frame(), QRectF(w / 2, 0, w / 2 - c.m, c.r));
        delete bare;
    }
}

TEST_F(StyleSectionTest, TheFullFormHasItsTitledButtons) {
    ReadStyleSection* section = fullSection();
    const QStringList names = {QStringLiteral("日常"), QStringLiteral("护眼"),
                               QStringLiteral("清新"), QStringLiteral("更多")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(section->themeBtns()[i]->label()->text(), names[i]);
    }
    // The more colours button is also the fourth entry of themeBtns(), so loops over that list
    // include it. It has theme 0 and an image in place of a sample, so its sampleView() must not
    // be used unchecked.
    EXPECT_EQ(section->themeBtns()[3], section->moreColorBtn());
    ThemeOptionBtn* more = section->themeBtns()[3];
    EXPECT_EQ(more->theme(), 0);
    EXPECT_EQ(more->sampleView(), nullptr);
    ASSERT_NE(more->imgView(), nullptr);
    EXPECT_EQ(inkOf(more->imgView()->image()), chrome(Key::ReaderColorKeyText));
    EXPECT_EQ(section->adjustLayoutBtn()->titleForState(platform::Control::StateNormal),
              QStringLiteral("调整文字排版间距"));
    EXPECT_EQ(section->themeBtns()[1]->sampleView()->backgroundColor(),
              ReaderManager::sharedManager().colorWithKey(Key::ReaderColorKeyBackground, 2));
}

// Whether the pixel at `point` of the section drawn alone is its background colour.
bool showsBackgroundAt(ReadStyleSection* section, const QPointF& point) {
    // Drawn at twice the size so that half units fall on whole pixels: the point (187.5, 22)
    // becomes pixel (375, 44).
    QImage image((section->bounds().size() * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Starting from transparent keeps a spot the section never paints from passing as its opaque
    // background.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    section->render(painter);
    painter.end();
    return image.pixelColor((point * 2).toPoint()) == section->backgroundColor();
}

TEST_F(StyleSectionTest, HiddenLinesLeaveAPlainBackground) {
    auto* section = show(new ReadStyleSection(QRectF(0, 0, 375, ReadStyleSection::height(false))));
    // Half the width and half the bare phone height of 44, where the line between the two buttons
    // runs.
    const QPointF middle(375.0 / 2, 22);
    const QPointF top(100, 0);
    EXPECT_FALSE(showsBackgroundAt(section, middle)) << "the line between the pair";
    EXPECT_FALSE(showsBackgroundAt(section, top)) << "the hairline along the top";
    section->setHideLines(true);
    EXPECT_TRUE(section->hideLines());
    EXPECT_TRUE(showsBackgroundAt(section, middle));
    EXPECT_TRUE(showsBackgroundAt(section, top));
    section->setHideLines(false);
    EXPECT_FALSE(showsBackgroundAt(section, middle));
}

// ---- Themes ----

TEST_F(StyleSectionTest, TheThemeInForceIsMarkedAndOnlyThatOne) {
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.setReaderTheme(2);
    ReadStyleSection* section = fullSection();
    for (int i = 0; i < 4; ++i) {
        // The first three buttons carry themes 1 to 3 in order, so theme 2 marks index 1.
        EXPECT_EQ(section->themeBtns()[i]->isSelected(), i == 1) << i;
    }
    EXPECT_EQ(section->selectedThemeBtn(), section->themeBtns()[1]);
    platform::View* swatch = section->themeBtns()[1]->sampleView();
    EXPECT_EQ(swatch->borderWidth(), ThemeOptionBtn::kSelectedBorderWidth);
    EXPECT_EQ(swatch->borderColor(), chrome(Key::ReaderColorKeyAccent));
    EXPECT_EQ(section->themeBtns()[0]->sampleView()->borderWidth(),
              ThemeOptionBtn::kDefaultBorderWidth);
}

TEST_F(StyleSectionTest, TheCustomThemeOrAMoreColoursThemeMarksNoButton) {
    ReaderManager& hub = ReaderManager::sharedManager();
    // None of these is among the themes 1 to 3 of the section's own buttons. Theme 25 belongs to
    // the panel's second page, and even then the more colours button is not marked in its stead.
    for (const qint64 theme :
         {ReaderManager::kCustomTheme, qint64(25), ReaderManager::kNightTheme}) {
        SCOPED_TRACE(theme);
        hub.setReaderTheme(theme);
        ReadStyleSection* section = fullSection();
        for (const auto& button : section->themeBtns()) {
            EXPECT_FALSE(button->isSelected());
        }
        EXPECT_EQ(section->selectedThemeBtn(), nullptr);
        delete section;
    }
    hub.setReaderTheme(ReaderManager::kCustomTheme);
    auto* panel = show(new MoreColorsView(QRectF(0, 0, 375, 10)));
    EXPECT_EQ(panel->selectedThemeBtn(), nullptr);
    for (platform::View* page : {panel->pageView1(), panel->pageView2()}) {
        for (platform::View* view : page->subviews()) {
            // The cast gives null for any other kind of view, so this holds only while the pages
            // contain nothing but theme buttons.
            EXPECT_FALSE(qobject_cast<ThemeOptionBtn*>(view)->isSelected());
        }
    }
}

TEST_F(StyleSectionTest, ATapChoosesTheThemeAndTheChosenOneStays) {
    ReaderManager& hub = ReaderManager::sharedManager();
    ReadStyleSection* section = fullSection();
    ThemeOptionBtn* fresh = section->themeBtns()[2];
    {
        // The fixture starts from theme 1, so this tap is a real change. The counter ends with the
        // block, which leaves the next one to count the repeated tap alone.
        const PostCounter posts(ReaderManager::kReaderThemeChangedNotification);
        tap(fresh);
        EXPECT_EQ(hub.readerTheme(), 3);
        EXPECT_EQ(hub.daylightTheme(), 3);
        EXPECT_EQ(posts.count(), 1);
    }
    EXPECT_TRUE(fresh->isSelected());
    EXPECT_FALSE(section->themeBtns()[0]->isSelected());
    EXPECT_EQ(section->selectedThemeBtn(), fresh);

    const PostCounter posts(ReaderManager::kReaderThemeChangedNotification);
    tap(fresh);
    EXPECT_TRUE(fresh->isSelected());
    EXPECT_EQ(hub.readerTheme(), 3);
    EXPECT_EQ(posts.count(), 0) << "the same theme again posts nothing";

    tap(section->moreColorBtn());
    EXPECT_EQ(hub.readerTheme(), 3) << "the section leaves the more colours button to its owner";
}

TEST_F(StyleSectionTest, ATextureThemeOpensThePanelOnItsPage) {
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.setReaderTheme(25);
    auto* panel = show(new MoreColorsView(QRectF(0, 0, 375, 10)));
    // The second page starts at theme 22, so index 3 is theme 25, and index 8, tapped below, is
    // theme 30.
    ThemeOptionBtn* fourth = qobject_cast<ThemeOptionBtn*>(panel->pageView2()->subviews()[3]);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->theme(), 25);
    EXPECT_TRUE(fourth->isSelected());
    EXPECT_EQ(panel->selectedThemeBtn(), fourth);
    // One page width to the right, so the second page is in view and its buttons can be tapped.
    EXPECT_EQ(panel->pageContainer()->contentOffset(), QPointF(375, 0));
    EXPECT_EQ(panel->pageIndicator()->currentPage(), 1);
    EXPECT_EQ(fourth->label()->text(), QStringLiteral("纹理四"));
    EXPECT_EQ(fourth->sampleView()->subviews().size(), 1u) << "the texture tiles the disc";

    const PostCounter posts(ReaderManager::kReaderThemeChangedNotification);
    auto* other = qobject_cast<ThemeOptionBtn*>(panel->pageView2()->subviews()[8]);
    tap(other);
    EXPECT_EQ(hub.readerTheme(), 30);
    EXPECT_EQ(posts.count(), 1);
    EXPECT_TRUE(other->isSelected());
    EXPECT_FALSE(fourth->isSelected());
}

TEST_F(StyleSectionTest, ThePanelsButtonsSitInThreeColumnsOnPhoneAndTablet) {
    struct Case {
        const char* profile;
        qreal width;
        qreal m;
        qreal perRow;
        qreal fitting;
        qreal buttonHeight;
    };
    // The fitting height is the margin, three rows and 16 more: 16 + 3 * 54 + 16 = 194 on the
    // phone, 24 + 3 * 68 + 16 = 244 on the tablet.
    for (const Case& c :
         {Case{"phone", 375, 16, 54, 194, 50}, Case{"tablet", 320, 24, 68, 244, 60}}) {
        SCOPED_TRACE(c.profile);
        const platform::DeviceProfile::Override profile{QString::fromLatin1(c.profile)};
        EXPECT_EQ(MoreColorsView::heightPerRow(), c.perRow);
        EXPECT_EQ(MoreColorsView::fittingHeight(), c.fitting);
        // The height of 10 is only a placeholder; the panel takes its fitting height by itself, as
        // the next check shows.
        auto* panel = show(new MoreColorsView(QRectF(0, 0, c.width, 10)));
        EXPECT_EQ(panel->bounds().height(), c.fitting);
        EXPECT_EQ(panel->pageView2()->frame(), QRectF(c.width, 0, c.width, c.fitting));
        EXPECT_EQ(panel->pageContainer()->contentSize(), QSizeF(2 * c.width, c.fitting));
        EXPECT_EQ(panel->pageIndicator()->frame(), QRectF(16, c.fitting - 13, c.width - 32, 5));
        // The space left by three 60 wide buttons is split into four equal gaps: (375 - 32 - 180)
        // / 4 = 40.75 on the phone. Index 5 is the third column of the second row, at x = 56.75 +
        // 2 * 100.75 = 258.25 and y = 70.
        const qreal b = (c.width - 2 * c.m - 180) / 4;
        const auto buttons = panel->pageView1()->subviews();
        ASSERT_EQ(buttons.size(), 9u);
        EXPECT_EQ(buttons[0]->frame(), QRectF(c.m + b, c.m, 60, c.buttonHeight));
        EXPECT_EQ(buttons[5]->frame(),
                  QRectF(c.m + b + 2 * (b + 60), c.m + c.perRow, 60, c.buttonHeight));
        EXPECT_EQ(qobject_cast<ThemeOptionBtn*>(buttons[0])->theme(), 13);
        EXPECT_EQ(qobject_cast<ThemeOptionBtn*>(buttons[8])->label()->text(),
                  QStringLiteral("深褐"));
        delete panel;
    }
}

TEST_F(StyleSectionTest, AWiderSheetKeepsThePanelOnItsPage) {
    ReaderManager::sharedManager().setReaderTheme(22);
    auto* panel = show(new MoreColorsView(QRectF(0, 0, 320, 10)));
    EXPECT_EQ(panel->pageContainer()->contentOffset(), QPointF(320, 0));
    // The offset is a distance, not a page number. Left at 320 after the pages widen to 400, it
    // would show the last 80 of the first page, so the layout has to move it to 400.
    panel->setFrame(QRectF(0, 0, 400, MoreColorsView::fittingHeight()));
    panel->layoutIfNeeded();
    EXPECT_EQ(panel->pageContainer()->contentOffset(), QPointF(400, 0));
    EXPECT_EQ(panel->pageView2()->frame().x(), 400);
    EXPECT_EQ(panel->pageIndicator()->currentPage(), 1);
}

TEST_F(StyleSectionTest, TheButtonsFollowTheNightTheme) {
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.setIsReadingEpub(true);
    ReadStyleSection* section = fullSection();
    EXPECT_EQ(section->themeBtns()[0]->label()->textColor(), chrome(Key::ReaderColorKeyText));
    // The section already exists here, so this covers recolouring a live view, not building one
    // under the night theme. The expected colours are asked for again after the change.
    hub.setReaderTheme(ReaderManager::kNightTheme);
    testsupport::processEvents();
    EXPECT_EQ(section->backgroundColor(), chrome(Key::ReaderColorKeyBackground));
    EXPECT_EQ(section->themeBtns()[0]->label()->textColor(), chrome(Key::ReaderColorKeyText));
    EXPECT_EQ(inkOf(section->increaseFontBtn()->imgView()->image()),
              chrome(Key::ReaderColorKeyText));
    EXPECT_EQ(section->unsimplifiedBtn()->isSimplified(), hub.isSimplifiedMode());
}

} // namespace

} // namespace stylesectiontest
