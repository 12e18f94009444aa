// The desktop entry that scripts/run writes: a valid entry for the user, the handler of the app's
// two link schemes only (EPUB and PDF files keep their openers), written again without change,
// and removed with the defaults it wrote.

#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace desktopentrytest {

namespace {

// Gives each test a desktop of its own in a temporary folder: SetUp fills the data, config and
// system directories, run() starts every command with variables that point there, and read() looks
// at what the commands left behind. Only the child processes see the changed variables; the test
// process keeps its own environment.
class DesktopEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(place.isValid());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), place.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           place.filePath(QStringLiteral("config")));
        // The system's applications: another reader that opens PDF files, and the one the user
        // chose for EPUB files.
        environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                           place.filePath(QStringLiteral("system")));
        const QString system = place.filePath(QStringLiteral("system/applications"));
        QDir().mkpath(system);
        writeApplication(system + QStringLiteral("/other-reader.desktop"), "application/pdf;");
        writeApplication(system + QStringLiteral("/mine.desktop"), "application/epub+zip;");
        QDir().mkpath(place.filePath(QStringLiteral("config")));
        QFile list(place.filePath(QStringLiteral("config/mimeapps.list")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // Only EPUB gets an explicit default here. PDF has none, so its opener can only come from
        // the system's applications. The list is not closed by hand: the QFile's destructor
        // flushes it when SetUp ends, before the test body runs.
        list.write("[Default Applications]\napplication/epub+zip=mine.desktop\n");
        // A program whose path holds a blank, which the entry must quote.
        QDir().mkpath(place.filePath(QStringLiteral("my build")));
        program = place.filePath(QStringLiteral("my build/zozuru"));
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // The execute bit is added to the permissions the file already has, so that it counts as a
        // program for its owner.
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeUser));
    }

    // Runs a program with the case's environment; its exit code, and its output in `output`.
    int run(const QString& command, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        // Error output is merged in, so warnings printed there show up in `output` and in the
        // failure messages.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command, arguments);
        // A program that cannot be started ends up here as well as one that runs over a minute. On
        // this path `output` is not touched and still holds the text of the command before.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        output = QString::fromUtf8(process.readAll());
        // A crash is reported as -1, which no normal exit code equals, so it can't be taken for a
        // success.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // `types` is the finished value of the MimeType line, with its closing semicolon:
    // "application/pdf;" is written as "MimeType=application/pdf;".
    static void writeApplication(const QString& path, const char* types) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Desktop Entry]\nType=Application\nName=Other\nExec=true %f\n"
                              "MimeType=") +
                   types + "\n");
    }

    // A file that is missing or can't be opened reads as an empty string, so a caller that needs
    // the file to exist must check for text first.
    QString read(const QString& relative) const {
        QFile file(place.filePath(relative));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir place;
    // Starts as a copy of the system's environment, so PATH and the rest stay usable; SetUp then
    // replaces the three XDG directories.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString program;
    QString output;
};

