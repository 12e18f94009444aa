/*
 * Checks when the app asks for a rating and what each answer does to later prompts. The prompt
 * counts launches and returns to the foreground in a UserDefaults file, compares them and the
 * elapsed time with its thresholds, and hands the question to a presenter. A fake presenter
 * records the question and keeps the callback, so that a test can answer at a moment of its
 * choice. Time comes from the test clock, and since the state lives in a file, building a second
 * Fixture stands for restarting the app.
 */
#include "platform/components/RatingPrompt.h"

#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

namespace ratingprompttest {

using platform::RatingPrompt;
using platform::RatingPromptChoice;
using platform::UserDefaults;

namespace {

// In milliseconds, the unit of the test clock. The 64-bit type matters for the products: 30 days
// are 2,592,000,000 ms, more than a 32-bit int can hold.
constexpr qint64 kDay = 24 * 3600 * 1000;

// Stands in for the dialog: it shows nothing and answers only when the test calls answer().
class FakePresenter : public platform::RatingPromptPresenter {
public:
    void presentRatingPrompt(const platform::RatingPromptTexts& texts,
                             std::function<void(RatingPromptChoice)> choose) override {
        ++shown;
        lastTexts = texts;
        pending = std::move(choose);
    }
    void openRatingPage(const QString& appId) override { opened << appId; }

    void answer(RatingPromptChoice choice) {
        ASSERT_TRUE(pending);
        // The callback is taken out and the member cleared before the call, so a prompt presented
        // from within the callback would not have its own callback wiped afterwards.
        auto choose = std::move(pending);
        pending = nullptr;
        choose(choice);
    }

    int shown = 0;
    platform::RatingPromptTexts lastTexts;
    // Set while a question is open. It can outlive the prompt that supplied it, which one of the
    // tests relies on.
    std::function<void(RatingPromptChoice)> pending;
    QStringList opened;
};

QString defaultsPath() {
    return platform::Paths::preferences() + QStringLiteral("/rating.plist");
}

// The app's launch settings: 2 days, 3 uses, remind after 2 days.
struct Fixture {
    Fixture()
        : defaults(defaultsPath())
        , prompt(defaults) {
        prompt.setAppId(QStringLiteral("123456"));
        prompt.setDaysUntilPrompt(2);
        prompt.setUsesUntilPrompt(3);
        prompt.setTimeBeforeReminding(2);
        prompt.setCurrentVersion(QStringLiteral("1.0"));
        prompt.setTexts({QStringLiteral("给一个评价"), QStringLiteral("m"),
                         QStringLiteral("现在就去"), QStringLiteral("以后再说"),
                         QStringLiteral("残忍滴拒绝")});
        // The presenter is the last member, but its initializer has run by the time the
        // constructor body starts, so it is not null here.
        prompt.setPresenter(presenter);
    }

    // Launches until the prompt shows; fails when it never does.
    void reachPrompt() {
        // Uses 1 and 2 fall on the first day and use 3 comes two days later. The third launch is
        // thus the first to meet both thresholds.
        prompt.appLaunched(true);
        prompt.appLaunched(true);
        testsupport::testClock().advance(2 * kDay);
        prompt.appLaunched(true);
        ASSERT_EQ(presenter->shown, 1);
    }

