// The read-aloud panel and its controller side: taps on and above it, swipes, rotation, the
// speed slider's start, voice lists rebuilt without leftovers, and the sleep timer's countdown,
// frozen while the panel is up and cancelled by a second tap and by closing; the panel's colour
// follows the reader's theme.

#include "tests/readaloud/ReadAloudScreen.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "controller/bookshelf/read/audioplay/DownLoadMoreVoiceBtn.h"
#include "controller/bookshelf/read/audioplay/SpeedViewContainerScrollView.h"
#include "controller/bookshelf/read/audioplay/TimeContainerScrollView.h"
#include "controller/bookshelf/read/audioplay/TimeSettingBtn.h"
#include "controller/bookshelf/read/audioplay/VoiceContainerScrollView.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"
#include "platform/views/SwipeGestureRecognizer.h"

#include <gtest/gtest.h>

namespace paneltest {

using namespace readaloudtest;

namespace {

// Dereferences the view without a check, so it may be called only while read-aloud has a voice
// setting view; the cases here start reading first.
ReadVoiceSettingView& panel() {
    return *readAloud().voiceSettingView();
}

// Fires the button's touch-up action directly instead of tapping a screen point, so the choice
// need not be scrolled into view. The queued events run before it returns, so a caller can check
// the result at once. Index 0 is the 15-minute choice and index 3 the 90-minute one.
void tapChoice(int index) {
    TimeSettingBtn* choice = panel().timeScrollView()->timeButtons().at(size_t(index));
    choice->timebutton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    testsupport::processEvents();
}

// With no time chosen the result is an empty string, so a comparison with "15:00" fails cleanly
// instead of following a null pointer.
QString countdownText() {
    TimeSettingBtn* chosen = readAloud().timeSettingBtn();
    return chosen ? chosen->bottomLabel()->text() : QString();
}

// One second of reading: progress arrives and the countdown ticks.
void readOneSecond() {
    // Progress has to come before the clock moves: after the panel goes down the countdown waits
    // for the first progress, and a second advanced before it would not be counted.
    engine().injectProgress(10);
    advance(1000);
}

} // namespace

// Taps on the overlay, in turn: above the panel toggles it (reading resumes as it goes down), a
// row's background leaves it up, and the close bar along its bottom ends read-aloud.
TEST(ReadAloudPanel, TapsAboveTogglePanelTapsOnItDoNot) {
    Session session;
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    ASSERT_FALSE(readAloud().isShowVoiceSettingView());
    platform::EventInjector touches(&session.shown.window);
    const QRectF screen = session.shown.window.bounds();
    const QPointF above(screen.width() / 2, 100);
    // Proves that the point lands on the overlay's cover view, so the taps below exercise its
    // handling and not that of the page underneath.
    ASSERT_EQ(session.shown.window.hitTest(above, nullptr), readAloud().coverView());
    // Where the panel stands once up: its speed row's background left of the slider, and the
    // close bar.
    const qreal top = screen.height() - panel().frame().height();
    // The panel is still down here, so the point comes from its height, not its current position:
    // 4 from the left edge and 48 below where its top edge will be.
    const QPointF row(4, top + 48);
    const QPointF closeBar(screen.width() / 2, screen.height() - 20);
    // The state expected after the tap. `resumes` is how many resumes this one tap adds, not a
    // running total.
    struct Step {
        const char* name;
        QPointF point;
        bool shown;
        bool open;
        int resumes;
    };
    // The steps share one session and build on each other: the row and the close bar can only be
    // hit because the step before left the panel up. Reordering them changes what each point hits.
    for (const Step& step :
         {Step{"above: up", above, true, true, 0}, Step{"a row's background", row, true, true, 0},
          Step{"above again: down", above, false, true, 1},
          Step{"above: up again", above, true, true, 0},
          Step{"the close bar", closeBar, false, false, 0}}) {
        SCOPED_TRACE(step.name);
        // Read before the tap, so the check below compares a difference: only the third step,
        // which lowers the panel, must raise the count, by one.
        const int resumes = engine().resumeCount();
        touches.tap(step.point);
        // Gives the slide time to finish, so the next tap meets the panel at its resting place.
        advance(400);
        EXPECT_EQ(readAloud().isShowVoiceSettingView(), step.shown);
        EXPECT_EQ(readAloud().isOpenSpeechSynthesis(), step.open);
        EXPECT_EQ(engine().resumeCount(), resumes + step.resumes);
    }
}

TEST(ReadAloudPanel, SwipesStepOnlyDownAndUpWithThePanelDown) {
    Session session;
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    std::map<unsigned, platform::SwipeGestureRecognizer*> swipes;
    // Indexes the cover view's swipe recognizers by direction, so that each case can hand the
    // matching one to the handler.
    for (platform::GestureRecognizer* recognizer : readAloud().coverView()->gestureRecognizers()) {
        if (auto* swipe = qobject_cast<platform::SwipeGestureRecognizer*>(recognizer)) {
            swipes[swipe->direction()] = swipe;
        }
    }
    // Two recognizers with the same direction would share one entry, so a size of four means four
    // distinct directions. It also guards the lookup below, where operator[] would insert a null
    // pointer for a missing key.
    ASSERT_EQ(swipes.size(), 4u);
    struct Case {
        unsigned direction;
        bool panelUp;
        const char* expected;
    };
    using Swipe = platform::SwipeGestureRecognizer;
    // The order matters, because the reading position carries over. Left, Right and Down under a
    // raised panel must all stay on the first sentence; the next Down moves to the second, and
    // only then can Up show a step back to the first.
    for (const Case& c :
         {Case{Swipe::Left, false, "First page one."}, Case{Swipe::Right, false, "First page one."},
          Case{Swipe::Down, true, "First page one."}, Case{Swipe::Down, false, "First page two."},
          Case{Swipe::Up, false, "First page one."}}) {
        SCOPED_TRACE(c.direction);
        if (c.panelUp) {
            readAloud().showVoiceSettingBars();
        }
        advance(400);
        readAloud().handleSwipe(swipes[c.direction]);
        advance(60);
        EXPECT_EQ(session.lastSpoken(), QString::fromLatin1(c.expected));
        // Lowers the panel again, since the following case expects a swipe to step.
        if (c.panelUp) {
            readAloud().hideVoiceSettingBars(true);
            advance(400);
        }
    }
}

TEST(ReadAloudPanel, RotationKeepsThePanelOnTheBottomEdge) {
    Session session;
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    const QSizeF screen = session.shown.window.bounds().size();
    // Sorting the two sides makes the expected frames independent of the shape the window starts
    // with.
    const qreal longer = std::max(screen.width(), screen.height());
    const qreal shorter = std::min(screen.width(), screen.height());
    readAloud().showVoiceSettingBars();
    advance(400);
    // Orientation 3 lays the panel out across the longer side. On a 375 by 667 screen its top is
    // 375 - 244 = 131 and its width 667; back in orientation 1 the top is 667 - 244 = 423 and the
    // width 375.
    readAloud().setOrientation(3);
    EXPECT_EQ(panel().frame(), QRectF(0, shorter - 244, longer, 244));
    readAloud().setOrientation(1);
    EXPECT_EQ(panel().frame(), QRectF(0, longer - 244, shorter, 244));
    // A panel that is down stays below the screen.
    readAloud().hideVoiceSettingBars(true);
    advance(400);
    // A lowered panel has its top exactly on the screen's bottom edge, so y is the full height
    // with no 244 taken off.
    readAloud().setOrientation(4);
    EXPECT_EQ(panel().frame(), QRectF(0, shorter, longer, 244));
}

TEST(ReadAloudPanel, TheSliderStartsFromTheStoredSpeed) {
    struct Case {
        const char* stored;
        float value;
    };
    // The stored text is a percentage. A missing or zero value gives the middle, 0.5, and the
    // fraction is dropped before scaling: "37.500000" gives 0.37, not 0.375.
    for (const Case& c : {Case{nullptr, 0.5F}, Case{"0.000000", 0.5F}, Case{"37.500000", 0.37F},
                          Case{"80", 0.8F}}) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        const QString key = QString::fromLatin1(ReadVoiceSettingManager::kVoiceSpeedKey);
        if (c.stored) {
            defaults.setString(QString::fromLatin1(c.stored), key);
        } else {
            // The defaults are shared, so a value left by earlier code has to be removed for the
            // "nothing stored" case to hold.
            defaults.removeObjectForKey(key);
        }
        EXPECT_FLOAT_EQ(SpeedViewContainerScrollView::storedSliderValue(), c.value);
    }
}

