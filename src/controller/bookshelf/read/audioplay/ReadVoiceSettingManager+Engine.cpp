// Read-aloud's calls of the speech layer: the shared synthesizer and the utility that stands
// for the voice app, with the controller as the callback receiver of both.

#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingView.h"
#include "controller/bookshelf/read/audioplay/TimeSettingBtn.h"
#include "platform/sdk/speech/SpeechConstant.h"
#include "platform/sdk/speech/SpeechError.h"
#include "platform/views/View.h"

#include <QtCore/QCoreApplication>

#include <memory>

namespace {

// The app's id with the speech service (configuration).
constexpr char kSpeechAppId[] = "5279a8d4";
constexpr char kAppIdParameter[] = "%1=%2";

std::unique_ptr<ReadVoiceSettingManager>& instance() {
    static std::unique_ptr<ReadVoiceSettingManager> manager;
    return manager;
}

} // namespace

ReadVoiceSettingManager& ReadVoiceSettingManager::sharedInstance() {
    std::unique_ptr<ReadVoiceSettingManager>& manager = instance();
    if (!manager) {
        manager.reset(new ReadVoiceSettingManager);
        static const bool endsWithApplication = [] {
            // Its overlay and panels are views: they go while the application and its screen
            // still stand (destroyed at the process's exit, they corrupted the heap).
            if (QCoreApplication::instance() != nullptr) {
                qAddPostRoutine([] { instance().reset(); });
            }
            return true;
        }();
        Q_UNUSED(endsWithApplication);
    }
    return *manager;
}

bool ReadVoiceSettingManager::exists() {
    return instance() != nullptr;
}

void ReadVoiceSettingManager::resetSharedInstance() {
    instance().reset();
}

ReadVoiceSettingManager::~ReadVoiceSettingManager() {
    // A window that went first took the overlay with it; only a living one is deleted here.
    if (!coverViewAlive_) {
        (void)coverView_.release();
    }
}

ReadBookViewController* ReadVoiceSettingManager::scrollView() const {
    return scrollView_;
}

ReadVoiceSettingView* ReadVoiceSettingManager::voiceSettingView() const {
    return voiceSettingView_;
}

TimeSettingBtn* ReadVoiceSettingManager::timeSettingBtn() const {
    return timeSettingBtn_;
}

void ReadVoiceSettingManager::setUpEngine() {
    platform::SpeechSynthesizer::sharedInstance().setDelegate(this);
    platform::SpeechUtility* utility = platform::SpeechUtility::createUtility(
        QString::fromLatin1(kAppIdParameter)
            .arg(QString::fromLatin1(platform::SpeechConstant::kAppId),
                 QString::fromLatin1(kSpeechAppId)));
    if (utility) {
        utility->setDelegate(this);
    }
}

void ReadVoiceSettingManager::engineStartSpeaking(const QString& text) {
    platform::SpeechSynthesizer::sharedInstance().startSpeaking(text);
}

double ReadVoiceSettingManager::engineReachedPercent() const {
    const platform::SpeechSynthesizer& engine = platform::SpeechSynthesizer::sharedInstance();
    return engine.isSpeaking() ? engine.reachedPercent() : -1;
}

void ReadVoiceSettingManager::enginePause() {
    platform::SpeechSynthesizer::sharedInstance().pauseSpeaking();
}

void ReadVoiceSettingManager::engineResume() {
    platform::SpeechSynthesizer::sharedInstance().resumeSpeaking();
}

void ReadVoiceSettingManager::engineStop() {
    platform::SpeechSynthesizer::sharedInstance().stopSpeaking();
}

void ReadVoiceSettingManager::engineSetParameter(const QString& key, const QString& value) {
    platform::SpeechSynthesizer::sharedInstance().setParameter(value, key);
}

QString ReadVoiceSettingManager::engineLocalVoiceList() const {
    const platform::SpeechUtility* utility = platform::SpeechUtility::getUtility();
    return utility ? utility->parameterForKey(
                         QString::fromLatin1(platform::SpeechConstant::kLocalVoiceList))
                   : QString();
}

bool ReadVoiceSettingManager::engineOpenCompanion() {
    platform::SpeechUtility* utility = platform::SpeechUtility::getUtility();
    return utility && utility->openSpeechService(platform::SpeechConstant::kServiceSpeechSynthesis);
}

QString ReadVoiceSettingManager::engineInstallPage() const {
    const platform::SpeechUtility* utility = platform::SpeechUtility::getUtility();
    return utility ? utility->componentUrl() : QString();
}
