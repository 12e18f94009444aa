// Chapter conversion alone: unpacks an EPUB and opens it as the reader does, with the engine's
// warm-up done, then turns every chapter of the spine into its styled text, again and again.
// The last line is
//   styled_text=H convert_cpu_ms=T
// where T is the least thread CPU time of one pass over all chapters (CPU time, so that other
// work on a shared machine does not count) and H is a hash of the first pass's styled texts:
// each chapter's text and each attribute run with its names and values. Link identifiers are
// random and the unpacked book's folder is temporary, so both are hashed as fixed words. A change
// to the conversion can be checked to leave every styled text as it was.
//
//   bench_convert BOOK.epub [--device phone|tablet] [--passes N] [--chapter I] [--dump FILE]
//
// --chapter converts only the chapter of that spine index; --dump writes the runs as hashed,
// one a line, to see where two builds differ.

#include "tools/render-page/BookPagination.h"

#include "app/AppManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/EngineWarmUp.h"
#include "platform/text/AttributedString.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

#include <ctime>
#include <limits>

namespace {

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QString describe(const platform::AttributeValue& value) {
    return std::visit(
        [](const auto& held) -> QString {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return QStringLiteral("null");
            } else if constexpr (std::is_same_v<T, bool>) {
                return held ? QStringLiteral("true") : QStringLiteral("false");
            } else if constexpr (std::is_same_v<T, qint64>) {
                return QString::number(held);
            } else if constexpr (std::is_same_v<T, double>) {
                return QString::number(held, 'g', 17);
            } else if constexpr (std::is_same_v<T, QString>) {
                return QStringLiteral("s:") + held;
            } else if constexpr (std::is_same_v<T, QColor>) {
                return held.name(QColor::HexArgb);
            } else if constexpr (std::is_same_v<T, QUrl>) {
                return held.toString();
            } else if constexpr (std::is_same_v<T, QPointF>) {
                return QStringLiteral("p%1,%2").arg(held.x()).arg(held.y());
            } else if constexpr (std::is_same_v<T, QSizeF>) {
                return QStringLiteral("z%1,%2").arg(held.width()).arg(held.height());
            } else if constexpr (std::is_same_v<T, platform::EdgeInsets>) {
                return QStringLiteral("e%1,%2,%3,%4")
                    .arg(held.top)
                    .arg(held.left)
                    .arg(held.bottom)
                    .arg(held.right);
            } else if constexpr (std::is_same_v<T, platform::Font>) {
                return held.description();
            } else if constexpr (std::is_same_v<T, platform::AttributeValue::ParagraphStyleRef>) {
                return held ? held->description() : QStringLiteral("null");
            } else if constexpr (std::is_same_v<T, QVariantMap>) {
                QString text = QStringLiteral("{");
                for (auto it = held.begin(); it != held.end(); ++it) {
                    text += it.key() + u'=' + it.value().toString() + u'|' +
                            QLatin1String(it.value().typeName()) + u';';
                }
                return text + u'}';
            } else if constexpr (std::is_same_v<T, platform::ShadowList>) {
                return QStringLiteral("shadows%1").arg(held.size());
            } else {
                return QStringLiteral("object");
            }
        },
        value.storage());
}

// Adds `text`'s runs to `hash` (and to `dump` when open).
void hashText(const platform::AttributedString& text, QCryptographicHash& hash, QFile& dump) {
    static const QRegularExpression identifier(
        QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    static const QRegularExpression folder(QStringLiteral("/tmp/[A-Za-z_]+-[A-Za-z0-9]{6}/"));
    hash.addData(text.string().toUtf8());
    text.enumerateAttributes(
        {0, text.length()},
        [&hash, &dump](const platform::AttributeMap& attributes, platform::TextRange range, bool&) {
            QString run = QStringLiteral("[%1,%2]").arg(range.location).arg(range.length);
            for (const auto& [name, value] : attributes) {
                run += name + u'=' + describe(value) + u';';
            }
            run.replace(identifier, QStringLiteral("ID"));
            run.replace(folder, QStringLiteral("/BOOK/"));
            const QByteArray bytes = run.toUtf8();
            hash.addData(bytes);
            if (dump.isOpen()) {
                dump.write(bytes + '\n');
            }
        });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const bookpagination::ScratchHome home;
    QApplication app(argc, argv);
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Converts every chapter of an EPUB book."));
    parser.addHelpOption();
    const QCommandLineOption deviceOption(QStringLiteral("device"),
                                          QStringLiteral("Device profile: phone or tablet."),
                                          QStringLiteral("profile"), QStringLiteral("phone"));
    const QCommandLineOption passesOption(QStringLiteral("passes"),
                                          QStringLiteral("Passes over the chapters."),
                                          QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption chapterOption(QStringLiteral("chapter"),
                                           QStringLiteral("Only the chapter of this index."),
                                           QStringLiteral("index"));
    const QCommandLineOption dumpOption(QStringLiteral("dump"),
                                        QStringLiteral("Write the hashed runs to this file."),
                                        QStringLiteral("file"));
    parser.addOptions({deviceOption, passesOption, chapterOption, dumpOption});
    parser.addPositionalArgument(QStringLiteral("book"), QStringLiteral("The EPUB file."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (parser.positionalArguments().isEmpty()) {
        err << "no book given\n";
        return 2;
    }
    if (!platform::DeviceProfile::setCurrent(parser.value(deviceOption))) {
        err << "unknown device " << parser.value(deviceOption) << "\n";
        return 2;
    }
    EngineWarmUp::start();
    ReaderManager::sharedManager().cssStyleSheet();
    EngineWarmUp::waitUntilDone();

    QString error;
    const auto book = bookpagination::openBook(parser.positionalArguments().first(), &error);
    if (!book) {
        err << error << "\n";
        return 1;
    }
    const int passes = std::max(1, parser.value(passesOption).toInt());
    const bool oneChapter = parser.isSet(chapterOption);
    const qint64 onlyChapter = parser.value(chapterOption).toLongLong();
    QFile dump(parser.value(dumpOption));
    if (parser.isSet(dumpOption) && !dump.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        err << "cannot write " << dump.fileName() << "\n";
        return 1;
    }

    double least = std::numeric_limits<double>::max();
    QByteArray digest;
    for (int pass = 0; pass < passes; ++pass) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        double total = 0;
        for (const auto& chapter : book->epub->chapterAry()) {
            if (oneChapter && chapter->chapterIndex() != onlyChapter) {
                continue;
            }
            chapter->unloadAllPagesInfo();
            auto pages = ChapterPagesInfo::initWithType(ReaderManager::sharedManager().readStyle());
            pages->setBelongedChapter(chapter);
            const double started = threadCpuMs();
            const auto text = pages->attriStr();
            total += threadCpuMs() - started;
            if (pass == 0 && text) {
                hashText(*text, hash, dump);
            }
            chapter->unloadAllPagesInfo();
        }
        if (pass == 0) {
            digest = hash.result().toHex().left(16);
            dump.close();
        }
        least = std::min(least, total);
    }
    out << "styled_text=" << digest << " convert_cpu_ms=" << QString::number(least, 'f', 2) << "\n";
    return 0;
}
