// The shared synthesizer on real eSpeak NG synthesis and a real sound server (the program's own
// pulseaudio with a null sink): progress as the sound plays, 100 then code 0 at the end, pause
// and resume, a replacing start and a stop, the codes of what cannot be spoken, the parameters,
// and the injection seam the controller tests drive it through.

#include "tests/speech/SpeechRecorder.h"

#include "platform/sdk/speech/SpeechConstant.h"

#include "tests/support/TestIsolation.h"

#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace speechsynthesizertest {

namespace {

using platform::SpeechConstant;
using platform::SpeechError;
using platform::SpeechSynthesizer;
using platform::SpeechUtility;
using speechtest::SpeechRecorder;

const bool resetsRegistered = testsupport::addProcessReset([] {
    SpeechSynthesizer::reset();
    SpeechUtility::reset();
});

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The samples of `text` spoken with `voice` at `speed`, written to a WAV file: its length in
// seconds of sound, and the progress reported on the way.
struct Rendered {
    double seconds = 0;
    std::vector<int> progresses;
    std::vector<int> completions;
};

Rendered render(const QString& text, const QString& voice,
                const QString& speed = QStringLiteral("50")) {
    SpeechSynthesizer& synthesizer = SpeechSynthesizer::sharedInstance();
    SpeechRecorder recorder;
    const QString path = platform::Paths::home() + QStringLiteral("/render.wav");
    synthesizer.setParameter(voice, key(SpeechConstant::kVoiceName));
    synthesizer.setParameter(speed, key(SpeechConstant::kSpeed));
    synthesizer.setOutputFile(path);
    synthesizer.startSpeaking(text);
    Rendered rendered;
    if (recorder.waitForCompletion()) {
        constexpr qint64 kWaveHeader = 44;
        rendered.seconds =
            double(QFileInfo(path).size() - kWaveHeader) / 2 / SpeechConstant::kEngineSampleRate;
    }
    synthesizer.setOutputFile(QString());
    rendered.progresses = recorder.progresses;
    rendered.completions = recorder.completions;
    return rendered;
}

bool ascending(const std::vector<int>& values) {
    return std::is_sorted(values.begin(), values.end());
}

class SpeechSynthesizerTest : public ::testing::Test {
protected:
    SpeechSynthesizer& synthesizer = SpeechSynthesizer::sharedInstance();
};

struct SpokenCase {
    const char* name;
    const char* text;
    const char* voice;
};

class SpokenTextTest : public SpeechSynthesizerTest,
                       public ::testing::WithParamInterface<SpokenCase> {};

// The text plays on the device for as long as its sound lasts; progress climbs word by word
// while it plays and ends at 100, then the one completion with code 0.
TEST_P(SpokenTextTest, ProgressFollowsTheSoundToOneHundredThenCodeZero) {
    SPEECH_NEEDS_SOUND();
    const SpokenCase& spoken = GetParam();
    const QString text = QString::fromUtf8(spoken.text);
    const Rendered rendered = render(text, QString::fromLatin1(spoken.voice));
    ASSERT_EQ(rendered.completions, std::vector<int>{SpeechError::kSuccess});
    ASSERT_GT(rendered.seconds, 1.0);

    SpeechRecorder recorder;
    synthesizer.setParameter(QString::fromLatin1(spoken.voice), key(SpeechConstant::kVoiceName));
    synthesizer.startSpeaking(text);
    EXPECT_EQ(synthesizer.state(), SpeechSynthesizer::State::Speaking);
    // Where the sound is between word starts: sampled while it plays, with the number of
    // word starts reported by then.
    std::vector<std::pair<double, std::size_t>> reached;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            if (synthesizer.isSpeaking()) {
                reached.emplace_back(synthesizer.reachedPercent(), recorder.progresses.size());
            }
            return !recorder.completions.empty();
        },
        30000));

    EXPECT_EQ(recorder.completions, std::vector<int>{SpeechError::kSuccess});
    ASSERT_GE(recorder.progresses.size(), 3u);
    EXPECT_EQ(recorder.progresses.front(), 0);
    EXPECT_EQ(recorder.progresses.back(), 100);
    EXPECT_TRUE(ascending(recorder.progresses)) << ::testing::PrintToString(recorder.progresses);
    // The same words as the file's, in the same order: every word start is reported once.
    EXPECT_EQ(recorder.progresses, rendered.progresses);
    // The place climbs between the word starts, never behind the word heard last nor past
    // the next one.
    bool between = false;
    for (std::size_t i = 0; i < reached.size(); ++i) {
        const auto [percent, heard] = reached[i];
        if (i > 0) {
            EXPECT_GE(percent, reached[i - 1].first);
        }
        if (heard > 0) {
            EXPECT_GE(percent, recorder.progresses[heard - 1]);
        }
        if (heard < recorder.progresses.size()) {
            EXPECT_LE(percent, recorder.progresses[heard] + 1);
        }
        between = between || (heard > 0 && heard < recorder.progresses.size() &&
                              percent > recorder.progresses[heard - 1] + 0.5);
    }
    EXPECT_TRUE(between) << "no place between two word starts";
    // Never before the sound could have been played out (less the device's short buffer).
    ASSERT_GE(recorder.beginMs, 0);
    EXPECT_GE(recorder.completionMs - recorder.beginMs, qint64(rendered.seconds * 1000) - 250);
    EXPECT_EQ(synthesizer.state(), SpeechSynthesizer::State::Idle);
    EXPECT_TRUE(synthesizer.text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SpokenTextTest,
    ::testing::Values(SpokenCase{"Chinese", "今天天气很好，我们一起去公园散步吧。", "cmn"},
                      SpokenCase{"English", "The quick brown fox jumps over the lazy dog.",
                                 "en-us+f3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Word starts are offsets of the text in UTF-16 code units, whatever the engine counts in:
// characters outside the basic plane take two units.
TEST_F(SpeechSynthesizerTest, ProgressCountsUtf16Units) {
    const struct {
        const char* text;
        const char* voice;
        std::vector<int> progresses;
    } cases[] = {
        {"one two three four", "en-us", {0, 22, 44, 77, 100}},
        {"\xF0\x9D\x92\x9C\xF0\x9D\x92\x9C one two", "en-us", {0, 41, 75, 100}},
        {"你好世界。", "cmn", {0, 20, 40, 60, 100}},
    };
    for (const auto& c : cases) {
        const Rendered rendered = render(QString::fromUtf8(c.text), QString::fromLatin1(c.voice));
        EXPECT_EQ(rendered.progresses, c.progresses) << c.text;
        EXPECT_EQ(rendered.completions, std::vector<int>{SpeechError::kSuccess}) << c.text;
    }
}

// Paused, the sound and the progress hold where they are; resumed, the text plays on from
// there to its end.
TEST_F(SpeechSynthesizerTest, PauseHoldsThePosition) {
    SPEECH_NEEDS_SOUND();
    const QString text = QStringLiteral("One, two, three, four, five, six, seven, eight, nine, "
                                        "ten, eleven, twelve.");
    const Rendered rendered = render(text, QStringLiteral("en-us"));
    ASSERT_GT(rendered.seconds, 2.0);

    SpeechRecorder recorder;
    synthesizer.setParameter(QStringLiteral("en-us"), key(SpeechConstant::kVoiceName));
    synthesizer.startSpeaking(text);
    ASSERT_TRUE(recorder.waitForProgressAtLeast(20));
    synthesizer.pauseSpeaking();
    EXPECT_EQ(synthesizer.state(), SpeechSynthesizer::State::Paused);
    const std::size_t heard = recorder.progresses.size();
    const int held = synthesizer.progress();
    constexpr int kPauseMs = 1500;
    SpeechRecorder::idle(kPauseMs);
    EXPECT_EQ(recorder.progresses.size(), heard);
    EXPECT_EQ(synthesizer.progress(), held);
    EXPECT_TRUE(recorder.completions.empty());

    synthesizer.resumeSpeaking();
    EXPECT_EQ(synthesizer.state(), SpeechSynthesizer::State::Speaking);
    ASSERT_TRUE(recorder.waitForCompletion());
    EXPECT_EQ(recorder.completions, std::vector<int>{SpeechError::kSuccess});
    EXPECT_EQ(recorder.progresses.back(), 100);
    EXPECT_TRUE(ascending(recorder.progresses)) << ::testing::PrintToString(recorder.progresses);
    // The words after the pause were all heard, none twice.
    EXPECT_EQ(recorder.progresses, rendered.progresses);
    EXPECT_GE(recorder.completionMs - recorder.beginMs,
              qint64(rendered.seconds * 1000) + kPauseMs - 250);
}

// A start replaces the text held, playing or paused, and a stop ends it: the old text never
// completes; only the new one does.
TEST_F(SpeechSynthesizerTest, ReplacingAndStoppingGiveTheOldTextNoCompletion) {
    SPEECH_NEEDS_SOUND();
    const QString first = QStringLiteral("This first sentence is long enough to be cut off "
                                         "before it ends.");
    const QString second = QStringLiteral("Then another.");
    for (const bool pausedFirst : {false, true}) {
        SpeechRecorder recorder;
        synthesizer.startSpeaking(first);
        ASSERT_TRUE(recorder.waitForProgressAtLeast(1));
        if (pausedFirst) {
            synthesizer.pauseSpeaking();
        }
        synthesizer.startSpeaking(second);
        EXPECT_EQ(synthesizer.text(), second);
        ASSERT_TRUE(recorder.waitForCompletion());
        SpeechRecorder::idle(300);
        EXPECT_EQ(recorder.completions, std::vector<int>{SpeechError::kSuccess}) << pausedFirst;
    }

    SpeechRecorder recorder;
    synthesizer.startSpeaking(first);
    ASSERT_TRUE(recorder.waitForProgressAtLeast(1));
    synthesizer.stopSpeaking();
    EXPECT_EQ(synthesizer.state(), SpeechSynthesizer::State::Idle);
    const std::size_t heard = recorder.progresses.size();
    SpeechRecorder::idle(1500);
    EXPECT_TRUE(recorder.completions.empty());
    EXPECT_EQ(recorder.progresses.size(), heard);
}

// What cannot be spoken completes once with the layer's code, and nothing is heard.
TEST_F(SpeechSynthesizerTest, UnspeakableStartsCompleteWithTheirCodes) {
    const QString emptyData = platform::Paths::home() + QStringLiteral("/no-voice-data");
    ASSERT_TRUE(QDir().mkpath(emptyData));
    const struct {
        const char* name;
        const char* engineType;
        const char* voice;
        bool missingData;
        int code;
    } cases[] = {
        {"cloud engine", SpeechConstant::kEngineTypeCloud, "cmn", false,
         SpeechError::kCloudEngineUnavailable},
        {"unknown voice", SpeechConstant::kEngineTypeLocal, "xx-nowhere", false,
         SpeechError::kUnknownVoice},
        {"missing voice data", SpeechConstant::kEngineTypeLocal, "cmn", true,
         SpeechError::kVoiceDataMissing},
    };
    for (const auto& c : cases) {
        SpeechUtility::setVoiceDataPath(c.missingData ? emptyData : QString());
        SpeechRecorder recorder;
        synthesizer.setParameter(QString::fromLatin1(c.engineType),
                                 key(SpeechConstant::kEngineType));
        synthesizer.setParameter(QString::fromLatin1(c.voice), key(SpeechConstant::kVoiceName));
        synthesizer.startSpeaking(QStringLiteral("你好"));
        // Reported on a later turn, as the engine reports, never inside the start.
        EXPECT_TRUE(recorder.completions.empty()) << c.name;
        ASSERT_TRUE(recorder.waitForCompletion()) << c.name;
        SpeechRecorder::idle(200);
        EXPECT_EQ(recorder.completions, std::vector<int>{c.code}) << c.name;
        EXPECT_TRUE(recorder.progresses.empty()) << c.name;
        EXPECT_EQ(synthesizer.state(), SpeechSynthesizer::State::Idle) << c.name;
    }
    SpeechUtility::setVoiceDataPath(QString());
}

TEST_F(SpeechSynthesizerTest, SpeedMapsOntoWordsAMinute) {
    const struct {
        const char* speed;
        int wordsPerMinute;
    } cases[] = {
        {"0", 80},   {"25", 128},   {"50", 175},        {"50.000000", 175},
        {"75", 313}, {"100", 450},  {"37.500000", 151}, {"150", 450},
        {"-3", 80},  {"fast", 175}, {"", 175},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpeechSynthesizer::wordsPerMinute(QString::fromLatin1(c.speed)), c.wordsPerMinute)
            << c.speed;
    }
}

// The speed set reaches the engine: the same text lasts longer slow than fast.
TEST_F(SpeechSynthesizerTest, SpeedChangesHowLongTheSoundLasts) {
    const QString text = QStringLiteral("Reading aloud at two different speeds.");
    const Rendered slow = render(text, QStringLiteral("en-us"), QStringLiteral("0"));
    const Rendered normal = render(text, QStringLiteral("en-us"), QStringLiteral("50"));
    const Rendered fast = render(text, QStringLiteral("en-us"), QStringLiteral("100"));
    EXPECT_GT(slow.seconds, normal.seconds * 1.5);
    EXPECT_GT(normal.seconds, fast.seconds * 1.5);
}

TEST_F(SpeechSynthesizerTest, ParametersAreKeptByKnownName) {
    EXPECT_TRUE(
        synthesizer.setParameter(QStringLiteral("16000"), key(SpeechConstant::kSampleRate)));
    EXPECT_TRUE(
        synthesizer.setParameter(QStringLiteral("1"), key(SpeechConstant::kNowPlayingSwitch)));
    EXPECT_FALSE(
        synthesizer.setParameter(QStringLiteral("x"), QStringLiteral("no_such_parameter")));
    EXPECT_EQ(synthesizer.parameterForKey(key(SpeechConstant::kSampleRate)),
              QStringLiteral("16000"));
    EXPECT_TRUE(synthesizer.parameterForKey(QStringLiteral("no_such_parameter")).isEmpty());
}

// With injection on, nothing reaches the engine or the device: the calls are recorded and
// the delegate hears exactly what the test injects, at once.
TEST_F(SpeechSynthesizerTest, InjectionDrivesTheDelegateWithoutTheEngine) {
    SpeechRecorder recorder;
    synthesizer.setInjectionEnabled(true);
    synthesizer.startSpeaking(QStringLiteral("第一句。"));
    synthesizer.pauseSpeaking();
    EXPECT_EQ(synthesizer.state(), SpeechSynthesizer::State::Paused);
    synthesizer.resumeSpeaking();
    synthesizer.startSpeaking(QStringLiteral("第二句。"));
    SpeechRecorder::idle(500);
    EXPECT_EQ(recorder.beginMs, -1);
    EXPECT_TRUE(recorder.progresses.empty());
    EXPECT_TRUE(recorder.completions.empty());
    EXPECT_EQ(synthesizer.startedTexts(),
              (QStringList{QStringLiteral("第一句。"), QStringLiteral("第二句。")}));
    EXPECT_EQ(synthesizer.pauseCount(), 1);
    EXPECT_EQ(synthesizer.resumeCount(), 1);

    synthesizer.injectProgress(75);
    EXPECT_EQ(recorder.progresses, std::vector<int>{75});
    EXPECT_EQ(synthesizer.progress(), 75);
    synthesizer.injectCompletion(SpeechError::withCode(10114));
    EXPECT_EQ(recorder.completions, std::vector<int>{10114});
    EXPECT_EQ(synthesizer.state(), SpeechSynthesizer::State::Idle);
    synthesizer.stopSpeaking();
    EXPECT_EQ(synthesizer.stopCount(), 1);
}

} // namespace

} // namespace speechsynthesizertest