    // Must stay declared before the prompt, which is constructed from it. Members are initialized
    // in the order of their declaration.
    UserDefaults defaults;
    RatingPrompt prompt;
    std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
};

} // namespace

TEST(RatingPrompt, WaitsForBothTheDaysAndTheUses) {
    Fixture f;
    for (int i = 0; i < 5; ++i) {
        f.prompt.appLaunched(true);
    }
    EXPECT_EQ(f.presenter->shown, 0) << "uses reached, days not";
    // One second short of two days. The wait is measured as elapsed time, and the second added
    // below makes it exactly two days, which is already enough.
    testsupport::testClock().advance(2 * kDay - 1000);
    f.prompt.appEnteredForeground(true);
    EXPECT_EQ(f.presenter->shown, 0);
    testsupport::testClock().advance(1000);
    // The conditions are met here, but the argument forbids a prompt. Forbidding it must not use
    // up the chance, as the next call shows.
    f.prompt.appEnteredForeground(false);
    EXPECT_EQ(f.presenter->shown, 0) << "the caller did not allow a prompt";
    f.prompt.appEnteredForeground(true);
    EXPECT_EQ(f.presenter->shown, 1);
    EXPECT_EQ(f.presenter->lastTexts.title, QStringLiteral("给一个评价"));
    EXPECT_EQ(f.presenter->lastTexts.cancelButton, QStringLiteral("残忍滴拒绝"));
    // While it shows, further uses do not stack another prompt.
    f.prompt.appEnteredForeground(true);
    EXPECT_EQ(f.presenter->shown, 1);
    EXPECT_TRUE(f.prompt.isPromptShowing());
}

TEST(RatingPrompt, DaysAloneAreNotEnough) {
    Fixture f;
    f.prompt.appLaunched(true);
    testsupport::testClock().advance(10 * kDay);
    f.prompt.appLaunched(true);
    EXPECT_EQ(f.presenter->shown, 0);
    // Two launches are below the threshold of 3, however many days have passed.
    EXPECT_EQ(f.defaults.integerForKey(RatingPrompt::kUseCountKey), 2);
}

TEST(RatingPrompt, AnswersDecideWhetherItAsksAgain) {
    struct Case {
        RatingPromptChoice choice;
        // The counts include the first prompt from reachPrompt(), so 1 means that the app did not
        // ask again and 2 that it did.
        int shownAfterOneDay;
        int shownAfterThreeDays;
        int pagesOpened;
    };
    const std::vector<Case> cases = {
        {RatingPromptChoice::RemindLater, 1, 2, 0},
        {RatingPromptChoice::Decline, 1, 1, 0},
        {RatingPromptChoice::Rate, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // The file outlives the fixture. Without its removal the second case would start with the
        // counts and the answer of the first.
        QFile::remove(defaultsPath());
        Fixture f;
        f.reachPrompt();
        f.presenter->answer(c.choice);
        EXPECT_FALSE(f.prompt.isPromptShowing());
        // One day is less than the two days before reminding. The two days added next make three,
        // when only RemindLater asks again.
        testsupport::testClock().advance(kDay);
        f.prompt.appLaunched(true);
        EXPECT_EQ(f.presenter->shown, c.shownAfterOneDay) << int(c.choice);
        testsupport::testClock().advance(2 * kDay);
        f.prompt.appLaunched(true);
        EXPECT_EQ(f.presenter->shown, c.shownAfterThreeDays) << int(c.choice);
        EXPECT_EQ(f.presenter->opened.size(), c.pagesOpened);
        if (c.pagesOpened > 0) {
            EXPECT_EQ(f.presenter->opened.first(), QStringLiteral("123456"));
        }
    }
}

TEST(RatingPrompt, CountersOutliveTheProcess) {
    {
        // The inner scope ends the first run of the app after two launches.
        Fixture f;
        f.prompt.appLaunched(true);
        f.prompt.appLaunched(true);
    }
    testsupport::testClock().advance(3 * kDay);
    Fixture restarted;
    EXPECT_EQ(restarted.defaults.integerForKey(RatingPrompt::kUseCountKey), 2);
    // The third use, counted on top of the two read from the file. The date of first use must have
    // been kept as well, or the three days would not count.
    restarted.prompt.appLaunched(true);
    EXPECT_EQ(restarted.presenter->shown, 1);
    restarted.presenter->answer(RatingPromptChoice::Decline);

    // Opened while the previous fixture is still alive, so the refusal has to be visible to a
    // second UserDefaults on the same path without the first being destroyed.
    Fixture again;
    testsupport::testClock().advance(30 * kDay);
    again.prompt.appLaunched(true);
    EXPECT_EQ(again.presenter->shown, 0);
    EXPECT_TRUE(again.defaults.boolForKey(RatingPrompt::kDeclinedToRateKey));
}

TEST(RatingPrompt, ANewVersionStartsAfresh) {
    Fixture f;
    f.reachPrompt();
    f.presenter->answer(RatingPromptChoice::Decline);
    f.prompt.setCurrentVersion(QStringLiteral("1.1"));
    // The first launch under a new version clears the refusal and the old count, then counts
    // itself, hence 1 and not 0.
    f.prompt.appLaunched(true);
    EXPECT_FALSE(f.defaults.boolForKey(RatingPrompt::kDeclinedToRateKey));
    EXPECT_EQ(f.defaults.integerForKey(RatingPrompt::kUseCountKey), 1);
    f.prompt.appLaunched(true);
    testsupport::testClock().advance(2 * kDay);
    f.prompt.appLaunched(true);
    // One prompt from the old version and one from the new, reached with launches 2 and 3 of
    // version 1.1.
    EXPECT_EQ(f.presenter->shown, 2);
}

TEST(RatingPrompt, AnEmptyVersionStillCounts) {
    Fixture f;
    // An empty version must not look like a new one on each launch; the count would then restart
    // every time and stay at 1.
    f.prompt.setCurrentVersion(QString());
    f.prompt.appLaunched(true);
    f.prompt.appLaunched(true);
    EXPECT_EQ(f.defaults.integerForKey(RatingPrompt::kUseCountKey), 2);
}

TEST(RatingPrompt, SignificantEventsWhenConfigured) {
    Fixture f;
    // Adds a third condition to the days and uses. Four launches over two days are no longer
    // enough, and the second event is what brings up the prompt.
    f.prompt.setSignificantEventsUntilPrompt(2);
    f.prompt.appLaunched(true);
    f.prompt.appLaunched(true);
    f.prompt.appLaunched(true);
    testsupport::testClock().advance(2 * kDay);
    f.prompt.appLaunched(true);
    EXPECT_EQ(f.presenter->shown, 0);
    f.prompt.userDidSignificantEvent(true);
    EXPECT_EQ(f.presenter->shown, 0);
    f.prompt.userDidSignificantEvent(true);
    EXPECT_EQ(f.presenter->shown, 1);
}

TEST(RatingPrompt, WithoutAPresenterItWaitsAndAnswersAfterItsEndAreIgnored) {
    Fixture f;
    f.prompt.setPresenter(nullptr);
    f.prompt.appLaunched(true);
    f.prompt.appLaunched(true);
    testsupport::testClock().advance(2 * kDay);
    f.prompt.appLaunched(true);
    EXPECT_FALSE(f.prompt.isPromptShowing());
    // The conditions hold, yet without a presenter the prompt must not regard itself as showing,
    // or it would block later prompts.
    EXPECT_TRUE(f.prompt.ratingConditionsHaveBeenMet());

    auto presenter = std::make_shared<FakePresenter>();
    {
        // A file of its own keeps the counters of the fixture above out of this prompt.
        UserDefaults defaults(defaultsPath() + QStringLiteral(".other"));
        RatingPrompt shortLived(defaults);
        shortLived.setPresenter(presenter);
        // Asks at once: this prompt has had no launches and no thresholds set.
        shortLived.showPrompt();
        ASSERT_EQ(presenter->shown, 1);
    }
    // The prompt is gone, but the presenter still holds its callback. Calling it must neither
    // touch the dead object nor open the page that Rate normally opens.
    presenter->answer(RatingPromptChoice::Rate);
    EXPECT_TRUE(presenter->opened.isEmpty());
}

} // namespace ratingprompttest
