#pragma once
// The app's audio session: the category it plays in and whether it is active. The desktop mixes
// every app's sound, so the session only keeps its state for the app to read back; setting it
// never fails. Main thread only.

namespace platform {

class AudioSession {
public:
    enum class Category { SoloAmbient, Ambient, Playback, Record, PlayAndRecord };

    static AudioSession& sharedInstance();
    // Back to the start state (tests).
    static void reset();

    // True: the category is set.
    bool setCategory(Category category);
    Category category() const { return category_; }
    bool setActive(bool active);
    bool isActive() const { return active_; }

private:
    Category category_ = Category::SoloAmbient;
    bool active_ = false;
};

} // namespace platform