TEST(ReadAloudPanel, VoiceListsAreRebuiltWithoutLeftovers) {
    Session session({QStringLiteral("<p>Only page.</p>")},
                    ReadVoiceSettingManager::ReadModelOnline);
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    VoiceContainerScrollView* voices = panel().voiceScrollView();
    // Counts only direct subviews that are voice buttons or the download icon; other views in the
    // list do not affect the number.
    const auto buttons = [](platform::ScrollView* list) {
        int count = 0;
        for (platform::View* view : list->subviews()) {
            count += qobject_cast<platform::Button*>(view) != nullptr ||
                             qobject_cast<DownLoadMoreVoiceBtn*>(view) != nullptr
                         ? 1
                         : 0;
        }
        return count;
    };
    // An English book online: the three online English voices, no download icon.
    ASSERT_EQ(readAloud().voiceType(), ReadVoiceSettingManager::VoiceTypeOnlineEnglish);
    // The second round is the one that shows leftovers: if a rebuild kept the old buttons, the
    // count would be 6 instead of 3.
    for (int round = 0; round < 2; ++round) {
        readAloud().changeVoiceBtnContainer();
        EXPECT_EQ(buttons(voices->onlineEnglishVoiceBtnContainer()), 3);
        EXPECT_EQ(voices->onlineEnglishVoiceBtnContainer()->superview(), voices);
    }
    // Offline: the two local English voices and the download icon; the online list leaves.
    readAloud().setReadModelType(ReadVoiceSettingManager::ReadModelOffline);
    advance(200);
    EXPECT_EQ(readAloud().voiceType(), ReadVoiceSettingManager::VoiceTypeOfflineEnglish);
    // Changing the mode must detach the online list from the scroll view, or both lists would be
    // shown together.
    EXPECT_EQ(voices->onlineEnglishVoiceBtnContainer()->superview(), nullptr);
    EXPECT_EQ(buttons(voices->offlineEnglishVoiceBtnContainer()), 2 + 1);
    EXPECT_EQ(voices->noDataLabel()->text(), QString());
    // Without local voices: the empty text, no download icon.
    readAloud().closeReadingWhenNotInstalledPlug();
    EXPECT_EQ(buttons(voices->offlineEnglishVoiceBtnContainer()), 0);
    EXPECT_EQ(voices->noDataLabel()->text(), QStringLiteral("暂无离线英语发音人"));
}

