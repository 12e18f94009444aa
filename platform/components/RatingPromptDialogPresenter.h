#pragma once
// The rating prompt's presenter on the desktop: the question as a dialog over the key window
// (rate, remind later, decline), and the app's page opened in the desktop's browser.

#include "platform/components/RatingPrompt.h"

#include <QtCore/QUrl>

#include <functional>

namespace platform {

class RatingPromptDialogPresenter : public RatingPromptPresenter {
public:
    // `appPage` is asked for the page's address each time it is opened (a setting may change).
    explicit RatingPromptDialogPresenter(std::function<QUrl()> appPage);

    void presentRatingPrompt(const RatingPromptTexts& texts,
                             std::function<void(RatingPromptChoice)> choose) override;
    // Opens the app's page through the application; nothing when no address is set.
    void openRatingPage(const QString& appId) override;

private:
    std::function<QUrl()> appPage_;
};

} // namespace platform
