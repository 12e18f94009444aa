#pragma once
// The two-step shelf guide over a dimmed window: step 1 covers the window and leads to step 2;
// step 2, a picture along the top, closes the guide when tapped, and so does a tap anywhere
// else once it shows.

#include "app/GuideViewDelegate.h"
#include "platform/views/Button.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <vector>

class GuideView : public platform::View {
    Q_OBJECT

public:
    // The pictures of the two steps.
    static constexpr char kBookshelfGuideImage[] = "Bookshelf_Guide";
    static constexpr char kBookshelfGuideAddImage[] = "Bookshelf_Guide_Add";
    static constexpr char kBookshelfGuideAddPadImage[] = "Bookshelf_Guide_Add_iPad";
    static constexpr qreal kBackgroundAlpha = 0.7;

    explicit GuideView(const QRectF& frame, GuideViewDelegate* delegate = nullptr);
    ~GuideView() override;

    GuideViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(GuideViewDelegate* delegate) { delegate_.reset(delegate); }

    // The steps in order; only step 1 is in the view at first.
    const std::vector<QPointer<platform::Button>>& guideViewArray() const {
        return guideViewArray_;
    }
    platform::Button* bookshelfCover() const { return bookshelfCover_; }
    platform::Button* bookshelfAddCover() const { return bookshelfAddCover_; }
    platform::TapGestureRecognizer* tapGesture() const { return tapGesture_; }

    // Step 1 tapped: the delegate shows step 2, and from then on a tap anywhere closes.
    void showNextGuideView();
    // The last step tapped (or a tap elsewhere): the delegate closes the guide.
    void dismissLastGuideView();

private:
    platform::WeakDelegate<GuideViewDelegate> delegate_;
    std::vector<QPointer<platform::Button>> guideViewArray_;
    QPointer<platform::Button> bookshelfCover_;
    QPointer<platform::Button> bookshelfAddCover_;
    QPointer<platform::TapGestureRecognizer> tapGesture_;
    bool dismissed_ = false;
};
