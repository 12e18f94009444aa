/*
 * Copies the app's constants into the shared rating prompt and then reports the launch to it.
 */
#include "app/AppRatingPrompt.h"

#include "app/AppDelegate.h"
#include "platform/components/RatingPrompt.h"
#include "platform/components/RatingPromptDialogPresenter.h"

void AppRatingPrompt::applySettings(platform::RatingPrompt& prompt) {
    prompt.setDaysUntilPrompt(kDaysUntilPrompt);
    prompt.setUsesUntilPrompt(kUsesUntilPrompt);
    prompt.setTimeBeforeReminding(kRemindPeriodDays);
    prompt.setAppId(QLatin1String(kAppStoreId));
    // The texts are matched by position: title, message, rate, remind, cancel. They hold Chinese
    // in UTF-8, which a Latin-1 conversion would garble.
    prompt.setTexts({QString::fromUtf8(kTitle), QString::fromUtf8(kMessage),
                     QString::fromUtf8(kRateButton), QString::fromUtf8(kRemindButton),
                     QString::fromUtf8(kCancelButton)});
    prompt.setUsesAllAvailableLanguages(false);
    prompt.setOnlyPromptIfLatestVersion(false);
    // The presenter gets the function itself, so the page address is not fixed at this point.
    prompt.setPresenter(
        std::make_shared<platform::RatingPromptDialogPresenter>(&AppDelegate::appStorePageURL));
}

void AppRatingPrompt::ratePromptWhenAppLoad() {
    platform::RatingPrompt& prompt = platform::RatingPrompt::sharedInstance();
    applySettings(prompt);
    prompt.appLaunched(true);
}
