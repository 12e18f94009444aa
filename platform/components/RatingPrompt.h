#pragma once
// The app-store rating prompt: counts uses and significant events, waits the configured days
// and uses before it first asks, asks again after a remind period, and never again once the
// user rated or declined. Counters live in the user defaults.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace platform {

class UserDefaults;

// What the user chose in the prompt.
enum class RatingPromptChoice { Rate, RemindLater, Decline };

// The texts of the prompt, as the app configures them.
struct RatingPromptTexts {
    QString title;
    QString message;
    QString rateButton;
    QString remindButton;
    QString cancelButton;
};

// Shows the prompt and opens the store page; the app gives one backed by its dialogs. Until
// then nothing is shown and the prompt waits for the next chance.
class RatingPromptPresenter {
public:
    virtual ~RatingPromptPresenter() = default;
    // Shows the question; `choose` runs once, on the main thread, with the user's answer.
    virtual void presentRatingPrompt(const RatingPromptTexts& texts,
                                     std::function<void(RatingPromptChoice)> choose) = 0;
    // Opens the app's page in the store for rating.
    virtual void openRatingPage(const QString& appId) = 0;
};

class RatingPrompt {
public:
    // Counter keys in the user defaults.
    static const QString kFirstUseDateKey;
    static const QString kUseCountKey;
    static const QString kSignificantEventCountKey;
    static const QString kCurrentVersionKey;
    static const QString kRatedCurrentVersionKey;
    static const QString kDeclinedToRateKey;
    static const QString kReminderRequestDateKey;

    // The app's prompt over the standard user defaults; main thread only.
    static RatingPrompt& sharedInstance();

    explicit RatingPrompt(UserDefaults& defaults);
    ~RatingPrompt();
    RatingPrompt(const RatingPrompt&) = delete;
    RatingPrompt& operator=(const RatingPrompt&) = delete;

    // Settings.
    void setAppId(const QString& appId);
    QString appId() const;
    void setDaysUntilPrompt(double days);
    void setUsesUntilPrompt(int uses);
    // Negative turns the significant-event condition off (the default).
    void setSignificantEventsUntilPrompt(int events);
    void setTimeBeforeReminding(double days);
    void setTexts(const RatingPromptTexts& texts);
    const RatingPromptTexts& texts() const;
    // Kept for the settings the app applies; texts are the app's own and there is no store
    // to ask for the latest version here, so neither changes what the prompt does.
    void setUsesAllAvailableLanguages(bool uses);
    void setOnlyPromptIfLatestVersion(bool only);
    // The version whose counters are kept; a new version starts counting afresh. Defaults to
    // the application's version.
    void setCurrentVersion(const QString& version);
    void setPresenter(std::shared_ptr<RatingPromptPresenter> presenter);

    // A launch: counts a use and, when `canPromptForRating` and the conditions hold, asks.
    void appLaunched(bool canPromptForRating);
    // A return to the foreground counts as a use as well.
    void appEnteredForeground(bool canPromptForRating);
    // Something the user did that shows they like the app.
    void userDidSignificantEvent(bool canPromptForRating);

    // Whether the prompt would show now: not rated or declined for this version, the days
    // since the first use, the uses and the significant events reached, and a requested
    // reminder's period over.
    bool ratingConditionsHaveBeenMet() const;
    // Asks at once, whatever the counters say (a settings row "rate the app").
    void showPrompt();
    // Opens the store page and remembers that this version was rated.
    void rateApp();
    bool isPromptShowing() const;

private:
    void countUse();
    void askIfAllowed(bool canPromptForRating);
    void resetForNewVersionIfNeeded();
    void choose(RatingPromptChoice choice);

    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace platform
