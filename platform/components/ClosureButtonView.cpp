/*
 * Passes titles and closures on to buttonList_, which gives back each index, and looks up the
 * matching button views separately in buttons_.
 */
#include "platform/components/ClosureButtonView.h"

#include "platform/views/Button.h"

#include <QtGui/QColor>

namespace platform {

namespace {

// Black at alpha 102 of 255, so 40% opaque.
const QColor kDim(0, 0, 0, 102);

} // namespace

ClosureButtonView::ClosureButtonView() {
    setBackgroundColor(kDim);
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

ClosureButtonView::~ClosureButtonView() = default;

int ClosureButtonView::addButtonWithTitle(const QString& title, Block block) {
    return buttonList_.add(title, std::move(block));
}

int ClosureButtonView::setDestructiveButtonWithTitle(const QString& title, Block block) {
    return buttonList_.add(title, std::move(block), true);
}

int ClosureButtonView::setCancelButtonWithTitle(const QString& title, Block block) {
    return buttonList_.setCancel(title, std::move(block));
}

// While buttons_ is empty even index 0 gives null, and so does a button destroyed since, because
// its QPointer clears itself.
Button* ClosureButtonView::buttonAtIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) {
        return nullptr;
    }
    return buttons_[static_cast<size_t>(index)];
}

} // namespace platform
