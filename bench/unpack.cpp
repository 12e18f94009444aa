// Unpacking a large book: a generated EPUB of about 36 MB (the generated text and 150 pictures
// of 230 KB that do not compress, as a book of photographs has) unpacked by the app's unpacking
// (AsyUnzipEpubOperation::unzipArchive) and by the system's `unzip` into a fresh folder,
// alternating rounds. The last line is
//   book_mb=B entries=E ours_ms=min/median unzip_ms=min/median ratio=R
// with the least and the median of each over the rounds and the ratio of the least times.
//
//   bench_unpack [BOOK.epub] [--rounds N]

#include "tools/render-page/GeneratedBook.h"

#include "download/AsyUnzipEpubOperation.h"

#include "platform/core/Clock.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kPictureCount = 150;
constexpr qsizetype kPictureBytes = 230 * 1024;

// Bytes that do not compress, the same on every run.
QByteArray noise(qsizetype size, std::uint32_t seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        bytes[i] = char(state >> 56);
    }
    return bytes;
}

double msSince(qint64 startedNanos) {
    return double(platform::Clock::current().monotonicNanos() - startedNanos) / 1e6;
}

qsizetype countFiles(const QString& folder) {
    qsizetype count = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();
         it.next()) {
        ++count;
    }
    return count;
}

QString summary(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return QStringLiteral("%1/%2")
        .arg(times.front(), 0, 'f', 1)
        .arg(times[times.size() / 2], 0, 'f', 1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Unpacks a large book, ours beside unzip."));
    parser.addHelpOption();
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Rounds of each (5)."),
                                          QStringLiteral("N"), QStringLiteral("5"));
    parser.addOption(roundsOption);
    parser.addPositionalArgument(QStringLiteral("book"), QStringLiteral("The EPUB file."));
    parser.process(app);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QTemporaryDir scratch;
    QString book;
    if (!parser.positionalArguments().isEmpty()) {
        book = parser.positionalArguments().first();
    } else {
        book = scratch.path() + QStringLiteral("/large.epub");
        generatedbook::Options options;
        for (int i = 0; i < kPictureCount; ++i) {
            options.extraFiles.emplace_back(
                QStringLiteral("images/photo%1.jpg").arg(i, 3, 10, QChar(u'0')),
                noise(kPictureBytes, std::uint32_t(i)));
        }
        qint64 chars = 0;
        if (!generatedbook::writeGeneratedBook(book, options, &chars)) {
            err << "cannot write the generated book\n";
            return 1;
        }
    }
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty()) {
        err << "unzip is not installed: nothing to measure beside\n";
    }
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    std::vector<double> ours;
    std::vector<double> theirs;
    qsizetype entries = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each into a folder that does not exist yet, as a book unpacks the first time.
        const QString ourFolder = scratch.path() + QStringLiteral("/ours%1").arg(round);
        qint64 started = platform::Clock::current().monotonicNanos();
        if (!AsyUnzipEpubOperation::unzipArchive(book, ourFolder)) {
            err << "cannot unpack " << book << "\n";
            return 1;
        }
        ours.push_back(msSince(started));
        entries = countFiles(ourFolder);
        QDir(ourFolder).removeRecursively();
        if (unzip.isEmpty()) {
            continue;
        }
        const QString theirFolder = scratch.path() + QStringLiteral("/unzip%1").arg(round);
        started = platform::Clock::current().monotonicNanos();
        QProcess process;
        process.start(unzip, {QStringLiteral("-qq"), QStringLiteral("-o"), book,
                              QStringLiteral("-d"), theirFolder});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            err << "unzip failed on " << book << "\n";
            return 1;
        }
        theirs.push_back(msSince(started));
        QDir(theirFolder).removeRecursively();
    }
    out << "book_mb=" << QString::number(double(QFileInfo(book).size()) / 1e6, 'f', 1)
        << " entries=" << entries << " ours_ms=" << summary(ours);
    if (!theirs.empty()) {
        const double least = *std::min_element(ours.begin(), ours.end());
        const double leastTheirs = *std::min_element(theirs.begin(), theirs.end());
        out << " unzip_ms=" << summary(theirs)
            << " ratio=" << QString::number(least / leastTheirs, 'f', 2);
    }
    out << "\n";
    return 0;
}
