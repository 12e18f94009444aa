// Imported PDF documents through the PDF reader's provider: the title, author and cover an
// imported document takes from its file.

#include "pdf/PDFDocumentProvider.h"

#include "data/Document.h"
#include "platform/core/Paths.h"

#include "tests/data/DataTestSupport.h"
#include "tests/support/PdfFixture.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace pdfdocumentprovidertest {

using namespace datatest;

namespace {

// Puts the provider back to the default one when the case ends.
class InstalledProvider {
public:
    // Installing in the constructor means the provider is in place before the case touches any
    // Document, and the destructor clears it even when an ASSERT leaves the case early.
    InstalledProvider() { PDFDocumentProvider::install(); }
    ~InstalledProvider() { DocumentPDFProvider::install(nullptr); }
    // A copy would clear the provider in its own destructor while the first object still counts on
    // it.
    InstalledProvider(const InstalledProvider&) = delete;
    InstalledProvider& operator=(const InstalledProvider&) = delete;
};

} // namespace

TEST(PDFDocumentProvider, AnImportedPDFTakesTheTitleAuthorAndCoverOfItsFile) {
    const InstalledProvider installed;
    pdftest::Document pdf = pdftest::simpleDocument(3);
    // The rectangle covers the whole 612 by 792 page, so the middle of the cover is red at
    // whatever scale the cover is made.
    pdf.pages[0].rects.push_back({0, 0, 612, 792, {1, 0, 0}, true});
    pdf.info = {{"Title", "红楼梦"}, {"Author", "曹雪芹"}};
    // The file goes under the documents folder because the row and the Document below name it only
    // by the relative path dream.pdf.
    ASSERT_TRUE(pdf.write(platform::Paths::documents() + QStringLiteral("/dream.pdf")));
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO document (id, file_path) VALUES (3, 'dream.pdf')")));
    // The shelf row starts with the file name as display_name, so finding the title there later
    // proves that the row was rewritten.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO bookshelf (item_type, item_id, user_pin, "
                                    "display_name) VALUES (1, 3, 'u', 'dream.pdf')")));

    Document document(3);
    document.setFilePath(QStringLiteral("dream.pdf"));
    const QUrl cover = document.coverURL();
    ASSERT_FALSE(cover.isEmpty());
    EXPECT_TRUE(cover.toLocalFile().endsWith(QStringLiteral("pdf_3_cover.png")));
    EXPECT_EQ(document.bookName(), QStringLiteral("红楼梦"));
    EXPECT_EQ(document.authorName(), QStringLiteral("曹雪芹"));
    EXPECT_EQ(text(QStringLiteral("SELECT display_name FROM bookshelf WHERE item_id=3")),
              QStringLiteral("红楼梦"));
    // The cover is read back from disk, so a URL that points at no readable image fails here.
    const QImage image(cover.toLocalFile());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red))
        << "the first page, filled red, is the cover";
}

TEST(PDFDocumentProvider, AFileThatIsNotAPDFDoesNotOpen) {
    const InstalledProvider installed;
    const QString path = platform::Paths::documents() + QStringLiteral("/notes.pdf");
    ASSERT_TRUE(pdftest::writeFile(path, QByteArray("plain text, not a PDF")));
    // The file exists and has a .pdf name, so the null result must come from its content; the
    // second call covers a path with no file.
    EXPECT_EQ(DocumentPDFProvider::current()->open(path), nullptr);
    const auto opened = DocumentPDFProvider::current()->open(platform::Paths::documents() +
                                                             QStringLiteral("/missing.pdf"));
    EXPECT_EQ(opened, nullptr);
}

} // namespace pdfdocumentprovidertest
