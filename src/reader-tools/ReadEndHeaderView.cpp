#include "src/reader-tools/ReadEndHeaderView.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"

ReadEndHeaderView::ReadEndHeaderView(const QRectF& frame)
    : platform::View(frame) {}
ReadEndHeaderView::~ReadEndHeaderView() = default;
qreal ReadEndHeaderView::heightWithBtnCount(qint64 count) {
    return 0;
}
platform::Button* ReadEndHeaderView::buyBookBtn() {
    return buyBookBtn_;
}
platform::Button* ReadEndHeaderView::shareBookBtn() {
    return shareBookBtn_;
}
void ReadEndHeaderView::layoutSubviews() {
    platform::View::layoutSubviews();
}
platform::Button* ReadEndHeaderView::makeButton(const QString& title) {
    return nullptr;
}
