// Books in scripts the default face lacks: their text is set in an installed face that has it,
// never drawn as boxes.

#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/text/FontMatcher.h"
#include "platform/text/GlyphRun.h"
#include "platform/text/TextLine.h"
#include "platform/text/Typesetter.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kxhtmlscriptstest {

namespace {

// Every glyph of every line of the text: a glyph 0 is a box drawn for a missing character.
std::vector<std::pair<QString, std::uint32_t>>
shapedGlyphs(const platform::AttributedString& text) {
    std::vector<std::pair<QString, std::uint32_t>> glyphs;
    const platform::Typesetter typesetter(text);
    for (qsizetype start = 0; start < text.length();) {
        // The suggestion is the number of characters that fit into a width of 300. Start moves on
        // by that same number, so the lines follow each other without gap or overlap and no
        // character escapes the check.
        const qsizetype length = typesetter.suggestLineBreak(start, 300);
        // A length of zero would leave start where it is and the loop would never end.
        if (length <= 0) {
            break;
        }
        if (const auto line = typesetter.createLine({start, length})) {
            for (const auto& run : line->glyphRuns()) {
                for (const std::uint32_t glyph : run->glyphs()) {
                    // The family travels with the glyph so that a failure can name the face that
                    // lacked the character.
                    glyphs.emplace_back(run->font().familyName(), glyph);
                }
            }
        }
        start += length;
    }
    return glyphs;
}

TEST(KXHTMLScripts, TextOfAnyScriptIsSetInAFaceThatHasIt) {
    // The letter stands in for its whole script when asking whether an installed face covers it,
    // so it has to occur in the text beside it: U+0915, for one, is in the second Hindi word.
    const struct {
        const char* language;
        const char* text;
        char32_t letter;
    } cases[] = {
        {"hi", "हिन्दी एक भारतीय भाषा है।", U'\u0915'},
        {"th", "ภาษาไทย", U'\u0E20'},
        {"he", "עברית", U'\u05E2'},
        {"ka", "ქართული", U'\u10E5'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const QString html = QStringLiteral("<html><body><p lang=\"%1\">%2</p></body></html>")
                                 .arg(QString::fromUtf8(c.language), QString::fromUtf8(c.text));
        const auto text = NSAttributedStringHTML::initWithHTMLData(html.toUtf8());
        ASSERT_TRUE(text);
        const auto glyphs = shapedGlyphs(*text);
        ASSERT_FALSE(glyphs.empty());
        // Without a face for the letter, glyph 0 is unavoidable and the check below would say
        // nothing about the layout. Conversion and shaping are tested before this point, so they
        // count on machines without the fonts too.
        if (!platform::FontMatcher::fallbackFace(platform::FontMatcher::systemFace(), c.letter)) {
            ZOZURU_SKIP_WITHOUT_FONT("no installed face covers the script (fonts-noto-core)");
        }
        for (const auto& [family, glyph] : glyphs) {
            EXPECT_NE(glyph, 0u) << family.toStdString();
        }
    }
}

} // namespace

} // namespace kxhtmlscriptstest
