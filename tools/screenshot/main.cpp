// screenshot: draws a registered entry in a device profile into a PNG file.
//   screenshot --list
//   screenshot NAME [--device phone|phone-small|phone-large|tablet|tablet-large] --out FILE.png

#include "app/AppManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

// Exits with 0 after listing or writing, 1 when the drawing or the file failed, and 2 for wrong
// arguments, an unknown entry or an unknown device.
int main(int argc, char** argv) {
    // Must come before QApplication, which loads its platform plugin on construction. A value set
    // by the caller wins; an empty one counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws a screen, view or sample to a PNG."));
    parser.addHelpOption();
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("List the entries."));
    const QCommandLineOption device(QStringLiteral("device"), QStringLiteral("Device profile."),
                                    QStringLiteral("name"), QStringLiteral("phone"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                 QStringLiteral("file"));
    parser.addOptions({list, device, out});
    parser.addPositionalArgument(QStringLiteral("name"), QStringLiteral("The entry to draw."));
    parser.process(app);

    QTextStream stdOut(stdout);
    QTextStream stdErr(stderr);
    const auto& entries = screenshot::ScreenshotRegistry::shared().entries();
    // Handled before the arguments are checked, so that --list works without a name or --out.
    if (parser.isSet(list)) {
        for (const auto& [name, entry] : entries) {
            stdOut << name << '\t' << entry.first << '\n';
        }
        return 0;
    }
    const QStringList names = parser.positionalArguments();
    if (names.size() != 1 || !parser.isSet(out)) {
        // showHelp ends the process, so below this point there is exactly one name and an output
        // file.
        parser.showHelp(2);
    }
    const auto it = entries.find(names.first());
    if (it == entries.end()) {
        stdErr << "no entry named " << names.first() << " (see --list)\n";
        return 2;
    }
    // Set before the entry runs, since entries read the current profile while drawing. The default
    // "phone" goes through the same check.
    if (!platform::DeviceProfile::setCurrent(parser.value(device))) {
        stdErr << "unknown device " << parser.value(device) << "\n";
        return 2;
    }
    const QImage image = it->second.second();
    // The format is named outright, so the file is a PNG whatever its suffix.
    if (image.isNull() || !image.save(parser.value(out), "PNG")) {
        stdErr << "could not draw or write " << parser.value(out) << "\n";
        return 1;
    }
    return 0;
}
