/*
 * Makes, fills and shows the enterprise welcome card on behalf of the app manager, which holds it
 * only as a plain view.
 */
#include "src/enterprise/ToBAppManagerServices.h"

#include "src/app/AppManager.h"
#include "src/enterprise/ToBWelcomeScreenView.h"

void ToBAppManagerServices::installIntoApp() {
    AppManager::installServices(std::make_shared<ToBAppManagerServices>());
}

std::unique_ptr<platform::View> ToBAppManagerServices::makeWelcomeScreenView(const QRectF& bounds) {
    return std::make_unique<ToBWelcomeScreenView>(bounds);
}

void ToBAppManagerServices::reloadWelcomeScreen(platform::View& welcomeScreenView) {
    // The cast gives null for a view of another class, which is then left untouched.
    if (auto* card = qobject_cast<ToBWelcomeScreenView*>(&welcomeScreenView)) {
        card->setDataInfo();
    }
}

void ToBAppManagerServices::showWelcomeScreen(platform::View& welcomeScreenView) {
    if (auto* card = qobject_cast<ToBWelcomeScreenView*>(&welcomeScreenView)) {
        card->show();
    }
}
