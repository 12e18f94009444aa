// The app's rating-prompt settings and the store page they open.

#include "src/app/AppRatingPrompt.h"
#include "src/app/AppDelegate.h"

#include "platform/components/RatingPrompt.h"
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

namespace appratingprompttest {

namespace {

TEST(AppRatingPromptTest, TheAppsSettingsAreApplied) {
    platform::RatingPrompt prompt(platform::UserDefaults::standard());
    AppRatingPrompt::applySettings(prompt);
    EXPECT_EQ(prompt.appId(), QStringLiteral("zozuru"));
    EXPECT_EQ(prompt.texts().title, QStringLiteral("给一个评价"));
    EXPECT_EQ(prompt.texts().message,
              QStringLiteral("如果您喜欢Quiva阅读或想提意见，给一个评价吧，我们会继续努力改进。"));
    EXPECT_EQ(prompt.texts().rateButton, QStringLiteral("现在就去"));
    EXPECT_EQ(prompt.texts().remindButton, QStringLiteral("以后再说"));
    EXPECT_EQ(prompt.texts().cancelButton, QStringLiteral("残忍滴拒绝"));
    // Two days and three uses before it first asks: a first launch does not ask.
    prompt.appLaunched(true);
    EXPECT_FALSE(prompt.ratingConditionsHaveBeenMet());
    EXPECT_FALSE(prompt.isPromptShowing());
}

TEST(AppRatingPromptTest, TheAppPageIsASetting) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString(QStringLiteral("https://example.org/zozuru"),
                       QLatin1String(AppDelegate::kAppStorePageKey));
    EXPECT_EQ(AppDelegate::appStorePageURL(), QUrl(QStringLiteral("https://example.org/zozuru")));
    defaults.removeObjectForKey(QLatin1String(AppDelegate::kAppStorePageKey));
    // Without the setting, the web domain's app page, when a server is configured.
    const QUrl fallback = AppDelegate::appStorePageURL();
    EXPECT_TRUE(fallback.isEmpty() || fallback.path().endsWith(QStringLiteral("/app")));
}

} // namespace

} // namespace appratingprompttest
