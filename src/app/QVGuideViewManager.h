#pragma once
// The first-run guides: the two-step shelf guide after the new-feature pages (whose closing
// runs the after-launch prompts) and the one-picture guides the reading screens and the PDF
// reader ask for once each. A picture guide's name is also the user-default key that records
// it as seen. One guide of each kind at a time. Main thread only.

#include "app/GuideView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

namespace platform {
class Window;
} // namespace platform

class QVGuideViewManager : public GuideViewDelegate {
public:
    // User defaults: step 1 of the shelf guide seen, step 2 seen (per idiom).
    // (Each step's key is its picture's name.)
    static constexpr const char* kBookshelfGuideKey = GuideView::kBookshelfGuideImage;
    static constexpr const char* kBookshelfGuideAddKey = GuideView::kBookshelfGuideAddImage;
    static constexpr const char* kBookshelfGuideAddPadKey = GuideView::kBookshelfGuideAddPadImage;
    // The one-picture guides (each key is its picture).
    static constexpr char kTOCGuide[] = "TOC_Guide";
    static constexpr char kNotesGuide[] = "Notes_Guide";
    static constexpr char kBrightnessGuide[] = "Brightness_Guide";
    static constexpr char kRotateGuide[] = "Rotate_Guide";
    static constexpr double kFadeSeconds = 0.25;
    static constexpr qreal kCoverAlpha = 0.3;

    static QVGuideViewManager& sharedInstance();
    // Drops any guide and the flag, as a new process starts (tests).
    static void resetSharedInstance();

    // The shelf guide is due (set at launch when the new-feature pages are shown).
    bool isNeedShowBootGuidePage() const { return isNeedShowBootGuidePage_; }
    void setIsNeedShowBootGuidePage(bool need) { isNeedShowBootGuidePage_ = need; }

    // Lays the shelf guide over the app's window.
    void showGuideView();
    // Lays the picture guide `name` over the app's window, across the window's long side when
    // the status bar is in landscape. A second request while one shows replaces it.
    void showGuideView(const QString& name);
    // Fades the picture guide out and records it as seen; nothing when none shows.
    void dismissGuideView();

    void showNextGuideView() override;
    void dismissLastGuideView() override;

    GuideView* guideView() const { return guideView_; }
    platform::View* guideCoverBgView() const { return guideCoverBgView_; }
    platform::Button* guideCover() const { return guideCover_; }
    QString guideKey() const { return guideKey_; }

    // The window the guides cover: the app delegate's, else the key window.
    static platform::Window* appWindow();

private:
    QVGuideViewManager() = default;

    bool isNeedShowBootGuidePage_ = false;
    QPointer<GuideView> guideView_;
    QPointer<platform::View> guideCoverBgView_;
    QPointer<platform::Button> guideCover_;
    QString guideKey_;
};
