/*
 * Finds or makes the one hidden child object that holds a controller's slide-in values, recognised
 * by its type and object name, so repeated lookups for the same controller give the same state.
 */
#include "app/RightSlideState.h"

#include "platform/views/ViewController.h"

namespace {
constexpr char kStateName[] = "RightSlideState";
}

RightSlideState::RightSlideState(QObject* owner)
    : QObject(owner) {
    setObjectName(QString::fromLatin1(kStateName));
}

RightSlideState* RightSlideState::of(const platform::ViewController& controller, bool create) {
    // Only direct children are searched, so the state of a controller nested deeper is never taken
    // for this one's.
    auto* state = controller.findChild<RightSlideState*>(QString::fromLatin1(kStateName),
                                                         Qt::FindDirectChildrenOnly);
    if (!state && create) {
        state = new RightSlideState(const_cast<platform::ViewController*>(&controller));
    }
    return state;
}
