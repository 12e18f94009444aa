// reader: the reading screen in a window for one EPUB file.
//   reader BOOK.epub [--device phone|tablet] [--theme N] [--turn-mode 0-3] [--font-level L]
//          [--font FILE] [--sheet NAME] [--turns N --out FILE.png]
// The settings are stored through the reader settings hub first (--font adds the file as a
// user font and reads with it). The book is imported into the app home as a document, as
// `zozuru BOOK.epub` does. The screen's keys turn pages (Left/Right, Page Up/Down and Space).
// With --sheet one of the settings sheets or screens opens over the page once it is set up
// (`--sheet list` names them); the tools with options of their own (--search WORD and the
// like, listed by --help) open the same way. With --out the screen is drawn after N forward turns
// (and the sheet, when one is named) into a PNG and the tool ends; a tool that asks a server
// (the end page's lists, an online lookup) is drawn once its replies and web pictures are in,
// or after ten seconds. The server is the one ZOZURU_SERVER (with ZOZURU_CA_CERT for its
// certificate, as scripts/run sets them) or the "ServerRoot" setting names.

#include "app/AppManager.h"
#include "app/EpubFileOpener.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/RXDBManager.h"
#include "data/ReaderFont.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "subscription/SubscriptionShellManagers.h"
#include "tools/reader/ReaderSheets.h"
#include "tools/reader/RepliesSettled.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsView>

#include <algorithm>
#include <vector>

