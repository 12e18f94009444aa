#pragma once
// The bar along the bottom of the reading screens: a page slider with a jump button at its
// right, a row of option buttons under it, a night-mode button floating above its right end,
// a page bubble above its middle while the thumb moves, and, while the book is paginated, a
// progress bar in place of the slider.
//
// The bar knows nothing of books: it counts positions 0 to N + c (N pages from the data
// source, c = 1 when a cover comes first), shows what the data source says about the position
// under the thumb, and reports the position chosen to its delegate a moment after the finger
// lets go. The last position stands for the end-of-book page.

#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"
#include "reader-tools/ARAnnotatedSliderBubbleView.h"
#include "reader-tools/ARAnnotatedSliderViewDataSource.h"
#include "reader-tools/ARAnnotatedSliderViewDelegate.h"
#include "reader-tools/NightModeBtn.h"
#include "reader-tools/ReadOptionBtn.h"
#include "reader-tools/VNJumpBtn.h"
#include "reader-tools/VNSlider.h"
#include "ui/ReaderBaseView.h"

#include "platform/views/WeakDelegate.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

class ARAnnotatedSliderView : public ReaderBaseView {
    Q_OBJECT

public:
    // The text of the page line at the cover.
    static constexpr char kCoverTitle[] = "封面";
    static constexpr qreal kNightBtnSide = 60;
    // From a release to the report of the position, and from there to the bubble's fade.
    static constexpr qint64 kSelectDelayMs = 250;
    static constexpr qint64 kBubbleHideDelayMs = 1000;
    // The bar's own fade in show and hide.
    static constexpr double kFadeDuration = 0.2;

    // The bar's height for the device and the status bar's orientation now.
    static qreal height();

    // Takes the option buttons (connected by the owner); they are shown in a row when there
    // are at least two. The bar starts invisible (alpha 0).
    explicit ARAnnotatedSliderView(const QRectF& frame = QRectF(),
                                   std::vector<std::unique_ptr<ReadOptionBtn>> subBtns = {});
    ~ARAnnotatedSliderView() override;

    VNSlider* slider() const { return slider_; }
    VNJumpBtn* jumpBtn() const { return jumpBtn_; }
    ARAnnotatedSliderBubbleView* bubbleView() const { return bubbleView_; }
    // nullptr until setupNightModeBtn().
    NightModeBtn* nightBtn() const { return nightBtn_; }
    std::vector<ReadOptionBtn*> subBtns() const;

    // Makes the hidden night-mode button once and puts it above the bar's right end.
    void setupNightModeBtn();

    ARAnnotatedSliderViewDataSource* dataSource() const { return dataSource_.get(); }
    // Not owned. Reloads at once when the bar is already in a view.
    void setDataSource(ARAnnotatedSliderViewDataSource* dataSource);
    ARAnnotatedSliderViewDelegate* delegate() const { return delegate_.get(); }
    // Not owned.
    void setDelegate(ARAnnotatedSliderViewDelegate* delegate) { delegate_.reset(delegate); }
    // Reads the page count and the cover again: the bubble's total becomes N + 1 and the
    // slider runs from 0 to N + c.
    void reloadData();

    quint64 pageIndex() const { return pageIndex_; }
    // The position the owner shows now; the thumb slides there and the bubble's lines follow.
    void setPageIndex(quint64 index);

    bool alwaysShowBubbleView() const { return alwaysShowBubbleView_; }
    void setAlwaysShowBubbleView(bool always) { alwaysShowBubbleView_ = always; }
    // Whether the bar follows the slider's tracking (between show() and the end of hide()).
    bool hasAddObservers() const { return hasAddObservers_; }
    void setHasAddObservers(bool observing);

    // Fades the bar in, with the night-mode button mirroring the reader's night mode.
    void show(bool animated);
    // Fades the bar and the bubble out; the night-mode button goes at once.
    void hide(bool animated);

    // The pagination progress bar, made on first request in place of the slider and the jump
    // button.
    PagesinfoCaculateProgressView* calcuProgress();
    // nullptr takes the progress bar away and brings the slider and the jump button back; any
    // other value is ignored.
    void setCalcuProgress(PagesinfoCaculateProgressView* progress);
    // The progress bar while there is one (makes nothing).
    PagesinfoCaculateProgressView* existingCalcuProgress() const { return calcuProgress_; }

    // A touch on the visible night-mode button reaches it, though it lies above the bar.
    platform::View* hitTest(const QPointF& point, platform::Event* event) override;

protected:
    void layoutSubviews() override;

private:
    // Spreads the option buttons over the row, putting each on the bar and binding its tint the
    // first time.
    void layoutSubBtns();
    void sliderValueChanged(platform::Control* sender);
    void sliderTrackingChanged(bool tracking);
    // The bubble's lines for the position under the thumb (and, while dragging, the page to
    // the delegate).
    void updateBubbleForSliderValue();
    // 1 when the data source says a cover comes first.
    qint64 coverCount() const;
    qint64 roundedValue() const;

    QPointer<VNSlider> slider_;
    QPointer<NightModeBtn> nightBtn_;
    std::vector<QPointer<ReadOptionBtn>> subBtns_;
    bool hasAddObservers_ = false;
    QMetaObject::Connection trackingConnection_;
    bool alwaysShowBubbleView_ = false;
    QPointer<PagesinfoCaculateProgressView> calcuProgress_;
    platform::WeakDelegate<ARAnnotatedSliderViewDelegate> delegate_;
    platform::WeakDelegate<ARAnnotatedSliderViewDataSource> dataSource_;
    QPointer<VNJumpBtn> jumpBtn_;
    quint64 pageIndex_ = 0;
    QPointer<ARAnnotatedSliderBubbleView> bubbleView_;
};
