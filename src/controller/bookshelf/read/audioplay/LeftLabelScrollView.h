#pragma once
// A labelled row of the read-aloud panel: the title on the left and a horizontal scroll area
// to its right, which the row's subclass fills.

#include "platform/views/View.h"

namespace platform {
class Label;
class ScrollView;
} // namespace platform

class LeftLabelScrollView : public platform::View {
    Q_OBJECT

public:
    static constexpr qreal kTitleWidth = 80;

    LeftLabelScrollView(const QRectF& frame, const QString& title);

    platform::Label* label() const { return label_; }
    platform::ScrollView* scrollView() const { return scrollView_; }
    // The scroll area's frame in the row.
    QRectF scrollFrame() const;

protected:
    void layoutSubviews() override;

private:
    platform::Label* label_ = nullptr;
    platform::ScrollView* scrollView_ = nullptr;
};
