/*
 * Draws codes with CodeReader::encode, places them in larger pictures and reads them back with
 * decode, decodeAll and qrCodeMessage. No picture files are needed, since encoder and decoder
 * check each other. The tests cover turned and scaled pictures, limits on the formats sought,
 * several codes in one picture, and input that must give nothing: pictures without a code when
 * reading, unsuitable texts when drawing.
 */
#include "platform/components/CodeReader.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtGui/QTransform>

namespace codereadertest {

using platform::CodeFormat;
using platform::CodeReader;

namespace {

// A code drawn in the middle of a larger colour picture, as a photo of a page would hold it.
QImage onBackground(const QImage& code, const QColor& background = QColor(250, 240, 220)) {
    // The margins match the drawing position below: 60 pixels on the left and right, 80 above and
    // below. A 200 x 200 code gives a 320 x 360 picture.
    QImage picture(code.width() + 120, code.height() + 160, QImage::Format_ARGB32);
    picture.fill(background);
    QPainter painter(&picture);
    painter.drawImage(60, 80, code);
    return picture;
}

} // namespace

TEST(CodeReader, ReadsBackWhatItDraws) {
    struct Case {
        CodeFormat format;
        const char* text;
        QSize size;
    };
    const std::vector<Case> cases = {
        {CodeFormat::QRCode, "https://store.example.com/book?id=42", {200, 200}},
        {CodeFormat::QRCode, "二维码内容：书", {200, 200}},
        {CodeFormat::EAN13, "9787020002207", {300, 120}},
        {CodeFormat::Code128, "ABC-123", {300, 120}},
        {CodeFormat::DataMatrix, "zozuru", {120, 120}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QImage code = CodeReader::encode(text, c.format, c.size);
        // Stops here if nothing was drawn, so that a failed encode is not mistaken for a failed
        // decode.
        ASSERT_FALSE(code.isNull()) << c.text;
        const auto found = CodeReader::decode(onBackground(code));
        ASSERT_TRUE(found) << c.text;
        EXPECT_EQ(found->text, text);
        EXPECT_EQ(found->format, c.format) << CodeReader::formatName(found->format).toStdString();
        // The position is a polygon with one point for each corner, also for linear codes.
        EXPECT_EQ(found->position.size(), 4);
    }
}

TEST(CodeReader, QrMessageOfTurnedAndScaledPictures) {
    const QString text = QStringLiteral("zurozad.oruzoza://openBookDetail?bookId=5");
    const QImage code = onBackground(CodeReader::encode(text, CodeFormat::QRCode, {240, 240}));
    const std::vector<QImage> variants = {
        code,
        code.transformed(QTransform().rotate(90)),
        code.transformed(QTransform().rotate(180)),
        code.scaled(code.size() * 2),
        code.convertToFormat(QImage::Format_RGB888),
        code.convertToFormat(QImage::Format_Indexed8),
    };
    // The variants have no names, so the index is printed to tell which one failed.
    for (size_t i = 0; i < variants.size(); ++i) {
        EXPECT_EQ(CodeReader::qrCodeMessage(variants[i]), text) << i;
    }
}

TEST(CodeReader, PicturesWithoutACodeAnswerNone) {
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // The copy shares its pixels with blank only until the painter writes to it, so blank stays
    // white.
    QImage drawing = blank;
    {
        QPainter painter(&drawing);
        painter.setPen(QPen(Qt::black, 6));
        painter.drawEllipse(40, 40, 200, 150);
        painter.drawText(20, 280, QStringLiteral("no code here"));
    }
    // The null QImage has to be answered like a picture without a code.
    for (const QImage& image : {QImage(), blank, drawing}) {
        EXPECT_FALSE(CodeReader::decode(image));
        EXPECT_FALSE(CodeReader::qrCodeMessage(image));
        EXPECT_TRUE(CodeReader::decodeAll(image).empty());
    }
}

TEST(CodeReader, OnlyTheWantedFormatsAreRead) {
    const QImage barcode = onBackground(
        CodeReader::encode(QStringLiteral("9787020002207"), CodeFormat::EAN13, {300, 120}));
    EXPECT_FALSE(CodeReader::qrCodeMessage(barcode));
    EXPECT_FALSE(CodeReader::decode(barcode, CodeFormat::QRCode | CodeFormat::Code128));
    EXPECT_TRUE(CodeReader::decode(barcode, CodeReader::kProductCodes));
    // An empty set of formats means that nothing is sought, not that every format is.
    EXPECT_FALSE(CodeReader::decode(barcode, {}));
}

TEST(CodeReader, SeveralCodesInOnePicture) {
    const QImage first =
        CodeReader::encode(QStringLiteral("first"), CodeFormat::QRCode, {150, 150});
    const QImage second =
        CodeReader::encode(QStringLiteral("second"), CodeFormat::QRCode, {150, 150});
    // With codes 150 pixels wide, the first covers x 20 to 169 and the second starts at 240, which
    // leaves 70 white pixels between them.
    QImage picture(420, 220, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawImage(20, 30, first);
        painter.drawImage(240, 30, second);
    }
    QStringList texts;
    for (const auto& found : CodeReader::decodeAll(picture)) {
        texts << found.text;
    }
    // Sorted so that this test does not depend on the order in which decodeAll reports the codes.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"first", "second"}));
}

TEST(CodeReader, AnIsbnAndAQrCodeOnAWholeCameraFrame) {
    // A camera frame with a book's ISBN, and a QR code beside it: the decoder's pass for
    // several linear codes once aborted the process on such a frame.
    const QString isbn = QStringLiteral("9787536692930");
    QImage frame(750, 1206, QImage::Format_RGB32);
    frame.fill(QColor(120, 120, 120));
    {
        QPainter painter(&frame);
        // The white panel reaches past the barcode on every side: the barcode starts at x 104 and
        // ends before 646, the panel runs from 60 to 690. The QR code is drawn straight onto the
        // grey.
        painter.fillRect(QRect(60, 420, 630, 300), Qt::white);
        painter.drawImage(QPoint(104, 445),
                          CodeReader::encode(isbn, CodeFormat::EAN13, QSize(542, 250)));
        painter.drawImage(
            QPoint(225, 850),
            CodeReader::encode(QStringLiteral("zozuru"), CodeFormat::QRCode, QSize(300, 300)));
    }
    std::vector<std::pair<QString, CodeFormat>> found;
    for (const auto& each : CodeReader::decodeAll(frame)) {
        found.emplace_back(each.text, each.format);
    }
    const std::vector<std::pair<QString, CodeFormat>> expected = {
        {QStringLiteral("zozuru"), CodeFormat::QRCode}, {isbn, CodeFormat::EAN13}};
    // Compared in order: the QR code comes first although the ISBN lies higher in the frame.
    EXPECT_EQ(found, expected);
    EXPECT_EQ(CodeReader::decode(frame, CodeReader::kProductCodes)->text, isbn);
}

TEST(CodeReader, TextsAFormatCannotHoldDrawNothing) {
    EXPECT_TRUE(CodeReader::encode(QString(), CodeFormat::QRCode, {100, 100}).isNull());
    // Thirteen characters is the right length for EAN-13, but letters cannot be held.
    EXPECT_TRUE(CodeReader::encode(QStringLiteral("ABCDEFGHIJKLM"), CodeFormat::EAN13, {300, 100})
                    .isNull());
    // Only the check digit is wrong. Weighting the first twelve digits 1, 3, 1, 3 and so on gives
    // 73, so the last digit has to be 7 to reach 80.
    EXPECT_TRUE(CodeReader::encode(QStringLiteral("9787020002208"), CodeFormat::EAN13, {300, 100})
                    .isNull());
    EXPECT_EQ(CodeReader::formatName(CodeFormat::EAN13), QStringLiteral("EAN-13"));
}

} // namespace codereadertest
