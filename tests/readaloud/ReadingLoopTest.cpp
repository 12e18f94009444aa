// Read-aloud's reading loop over a real reading screen, with the engine's progress and
// completions injected: opening, sentence after sentence and page after page, the debounced
// skips, a changed setting that waits for the resume, the engine's codes and closing.

#include "tests/readaloud/ReadAloudScreen.h"

#include "platform/components/ProgressHud.h"

#include <gtest/gtest.h>

namespace readinglooptest {

using namespace readaloudtest;

namespace {

const platform::SpeechError kDone =
    platform::SpeechError::withCode(platform::SpeechError::kSuccess);

// Completes the sentence being spoken and lets the next one start.
void completeSentence() {
    engine().injectCompletion(kDone);
    advance(60);
}

} // namespace

TEST(ReadingLoop, OpensWithoutAModeOnlyShowingThePanel) {
    Session session({QStringLiteral("<p>Only page.</p>")}, ReadVoiceSettingManager::ReadModelNone);
    ASSERT_TRUE(session.opened);
    ASSERT_EQ(readAloud().scrollView(), &session.screen());
    session.openAndStart();
    EXPECT_TRUE(readAloud().isOpenSpeechSynthesis());
    EXPECT_TRUE(readAloud().isShowVoiceSettingView());
    EXPECT_EQ(session.spokenCount(), 0);
    // The panel cannot be left before a mode is chosen.
    readAloud().hideVoiceSettingBars(true);
    ASSERT_NE(session.dialog(), nullptr);
    EXPECT_TRUE(readAloud().isShowVoiceSettingView());
}

TEST(ReadingLoop, SpeaksSentenceAfterSentenceAndPageAfterPage) {
    Session session;
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    EXPECT_EQ(session.lastSpoken(), QStringLiteral("First page one."));
    EXPECT_EQ(readAloud().readIndex(), 0);
    completeSentence();
    EXPECT_EQ(session.lastSpoken(), QStringLiteral("First page two."));
    // The next page's first sentence ends the list; its first progress turns the page, and
    // the next load starts after it.
    completeSentence();
    EXPECT_EQ(session.lastSpoken(), QStringLiteral("Second page one."));
    EXPECT_EQ(readAloud().curPagebreakPercent(), 0);
    engine().injectProgress(0);
    testsupport::processEvents();
    EXPECT_TRUE(readAloud().hasAutoTurnedPage());
    EXPECT_TRUE(session.screen().getCurrentPageText().startsWith(u"Second page one."));
    completeSentence();
    advance(300);
    advance(60);
    EXPECT_EQ(session.lastSpoken(), QStringLiteral("Second page two."));
}

TEST(ReadingLoop, SkipsAreDebouncedAndPreviousCrossesBack) {
    Session session;
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    const int spoken = session.spokenCount();
    struct Step {
        qint64 waitMs;
        bool next;
        const char* expected;
    };
    // Nexts 0.2 s apart act once; 0.31 s apart both act; a previous 0.1 s after a next is
    // ignored.
    for (const Step& step :
         {Step{400, true, "First page two."}, Step{200, true, "First page two."},
          Step{310, false, "First page one."}, Step{100, true, "First page one."}}) {
        advance(step.waitMs);
        if (step.next) {
            readAloud().readNextSentenceByTime();
        } else {
            readAloud().readPreviousSentenceByTime();
        }
        advance(60);
        EXPECT_EQ(session.lastSpoken(), QString::fromLatin1(step.expected));
    }
    EXPECT_EQ(session.spokenCount(), spoken + 2);

    // Previous at a page's first sentence speaks the previous page's last one.
    advance(400);
    readAloud().readNextSentenceByTime();
    advance(60);
    completeSentence();
    advance(360);
    ASSERT_EQ(session.lastSpoken(), QStringLiteral("Second page one."));
    advance(400);
    readAloud().readPreviousSentenceByTime();
    advance(300);
    advance(60);
    EXPECT_EQ(session.lastSpoken(), QStringLiteral("First page two."));
}

TEST(ReadingLoop, AChangedSettingWaitsForTheResume) {
    Session session;
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    completeSentence();
    ASSERT_EQ(session.lastSpoken(), QStringLiteral("First page two."));
    const int spoken = session.spokenCount();
    const int pauses = engine().pauseCount();
    // The same text changes nothing; another one waits for the resume.
    readAloud().setSpeed(readAloud().speed());
    EXPECT_FALSE(readAloud().isReopenedSpeechSynthesis());
    readAloud().setSpeed(QStringLiteral("50.000000"));
    ASSERT_TRUE(readAloud().isReopenedSpeechSynthesis());
    completeSentence();
    EXPECT_EQ(engine().pauseCount(), pauses + 1);
    EXPECT_EQ(session.spokenCount(), spoken);
    readAloud().resumeSynBtnHandler();
    advance(60);
    EXPECT_EQ(session.spokenCount(), spoken + 1);
    EXPECT_EQ(session.lastSpoken(), QStringLiteral("First page two."));
    EXPECT_EQ(engine().parameterForKey(QStringLiteral("speed")), QStringLiteral("50.000000"));
}

TEST(ReadingLoop, EngineCodesLeadToTheirPrompts) {
    struct Case {
        int code;
        bool installPrompt;
        bool panelUp;
    };
    for (const Case& c : {Case{platform::SpeechError::kVoiceDataMissing, true, false},
                          Case{ReadVoiceSettingManager::kCodeServiceMissing, true, false},
                          Case{platform::SpeechError::kCloudEngineUnavailable, false, true}}) {
        SCOPED_TRACE(c.code);
        Session session;
        ASSERT_TRUE(session.opened);
        session.openAndStart();
        const bool alertBefore = readAloud().isShowingAlertView();
        platform::ProgressHud::dismiss();
        engine().injectCompletion(platform::SpeechError::withCode(c.code));
        advance(60);
        EXPECT_EQ(session.dialog() != nullptr, c.installPrompt);
        EXPECT_EQ(readAloud().isShowingAlertView(), alertBefore);
        EXPECT_EQ(readAloud().isShowVoiceSettingView(), c.panelUp);
        if (c.panelUp) {
            EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
                      QStringLiteral("请尝试选择其它语音包或者重启app重试"));
        }
    }
}