TEST(ReadAloudPanel, SleepTimerCountsFreezesAndCancels) {
    Session session;
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    readAloud().showVoiceSettingBars();
    tapChoice(0);
    EXPECT_EQ(readAloud().regularTime(), QStringLiteral("15"));
    EXPECT_EQ(countdownText(), QStringLiteral("15:00"));
    readAloud().hideVoiceSettingBars(true);
    advance(400);
    // Counting starts with the first progress after the panel went down.
    readOneSecond();
    EXPECT_EQ(countdownText(), QStringLiteral("14:59"));
    // From 14:59, which is 899 s, 49 more ticks leave 850 s, or 14:10. The tick after that reaches
    // 14:09, where the seconds need their leading zero.
    for (int s = 0; s < 49; ++s) {
        readOneSecond();
    }
    EXPECT_EQ(countdownText(), QStringLiteral("14:10"));
    readOneSecond();
    EXPECT_EQ(countdownText(), QStringLiteral("14:09"));
    // Frozen while the panel is up.
    readAloud().showVoiceSettingBars();
    // Half a minute passes with the timer stopped, so the text must not move; a timer that ran on
    // would show 13:39.
    advance(30000);
    EXPECT_EQ(countdownText(), QStringLiteral("14:09"));
    EXPECT_FALSE(readAloud().isSleepTimerRunning());
    readAloud().hideVoiceSettingBars(true);
    advance(400);
    readOneSecond();
    EXPECT_EQ(countdownText(), QStringLiteral("14:08"));
    // The rest of the 900 s closes read-aloud.
    advance(848 * 1000);
    EXPECT_FALSE(readAloud().isOpenSpeechSynthesis());
    EXPECT_TRUE(readAloud().regularTime().isEmpty());
}