namespace {

// The longest --out waits for the replies to what a tool asked.
constexpr qint64 kReplyWaitMs = 10000;

// Stores the file as a user font and makes it the reader's font; false when it is not stored.
bool useFontFile(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile()) {
        return false;
    }
    ReaderFont font;
    font.setPath(file.absoluteFilePath());
    font.setName(file.completeBaseName());
    RXDBManager& db = RXDBManager::sharedInstance();
    if (!db.saveFont(font)) {
        return false;
    }
    const auto fonts = db.allUserUploadedFonts();
    if (fonts.empty()) {
        return false;
    }
    ReaderManager::sharedManager().setFont(*fonts.back());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const bool drawing = [&] {
        for (int i = 1; i < argc; ++i) {
            if (QByteArray(argv[i]) == "--out") {
                return true;
            }
        }
        return false;
    }();
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    // The top bar's audio button reads aloud, or opens the book's track list; reading time
    // earns points as in the app.
    SubscriptionShellManagers::installIntoApp();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The reading screen for one EPUB file."));
    parser.addHelpOption();
    const QCommandLineOption device(QStringLiteral("device"), QStringLiteral("phone or tablet."),
                                    QStringLiteral("profile"), QStringLiteral("phone"));
    const QCommandLineOption theme(QStringLiteral("theme"), QStringLiteral("Reader theme."),
                                   QStringLiteral("N"));
    const QCommandLineOption turnMode(QStringLiteral("turn-mode"),
                                      QStringLiteral("0 scroll, 1 slide, 2 curl, 3 none."),
                                      QStringLiteral("M"));
    const QCommandLineOption fontLevel(QStringLiteral("font-level"),
                                       QStringLiteral("Font size level."), QStringLiteral("L"));
    const QCommandLineOption font(QStringLiteral("font"), QStringLiteral("A font file to read in."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption turns(QStringLiteral("turns"),
                                   QStringLiteral("Pages to turn before drawing."),
                                   QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG file to draw into."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption sheet(QStringLiteral("sheet"),
                                   QStringLiteral("A settings sheet to open over the page."),
                                   QStringLiteral("NAME"));
    parser.addOptions({device, theme, turnMode, fontLevel, font, sheet, turns, out});
    // The tools with options of their own; the first one given opens.
    const auto& tools = readertool::tools();
    std::vector<std::pair<QCommandLineOption, const readertool::Tool*>> toolOptions;
    for (const auto& [name, tool] : tools) {
        toolOptions.emplace_back(tool.valueName.isEmpty()
                                     ? QCommandLineOption(name, tool.description)
                                     : QCommandLineOption(name, tool.description, tool.valueName),
                                 &tool);
        parser.addOption(toolOptions.back().first);
    }
    parser.addPositionalArgument(QStringLiteral("book"), QStringLiteral("The EPUB file."));
    parser.process(app);
    QTextStream err(stderr);
    const auto& sheets = readertool::sheets();
    const auto chosenSheet = sheets.find(parser.value(sheet));
    if (parser.isSet(sheet) && chosenSheet == sheets.end()) {
        QTextStream out(stdout);
        for (const auto& [name, entry] : sheets) {
            out << name << "\t" << entry.description << '\n';
        }
        return parser.value(sheet) == QStringLiteral("list") ? 0 : 2;
    }
    if (parser.positionalArguments().size() != 1) {
        parser.showHelp(2);
    }
    if (!platform::DeviceProfile::setCurrent(parser.value(device))) {
        err << "reader: unknown device " << parser.value(device) << '\n';
        return 2;
    }

    ReaderManager& hub = ReaderManager::sharedManager();
    if (parser.isSet(theme)) {
        hub.setReaderTheme(parser.value(theme).toLongLong());
    }
    if (parser.isSet(turnMode)) {
        hub.setTpAnimationType(parser.value(turnMode).toLongLong());
    }
    if (parser.isSet(fontLevel)) {
        hub.setFontSizeType(parser.value(fontLevel).toLongLong());
    }
    if (parser.isSet(font) && !useFontFile(parser.value(font))) {
        err << "reader: cannot use the font " << parser.value(font) << '\n';
        return 1;
    }

    QString error;
    const std::shared_ptr<BookModel> book =
        EpubFileOpener::importEpubFile(parser.positionalArguments().first(), &error);
    if (!book) {
        err << "reader: " << error << '\n';
        return 1;
    }
    platform::Screen& screen = platform::Screen::mainScreen();
    platform::Window window;
    platform::ViewController root;
    window.makeKeyAndVisible();
    window.setRootViewController(&root);
    root.view()->setFrame(window.bounds());
    window.addSubview(root.view());
    screen.show();

    EpubFileOpener opener;
    ReadBookViewController* reader = opener.presentBook(book, &root);
    const auto chosenTool =
        std::find_if(toolOptions.begin(), toolOptions.end(),
                     [&](const auto& tool) { return parser.isSet(tool.first); });
    const bool opensSomething = chosenSheet != sheets.end() || chosenTool != toolOptions.end();
    const auto openSheet = [&] {
        if (chosenSheet != sheets.end()) {
            chosenSheet->second.open(reader);
        }
        if (chosenTool != toolOptions.end()) {
            chosenTool->second->open(reader, parser.value(chosenTool->first));
        }
    };
    if (!parser.isSet(out)) {
        // The sheet opens over the first page once the screen has set it up.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (reader->hasFinishedSetup()) {
                poll.stop();
                openSheet();
            }
        });
        if (opensSomething) {
            poll.start(50);
        }
        return QApplication::exec();
    }
    while (!reader->hasFinishedSetup()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    platform::View::setAnimationsEnabled(false);
    for (int n = parser.value(turns).toInt(); n > 0; --n) {
        reader->tapPressedAtRight(false);
        QCoreApplication::processEvents();
        // A turn whose page is still being counted turns once the count is in.
        while (reader->pendingTurn() != 0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }
    openSheet();
    if (chosenTool != toolOptions.end()) {
        readertool::waitUntilSettled(
            [&] { return readertool::repliesSettled(window); }, kReplyWaitMs,
            [](int ms) { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, ms); });
    }
    window.layoutIfNeeded();
    QCoreApplication::processEvents();
    const QImage image = screen.snapshot();
    if (image.isNull() || !image.save(parser.value(out), "PNG")) {
        err << "reader: could not draw " << parser.value(out) << '\n';
        return 1;
    }
    return 0;
}
