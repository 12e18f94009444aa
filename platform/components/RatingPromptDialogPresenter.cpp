/*
 * Asks the user to rate the app through an alert and hands the pressed button back as a choice.
 * Opening the page is a separate call that the alert's buttons do not make themselves.
 */
#include "platform/components/RatingPromptDialogPresenter.h"

#include "platform/components/BlockAlertView.h"
#include "platform/views/Application.h"

namespace platform {

RatingPromptDialogPresenter::RatingPromptDialogPresenter(std::function<QUrl()> appPage)
    : appPage_(std::move(appPage)) {}

void RatingPromptDialogPresenter::presentRatingPrompt(
    const RatingPromptTexts& texts, std::function<void(RatingPromptChoice)> choose) {
    auto* alert = new BlockAlertView(texts.title, texts.message);
    // Each closure copies `choose`, so the buttons can still call it after this method has
    // returned.
    alert->setCancelButtonWithTitle(texts.cancelButton,
                                    [choose] { choose(RatingPromptChoice::Decline); });
    alert->addButtonWithTitle(texts.rateButton, [choose] { choose(RatingPromptChoice::Rate); });
    alert->addButtonWithTitle(texts.remindButton,
                              [choose] { choose(RatingPromptChoice::RemindLater); });
    alert->show();
}

void RatingPromptDialogPresenter::openRatingPage(const QString&) {
    // Calling an empty std::function throws, so a missing callback becomes an empty address, which
    // the next test drops.
    const QUrl page = appPage_ ? appPage_() : QUrl();
    if (page.isValid() && !page.isEmpty()) {
        Application::shared().openURL(page);
    }
}

} // namespace platform
