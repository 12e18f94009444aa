/*
 * Holds the session's category and active flag in one object made on first use; the setters store
 * and answer true.
 */
#include "platform/media/AudioSession.h"

namespace platform {

AudioSession& AudioSession::sharedInstance() {
    static AudioSession session;
    return session;
}

void AudioSession::reset() {
    // Assigned over, not replaced, so references handed out earlier stay valid.
    sharedInstance() = AudioSession();
}

bool AudioSession::setCategory(Category category) {
    category_ = category;
    return true;
}

bool AudioSession::setActive(bool active) {
    active_ = active;
    return true;
}

} // namespace platform
