#pragma once
// The delegate object of the closure-made dialogs: it turns the dialog's cancel, done and
// background callbacks into the action closures of its button items.

#include "platform/components/BlockAlertViewButtons.h"
#include "src/ui/QVOptionalToastViewDelegate.h"

#include <optional>

// A button of a closure-made dialog: a label text and an action.
using QVToastButtonItem = platform::ClosureButtonList::Item;

class QVBaseToastViewDelegate : public QVOptionalToastViewDelegate {
public:
    QVBaseToastViewDelegate() = default;
    QVBaseToastViewDelegate(std::optional<QVToastButtonItem> doneItem,
                            std::optional<QVToastButtonItem> cancelItem);

    const std::optional<QVToastButtonItem>& cancelItem() const { return cancelItem_; }
    void setCancelItem(std::optional<QVToastButtonItem> item) { cancelItem_ = std::move(item); }
    const std::optional<QVToastButtonItem>& doneItem() const { return doneItem_; }
    void setDoneItem(std::optional<QVToastButtonItem> item) { doneItem_ = std::move(item); }
    const std::optional<QVToastButtonItem>& backgroundItem() const { return backgroundItem_; }
    void setBackgroundItem(std::optional<QVToastButtonItem> item) {
        backgroundItem_ = std::move(item);
    }

    // Each runs its item's action when the item exists and has one.
    void didCancelInToastView(QVBaseToastView* toastView) override;
    void didFinishInToastView(QVBaseToastView* toastView) override;
    void didClickBackgroundInToastView(QVBaseToastView* toastView) override;

private:
    std::optional<QVToastButtonItem> cancelItem_;
    std::optional<QVToastButtonItem> doneItem_;
    std::optional<QVToastButtonItem> backgroundItem_;
};