TEST(ReadingLoop, BlankPagesAreSkippedAndTheLastPageCloses) {
    Session session({QStringLiteral("<p>Before.</p>"), QStringLiteral("<p></p>"),
                     QStringLiteral("<p>After.</p>")});
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    ASSERT_EQ(session.lastSpoken(), QStringLiteral("Before."));
    completeSentence();
    advance(360);
    // The blank page turns at once and the load is tried again 1.5 s later.
    advance(1500);
    advance(60);
    EXPECT_EQ(session.lastSpoken(), QStringLiteral("After."));
    // After the last sentence of the book read-aloud closes.
    completeSentence();
    advance(400);
    EXPECT_FALSE(readAloud().isOpenSpeechSynthesis());
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), QStringLiteral("朗读已关闭"));
}

TEST(ReadingLoop, ClosingDropsWhatWaits) {
    Session session;
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    // The 0.05 s step before a sentence.
    const int spoken = session.spokenCount();
    readAloud().readNextSentence();
    readAloud().closeReading();
    advance(500);
    EXPECT_EQ(session.spokenCount(), spoken);
    EXPECT_TRUE(readAloud().currentReadingText().isNull());
    EXPECT_EQ(readAloud().coverView()->superview(), nullptr);

    // The 0.3 s wait after a page turn.
    session.openAndStart();
    completeSentence();
    completeSentence();
    ASSERT_EQ(session.lastSpoken(), QStringLiteral("Second page one."));
    const int before = session.spokenCount();
    engine().injectCompletion(kDone);
    readAloud().closeReading();
    advance(2000);
    EXPECT_EQ(session.spokenCount(), before);
    EXPECT_FALSE(readAloud().isOpenSpeechSynthesis());
}

// A sentence that starts on the next page turns it as its sound begins, before any word.
TEST(ReadingLoop, ASentenceStartingOnTheNextPageTurnsItAsItsSoundBegins) {
    Session session;
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    completeSentence();
    completeSentence();
    ASSERT_EQ(session.lastSpoken(), QStringLiteral("Second page one."));
    ASSERT_EQ(readAloud().curPagebreakPercent(), 0);
    advance(100);
    EXPECT_FALSE(readAloud().hasAutoTurnedPage()) << "no sound yet";
    engine().injectBegin();
    advance(20);
    EXPECT_TRUE(readAloud().hasAutoTurnedPage());
    EXPECT_TRUE(session.screen().getCurrentPageText().startsWith(u"Second page one."));
}

// Word starts can lie far apart (a long run the engine reads as one word): the page turns
// when the sound between two of them reaches the break, not only at a word reported past it.
TEST(ReadingLoop, ThePageTurnsWhenTheSoundReachesTheBreakBetweenWords) {
    QString body = QStringLiteral("<p>");
    for (int i = 1; i <= 60; ++i) {
        body += QStringLiteral("Sentence number %1 goes on for a good while here. ").arg(i);
    }
    body += QStringLiteral("</p>");
    Session session({body});
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    // Reads on to the sentence that runs into the next page.
    for (int i = 0; i < 60 && !(readAloud().nextPageOffset() >= 1 &&
                                readAloud().readIndex() + 1 ==
                                    qint64(readAloud().curPageSentenceRangeArray().size()));
         ++i) {
        completeSentence();
    }
    ASSERT_GE(readAloud().nextPageOffset(), 1);
    const qint64 breakPercent = readAloud().curPagebreakPercent();
    ASSERT_GT(breakPercent, 1);
    const QString firstPage = session.screen().getCurrentPageText();

    engine().injectProgress(int(breakPercent) - 1);
    // Short of the break, and a pause: the page stays.
    engine().injectReachedPercent(double(breakPercent) - 0.5);
    advance(50);
    EXPECT_FALSE(readAloud().hasAutoTurnedPage());
    readAloud().pauseSynBtnHandler();
    engine().injectReachedPercent(double(breakPercent) + 1);
    advance(50);
    EXPECT_FALSE(readAloud().hasAutoTurnedPage());
    // Resumed, the next word reported watches the sound again, and it is past the break.
    readAloud().resumeSynBtnHandler();
    engine().injectProgress(int(breakPercent) - 1);
    advance(20);
    EXPECT_TRUE(readAloud().hasAutoTurnedPage());
    EXPECT_NE(session.screen().getCurrentPageText(), firstPage);
    EXPECT_EQ(readAloud().readIndex(), 0);
}

} // namespace readinglooptest
