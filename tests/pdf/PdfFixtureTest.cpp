// The PDF fixture writer on its own: the cross-reference table points at the objects it
// lists, and names and strings are written in PDF syntax.

#include "tests/support/PdfFixture.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace pdffixturetest {

namespace {

using pdftest::Document;
using pdftest::Font;
using pdftest::OutlineItem;

// Puts an embedded CID font, an image, a nested outline with an untitled item and a link, and an
// info entry into three pages, so that the table has objects of many kinds to point at.
Document everyFeature() {
    Document pdf = pdftest::simpleDocument(3);
    Font cjk = Font::type0("ABCDEF+EU-Song", "GB1", true);
    cjk.fontFile = QByteArray(100, 'x');
    pdf.pages[1].texts.emplace_back(pdf.addFont(cjk), pdftest::cidCodes({1, 2}));
    pdf.pages[2].image = pdftest::Image{};
    pdf.outline = {OutlineItem::toPage("A", 0, {OutlineItem::toPage(std::nullopt, 1)}),
                   OutlineItem::toUri(std::nullopt, "http://x/")};
    pdf.info = {{"Title", "T"}};
    return pdf;
}

TEST(PdfFixtureTest, TheCrossReferenceTablePointsAtEveryObject) {
    const QByteArray bytes = everyFeature().bytes();
    ASSERT_TRUE(bytes.startsWith("%PDF-1.7\n"));
    ASSERT_TRUE(bytes.endsWith("%%EOF\n"));
    const qsizetype startxref = bytes.lastIndexOf("startxref\n");
    // "startxref" and its newline take 10 bytes, so the number on the following line begins there.
    const qsizetype xref = bytes.mid(startxref + 10).split('\n').front().toLongLong();
    ASSERT_TRUE(bytes.mid(xref).startsWith("xref\n0 "));
    const QList<QByteArray> lines = bytes.mid(xref).split('\n');
    const int size = lines[1].split(' ')[1].toInt();
    EXPECT_GT(size, 10);
    for (int object = 1; object < size; ++object) {
        const QByteArray entry = lines[2 + object];
        ASSERT_EQ(entry.size(), 19) << object; // 20 bytes with the newline
        const qsizetype offset = entry.left(10).toLongLong();
        EXPECT_TRUE(
            bytes.mid(offset).startsWith(QByteArray(QByteArray::number(object) + " 0 obj\n")))
            << object;
    }
    EXPECT_TRUE(
        bytes.contains(QByteArray("/Size " + QByteArray::number(size) + " /Root 1 0 R /Info ")));
}

TEST(PdfFixtureTest, WritesNamesStringsAndStreamLengths) {
    Document pdf = pdftest::simpleDocument(1);
    pdf.pages[0].texts.emplace_back(pdf.addFont(Font::named("EU A#(\xCB\xCE)")), "x");
    // Both brackets and the backslash of the title gain a backslash in the file. 中 is U+4E2D and
    // is written as UTF-16BE hex after the byte order mark FEFF.
    pdf.info = {{"Title", "(a\\b)"}, {"Author", "中"}};
    const QByteArray bytes = pdf.bytes();
    EXPECT_TRUE(bytes.contains("/BaseFont /EU#20A#23#28#CB#CE#29"));
    EXPECT_TRUE(bytes.contains("/Title (\\(a\\\\b\\))"));
    EXPECT_TRUE(bytes.contains("/Author <FEFF4E2D>"));
    const QRegularExpression stream(QStringLiteral("/Length (\\d+) >>\nstream\n"));
    // fromLatin1 turns each byte into one character, so a match position in the string is also a
    // byte position in the file.
    for (auto match = stream.globalMatch(QString::fromLatin1(bytes)); match.hasNext();) {
        const auto found = match.next();
        const qsizetype start = found.capturedEnd();
        EXPECT_EQ(bytes.mid(start + found.captured(1).toLongLong(), 10), "\nendstream");
    }
}

TEST(PdfFixtureTest, CutsAndSpoilsFiles) {
    const QByteArray bytes = pdftest::simpleDocument(2).bytes();
    EXPECT_EQ(pdftest::truncated(bytes, 20), bytes.left(20));
    const QByteArray spoiled = pdftest::corrupted(bytes);
    EXPECT_EQ(spoiled.size(), bytes.size());
    EXPECT_TRUE(spoiled.startsWith("%PDF-1.7\n"));
    // This rules out endobj too, and the next check rules out startxref.
    EXPECT_FALSE(spoiled.contains("obj"));
    EXPECT_FALSE(spoiled.contains("xref"));
}

} // namespace

} // namespace pdffixturetest
