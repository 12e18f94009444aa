// A long chapter converted in pieces side by side gives the very text it gives converted whole:
// the same characters, runs and anchors, for the shapes of markup the cuts meet.

#include "epub/layout/KXHTMLAttributedStringBuilder.h"
#include "epub/layout/KXHTMLChapterSplit.h"

#include <gtest/gtest.h>

#include <map>

namespace kxhtmlchapterpiecestest {

namespace {

// Builds chapters of markup, converts each through Builder with the pieces option off and then on,
// and compares the two attributed strings. chapter() and repeated() put the markup together,
// convert() runs the builder, and sameText() judges equality, pairing objects by identity because
// each conversion makes its own. The parameterised suite goes over shapes of markup, and one
// further test halts both conversions by a part callback. The last tests call KXHTMLChapterSplit
// directly and look at its cuts, prologues and markers, which marker() spells as empty elements.
QByteArray marker(const QByteArray& name) {
    return QByteArray("<" + name + "></" + name + ">");
}

using Builder = KXHTMLAttributedStringBuilder;

// The arguments are pasted in as they are. bodyAttributes must begin with a space of its own,
// since it follows "<body" directly.
QByteArray chapter(const QByteArray& style, const QByteArray& bodyAttributes,
                   const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html><head><title>T</title><style>" +
           style + "</style></head>\n<body" + bodyAttributes + ">\n" + body + "\n</body></html>";
}

// `count` copies of `block`, each with its number where it says %1.
QByteArray repeated(const QByteArray& block, int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        // The replacement works on a temporary copy, so `block` keeps its %1 for the next round.
        // In nested calls the inner one runs first and uses up its own %1: twelve sections around
        // repeated(kProse, 12) each hold paragraphs p0 to p11, and only the section's own markup
        // gets the outer number.
        out += QByteArray(block).replace("%1", QByteArray::number(i)) + "\n";
    }
    return out;
}

// A conversion that gives nothing is recorded as a failure here but still returns an empty text,
// so the caller goes on. Callers need a length check of their own, or two empty texts would
// compare as equal.
platform::AttributedString convert(const QByteArray& html, bool inPieces) {
    Builder builder(html, {{Builder::kConvertInPiecesOption, inPieces}});
    const auto& text = builder.generatedAttributedString();
    EXPECT_TRUE(text);
    return text.value_or(platform::AttributedString());
}

// Whether two conversions gave the same text: the same characters and runs, the same values,
// and objects (text blocks, lists, attachments) shared by the same runs in both.
bool sameText(const platform::AttributedString& a, const platform::AttributedString& b) {
    if (a.string() != b.string()) {
        return false;
    }
    std::vector<std::pair<platform::TextRange, platform::AttributeMap>> runsA;
    std::vector<std::pair<platform::TextRange, platform::AttributeMap>> runsB;
    const auto collect = [](const platform::AttributedString& text, auto& runs) {
        text.enumerateAttributes({0, text.length()},
                                 [&runs](const platform::AttributeMap& attributes,
                                         platform::TextRange range,
                                         bool&) { runs.emplace_back(range, attributes); });
    };
    // Each run is stored with its range, so the two texts can be walked side by side by index
    // below.
    collect(a, runsA);
    collect(b, runsB);
    if (runsA.size() != runsB.size()) {
        return false;
    }
    // One map for each direction keeps the pairing one to one. With `forward` alone, two separate
    // blocks of `a` could both answer to a single block of `b`, and blocks wrongly merged would go
    // unnoticed.
    std::map<const void*, const void*> forward;
    std::map<const void*, const void*> backward;
    // emplace leaves an entry that is already there, so the first meeting records the pair and
    // later ones must agree with it. After (x1, y1), the call (x1, y2) fails on `forward` and (x2,
    // y1) fails on `backward`.
    const auto pair = [&forward, &backward](const void* x, const void* y) {
        const auto [f, fresh] = forward.emplace(x, y);
        const auto [g, freshBack] = backward.emplace(y, x);
        return f->second == y && g->second == x;
    };
    for (std::size_t i = 0; i < runsA.size(); ++i) {
        const auto& [rangeA, attributesA] = runsA[i];
        const auto& [rangeB, attributesB] = runsB[i];
        if (rangeA.location != rangeB.location || rangeA.length != rangeB.length ||
            attributesA.size() != attributesB.size()) {
            return false;
        }
        // Looking up the names of one side is enough: the counts are equal, so if each name of A
        // is found in B, B has no others.
        for (const auto& [name, valueA] : attributesA) {
            const auto found = attributesB.find(name);
            if (found == attributesB.end()) {
                return false;
            }
            const platform::AttributeValue& valueB = found->second;
            // Pointers differ between two conversions even when the texts agree, so values that
            // hold objects go through `pair` and must not reach the plain comparison below.
            if (const auto* objectsA = valueA.objects()) {
                const auto* objectsB = valueB.objects();
                if (objectsB == nullptr || objectsA->size() != objectsB->size()) {
                    return false;
                }
                // The order of the list counts: the k-th object on one side answers to the k-th on
                // the other, and the pairs made here hold for all later runs as well.
                for (std::size_t k = 0; k < objectsA->size(); ++k) {
                    if (!pair((*objectsA)[k].get(), (*objectsB)[k].get())) {
                        return false;
                    }
                }
            } else if (const auto attachment = valueA.attachment()) {
                // Attachments share the maps with the objects above, so an address met in both
                // roles still has a single partner.
                if (!valueB.attachment() || !pair(attachment.get(), valueB.attachment().get())) {
                    return false;
                }
            } else if (!(valueA == valueB)) {
                return false;
            }
        }
    }
    return true;
}

struct Shape {
    // Becomes the last part of the test's name, so it must be unique among the shapes and hold
    // nothing but letters, digits or underscores.
    const char* name;
    QByteArray html;
    // Whether the pieces join (else the chapter converts whole after them).
    bool joins;
};

// One copy is a little under 180 bytes of markup, so twelve sections of twelve come to about 25
// KB. The <em> splits each paragraph into several runs and gives the "p em" rules of the shapes
// something to match.
const QByteArray kProse = "<p id=\"p%1\">Paragraph %1 of a long chapter, with <em>some</em> "
                          "words that fill a line or two of the page, and a little more text "
                          "so that the chapter is long enough to be cut.</p>";

class ChapterPiecesTest : public ::testing::TestWithParam<Shape> {};

TEST_P(ChapterPiecesTest, GivesTheTextOfTheWholeChapter) {
    const QByteArray& html = GetParam().html;
    const platform::AttributedString whole = convert(html, false);
    const platform::AttributedString pieces = convert(html, true);
    // Stops here if the whole conversion gave no text, as the comparisons below would then prove
    // nothing.
    ASSERT_GT(whole.length(), 0);
    // Compared apart from sameText(), which only answers yes or no: on a difference in characters
    // this line prints both strings.
    EXPECT_EQ(pieces.string(), whole.string());
    EXPECT_TRUE(sameText(pieces, whole));
}

// Rules that look at siblings or at an element's place come in two groups. Those on paragraphs,
// headings or any tag are marked as not joining, while those on list items and table rows alone
// are marked as joining. The remaining shapes vary containers, empty lists, page breaks, body
// colours, inline paragraphs and loose text. The text must be the same in both groups.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ChapterPiecesTest,
    ::testing::Values(
        Shape{"ParagraphsInSections",
              chapter("p { text-indent: 1em; margin: 0.5em 0 }", "",
                      repeated("<section id=\"s%1\"><h2>Part %1</h2>\n" + repeated(kProse, 12) +
                                   "</section>",
                               12)),
              true},
        Shape{"PoemLinesInDivisions",
              chapter(".group { margin: 1em 0 }", "",
                      "<section>" +
                          repeated("<div class=\"group\">" +
                                       repeated("<div>A line of the poem, number %1, that "
                                                "stands alone on the page</div>",
                                                20) +
                                       "</div>",
                                   30) +
                          "</section>"),
              true},
        Shape{"SiblingRules",
              chapter("h2 + p { text-indent: 3em } p ~ p { color: #336699 }", "",
                      repeated("<h2>Part %1</h2>" + repeated(kProse, 10), 16)),
              false},
        Shape{"LongSelectorsAndSiblingRulesOnListItems",
              chapter("body section p em { color: #993300 } section > p + p { text-indent: 0 } "
                      "li.a + li { color: #336699 } ul li + li > b { font-weight: normal }",
                      "",
                      repeated("<section><h2>Part %1</h2>" + repeated(kProse, 10) +
                                   "<ul><li class=\"a\">One</li><li>Two <b>%1</b></li></ul>"
                                   "</section>",
                               16)),
              false},
        Shape{"SiblingRulesOnListItemsOnly",
              chapter("body section p em { color: #993300 } li.a + li { color: #336699 } "
                      "ul li + li > b { font-weight: normal }",
                      "",
                      repeated("<section><h2>Part %1</h2>" + repeated(kProse, 10) +
                                   "<ul><li class=\"a\">One</li><li>Two <b>%1</b></li></ul>"
                                   "</section>",
                               16)),
              true},
        Shape{"SiblingRuleAboveAContainer",
              chapter("h2 + section p { color: #336699 }", "",
                      repeated("<h2>Part %1</h2><section>" + repeated(kProse, 10) + "</section>",
                               16)),
              false},
        Shape{"PlaceRulesOnListItemsAndRows",
              chapter("li:first-child { color: #993300 } tr:nth-child(even) td { color: #336699 } "
                      "li:nth-of-type(3n+1) > b { font-weight: normal } "
                      "p:not(.x) em { color: #006600 } p { text-indent: 1em !important }",
                      "",
                      repeated("<section><h2>Part %1</h2><ul><li>One</li><li>Two <b>%1</b></li>"
                               "<li>Three</li><li>Four <b>b</b></li></ul><table><tr><td>A "
                               "%1</td></tr><tr><td>B</td></tr><tr><td>C</td></tr></table>" +
                                   repeated(kProse, 8) + "</section>",
                               16)),
              true},
        Shape{"PlaceRulesOnParagraphs",
              chapter("p:first-child { text-indent: 0 } section > p:nth-of-type(2n) em "
                      "{ color: #336699 }",
                      "",
                      repeated("<section><h2>Part %1</h2>" + repeated(kProse, 10) + "</section>",
                               16)),
              false},
        Shape{"PlaceRulesOnAnyTag",
              chapter(".c:first-child { color: #336699 } :nth-child(odd) > em { color: #993300 }",
                      "", "<div>" + repeated("<p class=\"c\">" + kProse + "</p>", 150) + "</div>"),
              false},
        Shape{"ListsTablesAndPreformattedText",
              chapter("", "",
                      repeated("<p>Before %1</p><ul></ul><ol><li>One</li><li>Two %1</li></ol>"
                               "<table><tr><td>Cell %1</td><td>Cell</td></tr></table>"
                               "<pre>line one\n  line %1</pre>" +
                                   repeated(kProse, 4),
                               30)),
              true},
        Shape{"EmptyListsFirstInPieces",
              chapter("", "", repeated("<div><ul></ul></div>" + repeated(kProse, 6), 40)), false},
        Shape{"PageBreaksBeforeContainers",
              chapter("section { page-break-before: always }", "",
                      repeated("<section>" + repeated(kProse, 8) + "</section>", 20)),
              true},
        Shape{"PageBackground",
              chapter("body { background-color: #ffeedd }", " style=\"color: #222222\"",
                      "<div>" + repeated(kProse, 150) + "</div>"),
              false},
        Shape{"ParagraphsShownInline",
              chapter("p { display: inline }", "",
                      "<section>" + repeated(kProse, 150) + "</section>"),
              false},
        Shape{"TextBetweenBlocks",
              chapter("", "",
                      "<div>" + repeated("Loose text %1 <b>bold</b>" + kProse, 120) + "</div>"),
              false}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

TEST(ChapterPiecesStopTest, StopsAfterTheFirstPartAsTheWholeDoes) {
    // The twelve paragraphs of a section hold about 1,830 characters, so the part length of 2000
    // is not reached within the first section, and most of the chapter is still ahead when it is.
    const QByteArray html =
        chapter("", "", repeated("<section>" + repeated(kProse, 12) + "</section>", 12));
    const auto stopped = [&html](bool inPieces, bool& stoppedAfterPart) {
        QVariantMap options{{Builder::kConvertInPiecesOption, inPieces},
                            {Builder::kPartLengthOption, qint64(2000)},
                            {Builder::kPartRepeatLengthOption, qint64(2000)}};
        // QVariant keeps the exact type it is given. The lambda is turned into a PartCallback
        // first, since a bare lambda would be stored under its own type and could not be read back
        // as a PartCallback. Returning false asks the builder to stop.
        options.insert(Builder::kPartCallbackOption,
                       QVariant::fromValue(Builder::PartCallback(
                           [](const platform::AttributedString&) { return false; })));
        Builder builder(html, options);
        const platform::AttributedString text =
            builder.generatedAttributedString().value_or(platform::AttributedString());
        // Read after generatedAttributedString(), since the flag tells how that conversion ended.
        stoppedAfterPart = builder.stoppedAfterPart();
        return text;
    };
    bool wholeStopped = false;
    bool piecesStopped = false;
    const platform::AttributedString whole = stopped(false, wholeStopped);
    const platform::AttributedString pieces = stopped(true, piecesStopped);
    EXPECT_TRUE(wholeStopped);
    EXPECT_TRUE(piecesStopped);
    // The stop need not fall on the exact length, so this is a lower bound. It also keeps the
    // comparison below from passing on two texts that are too short.
    EXPECT_GE(whole.length(), 2000);
    EXPECT_TRUE(sameText(pieces, whole));
}

TEST(ChapterSplitTest, CutsOnlyBetweenBlocksOfPlainContainers) {
    // The list makes up about 21 KB and the section about 11 KB, so a splitter that went by size
    // alone would put cuts into the list.
    const QByteArray html = chapter(
        "", "",
        "<section id=\"a\">" + repeated(kProse, 60) + "</section><ul>" +
            repeated("<li><p>Item %1 with a paragraph of text long enough to count</p></li>", 300) +
            "</ul>");
    const auto split = KXHTMLChapterSplit::find(html, 4, 1024);
    ASSERT_TRUE(split);
    const qsizetype list = html.indexOf("<ul>");
    for (const KXHTMLChapterSplit::Cut& cut : split->cuts) {
        EXPECT_LT(cut.offset, list);
        // A cut's offset counts bytes in the chapter itself and points at the start tag of a
        // block, so no paragraph is divided.
        EXPECT_TRUE(html.mid(cut.offset).startsWith("<p id="));
        // The piece's document opens the head, the body and the section before its markup.
        EXPECT_TRUE(cut.prologue.contains("<title>T</title>"));
        // The section is opened again with its attributes, and the start marker closes the
        // prologue. Nothing may follow that marker, because the piece's own markup begins right
        // after it.
        EXPECT_TRUE(cut.prologue.endsWith(QByteArray(QByteArray("<section id=\"a\">") +
                                                     marker(KXHTMLChapterSplit::kStartMarker))));
    }
    // The pieces' own markup is the whole chapter's, in order.
    QByteArray own = html.left(split->cuts.front().offset);
    // Piece 0 is the plain markup before the first cut, so n cuts make n + 1 pieces, and piece i
    // begins with the prologue of cut i - 1. With three cuts, pieces 1, 2 and 3 drop the prologues
    // of cuts 0, 1 and 2.
    for (qsizetype i = 1; i <= split->cuts.size(); ++i) {
        const QByteArray piece = split->piece(html, i);
        own += piece.mid(split->cuts[i - 1].prologue.size());
    }
    // The end marker is the one thing a piece may add behind its own markup. Once it is removed
    // the bytes must match exactly, so a lost, doubled or extra closing tag fails here.
    EXPECT_EQ(own.replace(marker(KXHTMLChapterSplit::kEndMarker), QByteArray()), html);
}

TEST(ChapterSplitTest, GivesNoCutsForMarkupItDoesNotFollow) {
    // About 18 KB, so the cases below that use it are not refused for being short.
    const QByteArray body = repeated(kProse, 100);
    // Short, end tags that do not match, no body.
    EXPECT_FALSE(KXHTMLChapterSplit::find(chapter("", "", kProse), 4, 1024));
    EXPECT_FALSE(KXHTMLChapterSplit::find(chapter("", "", "<div><b>x</div></b>" + body), 4, 1024));
    EXPECT_FALSE(KXHTMLChapterSplit::find("<div>" + body + "</div>", 4, 1024));
    // One piece asked for.
    EXPECT_FALSE(KXHTMLChapterSplit::find(chapter("", "", body), 1, 1024));
}

} // namespace

} // namespace kxhtmlchapterpiecestest
