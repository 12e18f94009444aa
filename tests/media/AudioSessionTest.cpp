// The audio session keeps what the app set, and a reset puts the start state back.

#include "platform/media/AudioSession.h"

#include <gtest/gtest.h>

namespace audiosessiontest {

namespace {

using platform::AudioSession;

TEST(AudioSessionTest, KeepsItsCategoryAndActivity) {
    AudioSession& session = AudioSession::sharedInstance();
    EXPECT_EQ(session.category(), AudioSession::Category::SoloAmbient);
    EXPECT_FALSE(session.isActive());
    EXPECT_TRUE(session.setCategory(AudioSession::Category::Playback));
    EXPECT_TRUE(session.setActive(true));
    EXPECT_EQ(AudioSession::sharedInstance().category(), AudioSession::Category::Playback);
    EXPECT_TRUE(AudioSession::sharedInstance().isActive());
    AudioSession::reset();
    EXPECT_EQ(session.category(), AudioSession::Category::SoloAmbient);
    EXPECT_FALSE(session.isActive());
}

} // namespace

} // namespace audiosessiontest
