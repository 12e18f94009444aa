/*
 * Hands the group's members to the shared animation engine under one key.
 */
#include "platform/views/LayerAnimationGroup.h"

#include "platform/views/AnimationEngine.h"

namespace platform {

void LayerAnimationGroup::addTo(View& view, const QString& key) const {
    AnimationEngine::shared().addGroup(&view, *this, key);
}

} // namespace platform
