/*
 * Checks the values a document derives from its path, and the digests and covers it computes on
 * demand and stores in its database row. Tests that need storage first add rows with the same id
 * as the document object, then compare the object with what SQL reads back. PDF opening goes
 * through a provider installed for the whole process, so the cover tests install a counting fake
 * and remove it at the end. The counter shows whether a second request renders again or uses the
 * stored result.
 */
#include "src/data/Document.h"

#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include "src/data/DocumentPDFProvider.h"
#include "src/util/FileMD5Hash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <atomic>

namespace documenttest {

using namespace datatest;

namespace {

// Missing parent folders are made first, because opening a file for writing does not create them.
// An existing file is truncated. The file object closes when the function returns, so the bytes
// are flushed before a caller reads the path.
QString writeFile(const QString& relative, const QByteArray& bytes) {
    const QString path = platform::Paths::documents() + u'/' + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Adds a document and two shelf entries sharing its id: type 1 named 'old' and type 0 named
// 'book'. The shared id lets a test see whether a rename is limited by type. The assertions need a
// void function, and a failure leaves only this helper, not the calling test.
void addDocumentRow(qint64 id, const QString& path) {
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO document (id, file_path) VALUES (?, ?)"), {id, path}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO bookshelf (item_type, item_id, user_pin, "
                                    "display_name) VALUES (1, ?, 'u', 'old'), (0, ?, 'u', 'book')"),
                     {id, id}));
}

// A PDF reader stand-in: opens the files it is told of, with a fixed title and a red page.
class FakePDFs : public DocumentPDFProvider {
public:
    class Opened : public OpenedPDF {
    public:
        QString title() const override { return QStringLiteral("PDF title"); }
        // Empty on purpose, so a test can check that a missing author does not replace one already
        // set.
        QString author() const override { return QString(); }
        // Fills exactly the requested size with one colour, so a single pixel of the saved cover
        // shows that it came from here.
        QImage coverImageWithCoverSize(const QSizeF& size) override {
            QImage image(size.toSize(), QImage::Format_RGB32);
            image.fill(Qt::red);
            return image;
        }
    };
    // Counts the attempt before deciding, so refused files count too. The suffix test is
    // case-sensitive: "book.pdf" opens, while "broken.PDF" gives null although the document still
    // treats it as a PDF.
    std::unique_ptr<OpenedPDF> open(const QString& path) const override {
        ++opens;
        return path.endsWith(QStringLiteral(".pdf")) ? std::make_unique<Opened>() : nullptr;
    }
    // Mutable because open() is const, and atomic so that counting stays well defined if opening
    // happens on another thread.
    mutable std::atomic<int> opens = 0;
};

} // namespace

TEST(Document, DerivedValues) {
    struct Case {
        const char* path;
        qint32 ext;
        const char* name;
    };
    // The type comes from the last suffix, ignoring case: "a/b.PDF" gives 1, while "x.pdf.epub"
    // gives 0 because only ".epub" counts. With no title set, the name falls back to the last path
    // component, suffix included.
    for (const Case& c :
         {Case{"a/b.PDF", 1, "b.PDF"}, Case{"a/b.epub", 0, "b.epub"},
          Case{"noextension", 0, "noextension"}, Case{"x.pdf.epub", 0, "x.pdf.epub"}}) {
        Document document(1);
        document.setFilePath(QString::fromLatin1(c.path));
        EXPECT_EQ(document.fileExt(), c.ext) << c.path;
        EXPECT_EQ(document.bookNameNotNil(), QString::fromLatin1(c.name)) << c.path;
        EXPECT_EQ(document.fileFullPath(),
                  platform::Paths::documents() + u'/' + QString::fromLatin1(c.path));
    }
    // Names have an order of preference: the bound store title, then the document's own name, then
    // the file name. Setting "Store" therefore hides "Own".
    Document titled(2);
    titled.setFilePath(QStringLiteral("a/b.epub"));
    titled.setBookName(QStringLiteral("Own"));
    EXPECT_EQ(titled.bookNameNotNil(), QStringLiteral("Own"));
    titled.setBindBookTitle(QStringLiteral("Store"));
    EXPECT_EQ(titled.bookNameNotNil(), QStringLiteral("Store"));
    // A path that climbs out of the documents folder resolves to an empty full path, so callers
    // must be ready for an empty result.
    titled.setFilePath(QStringLiteral("../outside.epub"));
    EXPECT_TRUE(titled.fileFullPath().isEmpty());
}

