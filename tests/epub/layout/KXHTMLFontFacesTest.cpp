// A chapter's own <style> element with @font-face rules: its faces are registered and used, from
// inside the book only, and a face declared in one style serves the family's other styles.

#include "epub/layout/KXCoreTextFontCollection.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/core/Paths.h"
#include "platform/text/TextAttributeNames.h"
#include "tests/text/FontTestFixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace kxhtmlfontfacestest {

namespace {

// Writes a fixture face with that PostScript name under the test's home; answers its path.
QString writeFace(const QString& relativePath, const QString& postScriptName) {
    // The directories have to exist before the file is opened, because QFile creates a missing
    // file but not its missing parents.
    const QString path = platform::Paths::home() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    fonttest::FixtureFont font;
    // The font's own family name differs from any name the style sheets use, so a match can only
    // come through the name declared in the @font-face rule.
    font.family = postScriptName + QStringLiteral(" Real");
    font.postScriptName = postScriptName;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fonttest::fixtureFontData(font));
    return path;
}

// The chapter converted as a book's chapter in home/book/text/.
platform::AttributedString convertChapter(const QString& html) {
    // The root is the book's directory and the base is a chapter one level below it, so
    // ../fonts/inline.ttf resolves to book/fonts/inline.ttf, while ../../outside/far.ttf climbs
    // out to the home directory.
    const QString book = platform::Paths::home() + QStringLiteral("/book");
    const QVariantMap options = {
        {KXTextAttachment::kBaseURLDocumentOption,
         QUrl::fromLocalFile(book + QStringLiteral("/text/chapter.xhtml"))},
        {KXTextAttachment::kDocumentRootOption, book},
    };
    const auto text = NSAttributedStringHTML::initWithHTMLData(html.toUtf8(), options);
    EXPECT_TRUE(text);
    return text.value_or(platform::AttributedString());
}

// The caller does not own the font returned, so the tests keep the text in a local for as long as
// they use it. Null means that no font attribute is set there.
const platform::Font* fontAt(const platform::AttributedString& text, const QString& part) {
    // A part that isn't found gives -1. That is recorded as a failure and then clamped to 0, so
    // the lookup never gets a negative index.
    const qsizetype at = text.string().indexOf(part);
    EXPECT_GE(at, 0) << part.toStdString();
    const auto* value =
        text.attribute(platform::TextAttributeName::font, std::max<qsizetype>(at, 0));
    return value ? value->font() : nullptr;
}

} // namespace

TEST(KXHTMLFontFaces, AStyleElementsFaceIsUsedForEveryStyleOfItsFamily) {
    writeFace(QStringLiteral("book/fonts/inline.ttf"), QStringLiteral("ZozuruInline-Regular"));
    const auto text = convertChapter(QStringLiteral(
        "<html><head><style>"
        "@font-face { font-family: 'Inline Face'; font-style: normal; font-weight: normal; "
        "src: url(../fonts/inline.ttf); }"
        "p { font-family: 'Inline Face', serif; }"
        "</style></head><body><p>plain <em>slanted</em> <b>heavy</b></p></body></html>"));
    // Only one upright, normal-weight face is declared. The em and b runs must therefore use that
    // same face, slanted by a shear or thickened synthetically, and the plain run must have
    // neither.
    const struct {
        const char* part;
        bool slanted;
        bool thickened;
    } cases[] = {{"plain", false, false}, {"slanted", true, false}, {"heavy", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const platform::Font* font = fontAt(text, QString::fromUtf8(c.part));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->postScriptName(), QStringLiteral("ZozuruInline-Regular"));
        EXPECT_EQ(font->shear() != 0, c.slanted);
        EXPECT_EQ(font->isSyntheticBold(), c.thickened);
    }
    // The collection is shared by the tests of this process, and the next one expects it to hold
    // no loaded fonts.
    KXCoreTextFontCollection::availableFontsCollection().unloadLocalFonts();
}

TEST(KXHTMLFontFaces, AStyleElementsFacesOutsideTheBookAreNeverRead) {
    const QString outside =
        writeFace(QStringLiteral("outside/far.ttf"), QStringLiteral("ZozuruFar-Regular"));
    // The same existing file is named in three ways: by a relative path that climbs out of the
    // book, by a file URL and by an absolute path. Since the file is really there, a refusal can't
    // be put down to a missing font.
    const struct {
        QString source;
    } cases[] = {
        {QStringLiteral("../../outside/far.ttf")},
        {QUrl::fromLocalFile(outside).toString()},
        {outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const auto text =
            convertChapter(QStringLiteral("<html><head><style>"
                                          "@font-face { font-family: 'Far Face'; src: url('%1'); }"
                                          "p { font-family: 'Far Face', serif; }"
                                          "</style></head><body><p>far</p></body></html>")
                               .arg(c.source));
        const platform::Font* font = fontAt(text, QStringLiteral("far"));
        ASSERT_TRUE(font);
        // The text must still get some fallback font. The check after this one is stricter: the
        // outside face may not even be registered, used or not.
        EXPECT_NE(font->postScriptName(), QStringLiteral("ZozuruFar-Regular"));
        EXPECT_TRUE(KXCoreTextFontCollection::availableFontsCollection().loadedFonts().isEmpty());
    }
}

} // namespace kxhtmlfontfacestest