TEST(ReadAloudPanel, ASecondTapOrClosingCancelsTheTimer) {
    Session session;
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    readAloud().showVoiceSettingBars();
    tapChoice(3);
    EXPECT_EQ(countdownText(), QStringLiteral("90:00"));
    // Tapping the choice that is already selected clears it, leaving no time set and no button
    // selected.
    tapChoice(3);
    EXPECT_TRUE(readAloud().regularTime().isEmpty());
    for (TimeSettingBtn* choice : panel().timeScrollView()->timeButtons()) {
        EXPECT_FALSE(choice->isSelected());
    }
    // Choosing again after the cancel must arm a new timer. It runs only once the panel is down
    // and progress has arrived, hence the steps before the check.
    tapChoice(1);
    readAloud().hideVoiceSettingBars(true);
    advance(400);
    readOneSecond();
    EXPECT_TRUE(readAloud().isSleepTimerRunning());
    readAloud().closeReading();
    EXPECT_FALSE(readAloud().isSleepTimerRunning());
    EXPECT_TRUE(readAloud().regularTime().isEmpty());
    for (TimeSettingBtn* choice : panel().timeScrollView()->timeButtons()) {
        EXPECT_FALSE(choice->isSelected());
        // One second had been counted, so a label that was not reset would end in ":59". Closing
        // must put the full time back.
        EXPECT_TRUE(choice->bottomLabel()->text().endsWith(u":00"));
    }
}

// The panel takes the reader's background colour when it comes up and on every theme change
// while the book is open, night themes included.
TEST(ReadAloudPanel, ThePanelFollowsTheReadersTheme) {
    Session session;
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    ReaderManager& reader = ReaderManager::sharedManager();
    // Kept because the manager is shared: the loop below ends with this theme, which restores the
    // reader's setting.
    const qint64 before = reader.readerTheme();
    // Looks the colour up on each call, so it follows the theme in force at that moment.
    const auto background = [&reader] {
        return reader.colorWithKey(ReaderManager::ReaderColorKeyBackground);
    };
    platform::EventInjector touches(&session.shown.window);
    touches.tap(QPointF(session.shown.window.bounds().width() / 2, 100));
    advance(400);
    ASSERT_TRUE(readAloud().isShowVoiceSettingView());
    EXPECT_EQ(panel().backgroundColor(), background());
    for (const qint64 theme : {ReaderManager::kNightTheme, qint64(2), before}) {
        SCOPED_TRACE(theme);
        const QColor was = panel().backgroundColor();
        reader.setReaderTheme(theme);
        // Runs the pending events before the colour is compared, so a queued reaction to the theme
        // change has taken effect.
        testsupport::processEvents();
        EXPECT_EQ(panel().backgroundColor(), background());
        // Matching the reader's background is required for each theme, but a visible change only
        // for night, as two other themes may share a colour.
        if (theme == ReaderManager::kNightTheme) {
            EXPECT_NE(panel().backgroundColor(), was) << "night recolours the panel";
        }
    }
}

} // namespace paneltest
