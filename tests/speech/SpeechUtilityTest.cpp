// The speech utility over the installed eSpeak NG data: its app id, the voice list of the
// voices that load (each of which speaks), the data as the companion app (installed, opened,
// returned from) and what happens without data, and the overrides the controller tests use.

#include "tests/speech/SpeechRecorder.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/sdk/speech/SpeechConstant.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace speechutilitytest {

namespace {

using platform::SpeechConstant;
using platform::SpeechError;
using platform::SpeechSynthesizer;
using platform::SpeechUtility;
using speechtest::SpeechRecorder;

// The tests below spell out this id again, alone as 5a0a7a1e and in the return scheme isp5a0a7a1e,
// so a new value here must be carried into them.
constexpr char kAppParameters[] = "appid=5a0a7a1e";

// Keeps a running count rather than a flag, so a case can tell one completion from two and see
// that a refused call added none.
class CompanionRecorder final : public platform::SpeechUtilityDelegate {
public:
    void onCompleted() override { ++completed; }
    int completed = 0;
};

// The result is null, not merely empty, when there is no list to give, and the cases below check
// for exactly that.
QString voiceList(const SpeechUtility& utility) {
    return utility.parameterForKey(QString::fromLatin1(SpeechConstant::kLocalVoiceList));
}

class SpeechUtilityTest : public ::testing::Test {
protected:
    // When the assertion fails, SetUp returns before the delegate is set and the test body is
    // skipped, but TearDown still runs.
    void SetUp() override {
        utility = SpeechUtility::createUtility(QString::fromLatin1(kAppParameters));
        ASSERT_NE(utility, nullptr);
        utility->setDelegate(&companion);
    }
    void TearDown() override {
        // The pointer is null after a failed SetUp or a case that reset the utility. Otherwise the
        // delegate has to be cleared here, because companion is destroyed with the fixture.
        if (utility != nullptr) {
            utility->setDelegate(nullptr);
        }
    }
    // The folder exists but holds no voices. mkpath also succeeds on a folder already there, so
    // repeated calls are harmless.
    QString emptyDataFolder() const {
        const QString folder = platform::Paths::home() + QStringLiteral("/empty-voice-data");
        QDir().mkpath(folder);
        return folder;
    }

    // Not owned by the fixture. A case that calls SpeechUtility::reset() must set it to null
    // afterwards.
    SpeechUtility* utility = nullptr;
    CompanionRecorder companion;
};

TEST_F(SpeechUtilityTest, IsCreatedOnceFromItsAppId) {
    EXPECT_EQ(utility->appId(), QStringLiteral("5a0a7a1e"));
    EXPECT_EQ(SpeechUtility::getUtility(), utility);
    // A second create with another id hands back the first utility, and its id stays as it was.
    EXPECT_EQ(SpeechUtility::createUtility(QStringLiteral("appid=ffffffff")), utility);
    EXPECT_EQ(utility->appId(), QStringLiteral("5a0a7a1e"));
    EXPECT_TRUE(utility->setParameter(QString::fromLatin1(SpeechConstant::kEngineModeTts),
                                      QString::fromLatin1(SpeechConstant::kEngineMode)));
    EXPECT_EQ(utility->parameterForKey(QString::fromLatin1(SpeechConstant::kEngineMode)),
              QStringLiteral("tts"));
    EXPECT_FALSE(utility->setParameter(QStringLiteral("1"), QStringLiteral("no_such_parameter")));

    // The reset has to come first: while a utility exists, createUtility returns it whatever the
    // parameters say, and the null results below could not be seen.
    SpeechUtility::reset();
    EXPECT_EQ(SpeechUtility::getUtility(), nullptr);
    // No parameters, parameters without an app id, and an app id with no value.
    for (const char* parameters : {"", "engine_mode=tts", "appid="}) {
        EXPECT_EQ(SpeechUtility::createUtility(QString::fromLatin1(parameters)), nullptr)
            << parameters;
    }
    utility = nullptr;
}

// The installed data lists Mandarin and English, each with a female variant, under the
// languages the controller reads; every voice listed really speaks.
TEST_F(SpeechUtilityTest, VoiceListHoldsTheVoicesThatSpeak) {
    // Checked first so that missing voice data fails here, and not later as a document that is no
    // array.
    ASSERT_TRUE(utility->checkServiceInstalled());
    const QJsonDocument document = QJsonDocument::fromJson(voiceList(*utility).toUtf8());
    ASSERT_TRUE(document.isArray());
    QStringList chinese;
    QStringList english;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject voice = value.toObject();
        EXPECT_FALSE(voice.value(QStringLiteral("nickname")).toString().isEmpty());
        const QString language = voice.value(QStringLiteral("language")).toString();
        (language == u"zh_cn" ? chinese : english)
            << voice.value(QStringLiteral("name")).toString();
        // The choice above puts every language other than zh_cn into the English list, so a third
        // language has to be caught here.
        EXPECT_TRUE(language == u"zh_cn" || language == u"en_us") << language.toStdString();
    }
    EXPECT_EQ(chinese, (QStringList{QStringLiteral("cmn"), QStringLiteral("cmn+f3")}));
    EXPECT_EQ(english, (QStringList{QStringLiteral("en-us"), QStringLiteral("en-us+f3")}));

    SpeechSynthesizer& synthesizer = SpeechSynthesizer::sharedInstance();
    // The speech goes to a file, so this case does not ask for the sound server.
    synthesizer.setOutputFile(platform::Paths::home() + QStringLiteral("/voice.wav"));
    for (const QString& voice : chinese + english) {
        // A new recorder for each voice starts with empty lists; a shared one would let
        // waitForCompletion return at once on the previous voice's completion.
        SpeechRecorder recorder;
        synthesizer.setParameter(voice, QString::fromLatin1(SpeechConstant::kVoiceName));
        synthesizer.startSpeaking(QStringLiteral("你好 hello"));
        ASSERT_TRUE(recorder.waitForCompletion()) << voice.toStdString();
        EXPECT_EQ(recorder.completions, std::vector<int>{SpeechError::kSuccess})
            << voice.toStdString();
    }
}