TEST_F(DesktopEntryTest, TheEntryIsValidHandlesTheSchemesAndIsRemovedAgain) {
    const QString script = QStringLiteral(ZOZURU_DESKTOP_ENTRY_SCRIPT);
    const QString entry = QStringLiteral("data/applications/zozuru.desktop");
    // Without the desktop tools the entry can't be judged. Where the CI variable is set that is a
    // failure, elsewhere the test is only skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("CI")) {
            FAIL() << "scripts/setup installs desktop-file-utils and xdg-utils";
        }
        GTEST_SKIP() << "desktop-file-utils or xdg-utils is missing";
    }

    // Builds the type cache of the system directory before the script runs, so that
    // other-reader.desktop is already known as the opener of PDF files.
    ASSERT_EQ(run(QStringLiteral("update-desktop-database"),
                  {place.filePath(QStringLiteral("system/applications"))}),
              0)
        << output.toStdString();
    ASSERT_EQ(run(script, {QStringLiteral("install"), program}), 0) << output.toStdString();
    const QString written = read(entry);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(run(QStringLiteral("desktop-file-validate"), {place.filePath(entry)}), 0)
        << output.toStdString();
    // The validator can print hints and still exit with 0, so its silence is checked as well as
    // its exit code.
    EXPECT_TRUE(output.trimmed().isEmpty()) << "no hints either: " << output.toStdString();
    // The quotes keep "my build/zozuru" one argument in spite of the blank, and %U lets the
    // launcher pass several links or files at once.
    EXPECT_TRUE(written.contains(QStringLiteral("Exec=\"") + program +
                                 QStringLiteral("\" --source-application "
                                                "org.freedesktop.desktop %U\n")))
        << written.toStdString();
    EXPECT_TRUE(written.contains(
        QStringLiteral("MimeType=x-scheme-handler/zurozad.oruzoza;x-scheme-handler/zozuru;"
                       "application/epub+zip;application/pdf;\n")));

    // The schemes are the app's; EPUB and PDF files only offer it: each keeps the opener it
    // had, whether the user chose it or the desktop did.
    const struct {
        const char* type;
        const char* handler;
    } defaults[] = {{"x-scheme-handler/zurozad.oruzoza", "zozuru.desktop"},
                    {"x-scheme-handler/zozuru", "zozuru.desktop"},
                    {"application/epub+zip", "mine.desktop"},
                    {"application/pdf", "other-reader.desktop"}};
    // Kept to compare with the list after the second install.
    const QString mimeApps = read(QStringLiteral("config/mimeapps.list"));
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.type);
        EXPECT_EQ(run(QStringLiteral("xdg-mime"),
                      {QStringLiteral("query"), QStringLiteral("default"), QLatin1String(d.type)}),
                  0);
        // Each run() replaces `output`, so the answer is compared before the next query. Trimming
        // drops the line break after the name.
        EXPECT_EQ(output.trimmed(), QLatin1String(d.handler));
    }
    const QString offered = read(QStringLiteral("data/applications/mimeinfo.cache"));
    EXPECT_TRUE(offered.contains(QStringLiteral("application/epub+zip=zozuru.desktop")))
        << "the desktop database was refreshed";
    EXPECT_TRUE(offered.contains(QStringLiteral("application/pdf=zozuru.desktop")));

    // A second run changes nothing.
    const QDateTime modified = QFileInfo(place.filePath(entry)).lastModified();
    ASSERT_EQ(run(script, {QStringLiteral("install"), program}), 0) << output.toStdString();
    EXPECT_EQ(read(entry), written);
    // Equal text alone would also pass if the same bytes were written again; the unchanged time
    // shows that the file was left alone.
    EXPECT_EQ(QFileInfo(place.filePath(entry)).lastModified(), modified);
    EXPECT_EQ(read(QStringLiteral("config/mimeapps.list")), mimeApps);

    ASSERT_EQ(run(script, {QStringLiteral("remove")}), 0) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(place.filePath(entry)));
    const QString left = read(QStringLiteral("config/mimeapps.list"));
    EXPECT_FALSE(left.contains(QStringLiteral("zozuru"))) << left.toStdString();
    // SetUp never put other-reader into this list, so a line naming it could only have been added
    // after SetUp and must not outlive the entry.
    EXPECT_FALSE(left.contains(QStringLiteral("other-reader"))) << "the kept opener goes too";
    EXPECT_TRUE(left.contains(QStringLiteral("application/epub+zip=mine.desktop")))
        << "the user's own choice stays";
    EXPECT_FALSE(read(QStringLiteral("data/applications/mimeinfo.cache"))
                     .contains(QStringLiteral("zozuru")));
}

TEST_F(DesktopEntryTest, ANonProgramIsRefused) {
    const QString script = QStringLiteral(ZOZURU_DESKTOP_ENTRY_SCRIPT);
    // The path names no file. Any exit code but 0 will do here, as long as no entry is left
    // behind.
    EXPECT_NE(run(script, {QStringLiteral("install"), place.filePath(QStringLiteral("none"))}), 0);
    EXPECT_FALSE(
        QFileInfo::exists(place.filePath(QStringLiteral("data/applications/zozuru.desktop"))));
    // Called without arguments the script must exit with exactly 2. As run() gives -1 for a script
    // that doesn't start, this also shows that it ran.
    EXPECT_EQ(run(script, {}), 2);
}

} // namespace

} // namespace desktopentrytest
