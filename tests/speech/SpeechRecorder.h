#pragma once
// What the speech layer's tests hear of the synthesizer: every callback in order, with the
// real time it came at, and the shared synthesizer and utility put back after each case.

#include "platform/sdk/speech/SpeechError.h"
#include "platform/sdk/speech/SpeechSynthesizer.h"
#include "platform/sdk/speech/SpeechUtility.h"

#include "tests/support/DesktopServices.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QStandardPaths>

#include <vector>

namespace speechtest {

class SpeechRecorder final : public platform::SpeechSynthesizerDelegate {
public:
    SpeechRecorder() {
        clock_.start();
        platform::SpeechSynthesizer::sharedInstance().setDelegate(this);
    }
    ~SpeechRecorder() override {
        platform::SpeechSynthesizer::sharedInstance().setDelegate(nullptr);
    }

    void onSpeakBegin() override { beginMs = clock_.elapsed(); }
    void onSpeakProgress(int progress) override {
        progresses.push_back(progress);
        lastProgressMs = clock_.elapsed();
    }
    void onCompleted(const platform::SpeechError& error) override {
        completions.push_back(error.code);
        completionMs = clock_.elapsed();
    }

    // Waits (real time: the sound plays in it) until a completion came.
    bool waitForCompletion(int timeoutMs = 30000) {
        return testsupport::waitUntil([this] { return !completions.empty(); }, timeoutMs);
    }
    bool waitForProgressAtLeast(int progress, int timeoutMs = 30000) {
        return testsupport::waitUntil(
            [&] { return !progresses.empty() && progresses.back() >= progress; }, timeoutMs);
    }
    // Lets the event loop run for `ms` of real time.
    static void idle(int ms) {
        testsupport::waitUntil([] { return false; }, ms);
    }

    std::vector<int> progresses;
    std::vector<int> completions;
    qint64 beginMs = -1;
    qint64 lastProgressMs = -1;
    qint64 completionMs = -1;

private:
    QElapsedTimer clock_;
};

// Whether the sound server runs for this program; fails the case when pulseaudio is installed
// but did not start (a fault), skips it where it is not installed.
#define SPEECH_NEEDS_SOUND()                                                                       \
    if (!testsupport::DesktopServices::shared().hasSound()) {                                      \
        if (!QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {             \
            FAIL() << "the program's sound server did not start";                                  \
        }                                                                                          \
        GTEST_SKIP() << "pulseaudio is not installed";                                             \
    }

} // namespace speechtest
