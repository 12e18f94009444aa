// speak TEXT [--voice ID] [--speed N] [--out FILE.wav]
//
// Speaks TEXT through the speech layer as the read-aloud controller does (one start of the
// shared synthesizer), printing every progress report and the completion with its code. With
// --out the samples go to a WAV file instead of the sound device. Lists the installed voices
// first. Exits 0 when the text was spoken to its end.

#include "platform/sdk/speech/SpeechConstant.h"
#include "platform/sdk/speech/SpeechError.h"
#include "platform/sdk/speech/SpeechSynthesizer.h"
#include "platform/sdk/speech/SpeechUtility.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTextStream>

namespace {

// An app id for the utility; the speech layer needs one, any will do here.
constexpr char kToolAppId[] = "appid=5a0a7a1e";

class Reporter final : public platform::SpeechSynthesizerDelegate {
public:
    Reporter() { clock_.start(); }

    void onSpeakBegin() override { print(QStringLiteral("begin")); }
    void onSpeakProgress(int progress) override {
        print(QStringLiteral("progress %1").arg(progress));
    }
    void onCompleted(const platform::SpeechError& error) override {
        print(QStringLiteral("completed code=%1%2")
                  .arg(error.code)
                  .arg(error.description.isEmpty()
                           ? QString()
                           : QStringLiteral(" (%1)").arg(error.description)));
        QCoreApplication::exit(error.isSuccess() ? 0 : 1);
    }

private:
    void print(const QString& line) {
        QTextStream(stdout) << QString::number(clock_.elapsed()).rightJustified(6) << " ms  "
                            << line << Qt::endl;
    }

    QElapsedTimer clock_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Speaks a text through the speech layer."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("text"), QStringLiteral("The text to speak."));
    const QCommandLineOption voice(QStringLiteral("voice"),
                                   QStringLiteral("Voice name, e.g. cmn, en-us+f3."),
                                   QStringLiteral("id"));
    const QCommandLineOption speed(QStringLiteral("speed"), QStringLiteral("Speed 0 to 100."),
                                   QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Write the sound to this WAV file."),
                                 QStringLiteral("file"));
    parser.addOptions({voice, speed, out});
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        parser.showHelp(2);
    }

    platform::SpeechUtility* utility =
        platform::SpeechUtility::createUtility(QString::fromLatin1(kToolAppId));
    QTextStream output(stdout);
    output << "voices: "
           << utility->parameterForKey(
                  QString::fromLatin1(platform::SpeechConstant::kLocalVoiceList))
           << Qt::endl;

    platform::SpeechSynthesizer& synthesizer = platform::SpeechSynthesizer::sharedInstance();
    Reporter reporter;
    synthesizer.setDelegate(&reporter);
    synthesizer.setParameter(parser.value(speed),
                             QString::fromLatin1(platform::SpeechConstant::kSpeed));
    if (parser.isSet(voice)) {
        synthesizer.setParameter(parser.value(voice),
                                 QString::fromLatin1(platform::SpeechConstant::kVoiceName));
    }
    synthesizer.setOutputFile(parser.value(out));
    output << "words a minute: " << platform::SpeechSynthesizer::wordsPerMinute(parser.value(speed))
           << Qt::endl;
    synthesizer.startSpeaking(parser.positionalArguments().constFirst());
    const int result = app.exec();
    synthesizer.setDelegate(nullptr);
    return result;
}
