#pragma once
// The button list the closure dialogs share (BlockAlertView, BlockActionSheet): titles and
// closures in the order added, the red ones, and the one cancel button.

#include <QtCore/QString>

#include <functional>
#include <vector>

namespace platform {

class ClosureButtonList {
public:
    using Block = std::function<void()>;
    struct Item {
        QString title;
        Block block;
        bool destructive = false;
    };

    // Answers the new button's index.
    int add(const QString& title, Block block, bool destructive = false) {
        items_.push_back({title, std::move(block), destructive});
        return count() - 1;
    }
    // The one cancel button: the first call adds it, later ones replace its title and closure.
    int setCancel(const QString& title, Block block) {
        if (cancelIndex_ >= 0) {
            items_[static_cast<size_t>(cancelIndex_)] = {title, std::move(block), false};
        } else {
            cancelIndex_ = add(title, std::move(block));
        }
        return cancelIndex_;
    }
    int count() const { return static_cast<int>(items_.size()); }
    bool contains(int index) const { return index >= 0 && index < count(); }
    // Null for an index out of range.
    const Item* at(int index) const {
        return contains(index) ? &items_[static_cast<size_t>(index)] : nullptr;
    }
    QString titleAt(int index) const { return contains(index) ? at(index)->title : QString(); }
    Block blockAt(int index) const { return contains(index) ? at(index)->block : Block(); }
    int cancelIndex() const { return cancelIndex_; }

private:
    std::vector<Item> items_;
    int cancelIndex_ = -1;
};

} // namespace platform
