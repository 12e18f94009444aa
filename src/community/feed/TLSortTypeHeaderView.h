#pragma once
// The sort switch over the square's reviews: "按时间" or "按热度" with a small down arrow and a
// hairline under it. A tap anywhere tells the delegate the order shown; the delegate decides
// and sets the new one. Main thread.

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class TLSortTypeHeaderViewDelegate {
public:
    virtual ~TLSortTypeHeaderViewDelegate() = default;
    // `clickType`: the order the header showed when tapped.
    virtual void tlSortTypeHeaderViewWithClickType(int clickType) {}
};

class TLSortTypeHeaderView : public platform::View {
    Q_OBJECT

public:
    enum SortType { ByTime = 0, ByPopularity = 1 };
    static constexpr char kByTimeTitle[] = "按时间";
    static constexpr char kByPopularityTitle[] = "按热度";
    static constexpr char kArrowImage[] = "Icon_Arrow_Right";
    static constexpr int kTextGrey = 165;
    static constexpr int kLineGrey = 191;
    static constexpr qreal kLabelWidth = 64;
    static constexpr qreal kLineHeight = 0.25;

    explicit TLSortTypeHeaderView(const QRectF& frame);
    ~TLSortTypeHeaderView() override;

    int currentType() const { return currentType_; }
    // Shows "按时间" for 0, "按热度" for anything else.
    void setCurrentType(int type);
    TLSortTypeHeaderViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TLSortTypeHeaderViewDelegate* delegate) { delegate_ = delegate; }

    platform::Label* sortTypeLalel() const { return sortTypeLalel_; }
    platform::ImageView* indicateImage() const { return indicateImage_; }
    platform::View* bottomLineView() const { return bottomLineView_; }
    platform::TapGestureRecognizer* tapGesture() const { return tapGesture_; }

    // The tap: reports currentType(), changes nothing.
    void changeSortType();

private:
    int currentType_ = ByTime;
    TLSortTypeHeaderViewDelegate* delegate_ = nullptr;
    QPointer<platform::Label> sortTypeLalel_;
    QPointer<platform::ImageView> indicateImage_;
    QPointer<platform::View> bottomLineView_;
    QPointer<platform::TapGestureRecognizer> tapGesture_;
};
