/*
 * Three dialog callbacks share one helper that calls the matching item's closure synchronously,
 * without passing on the dialog that reported it.
 */
#include "src/ui/QVBaseToastViewDelegate.h"

namespace {

void run(const std::optional<QVToastButtonItem>& item) {
    if (item && item->block) {
        item->block();
    }
}

} // namespace

// Takes the done item first, unlike the factories' cancel-then-done order; the background item
// stays empty until setBackgroundItem() fills it.
QVBaseToastViewDelegate::QVBaseToastViewDelegate(std::optional<QVToastButtonItem> doneItem,
                                                 std::optional<QVToastButtonItem> cancelItem)
    : cancelItem_(std::move(cancelItem))
    , doneItem_(std::move(doneItem)) {}

void QVBaseToastViewDelegate::didCancelInToastView(QVBaseToastView* toastView) {
    Q_UNUSED(toastView);
    run(cancelItem_);
}

void QVBaseToastViewDelegate::didFinishInToastView(QVBaseToastView* toastView) {
    Q_UNUSED(toastView);
    run(doneItem_);
}

void QVBaseToastViewDelegate::didClickBackgroundInToastView(QVBaseToastView* toastView) {
    Q_UNUSED(toastView);
    run(backgroundItem_);
}
