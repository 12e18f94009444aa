/*
 * Decides when to ask for a rating from counters and dates kept in the user defaults. Launches,
 * returns to the foreground and significant events first clear the counters if the version
 * differs, then count, then ask if the limits are met. The presenter shows the question and hands
 * the answer to choose(), which stores the flag or date that holds back later asking. The settings
 * live only in memory, so the app has to apply them in each run before the first counted call.
 */
#include "platform/components/RatingPrompt.h"

#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"

#include <QtCore/QCoreApplication>

namespace platform {

const QString RatingPrompt::kFirstUseDateKey = QStringLiteral("RatingPromptFirstUseDate");
const QString RatingPrompt::kUseCountKey = QStringLiteral("RatingPromptUseCount");
const QString RatingPrompt::kSignificantEventCountKey =
    QStringLiteral("RatingPromptSignificantEventCount");
const QString RatingPrompt::kCurrentVersionKey = QStringLiteral("RatingPromptCurrentVersion");
const QString RatingPrompt::kRatedCurrentVersionKey =
    QStringLiteral("RatingPromptRatedCurrentVersion");
const QString RatingPrompt::kDeclinedToRateKey = QStringLiteral("RatingPromptDeclinedToRate");
const QString RatingPrompt::kReminderRequestDateKey =
    QStringLiteral("RatingPromptReminderRequestDate");

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Keeps fractions of a day: 36 hours give 129600 / 86400 = 1.5. An invalid date would count as 0
// days ago, so callers test validity first.
double daysSince(const QDateTime& date) {
    return double(date.secsTo(Clock::current().now())) / kSecondsPerDay;
}

} // namespace

struct RatingPrompt::Private {
    explicit Private(UserDefaults& d)
        : defaults(d) {}

