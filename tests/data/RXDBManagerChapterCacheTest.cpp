// Unpacked-state lookups of the chapter cache: cover and style sheet paths and the PDF crop
// rectangle, for store books (by book_id) and documents (by document_id).

#include "tests/data/DataTestSupport.h"

#include <gtest/gtest.h>

namespace rxdbmanagerchaptercachetest {

using namespace datatest;

namespace {

// Checks lookups in the eelocal table, where a positive entity id is matched against book_id and a
// negative one, with its sign dropped, against document_id. The rows are planted by unpacked()
// with plain SQL, with 0 in the id column that does not apply. The manager then reads paths from
// them, or writes and reads the crop rectangle.
void unpacked(qint64 bookID, qint64 documentID, const QVariant& cover, const QVariant& css) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO eelocal (book_id, document_id, cover_img_path, "
                                    "css_path) VALUES (?, ?, ?, ?)"),
                     {bookID, documentID, cover, css}));
}

} // namespace

TEST(RXDBManagerChapterCache, CoverAndStyleSheetPathsByEntity) {
    unpacked(12, 0, QStringLiteral("OEBPS/cover.jpg"), QStringLiteral("[\"a.css\"]"));
    unpacked(0, 5, QStringLiteral("images/c.png"), QVariant());
    EXPECT_EQ(manager().ebookEntityCoverImgPath(12), QStringLiteral("OEBPS/cover.jpg"));
    EXPECT_EQ(manager().ebookEntityCSSLocalPath(12), QStringLiteral("[\"a.css\"]"));
    EXPECT_EQ(manager().ebookEntityCoverImgPath(-5), QStringLiteral("images/c.png"));
    EXPECT_TRUE(manager().ebookEntityCSSLocalPath(-5).isNull());
    // A plain 5 means store book 5, which has no row; document 5 answers to -5 alone.
    EXPECT_TRUE(manager().ebookEntityCoverImgPath(5).isNull());
    EXPECT_TRUE(manager().ebookEntityCoverImgPath(13).isNull());
}

TEST(RXDBManagerChapterCache, CropRectangleRoundTripsThroughItsTextForm) {
    unpacked(12, 0, QVariant(), QVariant());
    unpacked(0, 5, QVariant(), QVariant());
    // The row exists but its pdf_crop was not set, which reads as the zero rectangle.
    EXPECT_EQ(manager().pdfCropRect(12), QRectF());

    ASSERT_TRUE(manager().savePDFCropRect(QRectF(10, 20.5, 300, 400.25), 12));
    // The text holds the origin pair and then the size pair, with no padding zeros: 20.5 stays
    // 20.5 and 10 has no decimals.
    EXPECT_EQ(text(QStringLiteral("SELECT pdf_crop FROM eelocal WHERE book_id=12")),
              QStringLiteral("{{10, 20.5}, {300, 400.25}}"));
    EXPECT_EQ(manager().pdfCropRect(12), QRectF(10, 20.5, 300, 400.25));

    ASSERT_TRUE(manager().savePDFCropRect(QRectF(-1, 2, 3, 4), -5));
    EXPECT_EQ(manager().pdfCropRect(-5), QRectF(-1, 2, 3, 4));
    // Saving for document 5 must leave the crop of book 12 alone.
    EXPECT_EQ(manager().pdfCropRect(12), QRectF(10, 20.5, 300, 400.25));
}

TEST(RXDBManagerChapterCache, UnreadableCropTextGivesTheZeroRectangle) {
    // Numbers read before the text breaks off are kept: "{{1, 2}, {3}}" gives x 1, y 2, width 3
    // and a height of 0. Exponents and a missing leading zero are accepted, so 1e1 is 10 and .5 is
    // 0.5.
    const struct {
        QString stored;
        QRectF expected;
    } cases[] = {
        {QString(), QRectF()},
        {QStringLiteral("garbage"), QRectF()},
        {QStringLiteral("{{1, 2}, {3}}"), QRectF(1, 2, 3, 0)},
        {QStringLiteral("{{1e1, -2}, {3.5, .5}}"), QRectF(10, -2, 3.5, 0.5)},
    };
    unpacked(12, 0, QVariant(), QVariant());
    for (const auto& c : cases) {
        ASSERT_TRUE(
            exec(QStringLiteral("UPDATE eelocal SET pdf_crop=? WHERE book_id=12"), {c.stored}));
        EXPECT_EQ(manager().pdfCropRect(12), c.expected) << c.stored.toStdString();
    }
}

} // namespace rxdbmanagerchaptercachetest
