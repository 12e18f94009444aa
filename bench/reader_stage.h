#pragma once
// What the reading-screen benchmarks share: a window with a root controller over which books
// open in the real reading screen as `zozuru BOOK.epub` opens them, the books they read (the
// pagination benchmark's generated books and, when present, the corpus's Moby-Dick), and a
// run of the program per device, since the reading style follows the device a process starts
// with.

#include "app/EpubFileOpener.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "data/BookModel.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tools/render-page/GeneratedBook.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <cstdio>
#include <memory>

namespace readerbench {

struct Stage {
    platform::Window window;
    platform::ViewController root;
    EpubFileOpener opener;
    Stage() {
        window.makeKeyAndVisible();
        window.setRootViewController(&root);
        root.view()->setFrame(window.bounds());
        window.addSubview(root.view());
    }
};

// Made on first use; reset before the application goes, so the last screen's pagination ends
// while there is still an application to tell.
inline std::unique_ptr<Stage>& sharedStage() {
    static std::unique_ptr<Stage> shared;
    return shared;
}

// One turn of the event loop; a hand-moved clock, when one is installed, moves on a
// millisecond with it, so the screen's animations and timers run.
inline void pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    platform::EventInjector::advance(1);
}

inline Stage& stage() {
    if (!sharedStage()) {
        sharedStage() = std::make_unique<Stage>();
    }
    return *sharedStage();
}

// Opens the book over the root and waits for its first page; the screen.
inline ReadBookViewController* open(const std::shared_ptr<BookModel>& book) {
    ReadBookViewController* screen = stage().opener.presentBook(book, &stage().root);
    while (!screen->hasFinishedSetup()) {
        pump();
    }
    return screen;
}

inline void close(ReadBookViewController* screen) {
    screen->cancelPageCalculations();
    screen->backToShelf();
    while (stage().root.presentedViewController()) {
        pump();
    }
}

// The book imported as a new document (its chapter list not cached yet); null when it fails.
inline std::shared_ptr<BookModel> import(const QString& path) {
    QString error;
    std::shared_ptr<BookModel> book = EpubFileOpener::importEpubFile(path, &error);
    if (!book) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
    }
    return book;
}

// Writes the generated books into `folder` and adds the corpus's Moby-Dick when present
// (ZOZURU_CORPUS names the corpus folder, else ../shared/corpus); their paths.
inline QStringList defaultBooks(const QString& folder) {
    QStringList paths;
    for (const bool chinese : {false, true}) {
        generatedbook::Options options;
        options.chinese = chinese;
        const QString path = folder + (chinese ? QStringLiteral("/generated-zh.epub")
                                               : QStringLiteral("/generated-en.epub"));
        qint64 chars = 0;
        if (generatedbook::writeGeneratedBook(path, options, &chars)) {
            paths << path;
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        }
    }
    const QString corpus =
        qEnvironmentVariable("ZOZURU_CORPUS", QStringLiteral("../shared/corpus"));
    const QString moby = corpus + QStringLiteral("/epub/moby-dick.epub");
    if (QFileInfo::exists(moby)) {
        paths << moby;
    }
    return paths;
}

// The value of `--device` among the arguments; empty when none is given.
inline QString deviceArgument(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--device") {
            return QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    return {};
}

// The arguments that are not `--device NAME` (nor the benchmark library's own, which
// benchmark::Initialize has taken out): the books to read.
inline QStringList bookArguments(int argc, char** argv) {
    QStringList books;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--device") {
            ++i;
        } else {
            books << QString::fromLocal8Bit(argv[i]);
        }
    }
    return books;
}

// Runs this program once for the phone and once for the tablet with the same arguments and
// passes its output on; the worst exit status.
inline int runPerDevice(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    int status = 0;
    for (const QString& device : {QStringLiteral("phone"), QStringLiteral("tablet")}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{QStringLiteral("--device"), device} + arguments);
        child.waitForFinished(-1);
        status = std::max(status, child.exitCode());
    }
    return status;
}

} // namespace readerbench