    UserDefaults& defaults;
    QString appId;
    double daysUntilPrompt = 30;
    int usesUntilPrompt = 20;
    int significantEventsUntilPrompt = -1;
    double timeBeforeReminding = 1;
    RatingPromptTexts texts;
    bool usesAllAvailableLanguages = true;
    bool onlyPromptIfLatestVersion = true;
    // Read once, when the prompt object is made; a version set on the application later has to
    // come in through setCurrentVersion().
    QString version = QCoreApplication::applicationVersion();
    std::shared_ptr<RatingPromptPresenter> presenter;
    bool showing = false;
    // Answers from a prompt shown by an earlier owner of the presenter must not reach a
    // prompt object that has gone away.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

RatingPrompt& RatingPrompt::sharedInstance() {
    static RatingPrompt instance(UserDefaults::standard());
    return instance;
}

RatingPrompt::RatingPrompt(UserDefaults& defaults)
    : d_(std::make_unique<Private>(defaults)) {}

// Defined here because the unique_ptr needs the complete Private type to delete it.
RatingPrompt::~RatingPrompt() = default;

void RatingPrompt::setAppId(const QString& appId) {
    d_->appId = appId;
}

QString RatingPrompt::appId() const {
    return d_->appId;
}

void RatingPrompt::setDaysUntilPrompt(double days) {
    d_->daysUntilPrompt = days;
}

void RatingPrompt::setUsesUntilPrompt(int uses) {
    d_->usesUntilPrompt = uses;
}

void RatingPrompt::setSignificantEventsUntilPrompt(int events) {
    d_->significantEventsUntilPrompt = events;
}

void RatingPrompt::setTimeBeforeReminding(double days) {
    d_->timeBeforeReminding = days;
}

void RatingPrompt::setTexts(const RatingPromptTexts& texts) {
    d_->texts = texts;
}

const RatingPromptTexts& RatingPrompt::texts() const {
    return d_->texts;
}

void RatingPrompt::setUsesAllAvailableLanguages(bool uses) {
    d_->usesAllAvailableLanguages = uses;
}

void RatingPrompt::setOnlyPromptIfLatestVersion(bool only) {
    d_->onlyPromptIfLatestVersion = only;
}

// Touches no counters by itself; they are cleared at the next counted use or event, when the
// stored version is found to differ.
void RatingPrompt::setCurrentVersion(const QString& version) {
    d_->version = version;
}

void RatingPrompt::setPresenter(std::shared_ptr<RatingPromptPresenter> presenter) {
    d_->presenter = std::move(presenter);
}

void RatingPrompt::appLaunched(bool canPromptForRating) {
    // Counting first lets this launch help reach the limit: with 19 uses stored and a limit of 20,
    // it may already ask.
    countUse();
    askIfAllowed(canPromptForRating);
}

void RatingPrompt::appEnteredForeground(bool canPromptForRating) {
    countUse();
    askIfAllowed(canPromptForRating);
}

void RatingPrompt::userDidSignificantEvent(bool canPromptForRating) {
    resetForNewVersionIfNeeded();
    UserDefaults& defaults = d_->defaults;
    defaults.setInteger(defaults.integerForKey(kSignificantEventCountKey) + 1,
                        kSignificantEventCountKey);
    askIfAllowed(canPromptForRating);
}

bool RatingPrompt::ratingConditionsHaveBeenMet() const {
    const UserDefaults& defaults = d_->defaults;
    if (defaults.boolForKey(kDeclinedToRateKey) || defaults.boolForKey(kRatedCurrentVersionKey)) {
        return false;
    }
    const QDateTime firstUse = defaults.dateForKey(kFirstUseDateKey);
    if (!firstUse.isValid() || daysSince(firstUse) < d_->daysUntilPrompt) {
        return false;
    }
    if (defaults.integerForKey(kUseCountKey) < d_->usesUntilPrompt) {
        return false;
    }
    if (d_->significantEventsUntilPrompt >= 0 &&
        defaults.integerForKey(kSignificantEventCountKey) < d_->significantEventsUntilPrompt) {
        return false;
    }
    const QDateTime reminder = defaults.dateForKey(kReminderRequestDateKey);
    return !reminder.isValid() || daysSince(reminder) >= d_->timeBeforeReminding;
}

void RatingPrompt::showPrompt() {
    if (d_->showing || !d_->presenter) {
        return;
    }
    // Set before presenting, since a presenter may answer within the call; choose() would drop
    // that answer if the flag were not yet up.
    d_->showing = true;
    const std::weak_ptr<int> alive = d_->alive;
    d_->presenter->presentRatingPrompt(d_->texts, [this, alive](RatingPromptChoice choice) {
        if (!alive.expired()) {
            choose(choice);
        }
    });
}

void RatingPrompt::rateApp() {
    // Stored even when there is no presenter to open the page, so automatic asking stops for this
    // version either way.
    d_->defaults.setBool(true, kRatedCurrentVersionKey);
    if (d_->presenter) {
        d_->presenter->openRatingPage(d_->appId);
    }
}

bool RatingPrompt::isPromptShowing() const {
    return d_->showing;
}

void RatingPrompt::countUse() {
    // Has to come before the count: a reset afterwards would wipe out this use. On a new version
    // the count goes to 0 here and ends at 1.
    resetForNewVersionIfNeeded();
    UserDefaults& defaults = d_->defaults;
    if (!defaults.dateForKey(kFirstUseDateKey).isValid()) {
        defaults.setDate(Clock::current().now(), kFirstUseDateKey);
    }
    defaults.setInteger(defaults.integerForKey(kUseCountKey) + 1, kUseCountKey);
}

void RatingPrompt::askIfAllowed(bool canPromptForRating) {
    if (canPromptForRating && ratingConditionsHaveBeenMet()) {
        showPrompt();
    }
}

void RatingPrompt::resetForNewVersionIfNeeded() {
    UserDefaults& defaults = d_->defaults;
    // The version goes in as a plain value so that an app without a version (an empty text)
    // is still remembered rather than removing the key.
    const QString version = d_->version.isNull() ? QString(QLatin1String("")) : d_->version;
    // Any difference counts as a new version, including a step back to an older one. On the very
    // first run nothing is stored, so the same path sets up the starting values.
    const QVariant stored = defaults.objectForKey(kCurrentVersionKey);
    if (stored.isValid() && stored.toString() == version) {
        return;
    }
    // A new version earns a fresh wait: its own first use, uses, events and answer.
    defaults.setObject(QVariant(version), kCurrentVersionKey);
    defaults.setDate(Clock::current().now(), kFirstUseDateKey);
    defaults.setInteger(0, kUseCountKey);
    defaults.setInteger(0, kSignificantEventCountKey);
    defaults.setBool(false, kRatedCurrentVersionKey);
    defaults.setBool(false, kDeclinedToRateKey);
    defaults.removeObjectForKey(kReminderRequestDateKey);
}

void RatingPrompt::choose(RatingPromptChoice choice) {
    // Takes one answer per showing: the first clears the flag, and a repeated call returns here
    // without changing the stored choice.
    if (!d_->showing) {
        return;
    }
    d_->showing = false;
    switch (choice) {
    case RatingPromptChoice::Rate:
        rateApp();
        break;
    case RatingPromptChoice::RemindLater:
        // Restarts the reminder wait from now; the use and event counts stay, so asking resumes
        // once that period is over.
        d_->defaults.setDate(Clock::current().now(), kReminderRequestDateKey);
        break;
    case RatingPromptChoice::Decline:
        // Blocks automatic asking until resetForNewVersionIfNeeded() clears the flag for another
        // version; showPrompt() called directly does not look at it.
        d_->defaults.setBool(true, kDeclinedToRateKey);
        break;
    }
}

} // namespace platform
