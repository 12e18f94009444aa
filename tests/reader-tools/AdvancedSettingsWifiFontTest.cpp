// Fonts received over Wi-Fi: where the file lands, names that would escape the fonts folder
// or replace a font, and files that are no font.

#include "tests/reader-tools/AdvancedSettingsSupport.h"

#include "data/QVFileManager.h"
#include "platform/core/Paths.h"
#include "platform/views/Label.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QTemporaryDir>

namespace advancedsettingswififonttest {

namespace {

using namespace advancedtest;

// Drives the settings screen's didAddFont() with files from a temporary upload folder and the name
// each was sent under. A case copies an installed font into that folder through receive(), and
// skips when the machine has none. It opens the screen, hands over the path and name, then
// compares the result with the screen's fonts() list, the files on disk and, in some cases, the
// user fonts in the database. The upload's own file name differs from the sent one wherever a font
// is accepted, so a stored name can only come from the second argument.
QString fontsFolder() {
    return platform::Paths::applicationSupportRoot() + QLatin1Char('/') +
           QLatin1String(QVFileManager::kFontsFolder);
}

// Hashes the content, so a replaced file is noticed even when its path stays the same.
QByteArray digestOf(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// The upload folder belongs to the fixture object, so it is new for each test and is removed after
// TearDown has closed the window.
class WifiFontTest : public AdvancedSettingsTest {
protected:
    void SetUp() override {
        AdvancedSettingsTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running without an upload folder.
        ASSERT_TRUE(received_.isValid());
    }
    // A received font file in the upload folder; empty when the machine has no font.
    QString receive(const QString& name, bool bold = false) {
        const QString path = QDir(received_.path()).filePath(name);
        // QFile::copy does not overwrite, so within one test each upload needs a name of its own;
        // a repeated name would give an empty path.
        return copyFontTo(path, bold) ? path : QString();
    }
    QTemporaryDir received_;
};

TEST_F(WifiFontTest, AReceivedFontIsMovedIntoTheFontsFolderAndListed) {
    const QString path = receive(QStringLiteral("upload-1"));
    if (path.isEmpty()) {
        ZOZURU_SKIP_WITHOUT_FONT("no font file found through fontconfig");
    }
    ReaderSettingsVC* screen = open();
    // Counted once the screen is open, so the checks hold however many fonts are listed already.
    const size_t before = screen->fonts().size();
    ASSERT_TRUE(screen->didAddFont(path, QStringLiteral("Nice Font.ttf")));
    EXPECT_FALSE(QFileInfo::exists(path)) << "moved, not copied";
    const QString landed = QDir(fontsFolder()).filePath(QStringLiteral("Nice Font.ttf"));
    EXPECT_TRUE(QFileInfo(landed).isFile());
    ASSERT_EQ(screen->fonts().size(), before + 1);
    // The size check above is fatal, so the list has a last element here; a new font is expected
    // at the end.
    const ReaderFont& added = screen->fonts().back();
    EXPECT_EQ(added.path(), QStringLiteral("Nice Font.ttf"));
    EXPECT_EQ(added.name(), QStringLiteral("Nice Font")) << "the file name without extension";
    EXPECT_EQ(added.familyName(), platform::FontFace::fromFile(landed)->familyName());
    EXPECT_TRUE(added.isUserFont());
    EXPECT_EQ(screen->tableView()->numberOfRows(ReaderSettingsVC::FontSection), int(before + 1));
}

TEST_F(WifiFontTest, ANameWithFoldersLandsInsideTheFontsFolder) {
    // This upload only finds out whether a font is installed; the loop makes a separate one for
    // each name, such as "upload-x.ttf".
    const QString path = receive(QStringLiteral("upload-2"));
    if (path.isEmpty()) {
        ZOZURU_SKIP_WITHOUT_FONT("no font file found through fontconfig");
    }
    ReaderSettingsVC* screen = open();
    // Only the last part of the sent name may survive: "a/../../z.ttf" goes down one folder and up
    // two, yet has to end as plain "z.ttf".
    const struct {
        QString sent;
        QString kept;
    } cases[] = {
        {QStringLiteral("../x.ttf"), QStringLiteral("x.ttf")},
        {QStringLiteral("/etc/y.ttf"), QStringLiteral("y.ttf")},
        {QStringLiteral("a/../../z.ttf"), QStringLiteral("z.ttf")},
    };
    for (const auto& c : cases) {
        const QString upload = receive(QStringLiteral("upload-") + c.kept);
        ASSERT_TRUE(screen->didAddFont(upload, c.sent)) << c.sent.toStdString();
        EXPECT_TRUE(QFileInfo(QDir(fontsFolder()).filePath(c.kept)).isFile())
            << c.kept.toStdString();
        EXPECT_EQ(screen->fonts().back().path(), c.kept);
    }
    // Joined on unchanged, "../x.ttf" would climb out of the fonts folder, so the root above it
    // must not hold the file.
    EXPECT_FALSE(QFileInfo::exists(platform::Paths::applicationSupportRoot() + "/x.ttf"));
}

TEST_F(WifiFontTest, ATakenNameGetsAFreeOneInsteadOfOverwriting) {
    const QString first = receive(QStringLiteral("upload-a"));
    // The second and third uploads use the bold face, so where the machine has a separate bold
    // file, overwriting the first font would change its digest.
    const QString second = receive(QStringLiteral("upload-b"), true);
    const QString third = receive(QStringLiteral("upload-c"), true);
    if (first.isEmpty() || second.isEmpty()) {
        ZOZURU_SKIP_WITHOUT_FONT("no font file found through fontconfig");
    }
    ReaderSettingsVC* screen = open();
    ASSERT_TRUE(screen->didAddFont(first, QStringLiteral("Same.ttf")));
    const QString kept = QDir(fontsFolder()).filePath(QStringLiteral("Same.ttf"));
    const QByteArray original = digestOf(kept);
    ASSERT_TRUE(screen->didAddFont(second, QStringLiteral("Same.ttf")));
    ASSERT_TRUE(screen->didAddFont(third, QStringLiteral("Same.ttf")));
    EXPECT_EQ(digestOf(kept), original) << "the first font is not replaced";
    // The number goes before the extension and counts up: Same.ttf, then Same-1.ttf, then
    // Same-2.ttf.
    EXPECT_TRUE(QFileInfo(QDir(fontsFolder()).filePath(QStringLiteral("Same-1.ttf"))).isFile());
    EXPECT_TRUE(QFileInfo(QDir(fontsFolder()).filePath(QStringLiteral("Same-2.ttf"))).isFile());
    QStringList paths;
    for (const auto& font : RXDBManager::sharedInstance().allUserUploadedFonts()) {
        paths << font->path();
    }
    // The exact list also shows that every font got its own record, in the order of arrival, with
    // no other user font stored.
    EXPECT_EQ(paths, (QStringList{QStringLiteral("Same.ttf"), QStringLiteral("Same-1.ttf"),
                                  QStringLiteral("Same-2.ttf")}));
}

TEST_F(WifiFontTest, WhatIsNoFontOrNoFileNameIsRefusedAndLeftWhereItIs) {
    // A real font, so that in the loop below only the name can be the reason for a refusal.
    const QString font = receive(QStringLiteral("upload-f"));
    if (font.isEmpty()) {
        ZOZURU_SKIP_WITHOUT_FONT("no font file found through fontconfig");
    }
    // The extension is that of a font, so the refusal has to come from the content.
    QFile text(QDir(received_.path()).filePath(QStringLiteral("words.ttf")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a font at all\n");
    text.close();

    ReaderSettingsVC* screen = open();
    const size_t before = screen->fonts().size();
    EXPECT_FALSE(screen->didAddFont(text.fileName(), QStringLiteral("words.ttf")));
    EXPECT_TRUE(QFileInfo::exists(text.fileName()));
    // The same upload serves every name, which works only because each refusal leaves it in place.
    for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."),
                                QStringLiteral("/"), QStringLiteral("../")}) {
        EXPECT_FALSE(screen->didAddFont(font, name)) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(font)) << name.toStdString();
    }
    EXPECT_EQ(screen->fonts().size(), before);
    EXPECT_TRUE(RXDBManager::sharedInstance().allUserUploadedFonts().empty());
}

} // namespace

} // namespace advancedsettingswififonttest
