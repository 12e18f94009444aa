// Store descriptions turned from HTML into the plain text rows show.

#include "src/util/HTMLPlainText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

namespace htmlplaintexttest {

struct PlainCase {
    const char* html;
    const char* text;
};

class HTMLPlainTextCases : public ::testing::TestWithParam<PlainCase> {};

TEST_P(HTMLPlainTextCases, DropTagsAndDecodeEntities) {
    EXPECT_EQ(HTMLPlainText::plainTextFromHTML(QString::fromUtf8(GetParam().html)),
              QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HTMLPlainTextCases,
    ::testing::Values(PlainCase{"", ""}, PlainCase{"没有标记", "没有标记"},
                      PlainCase{"  两端空白 \n", "两端空白"}, PlainCase{"<b>粗</b>体", "粗体"},
                      PlainCase{"&lt;节选&gt; &amp; &quot;引&quot; &#39;单&#39;",
                                "<节选> & \"引\" '单'"},
                      PlainCase{"&#x91CA;&#37322;&copy;&mdash;", "释释©—"},
                      PlainCase{"甲&nbsp;乙", "甲 乙"},
                      PlainCase{"<p>一段</p><p>二段</p>", "一段\n二段"},
                      PlainCase{"上<br>下<br/>底", "上\n下\n底"},
                      PlainCase{"<div>前<img src=\"x.png\">后</div>", "前后"},
                      PlainCase{"<style>p{color:red}</style>正文", "正文"},
                      PlainCase{"a < b 与 c > d", "a < b 与 c > d"}, PlainCase{"1<2 <", "1<2 <"},
                      PlainCase{"&amp;lt;", "&lt;"}, PlainCase{"前<LINK rel=x>后", "前后"},
                      PlainCase{"<p>未闭合", "未闭合"}));

TEST(HTMLPlainText, NullStaysNull) {
    EXPECT_TRUE(HTMLPlainText::plainTextFromHTML(QString()).isNull());
}

TEST(HTMLPlainText, LoadsNothingTheMarkupNames) {
    // A style sheet on disk that would hide the text if it were read.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sheet = folder.filePath(QStringLiteral("hide.css"));
    QFile file(sheet);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("p { display: none; } body { font-size: 1px; }");
    file.close();
    const QString html = QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"><p>可见</p>"
                                        "<img src=\"%2\">")
                             .arg(QUrl::fromLocalFile(sheet).toString(), sheet);
    EXPECT_EQ(HTMLPlainText::plainTextFromHTML(html), QString::fromUtf8("可见"));
}

TEST(HTMLPlainText, VeryLongInputIsCut) {
    const QString longText = QString(HTMLPlainText::kMaxInputLength + 500, u'字');
    EXPECT_EQ(HTMLPlainText::plainTextFromHTML(longText).size(), HTMLPlainText::kMaxInputLength);
    const QString longHtml = QStringLiteral("<p>") + longText + QStringLiteral("</p>");
    EXPECT_LE(HTMLPlainText::plainTextFromHTML(longHtml).size(), HTMLPlainText::kMaxInputLength);
}

// Only the references are decoded; tags stay text. Each position of the input maps to where
// its character's text begins in the result, a reference's characters all to its character.
TEST(HTMLPlainText, ReferencesDecodeWithTheirPositions) {
    const struct {
        const char* text;
        const char* decoded;
        std::vector<qsizetype> positions;
    } cases[] = {
        {"", "", {0}},
        {"a&lt;b", "a<b", {0, 1, 1, 1, 1, 2, 3}},
        {"<b>&amp;</b>", "<b>&</b>", {0, 1, 2, 3, 3, 3, 3, 3, 4, 5, 6, 7, 8}},
        {"&#x1F600;x", "😀x", {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3}},
        {"&#39;&apos;", "''", {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2}},
        {"&copy;&#0;", "&copy;&#0;", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"&amp;lt;", "&lt;", {0, 0, 0, 0, 0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<qsizetype> positions;
        EXPECT_EQ(HTMLPlainText::decodedReferences(QString::fromUtf8(c.text), &positions),
                  QString::fromUtf8(c.decoded));
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(HTMLPlainText::decodedReferences(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.decoded));
    }
}

} // namespace htmlplaintexttest
