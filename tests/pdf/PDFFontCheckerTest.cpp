// The PDF reader's font checker: the fonts folder's files go into the system-font table, and
// a book's PDF names the fonts it lacks.

#include "pdf/PDFFontChecker.h"

#include "data/BookModel.h"
#include "data/Document.h"
#include "download/FontChecker.h"
#include "platform/core/Paths.h"

#include "tests/support/PdfFixture.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace pdffontcheckertest {

TEST(PDFFontChecker, AFolderHoldingOnlyATextFileAddsNoFontMaps) {
    const QString folder = PDFFontChecker::fontsDirectory();
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    // What the table held before (other cases of this program may have filled it).
    const QList<QVariantMap> before = PDFFontChecker::fontMapsWithDirectory(folder);
    // The text file sits one folder below the fonts folder. The result is compared with the
    // earlier snapshot and not with an empty list, because the table outlives a single case.
    ASSERT_TRUE(pdftest::writeFile(folder + QStringLiteral("/sub/readme.txt"), "not a font"));
    PDFFontChecker checker(nullptr);
    const QList<QVariantMap> maps = checker.fontMaps();
    EXPECT_EQ(maps, before);
    for (const QVariantMap& map : maps) {
        EXPECT_FALSE(map.value(QString::fromLatin1(PDFFontChecker::kFontFileKey))
                         .toString()
                         .endsWith(QStringLiteral("readme.txt")));
    }
    // An empty list of maps and a further check of the local fonts must both leave the table as it
    // was.
    PDFFontChecker::mapFontsWithMaps({});
    checker.checkLocalFonts();
    EXPECT_EQ(checker.fontMaps(), before);
}

TEST(PDFFontChecker, TheBaseCheckerNeedsNothing) {
    // A BookModel with no document set is enough here, since the base class is expected to ask for
    // no fonts.
    FontChecker checker(std::make_shared<BookModel>());
    EXPECT_TRUE(checker.checkNeedFonts().isEmpty());
}

TEST(PDFFontChecker, ABookNamesTheFontsItUsesWithoutEmbeddingThem) {
    pdftest::Document pdf = pdftest::simpleDocument(2);
    const int missing = pdf.addFont(pdftest::Font::type0("EU-BZ"));
    // The font is used only on the second page, so a check that stopped after the first page would
    // miss it.
    pdf.pages[1].texts.push_back({missing, pdftest::cidCodes({0x4e2d}), 72, 500});
    const QString path = platform::Paths::documents() + QStringLiteral("/fonts.pdf");
    ASSERT_TRUE(pdf.write(path));
    auto document = std::make_shared<Document>(7);
    document->setFilePath(QStringLiteral("fonts.pdf"));
    PDFFontChecker checker(BookModel::initWithDocument(document));
    // The list must equal this single name, so whatever else the two simple pages use has to stay
    // out of it.
    EXPECT_EQ(checker.checkNeedFonts(), QStringList{QStringLiteral("EU-BZ")});

    auto other = std::make_shared<Document>(8);
    other->setFilePath(QStringLiteral("absent.pdf"));
    // A document whose file is absent and a null document both give an empty list, so callers need
    // no separate error path.
    EXPECT_TRUE(PDFFontChecker(BookModel::initWithDocument(other)).checkNeedFonts().isEmpty());
    EXPECT_TRUE(PDFFontChecker::needFontsWithDoc(nullptr).isEmpty());
}

} // namespace pdffontcheckertest
