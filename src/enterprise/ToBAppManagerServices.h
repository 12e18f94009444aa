#pragma once
// The app manager's services with the enterprise welcome card: the card it makes is a
// ToBWelcomeScreenView, filled (setDataInfo) and shown (show) through these hooks.

#include "src/app/AppManagerServices.h"

class ToBAppManagerServices : public AppManagerServices {
public:
    // Installs these services for the shared app manager; before its first use.
    static void installIntoApp();

    std::unique_ptr<platform::View> makeWelcomeScreenView(const QRectF& bounds) override;
    void reloadWelcomeScreen(platform::View& welcomeScreenView) override;
    void showWelcomeScreen(platform::View& welcomeScreenView) override;
};