// Without readable voice data the companion app counts as not installed: no voice list, and
// it cannot be opened.
TEST_F(SpeechUtilityTest, WithoutVoiceDataNothingIsInstalled) {
    // The path changes after SetUp made the utility, so its answers have to follow the current
    // path, not what was found at creation.
    SpeechUtility::setVoiceDataPath(emptyDataFolder());
    EXPECT_FALSE(utility->checkServiceInstalled());
    EXPECT_TRUE(voiceList(*utility).isNull());
    EXPECT_FALSE(utility->openSpeechService(SpeechConstant::kServiceSpeechSynthesis));
    platform::Clock::current().schedule(0, [] {});
    SpeechRecorder::idle(100);
    EXPECT_EQ(companion.completed, 0);

    SpeechUtility::setVoiceDataPath(QString());
    EXPECT_TRUE(utility->checkServiceInstalled());
    EXPECT_FALSE(voiceList(*utility).isEmpty());
}

// Opening the companion app and coming back from it (its return address) both end in
// onCompleted on the next turn of the clock, never inside the call.
TEST_F(SpeechUtilityTest, OpeningAndReturningFromTheCompanionAppComplete) {
    // The cast is unchecked and relies on the current clock being a ManualClock. Time on it moves
    // by hand, so completions wait for runDue.
    auto& clock = static_cast<platform::ManualClock&>(platform::Clock::current());
    // An unknown service is refused and schedules nothing: the count after the first runDue is 1,
    // from the accepted call alone.
    EXPECT_FALSE(utility->openSpeechService(2));
    EXPECT_TRUE(utility->openSpeechService(SpeechConstant::kServiceSpeechSynthesis));
    EXPECT_EQ(companion.completed, 0);
    clock.runDue();
    EXPECT_EQ(companion.completed, 1);

    EXPECT_EQ(utility->returnScheme(), QStringLiteral("isp5a0a7a1e"));
    EXPECT_TRUE(utility->handleOpenURL(QUrl(QStringLiteral("isp5a0a7a1e://back?result=0"))));
    // QUrl stores schemes in lower case, so the capitals still match, and the address is accepted
    // without a query.
    EXPECT_TRUE(utility->handleOpenURL(QUrl(QStringLiteral("ISP5A0A7A1E://back"))));
    // Another id, no id, and the right scheme standing only as the host or in the path: only the
    // scheme itself counts.
    for (const char* other : {"isp12345678://back", "isp://back", "zozuru://isp5a0a7a1e",
                              "https://example.org/isp5a0a7a1e"}) {
        EXPECT_FALSE(utility->handleOpenURL(QUrl(QString::fromLatin1(other)))) << other;
    }
    // One opening plus two accepted returns makes 3; both returns complete in this single run, and
    // the four refused addresses add nothing.
    clock.runDue();
    EXPECT_EQ(companion.completed, 3);
    EXPECT_EQ(utility->componentUrl(), QString::fromLatin1(SpeechUtility::kDefaultInstallPage));
    SpeechUtility::setInstallPageURL(QStringLiteral("https://example.org/voices"));
    EXPECT_EQ(utility->componentUrl(), QStringLiteral("https://example.org/voices"));
}

// The controller tests' overrides stand in for the data until cleared.
TEST_F(SpeechUtilityTest, InjectionOverridesWhatTheDataAnswers) {
    auto& clock = static_cast<platform::ManualClock&>(platform::Clock::current());
    // The list names a language the installed data case does not allow, so getting the same string
    // back shows it is passed on unfiltered.
    const QString listed = QStringLiteral(
        R"([{"language":"ja_jp","name":"jp","nickname":"日本語"},{"language":"zh_cn","name":"x","nickname":"y"}])");
    utility->injectVoiceList(listed);
    EXPECT_EQ(voiceList(*utility), listed);
    // Injecting a null list is still an override: it hides the installed voices and does not bring
    // them back.
    utility->injectVoiceList(QString());
    EXPECT_TRUE(voiceList(*utility).isNull());

    utility->injectInstalled(false);
    EXPECT_FALSE(utility->checkServiceInstalled());
    EXPECT_FALSE(utility->openSpeechService(SpeechConstant::kServiceSpeechSynthesis));

    // Installed is set to true so that the refusal below can come only from the injected open
    // result.
    utility->injectInstalled(true);
    utility->injectOpenResult(false);
    EXPECT_FALSE(utility->openSpeechService(SpeechConstant::kServiceSpeechSynthesis));
    clock.runDue();
    EXPECT_EQ(companion.completed, 0);

    // With the data really gone, the two yes answers below can come only from the overrides. The
    // path stays empty of voices for the check after clearInjection.
    SpeechUtility::setVoiceDataPath(emptyDataFolder());
    utility->injectOpenResult(true);
    EXPECT_TRUE(utility->checkServiceInstalled());
    EXPECT_TRUE(utility->openSpeechService(SpeechConstant::kServiceSpeechSynthesis));
    clock.runDue();
    EXPECT_EQ(companion.completed, 1);

    // Installed was last injected as true, so the false that follows shows the override is gone
    // and the data is asked again.
    utility->clearInjection();
    EXPECT_FALSE(utility->checkServiceInstalled());
    EXPECT_TRUE(voiceList(*utility).isNull());
}

} // namespace

} // namespace speechutilitytest