// The fields dropped by a copy come back as zero, not as the source's 9 and 1. A field added to
// the document needs a decision on which side it belongs.
TEST(Document, CopiesLeaveUserIdHiddenAndCoverBehind) {
    Document document(5);
    document.setUserID(9);
    document.setHidden(1);
    document.setUserPin(QStringLiteral("u"));
    document.setOpfMD5(QStringLiteral("m"));
    document.setServerID(7);
    document.setYunFileSize(100);
    document.setUploadedToYun(true);
    document.setCoverURL(QUrl(QStringLiteral("http://cover")));
    const auto copy = document.copy();
    EXPECT_EQ(copy->documentID(), 5);
    EXPECT_EQ(copy->userID(), 0);
    EXPECT_EQ(copy->hidden(), 0);
    EXPECT_EQ(copy->userPin(), QStringLiteral("u"));
    EXPECT_EQ(copy->opfMD5(), QStringLiteral("m"));
    EXPECT_EQ(copy->serverID(), 7);
    EXPECT_EQ(copy->yunFileSize(), 100u);
    EXPECT_TRUE(copy->uploadedToYun());
    EXPECT_TRUE(copy->coverURL().isEmpty()) << "made anew: no stored cover exists";
}

TEST(Document, PDFSignatures) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool expected;
    };
    // The signature may come late but must lie near the start: after 1000 spaces it ends at byte
    // 1004 and is accepted, after 1021 it ends at byte 1025 and is refused. A leading zero byte
    // also rules a file out. That case passes its length of 9 explicitly, since otherwise the byte
    // array would stop at the zero and merely repeat the empty case.
    const Case cases[] = {
        {"empty.pdf", QByteArray(), false},
        {"zero.pdf", QByteArray("\0%PDF-1.4", 9), false},
        {"good.pdf", QByteArray("%PDF-1.7\n..."), true},
        {"late.pdf", QByteArray(1000, ' ') + "%PDF", true},
        {"too late.pdf", QByteArray(1021, ' ') + "%PDF", false},
        {"text.pdf", QByteArray("hello"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Document::isPDF(writeFile(QString::fromLatin1(c.name), c.bytes)), c.expected)
            << c.name;
    }
    // A missing file and a null path both answer false, so callers need no existence check first.
    EXPECT_FALSE(Document::isPDF(platform::Paths::documents() + QStringLiteral("/missing.pdf")));
    EXPECT_FALSE(Document::isPDF(QString()));
}

TEST(Document, ThePDFDigestIsComputedOnceAndStored) {
    const QByteArray content(200000, 'x');
    writeFile(QStringLiteral("big.pdf"), content);
    addDocumentRow(3, QStringLiteral("big.pdf"));
    auto document = Document::initWithDocumentID(3);
    document->setFilePath(QStringLiteral("big.pdf"));
    // With false the work is done before the call returns, which is why the results can be checked
    // at once without waiting.
    document->checkPDF_MD5InBackground(false);
    const QString expected = *FileMD5Hash::computeMD5HashOfFileInPath(document->fileFullPath());
    EXPECT_EQ(document->opfMD5(), expected);
    EXPECT_EQ(text(QStringLiteral("SELECT opf_md5 FROM document WHERE id=3")), expected);

    // A document that already has one keeps it and writes nothing.
    document->setOpfMD5(QStringLiteral("kept"));
    // The row still holds the computed digest afterwards, which shows that the value set by hand
    // was neither replaced nor written out by this call.
    document->checkPDF_MD5InBackground(false);
    EXPECT_EQ(document->opfMD5(), QStringLiteral("kept"));
    EXPECT_EQ(text(QStringLiteral("SELECT opf_md5 FROM document WHERE id=3")), expected);

    // A file that cannot be read leaves the digest empty instead of storing a value for no
    // content.
    auto missing = Document::initWithDocumentID(4);
    missing->setFilePath(QStringLiteral("missing.pdf"));
    missing->checkPDF_MD5InBackground(false);
    EXPECT_TRUE(missing->opfMD5().isEmpty());
}

TEST(Document, TheBackgroundDigestArrivesLater) {
    writeFile(QStringLiteral("small.pdf"), QByteArray("%PDF-1.4 small"));
    addDocumentRow(6, QStringLiteral("small.pdf"));
    auto document = Document::initWithDocumentID(6);
    document->setFilePath(QStringLiteral("small.pdf"));
    document->checkPDF_MD5InBackground(true);
    // The object and the row are waited for separately, because seeing the digest on the object
    // does not prove that the database write has finished. The first wait must succeed before the
    // second means anything.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !document->opfMD5().isEmpty(); }));
    EXPECT_TRUE(testsupport::waitUntil(
        [] { return !text(QStringLiteral("SELECT opf_md5 FROM document WHERE id=6")).isEmpty(); }));
}

// The bound cover wins even though the path names a PDF, so the address comes back as given and
// not as a local rendered file.
TEST(Document, ABoundDocumentShowsTheStoreCover) {
    Document document(1);
    document.setFilePath(QStringLiteral("a.pdf"));
    document.setBindBookCoverURL(QStringLiteral("http://store/cover.jpg"));
    EXPECT_EQ(document.coverURL(), QUrl(QStringLiteral("http://store/cover.jpg")));
}

