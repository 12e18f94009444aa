// The desktop entry that scripts/run writes: a valid entry for the user, the handler of the app's
// two link schemes only, written again without change, and removed with its scheme defaults.

#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DesktopEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(place.isValid());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), place.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           place.filePath(QStringLiteral("config")));
        // A program whose path holds a blank, which the entry must quote.
        QDir().mkpath(place.filePath(QStringLiteral("my build")));
        program = place.filePath(QStringLiteral("my build/zozuru"));
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeUser));
    }

    // Runs a program with the case's environment; its exit code, and its output in `output`.
    int run(const QString& command, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command, arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        output = QString::fromUtf8(process.readAll());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString read(const QString& relative) const {
        QFile file(place.filePath(relative));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir place;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString program;
    QString output;
};

TEST_F(DesktopEntryTest, TheEntryIsValidHandlesTheSchemesAndIsRemovedAgain) {
    const QString script = QStringLiteral(ZOZURU_DESKTOP_ENTRY_SCRIPT);
    const QString entry = QStringLiteral("data/applications/zozuru.desktop");
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("CI")) {
            FAIL() << "scripts/setup installs desktop-file-utils and xdg-utils";
        }
        GTEST_SKIP() << "desktop-file-utils or xdg-utils is missing";
    }

    ASSERT_EQ(run(script, {QStringLiteral("install"), program}), 0) << output.toStdString();
    const QString written = read(entry);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(run(QStringLiteral("desktop-file-validate"), {place.filePath(entry)}), 0)
        << output.toStdString();
    EXPECT_TRUE(output.trimmed().isEmpty()) << "no hints either: " << output.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("Exec=\"") + program +
                                 QStringLiteral("\" --source-application "
                                                "org.freedesktop.desktop %U\n")))
        << written.toStdString();
    EXPECT_TRUE(written.contains(
        QStringLiteral("MimeType=x-scheme-handler/zurozad.oruzoza;x-scheme-handler/zozuru;"
                       "application/epub+zip;application/pdf;\n")));

    // The schemes are the app's; EPUB and PDF files only offer it.
    const struct {
        const char* type;
        const char* handler;
    } defaults[] = {{"x-scheme-handler/zurozad.oruzoza", "zozuru.desktop"},
                    {"x-scheme-handler/zozuru", "zozuru.desktop"},
                    {"application/epub+zip", ""},
                    {"application/pdf", ""}};
    const QString mimeApps = read(QStringLiteral("config/mimeapps.list"));
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.type);
        EXPECT_EQ(mimeApps.contains(QLatin1String(d.type) + QLatin1Char('=')), *d.handler != '\0');
        if (*d.handler) {
            EXPECT_EQ(
                run(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), QLatin1String(d.type)}),
                0);
            EXPECT_EQ(output.trimmed(), QLatin1String(d.handler));
        }
    }
    EXPECT_TRUE(read(QStringLiteral("data/applications/mimeinfo.cache"))
                    .contains(QStringLiteral("application/epub+zip=zozuru.desktop")))
        << "the desktop database was refreshed";

    // A second run changes nothing.
    const QDateTime modified = QFileInfo(place.filePath(entry)).lastModified();
    ASSERT_EQ(run(script, {QStringLiteral("install"), program}), 0) << output.toStdString();
    EXPECT_EQ(read(entry), written);
    EXPECT_EQ(QFileInfo(place.filePath(entry)).lastModified(), modified);
    EXPECT_EQ(read(QStringLiteral("config/mimeapps.list")), mimeApps);

    ASSERT_EQ(run(script, {QStringLiteral("remove")}), 0) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(place.filePath(entry)));
    EXPECT_FALSE(read(QStringLiteral("config/mimeapps.list")).contains(QStringLiteral("zozuru")));
    EXPECT_FALSE(read(QStringLiteral("data/applications/mimeinfo.cache"))
                     .contains(QStringLiteral("zozuru")));
}

TEST_F(DesktopEntryTest, ANonProgramIsRefused) {
    const QString script = QStringLiteral(ZOZURU_DESKTOP_ENTRY_SCRIPT);
    EXPECT_NE(run(script, {QStringLiteral("install"), place.filePath(QStringLiteral("none"))}), 0);
    EXPECT_FALSE(
        QFileInfo::exists(place.filePath(QStringLiteral("data/applications/zozuru.desktop"))));
    EXPECT_EQ(run(script, {}), 2);
}

} // namespace
