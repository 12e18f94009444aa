#pragma once
// What the app adds to the shared progress HUD: success, error and prompt entries, and the
// reader's page-loading animation (a 100 x 100 sequence of nine pictures shown in the HUD box).

#include <QtCore/QString>

namespace platform {
class ImageView;
}

class RXExtention {
public:
    static constexpr const char* kLoadingFrameFormat = "read_loading0%1.png";
    static constexpr int kLoadingFrameCount = 9;
    static constexpr double kLoadingCycleSeconds = 0.7;
    static constexpr double kLoadingSide = 100;

    // The durations and delays are not used: the HUD times its messages by their text.
    static void showSuccessWithStatusDuration(const QString& status, double duration);
    static void dismissWithSuccess(const QString& status);
    static void dismissWithSuccessAfterDelay(const QString& status, double delay);
    static void showErrorWithStatusDuration(const QString& status, double duration);
    static void dismissWithError(const QString& status);
    static void dismissWithErrorAfterDelay(const QString& status, double delay);
    // The info image with the text; touches reach the screen.
    static void showWithPrompt(const QString& prompt);
    // The text alone for `duration` seconds; touches reach the screen.
    static void showWithPlainPrompt(const QString& prompt, double duration);
    static void showTransparentMask() {}

    // Shows the loading animation in the HUD unless it shows already.
    static void showPagingAnimation();
    // When it shows: dismisses the HUD and stops and removes the animation.
    static void dismissPagingAnimation();
    static bool isShowingPagingAnimation();
    // The animation view of the shared HUD, made on first use.
    static platform::ImageView* pagingAnimationView();
};
