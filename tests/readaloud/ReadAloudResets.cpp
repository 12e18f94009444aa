// Read-aloud's and the player's process-wide state, put back after every case of this
// program (a new controller, whose settings held in memory start again, an unbound player and
// the speech layer without injections), and the program's own desktop services.

#include "tests/support/DesktopServices.h"
#include "tests/support/TestIsolation.h"

#include "controller/bookshelf/read/audioplay/ReadAudioPlayManager.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/sdk/speech/SpeechSynthesizer.h"
#include "platform/sdk/speech/SpeechUtility.h"

#include <gtest/gtest.h>

namespace readaloudresets {

namespace {

// The program's own session bus and sound server, up before anything reaches either: the
// player plays through the sound server and the now-playing display goes on the bus.
class DesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override { testsupport::DesktopServices::shared(); }
};

const auto* const desktop = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

const bool registered = testsupport::addProcessReset([] {
    ReadAudioPlayManager::sharedInstance().unload();
    ReadVoiceSettingManager::resetSharedInstance();
    platform::SpeechSynthesizer::reset();
    platform::SpeechUtility::reset();
    platform::AudioSession::reset();
    platform::NowPlayingInfoCenter::reset();
});

} // namespace

} // namespace readaloudresets
