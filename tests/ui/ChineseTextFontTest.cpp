// The font of texts that are mostly Chinese: Chinese characters and the book-title marks from
// the system's Chinese face, full width, while Latin letters keep the named font's face.

#include "src/ui/ChineseTextFont.h"

#include "platform/views/Label.h"

#include <QtGui/QGlyphRun>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>

#include <gtest/gtest.h>

namespace chinesetextfonttest {

namespace {

// The width of `text` on one line, and the faces its glyphs come from.
struct Laid {
    qreal width = 0;
    QStringList faces;
};

Laid layOut(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    Laid laid{line.naturalTextWidth(), {}};
    for (const QGlyphRun& run : layout.glyphRuns()) {
        laid.faces.append(run.rawFont().familyName());
    }
    return laid;
}

} // namespace

TEST(ChineseTextFont, ChineseAndTitleMarksComeFromTheChineseFace) {
    const QFont font = ChineseTextFont::fontNamed(QStringLiteral("HelveticaNeue"), 14);
    const QString chinese = platform::systemFont(14).family();
    const Laid ideographs = layOut(QStringLiteral("读书"), font);
    const Laid marks = layOut(QStringLiteral("《》"), font);
    EXPECT_EQ(marks.faces, QStringList{chinese});
    EXPECT_EQ(ideographs.faces, QStringList{chinese});
    EXPECT_NEAR(marks.width, ideographs.width, 0.01) << "the marks are full width";

    // Latin letters are drawn as the named font alone draws them.
    const QFont named = platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), 14);
    const Laid latin = layOut(QStringLiteral("Reading 2026"), font);
    EXPECT_NEAR(latin.width, layOut(QStringLiteral("Reading 2026"), named).width, 0.01);
    EXPECT_EQ(font.pixelSize(), 14);
}

} // namespace chinesetextfonttest
