#pragma once
// The app's settings of the rating prompt, applied at launch: when it first asks, how often it
// reminds, its texts, and the store page it opens (the app's page address setting).

#include <QtCore/QString>

namespace platform {
class RatingPrompt;
}

class AppRatingPrompt {
public:
    static constexpr double kDaysUntilPrompt = 2;
    static constexpr int kUsesUntilPrompt = 3;
    static constexpr double kRemindPeriodDays = 2;
    // The app's identifier in the store (a deployment value).
    static constexpr char kAppStoreId[] = "zozuru";
    static constexpr char kTitle[] = "给一个评价";
    static constexpr char kMessage[] =
        "如果您喜欢Quiva阅读或想提意见，给一个评价吧，我们会继续努力改进。";
    static constexpr char kRateButton[] = "现在就去";
    static constexpr char kRemindButton[] = "以后再说";
    static constexpr char kCancelButton[] = "残忍滴拒绝";

    // Applies the settings to the shared prompt, then counts the launch.
    static void ratePromptWhenAppLoad();
    // Applies the settings to `prompt` (and its presenter).
    static void applySettings(platform::RatingPrompt& prompt);
};