TEST(Document, APDFThatDoesNotOpenGetsACoverNameButNoFile) {
    auto pdfs = std::make_shared<FakePDFs>();
    DocumentPDFProvider::install(pdfs);
    addDocumentRow(8, QStringLiteral("broken.PDF"));
    Document document(8);
    document.setFilePath(QStringLiteral("broken.PDF"));
    // The fake refuses the upper-case suffix, so there is no page to draw. The name is still built
    // from the id, 8 giving pdf_8_cover.png, and stored, so a returned URL does not promise that
    // the file exists.
    const QUrl cover = document.coverURL();
    const QString expected =
        platform::Paths::privateDocuments() + QStringLiteral("/local/pdf_8_cover.png");
    EXPECT_EQ(cover, QUrl::fromLocalFile(expected));
    EXPECT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(document.coverPath(), QStringLiteral("pdf_8_cover.png"));
    EXPECT_EQ(text(QStringLiteral("SELECT cover_path FROM document WHERE id=8")),
              QStringLiteral("pdf_8_cover.png"));

    // A fresh object knows only its id and path, so it can get the cover name only from the row.
    // The count staying at 1 shows that a failed opening is not tried again.
    Document later(8);
    later.setFilePath(QStringLiteral("broken.PDF"));
    EXPECT_EQ(later.coverURL(), QUrl::fromLocalFile(expected));
    EXPECT_EQ(pdfs->opens, 1) << "the stored name is found again, nothing is rendered";
    // The provider is shared by the whole process; removing the fake keeps it from serving later
    // tests.
    DocumentPDFProvider::install(nullptr);
}

TEST(Document, APDFCoverIsDrawnOnceWithItsTitle) {
    auto pdfs = std::make_shared<FakePDFs>();
    DocumentPDFProvider::install(pdfs);
    writeFile(QStringLiteral("book.pdf"), QByteArray("%PDF-1.4"));
    addDocumentRow(9, QStringLiteral("book.pdf"));
    Document document(9);
    document.setFilePath(QStringLiteral("book.pdf"));
    document.setAuthorName(QStringLiteral("kept author"));
    // Asking for the cover has side effects: it opens the PDF, writes the image, and takes over
    // the title in the object, the document row and the shelf entry.
    const QUrl cover = document.coverURL();
    ASSERT_FALSE(cover.isEmpty());
    const QImage image(cover.toLocalFile());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(document.bookName(), QStringLiteral("PDF title"));
    EXPECT_EQ(document.authorName(), QStringLiteral("kept author"))
        << "an empty author is not taken";
    EXPECT_EQ(text(QStringLiteral("SELECT book_name FROM document WHERE id=9")),
              QStringLiteral("PDF title"));
    // The helper's 'old' must have become the PDF's title. The query filters by type alone, so it
    // relies on there being one shelf row of that type.
    EXPECT_EQ(text(QStringLiteral("SELECT display_name FROM bookshelf WHERE item_type=1")),
              QStringLiteral("PDF title"));
    EXPECT_EQ(text(QStringLiteral("SELECT display_name FROM bookshelf WHERE item_type=0")),
              QStringLiteral("book"))
        << "a store book with the same id keeps its name";
    // The second request returns the same address from what is stored, without opening the PDF
    // again.
    EXPECT_EQ(document.coverURL(), cover);
    EXPECT_EQ(pdfs->opens, 1);
    DocumentPDFProvider::install(nullptr);
}

TEST(Document, EpubCoversLieInTheUnpackedPackage) {
    // Base paths are kept per document. The three rows cover the package root, a subfolder, and a
    // base that itself leads out of the package.
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO eelocal (book_id, document_id, epub_base_path) "
                            "VALUES (0, 11, './'), (0, 12, 'OEBPS/'), (0, 13, '../../x')")));
    const QString unpacked = platform::Paths::privateDocuments() + QStringLiteral("/local/");
    struct Case {
        qint64 id;
        const char* coverPath;
        QString expected;
    };
    // The cover path is joined to the base path and then normalised. For document 12, "../c.jpg"
    // steps out of OEBPS/ but stays inside epub_12, so it is accepted; four steps up leave the
    // package and give nothing. Document 13 fails through its base path even with a plain file
    // name. An empty cover path gives nothing, and neither does document 14, which has no row.
    const Case cases[] = {
        {11, "images/c.jpg", unpacked + QStringLiteral("epub_11/images/c.jpg")},
        {12, "images/c.jpg", unpacked + QStringLiteral("epub_12/OEBPS/images/c.jpg")},
        {12, "../c.jpg", unpacked + QStringLiteral("epub_12/c.jpg")},
        {12, "../../../../etc/passwd", QString()},
        {13, "c.jpg", QString()},
        {12, "", QString()},
        {14, "c.jpg", QString()},
    };
    for (const Case& c : cases) {
        Document document(c.id);
        document.setFilePath(QStringLiteral("b.epub"));
        document.setCoverPath(QString::fromLatin1(c.coverPath));
        const QUrl url = manager().coverURLForDocument(document);
        EXPECT_EQ(url.isEmpty() ? QString() : url.toLocalFile(), c.expected) << c.id << c.coverPath;
    }
}

} // namespace documenttest
