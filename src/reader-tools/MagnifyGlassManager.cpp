#include "reader-tools/MagnifyGlassManager.h"

#include "platform/components/MagnifierView.h"

MagnifyGlassManager::MagnifyGlassManager() = default;

MagnifyGlassManager::~MagnifyGlassManager() {
    setMagnifyingGlass(nullptr);
}

MagnifyGlassManager& MagnifyGlassManager::sharedView() {
    // A function-local static is made once, also when threads race for it.
    static MagnifyGlassManager manager;
    return manager;
}

void MagnifyGlassManager::resetSharedView() {
    MagnifyGlassManager& manager = sharedView();
    manager.setMagnifyingGlass(nullptr);
    manager.setDelegate(nullptr);
}

platform::MagnifierView* MagnifyGlassManager::magnifyingGlass() const {
    return glass_;
}

void MagnifyGlassManager::setMagnifyingGlass(platform::MagnifierView* glass) {
    if (glass == glass_) {
        return;
    }
    // The old loupe belongs to the manager: it leaves its parent view and goes.
    delete glass_.data();
    glass_ = glass;
    if (glass_) {
        glass_->setParent(&keeper_);
    }
}

void MagnifyGlassManager::addMagnifyingGlassAtPoint(const QPointF& point,
                                                    platform::View* viewToMagnify) {
    if (!glass_) {
        setMagnifyingGlass(new platform::MagnifierView());
    }
    glass_->setViewToMagnify(viewToMagnify);
    // On top of everything in the parent view, the selection handles among them.
    if (glass_->superview()) {
        glass_->removeFromSuperview();
    }
    glass_->setHidden(false);
    if (viewToMagnify && viewToMagnify->superview()) {
        viewToMagnify->superview()->addSubview(glass_);
    }
    // The lens is placed over the point once it has a parent view; this also redraws it.
    glass_->setTouchPoint(point);
}

void MagnifyGlassManager::updateMagnifyingGlassAtPoint(const QPointF& point) {
    if (glass_) {
        glass_->setTouchPoint(point);
    }
}

void MagnifyGlassManager::removeMagnifyingGlass() {
    if (glass_) {
        glass_->setHidden(true);
    }
}

bool MagnifyGlassManager::isMagnifyingGlassShowing() const {
    return glass_ && glass_->superview() && !glass_->isHidden();
}

void MagnifyGlassManager::autoRemoveMagnifyingGlass() {
    MagnifyGlassDelegate* target = delegate();
    if (target && !target->shouldAutoHideMagnifyGlass(this)) {
        return;
    }
    removeMagnifyingGlass();
}
