#pragma once
// The splash: an advertising picture (a downloaded one, else one of the package's "intro"
// entries, taken in turn at each launch) with an optional text fading in, shown for a minimum
// time that grows with the text, and a skip button. It reports the end of its time to its
// delegate, which hands the window over to the root. Portrait only.

#include "app/SplashScreenDelegate.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/ViewController.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <optional>

class SplashScreenVC : public platform::ViewController {
    Q_OBJECT

public:
    // The user default with the index of the next entry to show.
    static constexpr char kLastDisplayRowIdxKey[] = "Splash screen last display rowidx";
    // The package's list of entries: property list "intro.plist", its key "intro".
    static constexpr char kIntroPlistName[] = "intro";
    static constexpr char kIntroPlistType[] = "plist";
    static constexpr char kIntroListKey[] = "intro";
    // Keys of an entry.
    static constexpr char kSrcKey[] = "src";
    static constexpr char kLocalKey[] = "local";
    static constexpr char kAdTextKey[] = "adText";
    static constexpr char kAdTextLeftPercentKey[] = "adTextLeftPercent";
    static constexpr char kAdTextTopPercentKey[] = "adTextTopPercent";
    static constexpr char kSkipTitle[] = "跳过";

    explicit SplashScreenVC(QObject* parent = nullptr);
    ~SplashScreenVC() override;

    SplashScreenDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(SplashScreenDelegate* delegate) { delegate_.reset(delegate); }

    bool isAnimating() const { return isAnimating_; }
    // When the text animation started; the minimum time counts from here.
    std::optional<QDateTime> startAnimationDt() const { return startAnimationDt_; }
    // max(0.05 s per character of the text, 1.5 s) + 0.8 s.
    double minAnimationDuration() const;

    // The entry to show at this launch, counting the stored index on; none when neither a
    // downloaded entry nor one of the package exists.
    std::optional<QVariantMap> currentDisplayInfo();
    // Lays the picture, the skip button and the text out for the entry.
    void setupBgView();
    void startAnimation();
    // The skip button: the end is reported at once.
    void clickSkipBtn();

    platform::ImageView* imgView() const { return imgView_; }
    platform::Label* lbl() const { return lbl_; }
    platform::Button* skipButton() const { return skipButton_; }

    unsigned supportedInterfaceOrientations() const override { return MaskPortrait; }
    bool shouldAutorotate() const override { return false; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void reportEnd();

    platform::WeakDelegate<SplashScreenDelegate> delegate_;
    bool isAnimating_ = false;
    std::optional<QDateTime> startAnimationDt_;
    QPointer<platform::ImageView> imgView_;
    QPointer<platform::Label> lbl_;
    QPointer<platform::Button> skipButton_;
};
