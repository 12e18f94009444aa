// Markup made to break the builder, or cut out of a larger whole: each converts, in bounded
// time and memory, to text a reader can follow.

#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/text/TextAttributeNames.h"

#include <gtest/gtest.h>

namespace kxhtmlhostilemarkuptest {

namespace {

platform::AttributedString convertMarkup(const QByteArray& html) {
    const auto text = NSAttributedStringHTML::initWithHTMLData(html, {});
    EXPECT_TRUE(text);
    return text.value_or(platform::AttributedString());
}

// Line feeds written visibly, the no-break space of an empty cell too.
QString shown(const platform::AttributedString& text) {
    QString out = text.string();
    out.replace(QLatin1Char('\n'), QStringLiteral("¶"));
    out.replace(QChar(0x00A0), QStringLiteral("_"));
    return out;
}

std::shared_ptr<const platform::ParagraphStyle>
paragraphStyleAt(const platform::AttributedString& text, qsizetype index) {
    const auto* value = text.attribute(platform::TextAttributeName::paragraphStyle, index);
    return value ? value->paragraphStyle() : nullptr;
}

bool hasCellPosition(const platform::AttributedString& text, qsizetype index) {
    return text.attribute(kKXTableCellPositionAttribute, index) != nullptr;
}

} // namespace

// Rows, cells and captions with no table around them are laid out as plain blocks, whatever
// their order and whatever stray table end tags come between; a table after them is a table.
TEST(KXHTMLHostileMarkup, TablePartsOutsideATableAreBlocks) {
    struct Case {
        const char* name;
        QByteArray html;
        const char* text;
    };
    const QList<Case> cases = {
        {"row, then a cell after a div", "<p>Before.</p><tr><td>x</td></tr><div>d</div><td>y</td>",
         "Before.¶x¶d¶y¶"},
        {"the fuzzer's find", "<tr><td>x</td></tr></table><div></td><td>y", "x¶y¶"},
        {"header cell after a div", "<tr><td>x</td></tr><div>d</div><th>y</th>", "x¶d¶y¶"},
        {"lone cell", "<p>a</p><td>x</td><p>b</p>", "a¶x¶b¶"},
        {"lone row", "<p>a</p><tr>x</tr><p>b</p>", "a¶x¶b¶"},
        {"lone header cell", "<th>h</th>tail", "h¶tail"},
        {"lone caption", "<caption>c</caption><p>b</p>", "c¶b¶"},
        {"table end first", "</table><td>x</td><tr><td>y</td></tr>", "x¶y¶"},
        {"cell before row", "<td>x</td><tr><th>y</th></tr><div>d</div><td>z</td>", "x¶y¶d¶z¶"},
        {"caption, row, table end, cell",
         "<caption>c</caption><tr><th>h</th></tr></table><td>x</td>", "c¶h¶x¶"},
        {"row inside a cell", "<td>a<tr><th>x</th></tr></td><td>y</td>", "a¶x¶y¶"},
        {"cells in divs", "<div><td>x</td></div><div><td>y</td></div>", "x¶y¶"},
        {"table end between cells", "<tr><td>x</td></table><td>y</td></tr>", "x¶y¶"},
    };
    for (const Case& c : cases) {
        const auto text = convertMarkup(c.html);
        EXPECT_EQ(shown(text), QString::fromUtf8(c.text)) << c.name;
        for (qsizetype i = 0; i < text.length(); ++i) {
            EXPECT_FALSE(hasCellPosition(text, i)) << c.name << " at " << i;
        }
    }

    // A real table after stray parts, and stray parts after it, keep to their kinds.
    const auto text = convertMarkup("<tr><td>x</td></tr><div>d</div>"
                                    "<table><tr><td>A</td><td>B</td></tr></table>"
                                    "<tr><td>y</td></tr><div>e</div><td>z</td>");
    EXPECT_EQ(shown(text), QStringLiteral("x¶d¶A¶B¶y¶e¶z¶"));
    const struct {
        const char* cell;
        std::optional<QPointF> position;
    } cells[] = {{"x", std::nullopt},
                 {"A", QPointF(0, 0)},
                 {"B", QPointF(0, 1)},
                 {"y", std::nullopt},
                 {"z", std::nullopt}};
    for (const auto& cell : cells) {
        const qsizetype at = text.string().indexOf(QString::fromLatin1(cell.cell));
        ASSERT_GE(at, 0) << cell.cell;
        const auto* value = text.attribute(kKXTableCellPositionAttribute, at);
        if (cell.position) {
            ASSERT_TRUE(value && value->point()) << cell.cell;
            EXPECT_EQ(*value->point(), *cell.position) << cell.cell;
        } else {
            EXPECT_EQ(value, nullptr) << cell.cell;
        }
    }
}

// Cells past the widest table a page could hold share its last column, so that the search for
// a free column and the columns' measures stay bounded.
TEST(KXHTMLHostileMarkup, TablesKeepToAThousandColumns) {
    QByteArray html = "<table><tr><td rowspan=\"3\" colspan=\"1000\">wide</td>";
    for (int i = 0; i < 50; ++i) {
        html += "<td colspan=\"1000\">c</td>";
    }
    html += "</tr><tr><td>next</td></tr></table>";
    const auto text = convertMarkup(html);
    const qsizetype next = text.string().indexOf(QStringLiteral("next"));
    ASSERT_GE(next, 0);
    const auto* value = text.attribute(kKXTableCellPositionAttribute, next);
    ASSERT_TRUE(value && value->point());
    EXPECT_EQ(*value->point(), QPointF(1, 999));
}

// Lists nested ten thousand deep (a book of a few kilobytes, zipped) convert with what each
// level carries bounded: past the deepest level a page could ever need, items stand at that
// level's indent with its tab stops, and each item's text is there in order.
TEST(KXHTMLHostileMarkup, DeepListsStopIndentingPastTheDeepestLevel) {
    constexpr int kDepth = 10000;
    for (const char* tag : {"ul", "ol"}) {
        SCOPED_TRACE(tag);
        QByteArray html = "<html><body>";
        html.reserve(kDepth * 24);
        for (int level = 1; level <= kDepth; ++level) {
            html += QByteArray("<") + tag + "><li>L" + QByteArray::number(level) + '.';
        }
        for (int level = 1; level <= kDepth; ++level) {
            html += QByteArray("</li></") + tag + '>';
        }
        html += "</body></html>";
        const auto text = convertMarkup(html);
        const auto itemStyle = [&text](int level) {
            const qsizetype at = text.string().indexOf(QStringLiteral("L%1.").arg(level));
            EXPECT_GE(at, 0) << level;
            return paragraphStyleAt(text, std::max<qsizetype>(at, 0));
        };
        const auto first = itemStyle(1);
        const auto second = itemStyle(2);
        const auto deepest = itemStyle(100);
        ASSERT_TRUE(first && second && deepest);
        const double step = second->headIndent - first->headIndent;
        EXPECT_GT(step, 0);
        EXPECT_NEAR(deepest->headIndent, first->headIndent + 99 * step, 1e-6);
        // The marker's stop and the text's, none of the outer items'.
        EXPECT_EQ(deepest->tabStops.size(), 2u);
        for (const int level : {101, 102, 5000, kDepth}) {
            const auto style = itemStyle(level);
            ASSERT_TRUE(style) << level;
            EXPECT_EQ(style->headIndent, deepest->headIndent) << level;
            EXPECT_EQ(style->firstLineHeadIndent, deepest->firstLineHeadIndent) << level;
            EXPECT_EQ(style->tabStops, deepest->tabStops) << level;
        }
        // Every item, in order, each on its own line.
        qsizetype from = 0;
        for (int level = 1; level <= kDepth; level += 997) {
            const qsizetype at = text.string().indexOf(QStringLiteral("L%1.").arg(level), from);
            ASSERT_GT(at, from == 0 ? -1 : from) << level;
            from = at;
        }
        EXPECT_GE(text.string().count(QLatin1Char('\n')), kDepth);
    }
}

} // namespace kxhtmlhostilemarkuptest
