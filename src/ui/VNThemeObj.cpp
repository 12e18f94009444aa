/*
 * Pushes a theme colour, or a picture tinted in it, into a target through a stored action. The
 * colour is looked up again on each applyChanges(), so a binding needs no update when the current
 * theme changes, only another call.
 */
#include "ui/VNThemeObj.h"

#include "ui/ReaderThemeProvider.h"
#include "ui/Tint.h"

#include <algorithm>

VNThemeObj::VNThemeObj(QObject* target, Action action, qint64 colorKey, const QString& imgKey)
    : target_(target)
    , action_(std::move(action))
    , colorKey_(colorKey)
    , imgKey_(imgKey) {}

QColor VNThemeObj::color() const {
    return ReaderThemeProvider::current()->colorWithKey(colorKey_);
}

void VNThemeObj::applyChanges() const {
    const QPointer<QObject> target = target_;
    if (!target || !action_) {
        return;
    }
    const QColor tint = color();
    if (imgKey_.isNull()) {
        action_(target, tint, nullptr);
        return;
    }
    const platform::Image picture = platform::Image::named(imgKey_);
    // A name without a picture still reaches the setter, as a null image. The pointer passed on is
    // to a local, so it is valid only during the call.
    const platform::Image tinted =
        picture.isNull() ? platform::Image() : Tint::imageWithTintColor(picture, tint);
    action_(target, tint, &tinted);
}

void VNThemeObj::removeThemeObjWithTarget(VNThemeObjList& list, const QObject* target) {
    if (!target) {
        return;
    }
    // Null entries stay, and so do bindings whose target is already gone, since those read null
    // and match no object.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [target](const std::shared_ptr<VNThemeObj>& binding) {
                                  return binding && binding->target() == target;
                              }),
               list.end());
}
