/*
 * Keeps one process-wide weak reference to the current activity, which becomeCurrent() sets and
 * invalidate() clears; being current does not keep an activity alive.
 */
#include "platform/core/UserActivity.h"

namespace platform {

namespace {

std::weak_ptr<UserActivity>& currentActivity() {
    static std::weak_ptr<UserActivity> activity;
    return activity;
}

} // namespace

UserActivity::UserActivity(QString activityType)
    : activityType_(std::move(activityType)) {}

UserActivity::~UserActivity() = default;

void UserActivity::becomeCurrent() {
    if (valid_) {
        currentActivity() = weak_from_this();
    }
}

void UserActivity::invalidate() {
    valid_ = false;
    // Another activity may have become current since, and it must stay so.
    if (isCurrent()) {
        currentActivity().reset();
    }
}

bool UserActivity::isCurrent() const {
    return currentActivity().lock().get() == this;
}

std::shared_ptr<UserActivity> UserActivity::current() {
    return currentActivity().lock();
}

} // namespace platform
