/*
 * Feeds small CSS texts to KXCSSStylesheet and checks what it keeps and what it answers. Rules
 * enter through the constructor, parseStyleBlock, addStyleRule or mergeStylesheet; the tests then
 * read the stored maps, or ask mergedStyleDictionaryForElement for the declarations of one
 * element, which mostly shows up as the winning value of a made-up property. Elements are built
 * from the root down because each takes a pointer to its parent, so parents have to outlive the
 * questions asked about their children. Where a rule depends on earlier siblings, the sheet
 * gathers them while it is being used: each child is asked about and then passed to
 * noteSiblingPrefixes, in document order. Helper classes build chains of ancestors and rows of
 * siblings from short strings, and most tests run a table of cases through them.
 */
#include "epub/layout/KXCSSStylesheet.h"
#include "tests/epub/layout/PlainStyledElement.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kxcssstylesheettest {

namespace {

using TestElement = PlainStyledElement;

const QString kClass = QStringLiteral("class");
const QString kId = QStringLiteral("id");
const QString kStyle = QStringLiteral("style");
// A made-up property. Rules in these tests usually set it to a value that names the rule itself,
// so reading it back from the merged declarations tells which rule came out on top.
const QString kWho = QStringLiteral("who");

// A property that is absent gives an invalid QVariant, which turns into an empty string. An
// expected winner of QString() or {} therefore means that no applying rule set the property.
QString who(const QVariantMap& styles) {
    return styles.value(kWho).toString();
}

// The HTML comment has to take the rule inside it along, not just its own markers, so the second
// and third texts both leave nothing behind. A null string and plain blanks must parse without
// adding an entry.
TEST(KXCSSStylesheet, EmptyTextAndCommentsAddNoRule) {
    for (const QString& css :
         {QString(), QStringLiteral("/* p { color: red } */"),
          QStringLiteral("<!-- p { color: red } -->"), QStringLiteral("   ")}) {
        KXCSSStylesheet sheet(css);
        EXPECT_TRUE(sheet.styles().isEmpty());
        EXPECT_TRUE(sheet.conditionStyles().isEmpty());
    }
}

// One rule with two selectors becomes two entries, each with its own full set of declarations. A
// tag with a class, such as "p.note", is a single part and so belongs in styles(), not in
// conditionStyles().
TEST(KXCSSStylesheet, SelectorListsStoreOneEntryEach) {
    KXCSSStylesheet sheet(QStringLiteral("p, p.note { color: red }"));
    ASSERT_EQ(sheet.styles().size(), 2);
    EXPECT_EQ(sheet.styles()[QStringLiteral("p")].value(QStringLiteral("color")),
              QStringLiteral("red"));
    EXPECT_EQ(sheet.styles()[QStringLiteral("p.note")].value(QStringLiteral("color")),
              QStringLiteral("red"));
}

// The second "p" rule replaces color and leaves margin at 0. The two spellings of "div p", with
// one blank and with two, must end in the same entry: a stays 1 from the first rule while b goes
// from 2 to 3.
TEST(KXCSSStylesheet, LaterRulesMergePropertyByProperty) {
    KXCSSStylesheet sheet(QStringLiteral(
        "p { color: red; margin: 0 } p { color: blue } div p { a: 1; b: 2 } div  p { b: 3 }"));
    const QVariantMap p = sheet.styles()[QStringLiteral("p")];
    EXPECT_EQ(p.value(QStringLiteral("color")), QStringLiteral("blue"));
    EXPECT_EQ(p.value(QStringLiteral("margin")), QStringLiteral("0"));
    const QVariantMap divP = sheet.conditionStyles()[QStringLiteral("div p")];
    EXPECT_EQ(divP.value(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(divP.value(QStringLiteral("b")), QStringLiteral("3"));
    // The last part of a two-part selector is also kept in a set of its own, here "p" from "div
    // p".
    EXPECT_TRUE(sheet.lastConditionSelectors().contains(QStringLiteral("p")));
}

// A rule for a pseudo-class or pseudo-element is stored in the map of the selector before the
// colon, with the pseudo name put in front of the property: "a:hover { color }" becomes the key
// "hover:color" under "a". This keeps it from being taken for the plain color of the element.
// Quotes around content values, single or double, are gone after parsing.
TEST(KXCSSStylesheet, PseudoRulesAreKeyedUnderTheBaseSelector) {
    KXCSSStylesheet sheet(QStringLiteral(
        "a:hover { color: red } p:before { content: \"x<y\" } p:after { content: 'z' }"));
    EXPECT_EQ(sheet.styles()[QStringLiteral("a")].value(QStringLiteral("hover:color")),
              QStringLiteral("red"));
    const QVariantMap p = sheet.styles()[QStringLiteral("p")];
    EXPECT_EQ(p.value(QStringLiteral("before:content")), QStringLiteral("x<y"));
    EXPECT_EQ(p.value(QStringLiteral("after:content")), QStringLiteral("z"));
    // A value that still carries its double quotes loses them and has its markup encoded.
    KXCSSStylesheet quoted;
    // addStyleRule takes the declarations first, without braces, and the selector second. It does
    // the same split of the selector: "q:before" is stored under "q".
    quoted.addStyleRule(QStringLiteral("content: \"\" \"<\""), QStringLiteral("q:before"));
    EXPECT_EQ(quoted.styles()[QStringLiteral("q")].value(QStringLiteral("before:content")),
              QStringLiteral("&lt;"));
}

// Selectors of two parts go to conditionStyles(), while the three-part "ol ul li" is found in
// styles() under its full text. At-rules must neither swallow the rule after them nor let the
// rules in their block out.
TEST(KXCSSStylesheet, OddSelectorsAreStoredAsWrittenAndChildRulesAsConditions) {
    KXCSSStylesheet sheet(
        QStringLiteral("div>p { color: red } @charset \"utf-8\"; h1 { color: blue } "
                       "@media screen { p { color: green } } ol ul li { color: gray }"));
    // The key has one blank on each side of the combinator, although the text was written as
    // "div>p" without any.
    EXPECT_TRUE(sheet.conditionStyles().contains(QStringLiteral("div > p")));
    EXPECT_TRUE(sheet.styles().contains(QStringLiteral("ol ul li")));
    // The rule after a statement at-rule is kept.
    EXPECT_EQ(sheet.styles()[QStringLiteral("h1")].value(QStringLiteral("color")),
              QStringLiteral("blue"));
    // The rule inside the media block must not become a top-level one; the block is found only
    // under its own heading in conditionStyles().
    EXPECT_FALSE(sheet.styles().contains(QStringLiteral("p")));
    EXPECT_TRUE(sheet.conditionStyles().contains(QStringLiteral("@media screen")));
    TestElement div(QStringLiteral("div"));
    TestElement p(QStringLiteral("p"), {}, &div);
    // Red can only come from "div > p". Green here would mean that the rule in the media block had
    // been applied.
    EXPECT_EQ(sheet.mergedStyleDictionaryForElement(p).value(QStringLiteral("color")),
              QStringLiteral("red"));
    TestElement section(QStringLiteral("section"));
    TestElement other(QStringLiteral("p"), {}, &section);
    // The parent is a section, so the child rule does not hold, and the empty result also shows
    // that the green of the media block reaches no paragraph.
    EXPECT_TRUE(sheet.mergedStyleDictionaryForElement(other).isEmpty());
}

// A slash opens a stretch of text that is dropped up to the next slash. In the first sheet no
// second one follows, so everything after "12px" is lost, the closing brace and the "q" rule
// included, and not even "p" is stored. In the second, "12px/1.5/2 serif" loses only "/1.5/" and
// parsing goes on normally into "q".
TEST(KXCSSStylesheet, AStraySlashSwallowsTextUpToTheNextOne) {
    KXCSSStylesheet sheet(QStringLiteral("p { font: 12px/1.5 serif } q { color: red }"));
    EXPECT_TRUE(sheet.styles().isEmpty());
    KXCSSStylesheet two(QStringLiteral("p { font: 12px/1.5/2 serif } q { color: red }"));
    // What is left, "12px2 serif", is read as the font shorthand's size and family.
    EXPECT_EQ(two.styles()[QStringLiteral("p")].value(QStringLiteral("font-size")),
              QStringLiteral("12px2"));
    EXPECT_EQ(two.styles()[QStringLiteral("p")].value(QStringLiteral("font-family")),
              QStringLiteral("serif"));
    EXPECT_EQ(two.styles()[QStringLiteral("q")].value(QStringLiteral("color")),
              QStringLiteral("red"));
    // Slashes within url() are exempt: the single one here would otherwise swallow the rest of the
    // sheet, as in the first case above.
    KXCSSStylesheet url(QStringLiteral("p { background: url(a/b.png) }"));
    EXPECT_EQ(url.styles()[QStringLiteral("p")].value(QStringLiteral("background")),
              QStringLiteral("url(a/b.png)"));
}

// Font faces are kept as a list of maps in source order, the at-rule's name being recognised in
// capitals too, and they add no entry to styles().
TEST(KXCSSStylesheet, FontFaceBlocksAreCollected) {
    KXCSSStylesheet sheet(QStringLiteral(
        "@font-face { font-family: A; src: url(a.ttf) } @FONT-FACE { font-family: B }"));
    // Asserted before the list is used, because a sheet can have no list at all, which is what the
    // copy at the end shows.
    ASSERT_TRUE(sheet.localFontInfos());
    ASSERT_EQ(sheet.localFontInfos()->size(), 2);
    EXPECT_EQ(sheet.localFontInfos()->at(0).toMap().value(QStringLiteral("src")),
              QStringLiteral("url(a.ttf)"));
    EXPECT_TRUE(sheet.styles().isEmpty());
    // copy() does not take the font faces along. Code that needs them has to read them from the
    // sheet that parsed the text.
    EXPECT_FALSE(sheet.copy()->localFontInfos());
}

// An at-rule without a block has to end at its semicolon. If it ran on to the next brace, its text
// would become part of the following selector, and "h2" and "p" would not be found under their own
// names. The size of 2 checks that the at-rules leave no entries themselves.
TEST(KXCSSStylesheet, StatementAtRulesEndAtTheirSemicolon) {
    KXCSSStylesheet sheet(
        QStringLiteral("@charset \"UTF-8\"; @namespace epub \"http://www.idpf.org/2007/ops\";\n"
                       "h2 { color: red } @import url(styles/more.css); p { color: blue }"));
    EXPECT_EQ(sheet.styles()[QStringLiteral("h2")].value(QStringLiteral("color")),
              QStringLiteral("red"));
    EXPECT_EQ(sheet.styles()[QStringLiteral("p")].value(QStringLiteral("color")),
              QStringLiteral("blue"));
    EXPECT_EQ(sheet.styles().size(), 2);
    // Inside a block a semicolon still only ends a declaration.
    KXCSSStylesheet block(QStringLiteral("q { color: red; margin: 0 }"));
    EXPECT_EQ(block.styles()[QStringLiteral("q")].value(QStringLiteral("margin")),
              QStringLiteral("0"));
}

// The expansion goes by the place of the words and not by their meaning. A url() is taken as the
// image; of the remaining words the first becomes the type, the second the position, and further
// ones are dropped. That is why "inside square" gives the type "inside" and the position "square".
// The word inherit, in any case, sets type and position alike.
TEST(KXCSSStylesheet, ListStyleShorthand) {
    const struct {
        QString value;
        QVariantMap expanded;
    } cases[] = {
        {QStringLiteral("square inside"),
         {{QStringLiteral("list-style-type"), QStringLiteral("square")},
          {QStringLiteral("list-style-position"), QStringLiteral("inside")}}},
        {QStringLiteral("inside square"),
         {{QStringLiteral("list-style-type"), QStringLiteral("inside")},
          {QStringLiteral("list-style-position"), QStringLiteral("square")}}},
        {QStringLiteral("INHERIT"),
         {{QStringLiteral("list-style-type"), QStringLiteral("inherit")},
          {QStringLiteral("list-style-position"), QStringLiteral("inherit")}}},
        {QStringLiteral("url(a.png) disc outside extra"),
         {{QStringLiteral("list-style-image"), QStringLiteral("url(a.png)")},
          {QStringLiteral("list-style-type"), QStringLiteral("disc")},
          {QStringLiteral("list-style-position"), QStringLiteral("outside")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        // uncompressShorthands changes the map it is given in place, so each case starts from a
        // fresh one that holds just the shorthand.
        QVariantMap declarations{{QStringLiteral("list-style"), c.value}};
        KXCSSStylesheet::uncompressShorthands(declarations);
        // The whole map is compared, so a shorthand left in place or a longhand too many fails as
        // well as a wrong value.
        EXPECT_EQ(declarations, c.expanded);
    }
}

// Compounds with one attribute test: presence, exact value, a word of the value, a language
// prefix, start, end and part; the namespace prefix written either way; after class rules,
// before the id rule.
TEST(KXCSSStylesheet, AttributeSelectorsMatchTheirAttribute) {
    // The raw string lets the backslash of "epub\:type" reach the parser. That spelling and
    // "epub|type" must both find the attribute stored under the name "epub:type".
    KXCSSStylesheet sheet(QStringLiteral(R"(
        nav[epub\:type~='page-list'], nav[epub|type~="landmarks"] { display: none; }
        [lang|=en] { who: lang; }
        a[href^=http] { who: web; }
        a[href$='.pdf'] { who: pdf; }
        a[href*=note] { who: note; }
        td[colspan] { who: spans; }
        p[class=a] { who: exact; }
        .a { who: class; }
        #i { who: id; }
    )"));
    const QString epubType = QStringLiteral("epub:type");
    const QString display = QStringLiteral("display");
    // The last two rows are about weight: ".a" stands after "p[class=a]" in the sheet, yet the
    // latter wins because its tag comes on top of an equal class and attribute count, and the id
    // beats both. Among the language rows, "en-GB" fits the test for "en" because a hyphen follows
    // the prefix, while "eng" does not.
    const struct {
        const char* label;
        QString tag;
        QHash<QString, QString> attributes;
        QString who;
        // Set for the rows where one of the nav rules should apply. Those rules set display and
        // not the made-up property, so they need a column of their own.
        bool hidden = false;
    } cases[] = {
        {"page list", QStringLiteral("nav"), {{epubType, QStringLiteral("page-list")}}, {}, true},
        {"landmarks among words",
         QStringLiteral("nav"),
         {{epubType, QStringLiteral("x landmarks")}},
         {},
         true},
        {"table of contents", QStringLiteral("nav"), {{epubType, QStringLiteral("toc")}}, {}},
        {"other tag", QStringLiteral("div"), {{epubType, QStringLiteral("page-list")}}, {}},
        {"language",
         QStringLiteral("p"),
         {{QStringLiteral("lang"), QStringLiteral("en-GB")}},
         QStringLiteral("lang")},
        {"other language",
         QStringLiteral("p"),
         {{QStringLiteral("lang"), QStringLiteral("eng")}},
         {}},
        {"web link",
         QStringLiteral("a"),
         {{QStringLiteral("href"), QStringLiteral("http://x")}},
         QStringLiteral("web")},
        {"pdf",
         QStringLiteral("a"),
         {{QStringLiteral("href"), QStringLiteral("f.pdf")}},
         QStringLiteral("pdf")},
        {"note",
         QStringLiteral("a"),
         {{QStringLiteral("href"), QStringLiteral("#note-1")}},
         QStringLiteral("note")},
        {"presence",
         QStringLiteral("td"),
         {{QStringLiteral("colspan"), QStringLiteral("2")}},
         QStringLiteral("spans")},
        {"class rule first",
         QStringLiteral("p"),
         {{kClass, QStringLiteral("a")}},
         QStringLiteral("exact")},
        {"id rule last",
         QStringLiteral("p"),
         {{kClass, QStringLiteral("a")}, {kId, QStringLiteral("i")}},
         QStringLiteral("id")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestElement element(c.tag, c.attributes);
        const QVariantMap merged = sheet.mergedStyleDictionaryForElement(element);
        EXPECT_EQ(who(merged), c.who);
        // Without the property the string is empty and the comparison false, which is what the
        // rows that leave "hidden" out expect.
        EXPECT_EQ(merged.value(display).toString() == u"none", c.hidden);
    }
    // A copy keeps them.
    TestElement nav(QStringLiteral("nav"), {{epubType, QStringLiteral("page-list")}});
    EXPECT_EQ(sheet.copy()->mergedStyleDictionaryForElement(nav).value(display),
              QStringLiteral("none"));
}

TEST(KXCSSStylesheet, MergeOrderForAnElement) {
    // The id rule stands first and the bare tag last, so a merge that merely followed source order
    // would end with "p" each time. Each rule also sets a property of its own, apart from the id
    // rule, which shows that it took part even when it lost.
    KXCSSStylesheet sheet(QStringLiteral(R"(
        #id { who: id; }
        p.b { who: p.b; pb: 1; }
        .b { who: .b; b: 1; }
        p.a { who: p.a; pa: 1; }
        .a { who: .a; a: 1; }
        div p { who: div p; divp: 1; }
        .note p { who: .note p; notep: 1; }
        div.note p { who: div.note p; divnotep: 1; }
        p { who: p; p: 1; }
    )"));
    TestElement div(QStringLiteral("div"), {{kClass, QStringLiteral("note")}});
    // This paragraph is matched by all nine rules and has a style attribute on top. The attribute
    // beats even the id rule, and its shorthand is expanded just as one in a sheet is.
    TestElement p(QStringLiteral("p"),
                  {{kClass, QStringLiteral("a b")},
                   {kId, QStringLiteral("id")},
                   {kStyle, QStringLiteral("who: inline; list-style: square")}},
                  &div);
    const QVariantMap merged = sheet.mergedStyleDictionaryForElement(p);
    EXPECT_EQ(who(merged), QStringLiteral("inline"));
    EXPECT_EQ(merged.value(QStringLiteral("list-style-type")), QStringLiteral("square"));
    // Every matching rule adds its properties.
    for (const char* key : {"p", "a", "pa", "b", "pb", "divp", "notep", "divnotep"}) {
        EXPECT_TRUE(merged.contains(QString::fromLatin1(key))) << key;
    }

    // The more specific rule wins, and among equals the later one.
    const struct {
        QHash<QString, QString> attributes;
        QString winner;
    } steps[] = {
        {{}, QStringLiteral("div.note p")},
        {{{kClass, QStringLiteral("a")}}, QStringLiteral("div.note p")},
        {{{kClass, QStringLiteral("b a")}}, QStringLiteral("div.note p")},
        {{{kClass, QStringLiteral("a b")}, {kId, QStringLiteral("id")}}, QStringLiteral("id")},
    };
    for (const auto& step : steps) {
        TestElement element(QStringLiteral("p"), step.attributes, &div);
        EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(element)), step.winner);
    }
    // A parent without the class leaves only "div p" of the descendant rules, so the class rules
    // of the paragraph itself can decide.
    TestElement plainDiv(QStringLiteral("div"));
    // The order of words in the class attribute must not matter: for both "a b" and "b a" the
    // rules "p.a" and "p.b" weigh the same, and "p.a" wins because it comes later in the sheet.
    const struct {
        QString classes;
        QString winner;
    } tags[] = {
        {QStringLiteral("a"), QStringLiteral("p.a")},
        {QStringLiteral("b a"), QStringLiteral("p.a")},
        {QStringLiteral("a b"), QStringLiteral("p.a")},
        {QStringLiteral("b"), QStringLiteral("p.b")},
    };
    for (const auto& c : tags) {
        TestElement element(QStringLiteral("p"), {{kClass, c.classes}}, &plainDiv);
        EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(element)), c.winner)
            << c.classes.toStdString();
    }
}

// Descendant rules match below any ancestor; the most specific rule wins whichever ancestor
// it names.
TEST(KXCSSStylesheet, DescendantRulesWinBySpecificityNotByNearness) {
    KXCSSStylesheet sheet(QStringLiteral(
        "div p { who: div p } .note p { who: .note p } div.note p { who: div.note p }"));
    TestElement plainDiv(QStringLiteral("div"));
    TestElement noteDiv(QStringLiteral("div"), {{kClass, QStringLiteral("note")}});
    TestElement noteSection(QStringLiteral("section"), {{kClass, QStringLiteral("note")}});
    TestElement otherDiv(QStringLiteral("div"), {{kClass, QStringLiteral("other")}});
    TestElement span(QStringLiteral("span"), {}, &plainDiv);
    TestElement spanInNote(QStringLiteral("span"), {}, &noteDiv);
    // The direct parent matches "div p" while the grandparent matches ".note p". One class and one
    // tag outweigh two tags, so the farther ancestor decides.
    TestElement divInNote(QStringLiteral("div"), {}, &noteSection);
    TestElement plainInNoteDiv(QStringLiteral("div"), {}, &noteDiv);
    TestElement bare(QStringLiteral("span"));
    const struct {
        // Null makes the paragraph a root, for which no descendant rule can hold. The lookup has
        // to cope with an element that has no ancestors.
        const TestElement* parent;
        QString winner;
    } cases[] = {
        {&plainDiv, QStringLiteral("div p")},
        {&noteDiv, QStringLiteral("div.note p")},
        {&noteSection, QStringLiteral(".note p")},
        {&otherDiv, QStringLiteral("div p")},
        {&span, QStringLiteral("div p")},
        {&spanInNote, QStringLiteral("div.note p")},
        // The nearer plain div gives way to the farther, more specific names.
        {&divInNote, QStringLiteral(".note p")},
        {&plainInNoteDiv, QStringLiteral("div.note p")},
        {&bare, QString()},
        {nullptr, QString()},
    };
    for (const auto& c : cases) {
        TestElement p(QStringLiteral("p"), {}, c.parent);
        EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(p)), c.winner);
    }
}

TEST(KXCSSStylesheet, ConditionRulesNameTheParentById) {
    // The last two rules weigh the same, one id and two tags, since a combinator adds nothing.
    // "ol#toc li" thus wins over "ol#toc > li" only by coming later.
    KXCSSStylesheet sheet(
        QStringLiteral("ol li { who: ol li } .toc li { who: .toc li } "
                       "#toc li { who: #toc li } ol#toc > li { who: ol#toc > li } "
                       "ol#toc li { who: ol#toc li }"));
    const struct {
        QString tag;
        QString id;
        QString winner;
    } cases[] = {
        {QStringLiteral("ol"), QStringLiteral("toc"), QStringLiteral("ol#toc li")},
        {QStringLiteral("ul"), QStringLiteral("toc"), QStringLiteral("#toc li")},
        {QStringLiteral("ol"), QStringLiteral("other"), QStringLiteral(".toc li")},
        {QStringLiteral("ol"), QString(), QStringLiteral(".toc li")},
    };
    for (const auto& c : cases) {
        // Each list has the class "toc", so ".toc li" holds in all cases and is what remains when
        // no id rule fits. It also beats "ol li", because one class outweighs any number of tags.
        QHash<QString, QString> attributes{{kClass, QStringLiteral("toc")}};
        // A null id stands for a list without the attribute, so nothing is inserted, not even an
        // empty value.
        if (!c.id.isNull()) {
            attributes.insert(kId, c.id);
        }
        TestElement list(c.tag, attributes);
        TestElement item(QStringLiteral("li"), {}, &list);
        EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(item)), c.winner)
            << c.tag.toStdString() << "#" << c.id.toStdString();
    }
}

TEST(KXCSSStylesheet, ClassConditionRules) {
    // The paragraph is matched by both rules and takes the one with the extra tag; the span is
    // matched by the first only.
    KXCSSStylesheet sheet(QStringLiteral("div .x { who: div .x } div p.x { who: div p.x }"));
    TestElement div(QStringLiteral("div"));
    TestElement p(QStringLiteral("p"), {{kClass, QStringLiteral("x")}}, &div);
    TestElement span(QStringLiteral("span"), {{kClass, QStringLiteral("x")}}, &div);
    EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(p)), QStringLiteral("div p.x"));
    EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(span)), QStringLiteral("div .x"));
}

TEST(KXCSSStylesheet, NothingAppliesGivesAnEmptyDictionary) {
    KXCSSStylesheet sheet(QStringLiteral("p { color: red }"));
    // A style attribute of nothing but blanks must count as no declarations and leave the result
    // empty.
    TestElement span(QStringLiteral("span"), {{kStyle, QStringLiteral("  ")}});
    EXPECT_TRUE(sheet.mergedStyleDictionaryForElement(span).isEmpty());
}

TEST(KXCSSStylesheet, DefaultSheet) {
    const KXCSSStylesheet& sheet = KXCSSStylesheet::defaultStyleSheet();
    // Compares addresses: the built-in sheet is one shared object. Tests that want to add rules to
    // it therefore work on a copy.
    EXPECT_EQ(&sheet, &KXCSSStylesheet::defaultStyleSheet());
    const auto& styles = sheet.styles();
    EXPECT_EQ(styles[QStringLiteral("head")].value(QStringLiteral("display")),
              QStringLiteral("none"));
    EXPECT_EQ(styles[QStringLiteral("li")].value(QStringLiteral("display")),
              QStringLiteral("list-item"));
    EXPECT_EQ(styles[QStringLiteral("code")].value(QStringLiteral("font-family")),
              QStringLiteral("monospace"));
    EXPECT_EQ(styles[QStringLiteral("pre")].value(QStringLiteral("font-family")),
              QStringLiteral("monospace"));
    EXPECT_EQ(styles[QStringLiteral("pre")].value(QStringLiteral("white-space")),
              QStringLiteral("pre"));
    EXPECT_EQ(styles[QStringLiteral("a")].value(QStringLiteral("color")),
              QStringLiteral("#0000EE"));
    EXPECT_EQ(styles[QStringLiteral("h1")].value(QStringLiteral("font-size")),
              QStringLiteral("2em"));
    EXPECT_EQ(styles[QStringLiteral("h5")].value(QStringLiteral("-webkit-margin-before")),
              QStringLiteral("1.67em"));
    EXPECT_EQ(styles[QStringLiteral("hr")].value(QStringLiteral("border-width")),
              QStringLiteral("1px"));
    // Selectors of two parts are looked up in conditionStyles(), those of three parts further down
    // in styles(). The two places have to be kept in mind when a built-in rule is changed.
    EXPECT_EQ(
        sheet.conditionStyles()[QStringLiteral("ul ul")].value(QStringLiteral("list-style-type")),
        QStringLiteral("circle"));
    EXPECT_EQ(
        sheet.conditionStyles()[QStringLiteral("ol ul")].value(QStringLiteral("list-style-type")),
        QStringLiteral("circle"));
    // A list inside two others gets squares, whichever kinds the outer two are, so all four
    // combinations need a rule of their own.
    for (const char* chain : {"ol ol ul", "ol ul ul", "ul ol ul", "ul ul ul"}) {
        EXPECT_EQ(styles[QString::fromLatin1(chain)].value(QStringLiteral("list-style-type")),
                  QStringLiteral("square"))
            << chain;
    }
    TestElement ul(QStringLiteral("ul"));
    TestElement inner(QStringLiteral("ul"), {}, &ul);
    // The match works through the tree as well as through the stored map: the inner list sits
    // directly below another one and "ul ul" applies.
    EXPECT_EQ(sheet.mergedStyleDictionaryForElement(inner).value(QStringLiteral("list-style-type")),
              QStringLiteral("circle"));
}

TEST(KXCSSStylesheet, MergingAddsTheOtherSheetsPropertiesOverTheSameSelector) {
    auto copy = KXCSSStylesheet::defaultStyleSheet().copy();
    copy->mergeStylesheet(
        KXCSSStylesheet(QStringLiteral("p { text-indent: 2em; display: inline } a b { x: y }")));
    // Merged second, so its text-indent of 0 replaces the 2em. The display from the first merge
    // stays, because merging goes property by property and this sheet does not name it.
    copy->mergeStylesheet(KXCSSStylesheet(QStringLiteral("p { text-indent: 0 }")));
    const QVariantMap p = copy->styles()[QStringLiteral("p")];
    EXPECT_EQ(p.value(QStringLiteral("text-indent")), QStringLiteral("0"));
    EXPECT_EQ(p.value(QStringLiteral("display")), QStringLiteral("inline"));
    // The merge also has to carry over the set of last parts, here "b" from "a b", and not only
    // the declarations.
    EXPECT_TRUE(copy->lastConditionSelectors().contains(QStringLiteral("b")));

    auto book = KXCSSStylesheet::defaultStyleSheet().copy();
    book->mergeStylesheet(KXCSSStylesheet(QStringLiteral("p { text-indent: 0 }")));
    // The book sets only text-indent for paragraphs, so the block display must still come from the
    // built-in rule of the same selector.
    EXPECT_EQ(book->styles()[QStringLiteral("p")].value(QStringLiteral("display")),
              QStringLiteral("block"));
    // Neither merge may reach the shared sheet through its copies. The invalid QVariant means that
    // the property is still not there at all.
    EXPECT_EQ(KXCSSStylesheet::defaultStyleSheet().styles()[QStringLiteral("p")].value(
                  QStringLiteral("text-indent")),
              QVariant());
}

TEST(KXCSSStylesheet, WithDefaultsIsTheMergeOntoTheBuiltInRulesUntilTheSheetChanges) {
    KXCSSStylesheet book(QStringLiteral("p { text-indent: 0 } .note p { color: red }"));
    const auto first = book.withDefaults();
    // Compares what is returned and not the rules in it: a second call must hand out the merge
    // already made instead of building an equal one.
    EXPECT_EQ(book.withDefaults(), first);
    // The same merge done by hand serves as the measure. withDefaults has to agree with it both in
    // the stored maps and in the declarations found for an element.
    auto merged = KXCSSStylesheet::defaultStyleSheet().copy();
    merged->mergeStylesheet(book);
    EXPECT_EQ(first->styles(), merged->styles());
    EXPECT_EQ(first->conditionStyles(), merged->conditionStyles());
    TestElement note(QStringLiteral("div"), {{QStringLiteral("class"), QStringLiteral("note")}});
    TestElement p(QStringLiteral("p"), {}, &note);
    const QVariantMap declarations = first->mergedStyleDictionaryForElement(p);
    EXPECT_EQ(declarations, merged->mergedStyleDictionaryForElement(p));
    EXPECT_EQ(declarations.value(QStringLiteral("color")), QStringLiteral("red"));
    // The book's sheet says nothing of display, so this value shows that the built-in rules are
    // part of the merge.
    EXPECT_EQ(declarations.value(QStringLiteral("display")), QStringLiteral("block"));

    // A chapter's copy takes rules of its own without changing the kept merge.
    first->copy()->parseStyleBlock(QStringLiteral("q { x: y }"));
    EXPECT_FALSE(book.withDefaults()->styles().contains(QStringLiteral("q")));

    // Each kind of change to the sheet makes the merge again.
    book.parseStyleBlock(QStringLiteral("p { color: blue }"));
    const auto parsed = book.withDefaults();
    EXPECT_EQ(parsed->styles()[QStringLiteral("p")].value(QStringLiteral("color")),
              QStringLiteral("blue"));
    book.addStyleRule(QStringLiteral("x: y"), QStringLiteral("r"));
    const auto added = book.withDefaults();
    EXPECT_TRUE(added->styles().contains(QStringLiteral("r")));
    // A merge handed out earlier is not changed afterwards: "parsed" stays usable and without "r",
    // while the new rule is seen only in a merge asked for after the change.
    EXPECT_FALSE(parsed->styles().contains(QStringLiteral("r")));
    book.mergeStylesheet(KXCSSStylesheet(QStringLiteral("s { x: y }")));
    EXPECT_TRUE(book.withDefaults()->styles().contains(QStringLiteral("s")));
}

TEST(KXCSSStylesheet, CopiesAreIndependent) {
    KXCSSStylesheet source(QStringLiteral("p { color: red }"));
    auto copy = source.copy();
    // Both sides are changed after the copy was made, so a rule leaking in either direction would
    // show: "q" belongs only to the source and "r" only to the copy.
    source.parseStyleBlock(QStringLiteral("p { color: blue } q { x: y }"));
    copy->parseStyleBlock(QStringLiteral("r { x: y }"));
    EXPECT_EQ(copy->styles()[QStringLiteral("p")].value(QStringLiteral("color")),
              QStringLiteral("red"));
    EXPECT_FALSE(copy->styles().contains(QStringLiteral("q")));
    EXPECT_FALSE(source.styles().contains(QStringLiteral("r")));
    // withStylesheet starts from the rules the source has now, so it sees the blue that was parsed
    // after the first copy had been taken.
    auto merged = KXCSSStylesheet::withStylesheet(source);
    EXPECT_EQ(merged->styles()[QStringLiteral("p")].value(QStringLiteral("color")),
              QStringLiteral("blue"));

    // Condition rules come along and stay apart too.
    KXCSSStylesheet nested(QStringLiteral("a b { x: y }"));
    auto nestedCopy = nested.copy();
    nested.parseStyleBlock(QStringLiteral("c d { x: y }"));
    EXPECT_TRUE(nestedCopy->lastConditionSelectors().contains(QStringLiteral("b")));
    EXPECT_FALSE(nestedCopy->lastConditionSelectors().contains(QStringLiteral("d")));
    EXPECT_TRUE(nested.lastConditionSelectors().contains(QStringLiteral("d")));
}

// A chain of elements from the root down, each given as "tag.class#id[attribute]" or
// "tag.class#id[attribute=value]" (each part but the tag optional; the attribute's value is
// "en" unless given); the last one is the element asked about.
class Chain {
public:
    // Goes from the root down because an element needs its parent's address when it is made. The
    // elements are held through unique_ptr, so those addresses stay the same when the vector grows
    // and moves its contents.
    explicit Chain(const QStringList& steps) {
        const PlainStyledElement* parent = nullptr;
        for (const QString& step : steps) {
            elements_.push_back(make(step, parent));
            parent = elements_.back().get();
        }
    }
    // Needs at least one step: back() of an empty vector is undefined. The reference is good only
    // as long as the chain lives.
    const PlainStyledElement& last() const { return *elements_.back(); }

    // Cuts the step up from its end, shortening the rest each time. "ol.b.c.a#toc" first gives the
    // id "toc" and leaves "ol.b.c.a", then gives the class attribute "b c a" and leaves the tag
    // "ol". An empty step gives an element without a name.
    static std::unique_ptr<PlainStyledElement> make(const QString& step,
                                                    const PlainStyledElement* parent) {
        QHash<QString, QString> attributes;
        QString tag = step;
        // The bracket has to go first, since an attribute's value may contain the other
        // separators: in "a[href=#n1]" the hash is no id, and in "area[href=x.xhtml]" the dot
        // starts no class.
        if (const qsizetype bracket = tag.indexOf(QLatin1Char('[')); bracket >= 0) {
            // Drops the closing bracket by taking off the last character, so the bracket has to be
            // the last thing in the step.
            const QString inside = tag.mid(bracket + 1).chopped(1);
            const qsizetype equals = inside.indexOf(QLatin1Char('='));
            if (equals >= 0) {
                // Splits at the first equals sign only. With nothing after it, as in "a[href=]",
                // the attribute is present with an empty value, which some link and language cases
                // rely on.
                attributes.insert(inside.left(equals), inside.mid(equals + 1));
            } else {
                attributes.insert(inside, QStringLiteral("en"));
            }
            tag.truncate(bracket);
        }
        // The id is cut before the classes, because everything after the first dot becomes the
        // class attribute and would take the hash and the id with it.
        if (const qsizetype hash = tag.indexOf(QLatin1Char('#')); hash >= 0) {
            attributes.insert(kId, tag.mid(hash + 1));
            tag.truncate(hash);
        }
        if (const qsizetype dot = tag.indexOf(QLatin1Char('.')); dot >= 0) {
            // Further dots turn into blanks, as a class attribute separates its words: ".y.x"
            // becomes "y x".
            attributes.insert(kClass, tag.mid(dot + 1).replace(QLatin1Char('.'), QLatin1Char(' ')));
            tag.truncate(dot);
        }
        return std::make_unique<PlainStyledElement>(tag, attributes, parent);
    }

private:
    std::vector<std::unique_ptr<PlainStyledElement>> elements_;
};

// Whether a rule of `selector` applies to the last element of `chain`.
bool lastMatches(const QString& selector, const QStringList& chain) {
    // A selector the parser rejects and one that merely does not fit both give false, so a table
    // row cannot tell the two apart. The value "it" is what marks the rule as applied.
    const KXCSSStylesheet sheet(selector + QStringLiteral(" { who: it }"));
    const Chain elements(chain);
    return who(sheet.mergedStyleDictionaryForElement(elements.last())) == u"it";
}

TEST(KXCSSStylesheet, SelectorsOfAnyLengthMatchThroughEveryPart) {
    // Chains are listed from the root down. A match may have to look past the nearest candidate:
    // for "a b > c d" in a, b, c, b, x, d, the search from "d" must pass "x" and the second "b" to
    // reach "c", whose parent is "b" with "a" above it. "P.Note" finds a "p", so the case of a tag
    // does not count, and ".ab" must not be satisfied by the longer class "abc".
    const struct {
        QString selector;
        QStringList chain;
        bool matches;
    } cases[] = {
        {QStringLiteral("body section p"), {"body", "section", "div", "p"}, true},
        {QStringLiteral("body section p"), {"body", "div", "p"}, false},
        {QStringLiteral("div.book div.titlepage h1.title"),
         {"div.book", "div.titlepage", "h1.title"},
         true},
        {QStringLiteral("div.book div.titlepage h1.title"),
         {"div.titlepage", "div.book", "h1.title"},
         false},
        {QStringLiteral("nav > ol > li > ol > li"), {"nav", "ol", "li", "ol", "li"}, true},
        {QStringLiteral("nav > ol > li > ol > li"), {"nav", "ol", "li", "div", "ol", "li"}, false},
        {QStringLiteral("table.t td p"), {"table.t", "tr", "td", "p"}, true},
        // The nearest "b" has no "a" parent, a farther one has.
        {QStringLiteral("a > b c"), {"a", "b", "x", "b", "y", "c"}, true},
        {QStringLiteral("a > b c"), {"x", "b", "a", "y", "c"}, false},
        {QStringLiteral("a b > c d"), {"a", "b", "c", "b", "x", "d"}, true},
        {QStringLiteral("ul>li  >p"), {"ul", "li", "p"}, true},
        {QStringLiteral("*"), {"anything"}, true},
        {QStringLiteral("section *"), {"section", "em"}, true},
        {QStringLiteral("section *"), {"em"}, false},
        {QStringLiteral("* > p"), {"div", "p"}, true},
        {QStringLiteral("*[class~=x]"), {"div.y.x"}, true},
        {QStringLiteral("div[class~='x'] p[id]"), {"div.x", "p#i"}, true},
        {QStringLiteral("div[class~='x'] p[id]"), {"div.x", "p"}, false},
        {QStringLiteral("P.Note"), {"p.Note"}, true},
        {QStringLiteral("#toc.a.b"), {"ol.b.c.a#toc"}, true},
        {QStringLiteral("#toc.a.b"), {"ol.b#toc"}, false},
        {QStringLiteral(".ab"), {"p.abc"}, false},
        // A pseudo-class on an earlier part is not followed: such a rule matches nothing.
        {QStringLiteral("a:hover span"), {"a", "span"}, false},
        // Not selectors.
        {QStringLiteral("p >"), {"p"}, false},
        {QStringLiteral("> p"), {"p"}, false},
        {QStringLiteral("div + + p"), {"div", "p"}, false},
        {QStringLiteral("p[class"), {"p.x"}, false},
        {QStringLiteral("p..x"), {"p.x"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lastMatches(c.selector, c.chain), c.matches)
            << c.selector.toStdString() << " / " << c.chain.join(' ').toStdString();
    }
}

TEST(KXCSSStylesheet, RulesApplyBySpecificityThenSourceOrder) {
    // Weights are compared id by id, then class by class, then tag by tag, and not as a sum: "html
    // body p" with three tags loses to a single class, and three classes lose to one id. An
    // attribute test weighs as much as a class, a universal selector nothing, so "p" beats "*" in
    // either order. The rule with "h1 +" does not apply at all, since no sibling comes before the
    // paragraph.
    const struct {
        QString css;
        QStringList chain;
        QString winner;
    } cases[] = {
        {QStringLiteral("p { who: p } body p { who: body p }"), {"body", "p"}, "body p"},
        {QStringLiteral("body p { who: body p } p { who: p }"), {"body", "p"}, "body p"},
        {QStringLiteral("html body p { who: 3 } .x { who: class }"),
         {"html", "body", "p.x"},
         "class"},
        {QStringLiteral("#a p { who: id } div.b.c p.d { who: classes }"),
         {"div.b.c#a", "p.d"},
         "id"},
        {QStringLiteral("section > h1 { who: child } section h1 { who: descendant }"),
         {"section", "h1"},
         "descendant"},
        {QStringLiteral("h1 + p { who: adjacent } p { who: p }"), {"body", "p"}, "p"},
        {QStringLiteral("[lang] { who: attribute } p { who: p }"), {"p[lang]"}, "attribute"},
        {QStringLiteral("p[lang] { who: attribute } .x { who: class }"),
         {"p.x[lang]"},
         "attribute"},
        {QStringLiteral(".x { who: class } [lang] { who: attribute }"), {"p.x[lang]"}, "attribute"},
        {QStringLiteral("* { who: any } p { who: p }"), {"p"}, "p"},
        {QStringLiteral("p { who: p } * { who: any }"), {"p"}, "p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.css.toStdString());
        KXCSSStylesheet sheet(c.css);
        const Chain chain(c.chain);
        EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(chain.last())), c.winner);
    }
}

// The built-in rules come before the book's, however specific: "ul ul" gives nested lists
// circles only until the book's sheet names their marker.
TEST(KXCSSStylesheet, BuiltInRulesGiveWayToTheBooksRules) {
    const QString type = QStringLiteral("list-style-type");
    const Chain nested({QStringLiteral("ul"), QStringLiteral("li"), QStringLiteral("ul")});
    auto builtIn = KXCSSStylesheet::defaultStyleSheet().copy();
    EXPECT_EQ(builtIn->mergedStyleDictionaryForElement(nested.last()).value(type),
              QStringLiteral("circle"));
    // Among the built-in rules themselves specificity still counts: "ul ul" asks for circles here
    // too, but the three-part "ol ul ul" is heavier and gives squares.
    const Chain third({"ol", "li", "ul", "li", "ul"});
    EXPECT_EQ(builtIn->mergedStyleDictionaryForElement(third.last()).value(type),
              QStringLiteral("square"));

    auto book = KXCSSStylesheet::defaultStyleSheet().copy();
    // One tag in the book's sheet must beat the built-in rules with two and three tags. Where a
    // rule comes from is thus compared before its specificity.
    book->mergeStylesheet(KXCSSStylesheet(QStringLiteral("ul { list-style-type: none }")));
    EXPECT_EQ(book->mergedStyleDictionaryForElement(nested.last()).value(type),
              QStringLiteral("none"));
    EXPECT_EQ(book->mergedStyleDictionaryForElement(third.last()).value(type),
              QStringLiteral("none"));
    // A rule parsed into the copy later is the book's too.
    auto parsed = KXCSSStylesheet::defaultStyleSheet().copy();
    // The copy has to know where the built-in rules end, so that text parsed into it afterwards
    // ranks as the book's without any merge.
    parsed->parseStyleBlock(QStringLiteral("ul { list-style-type: none }"));
    EXPECT_EQ(parsed->mergedStyleDictionaryForElement(nested.last()).value(type),
              QStringLiteral("none"));
    // Its own properties are kept where the book sets others.
    auto other = KXCSSStylesheet::defaultStyleSheet().copy();
    // Giving way works per property: the book's rule for the same tag sets only the colour, so the
    // circle from "ul ul" remains.
    other->parseStyleBlock(QStringLiteral("ul { color: red }"));
    EXPECT_EQ(other->mergedStyleDictionaryForElement(nested.last()).value(type),
              QStringLiteral("circle"));
}

// Children of one parent in order, each noted as it starts, as the builder does.
class Siblings {
public:
    // Only a reference to the sheet is kept, so the sheet has to outlive this object. A string
    // literal passed straight to the constructor of a sheet inside the call would not do.
    explicit Siblings(const KXCSSStylesheet& sheet, const QString& parent = QStringLiteral("div"))
        : sheet_(sheet)
        , parent_(Chain::make(parent, nullptr)) {}
    // The declarations of the next child; `under` names a grandchild asked about instead.
    QVariantMap next(const QString& child, const QString& under = {}) {
        // Earlier children are kept until the end instead of being replaced, so their addresses
        // stay valid and distinct while later ones are matched.
        children_.push_back(Chain::make(child, parent_.get()));
        const PlainStyledElement& element = *children_.back();
        // Asked before the child is noted, so that only the siblings in front of it have been
        // noted at this moment. Swapping the two steps would put the child among its own
        // predecessors.
        const QVariantMap declarations = sheet_.mergedStyleDictionaryForElement(element);
        sheet_.noteSiblingPrefixes(element);
        if (under.isEmpty()) {
            return declarations;
        }
        // Made after its parent has been noted and not noted itself. It lives only for this one
        // question, which returns the declarations by value.
        const auto inner = Chain::make(under, &element);
        return sheet_.mergedStyleDictionaryForElement(*inner);
    }

private:
    const KXCSSStylesheet& sheet_;
    std::unique_ptr<PlainStyledElement> parent_;
    std::vector<std::unique_ptr<PlainStyledElement>> children_;
};

TEST(KXCSSStylesheet, SiblingCombinatorsLookAtTheChildrenBefore) {
    const KXCSSStylesheet sheet(QStringLiteral(R"(
        h1 + p { who: first }
        h1 + p + p { who: second }
        h2.title ~ p.x { who: later }
        li.front + li.body { who: body }
        li.front + li > span { who: span }
        hr + hr { who: rule }
    )"));
    Siblings children(sheet);
    // After "h1", the first paragraph fits "h1 + p", the second "h1 + p + p", and the third
    // nothing, as "+" reaches only the direct neighbour. "h2.title ~ p.x" by contrast keeps
    // holding for later siblings and outweighs "h1 + p" even right after another heading. With "hr
    // + hr" each matched rule is at once the left neighbour of the next, so the third one matches
    // as well.
    const struct {
        QString child;
        QString under;
        QString winner;
    } steps[] = {
        {QStringLiteral("p"), {}, {}},
        {QStringLiteral("h1"), {}, {}},
        {QStringLiteral("p"), {}, QStringLiteral("first")},
        {QStringLiteral("p"), {}, QStringLiteral("second")},
        {QStringLiteral("p"), {}, {}},
        {QStringLiteral("p.x"), {}, {}},
        {QStringLiteral("h1"), {}, {}},
        {QStringLiteral("p.x"), {}, QStringLiteral("first")},
        {QStringLiteral("p.x"), {}, QStringLiteral("second")},
        {QStringLiteral("h2.title"), {}, {}},
        {QStringLiteral("p"), {}, {}},
        {QStringLiteral("p.x"), {}, QStringLiteral("later")},
        {QStringLiteral("h1"), {}, {}},
        {QStringLiteral("p.x"), {}, QStringLiteral("later")},
        {QStringLiteral("li.front"), {}, {}},
        {QStringLiteral("li.body"), {}, QStringLiteral("body")},
        {QStringLiteral("li.front"), {}, {}},
        {QStringLiteral("li"), QStringLiteral("span"), QStringLiteral("span")},
        {QStringLiteral("li"), QStringLiteral("span"), {}},
        {QStringLiteral("hr"), {}, {}},
        {QStringLiteral("hr"), {}, QStringLiteral("rule")},
        {QStringLiteral("hr"), {}, QStringLiteral("rule")},
    };
    int index = 0;
    for (const auto& step : steps) {
        EXPECT_EQ(who(children.next(step.child, step.under)), step.winner)
            << index << ": " << step.child.toStdString();
        ++index;
    }
    // Another parent's children start afresh.
    Siblings others(sheet);
    EXPECT_EQ(who(others.next(QStringLiteral("p"))), QString());
    // The tags are those of the part right after a sibling combinator, not of the last part:
    // "li.front + li > span" contributes "li" and no "span".
    EXPECT_EQ(sheet.siblingSubjectTags(),
              (QSet<QString>{QStringLiteral("p"), QStringLiteral("li"), QStringLiteral("hr")}));
}

// A sibling combinator earlier in the selector: the prefix noted is the whole selector left
// of it, ancestors and earlier siblings included.
TEST(KXCSSStylesheet, SiblingPrefixesCarryTheirOwnAncestorsAndSiblings) {
    const KXCSSStylesheet sheet(
        QStringLiteral("section.a h1 + div p { who: deep } h1 ~ h2 + div > p { who: chain }"));
    // In the first rule the heading must stand directly before the div, and both must be below
    // section.a: a paragraph in between or a parent of "body" breaks it. In the second, h1, p, h2,
    // div works because the h1 may be anywhere before the h2, but h2 and div alone lack the h1.
    const struct {
        QString parent;
        QStringList children;
        QString winner;
    } cases[] = {
        {QStringLiteral("section.a"), {"h1", "div"}, QStringLiteral("deep")},
        {QStringLiteral("section.a"), {"h1", "p", "div"}, {}},
        {QStringLiteral("body"), {"h1", "div"}, {}},
        {QStringLiteral("body"), {"h1", "p", "h2", "div"}, QStringLiteral("chain")},
        {QStringLiteral("body"), {"h2", "div"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.children.join(' ').toStdString());
        const auto parent = Chain::make(c.parent, nullptr);
        std::vector<std::unique_ptr<PlainStyledElement>> children;
        for (const QString& child : c.children) {
            children.push_back(Chain::make(child, parent.get()));
            // The result is not needed. The call is there to keep the same order as when a tree is
            // built, where each child is asked about and then noted.
            sheet.mergedStyleDictionaryForElement(*children.back());
            sheet.noteSiblingPrefixes(*children.back());
        }
        // Hangs below the last child, the div of the selectors, so the sibling part has to hold
        // for the parent and not for the paragraph itself.
        const auto p = Chain::make(QStringLiteral("p"), children.back().get());
        EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(*p)), c.winner);
    }
}

TEST(KXCSSStylesheet, GeneratedContentAndOtherPseudoClasses) {
    const KXCSSStylesheet sheet(QStringLiteral(R"(
        blockquote p::before { content: "\201C" }
        .level3 > h1:after { content: "*" }
        div.calloutlist p:first-child { margin-top: 0 }
        :link { color: blue }
        a.ref:hover { color: red }
    )"));
    // The rule has an ancestor part and two colons, the next one a child combinator and a single
    // colon. Both must end as a key with the pseudo name in front, just as for one-part selectors.
    const Chain quote({"blockquote", "p"});
    EXPECT_TRUE(sheet.mergedStyleDictionaryForElement(quote.last())
                    .contains(QStringLiteral("before:content")));
    const Chain heading({"div.level3", "h1"});
    EXPECT_TRUE(sheet.mergedStyleDictionaryForElement(heading.last())
                    .contains(QStringLiteral("after:content")));
    // A pseudo-class decided at the element's start applies; a link without its address is
    // none. The one-part rules of states that never hold are kept under their pseudo-class as
    // before.
    const Chain first({"div.calloutlist", "p"});
    // Nothing was noted below this parent, so the paragraph counts as its first child.
    EXPECT_EQ(
        sheet.mergedStyleDictionaryForElement(first.last()).value(QStringLiteral("margin-top")),
        QStringLiteral("0"));
    const Chain link({"a"});
    EXPECT_TRUE(sheet.mergedStyleDictionaryForElement(link.last()).isEmpty());
    const Chain ref({"a.ref"});
    // The value is found under "hover:color" and not as the plain color, so the state's colour
    // does not show on the element at rest.
    EXPECT_EQ(
        sheet.mergedStyleDictionaryForElement(ref.last()).value(QStringLiteral("hover:color")),
        QStringLiteral("red"));
}

// Children of one parent made and noted one by one, as the builder starts them; the last one
// is asked about, or an element below it named by `under`.
struct PlacedCase {
    QString selector;
    QStringList children;
    bool matches;
    // Left out in most rows, which then ask about the last child itself.
    QString under = {};
};

void expectPlaced(const PlacedCase& c) {
    SCOPED_TRACE(c.selector.toStdString() + " / " + c.children.join(' ').toStdString() + " / " +
                 c.under.toStdString());
    // A row passes only through this one rule, so a selector that cannot be parsed looks the same
    // as one that does not match.
    const KXCSSStylesheet sheet(c.selector + QStringLiteral(" { who: it }"));
    Siblings children(sheet, QStringLiteral("ol"));
    // Overwritten for each child, so what is compared in the end belongs to the last one. A row
    // needs at least one child, or this stays empty.
    QVariantMap declarations;
    for (qsizetype i = 0; i < c.children.size(); ++i) {
        // Only the last child gets the inner element. The earlier ones are asked about and noted
        // as they are, which is what builds up the count of siblings.
        const bool last = i + 1 == c.children.size();
        declarations = children.next(c.children[i], last ? c.under : QString());
    }
    EXPECT_EQ(who(declarations) == u"it", c.matches);
}

TEST(KXCSSStylesheet, PseudoClassesCountTheSiblingsBefore) {
    // Places start at 1, and the last child listed is the one tested. "3n-1" gives 2, 5, 8 and so
    // on, hence true for two and five children and false for three; "-n+3" gives 3, 2, 1 and ends
    // there; "0" fits no place. The of-type forms count only siblings with the element's own tag:
    // in caption, tr, tr the last row is the third child but the second of its type.
    const PlacedCase cases[] = {
        {QStringLiteral("li:first-child"), {"li"}, true},
        {QStringLiteral("li:first-child"), {"li", "li"}, false},
        {QStringLiteral("li:first-child"), {"p", "li"}, false},
        {QStringLiteral(":first-child"), {"p"}, true},
        {QStringLiteral("li:first-of-type"), {"p", "li"}, true},
        {QStringLiteral("li:first-of-type"), {"li", "p", "li"}, false},
        {QStringLiteral("tr:nth-child(even)"), {"tr"}, false},
        {QStringLiteral("tr:nth-child(even)"), {"tr", "tr"}, true},
        {QStringLiteral("tr:nth-child(even)"), {"tr", "tr", "tr"}, false},
        {QStringLiteral("tr:nth-child(EVEN)"), {"tr", "tr", "tr", "tr"}, true},
        {QStringLiteral("tr:nth-child(odd)"), {"tr"}, true},
        {QStringLiteral("tr:nth-child(odd)"), {"tr", "tr"}, false},
        {QStringLiteral("li:nth-child(2n+1)"), {"li", "li", "li"}, true},
        {QStringLiteral("li:nth-child( 2n + 1 )"), {"li", "li"}, false},
        {QStringLiteral("li:nth-child(3n-1)"), {"li", "li"}, true},
        {QStringLiteral("li:nth-child(3n-1)"), {"li", "li", "li", "li", "li"}, true},
        {QStringLiteral("li:nth-child(3n-1)"), {"li", "li", "li"}, false},
        {QStringLiteral("li:nth-child(-n+3)"), {"li", "li", "li"}, true},
        {QStringLiteral("li:nth-child(-n+3)"), {"li", "li", "li", "li"}, false},
        {QStringLiteral("li:nth-child(3)"), {"li", "li", "li"}, true},
        {QStringLiteral("li:nth-child(3)"), {"li", "li"}, false},
        {QStringLiteral("li:nth-child(+3)"), {"p", "p", "li"}, true},
        {QStringLiteral("li:nth-child(n)"), {"li", "li", "li", "li", "li"}, true},
        {QStringLiteral("li:nth-child(0)"), {"li"}, false},
        {QStringLiteral("tr:nth-of-type(2)"), {"caption", "tr", "tr"}, true},
        {QStringLiteral("tr:nth-of-type(2)"), {"caption", "tr"}, false},
        {QStringLiteral("tr:nth-of-type(even)"), {"tr", "caption", "tr"}, true},
        {QStringLiteral("tr:nth-child(2)"), {"caption", "tr"}, true},
        {QStringLiteral(":nth-of-type(2)"), {"p", "li", "li"}, true},
        {QStringLiteral(":nth-of-type(2)"), {"p", "li"}, false},
        {QStringLiteral(".x:first-of-type"), {"p", "li.x"}, true},
        // On an ancestor: its place as it was when it started.
        {QStringLiteral("li:first-child > span"), {"li"}, true, QStringLiteral("span")},
        {QStringLiteral("li:first-child > span"), {"li", "li"}, false, QStringLiteral("span")},
        {QStringLiteral("li:nth-child(even) span"), {"li", "li"}, true, QStringLiteral("span")},
        // Before a sibling combinator: the earlier sibling's place.
        {QStringLiteral("li:nth-child(2) + li"), {"li", "li", "li"}, true},
        {QStringLiteral("li:nth-child(2) + li"), {"li", "li"}, false},
        {QStringLiteral("li:first-child ~ li.x"), {"li", "li", "li.x"}, true},
        {QStringLiteral("li:first-child ~ li.x"), {"li.x"}, false},
        // What follows the element is not known when it starts, so these match nothing.
        {QStringLiteral("li:last-child"), {"li"}, false},
        {QStringLiteral("li:only-child"), {"li"}, false},
        {QStringLiteral("li:last-of-type"), {"li"}, false},
        {QStringLiteral("li:nth-last-child(1)"), {"li"}, false},
        {QStringLiteral("li:empty"), {"li"}, false},
        {QStringLiteral("li:last-child span"), {"li"}, false, QStringLiteral("span")},
        // Not selectors.
        {QStringLiteral("li:nth-child(2n+)"), {"li"}, false},
        {QStringLiteral("li:nth-child()"), {"li"}, false},
        {QStringLiteral("li:nth-child(odd of .x)"), {"li.x"}, false},
        {QStringLiteral("li:nth-child(1"), {"li"}, false},
    };
    for (const auto& c : cases) {
        expectPlaced(c);
    }
}

TEST(KXCSSStylesheet, NegationMatchesWhatNoneOfItsCompoundsMatch) {
    // One fitting compound in the list is enough to exclude the element, and a compound fits only
    // as a whole: "li.a" is not excluded by "li.a.b". Two kinds of inner pseudo-class must be kept
    // apart. A state that never holds, like hover, excludes nothing, so the rule applies; one that
    // cannot be decided when the element starts, like last-child, drops the whole rule, as
    // negating an unknown would make it apply wrongly.
    const PlacedCase cases[] = {
        {QStringLiteral("li:not(.a)"), {"li"}, true},
        {QStringLiteral("li:not(.a)"), {"li.a"}, false},
        {QStringLiteral("li:not(.a, .b)"), {"li.b"}, false},
        {QStringLiteral("li:not(.a,.b)"), {"li.c"}, true},
        {QStringLiteral(":not(p)"), {"li"}, true},
        {QStringLiteral(":not(p)"), {"p"}, false},
        {QStringLiteral("li:not(:first-child)"), {"li"}, false},
        {QStringLiteral("li:not(:first-child)"), {"li", "li"}, true},
        {QStringLiteral("li:not([id])"), {"li#x"}, false},
        {QStringLiteral("li:not(li.a.b)"), {"li.a"}, true},
        {QStringLiteral("li:not(:not(.a))"), {"li.a"}, true},
        // A page is never hovered, so nothing is excluded.
        {QStringLiteral("li:not(:hover)"), {"li"}, true},
        {QStringLiteral("li:not(.a:hover)"), {"li.a"}, true},
        // Undecided inside: the rule matches nothing.
        {QStringLiteral("li:not(:last-child)"), {"li"}, false},
        {QStringLiteral("li:not(::before)"), {"li"}, false},
        {QStringLiteral("li:not(ol li)"), {"li"}, false},
        {QStringLiteral("li:not()"), {"li"}, false},
        // On an earlier part too.
        {QStringLiteral("li:not(.a) > span"), {"li"}, true, QStringLiteral("span")},
        {QStringLiteral("li:not(.a) > span"), {"li.a"}, false, QStringLiteral("span")},
    };
    for (const auto& c : cases) {
        expectPlaced(c);
    }
}

TEST(KXCSSStylesheet, RootLinkAndLanguagePseudoClasses) {
    // A link needs an href and has to be an "a" or "area"; an empty href still counts, and the
    // "link" element does not. The language is that of the nearest element that states one, as
    // lang or xml:lang: a paragraph in a Japanese div is not English even if the root is. As with
    // the attribute test, "en" fits "en-GB" and "EN" but not "eng".
    const struct {
        QString selector;
        QStringList chain;
        bool matches;
    } cases[] = {
        {QStringLiteral(":root"), {"html"}, true},
        {QStringLiteral("html:root body"), {"html", "body"}, true},
        {QStringLiteral(":root"), {"html", "body"}, false},
        // The builder's elements hang from a nameless one that stands for the document.
        {QStringLiteral(":root"), {"", "html"}, true},
        {QStringLiteral(":root"), {"", "html", "body"}, false},
        {QStringLiteral(":link"), {"p", "a[href=#n1]"}, true},
        {QStringLiteral("a:link"), {"a[href=]"}, true},
        {QStringLiteral(":link"), {"p", "a[name=n1]"}, false},
        {QStringLiteral(":any-link"), {"area[href=x.xhtml]"}, true},
        {QStringLiteral(":link"), {"link[href=s.css]"}, false},
        // Visited links, hovered and focused elements: never, on a page.
        {QStringLiteral("a:visited span"), {"a[href=x]", "span"}, false},
        {QStringLiteral(":focus > span"), {"a[href=x]", "span"}, false},
        {QStringLiteral(":lang(en)"), {"html[lang=en-GB]", "body", "p"}, true},
        {QStringLiteral(":lang(en)"), {"html[lang=EN]", "p"}, true},
        {QStringLiteral(":lang(EN-gb)"), {"html[lang=en-GB]", "p"}, true},
        {QStringLiteral(":lang(en)"), {"html[lang=eng]", "p"}, false},
        {QStringLiteral(":lang(en)"), {"html[lang=en]", "div[lang=ja]", "p"}, false},
        {QStringLiteral(":lang(ja)"), {"html[xml:lang=ja]", "div", "p"}, true},
        {QStringLiteral(":lang(ja)"), {"html[lang=en]", "div[xml:lang=ja]", "p"}, true},
        {QStringLiteral(":lang('fr', ja)"), {"html[lang=ja-JP]", "p"}, true},
        {QStringLiteral(":lang(en)"), {"html", "p"}, false},
        {QStringLiteral(":lang(en)"), {"html[lang=]", "p"}, false},
        {QStringLiteral("html:lang(ja) p"), {"html[lang=ja]", "body", "p"}, true},
        {QStringLiteral(":lang()"), {"html[lang=en]"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lastMatches(c.selector, c.chain), c.matches)
            << c.selector.toStdString() << " / " << c.chain.join(' ').toStdString();
    }
}

// Pseudo-classes weigh as classes; :not as the most specific of its compounds.
TEST(KXCSSStylesheet, PseudoClassesCountInSpecificity) {
    // "li:not(#a)" weighs an id and a tag and so beats two classes. "li:not(span, .a.b)" weighs
    // two classes and a tag, the same as "li.x.y", which is why that pair appears in both orders,
    // with the later rule winning each time. Even ":not(:hover)", which excludes nothing, weighs a
    // class: it ties with "li.x" and loses only by standing first.
    const struct {
        QString css;
        QStringList children;
        QString winner;
    } cases[] = {
        {QStringLiteral("li:first-child { who: pseudo } li.x { who: class }"), {"li.x"}, "class"},
        {QStringLiteral("li.x { who: class } li:first-child { who: pseudo }"), {"li.x"}, "pseudo"},
        {QStringLiteral(":first-child { who: pseudo } li { who: tag }"), {"li"}, "pseudo"},
        {QStringLiteral("li:nth-child(odd):first-child { who: two } li.x { who: one }"),
         {"li.x"},
         "two"},
        {QStringLiteral("li:not(#a) { who: not } li.x.y { who: classes }"), {"li.x.y"}, "not"},
        {QStringLiteral("li:not(.a) { who: not } li { who: tag }"), {"li"}, "not"},
        {QStringLiteral("li:not(span, .a.b) { who: not } li.x.y { who: classes }"),
         {"li.x.y"},
         "classes"},
        {QStringLiteral("li.x.y { who: classes } li:not(span, .a.b) { who: not }"),
         {"li.x.y"},
         "not"},
        {QStringLiteral("li:not(:hover) { who: not } li.x { who: class }"), {"li.x"}, "class"},
        {QStringLiteral(":link { who: link } a { who: tag }"), {"a[href=x]"}, "link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.css.toStdString());
        const KXCSSStylesheet sheet(c.css);
        Siblings children(sheet, QStringLiteral("ol"));
        QVariantMap declarations;
        for (const QString& child : c.children) {
            declarations = children.next(child);
        }
        EXPECT_EQ(who(declarations), c.winner);
    }
}

// Rows alike in tag and attributes share their declarations, but not across the places a
// rule tells apart; other siblings alike still do.
TEST(KXCSSStylesheet, SiblingsAlikeDifferByTheirPlaceWhereARuleCounts) {
    const KXCSSStylesheet sheet(
        QStringLiteral("tr:nth-child(even) { who: even } tr { shade: none } p { who: p } "
                       "td:first-of-type { first: yes }"));
    Siblings rows(sheet, QStringLiteral("tbody"));
    // The rows have the same tag and no attributes. Reusing the first row's declarations for the
    // second would lose "even", while the shade, which depends on no place, must be there for all
    // six.
    for (int row = 1; row <= 6; ++row) {
        const QVariantMap declarations = rows.next(QStringLiteral("tr"));
        EXPECT_EQ(who(declarations), row % 2 == 0 ? QStringLiteral("even") : QString()) << row;
        EXPECT_EQ(declarations.value(QStringLiteral("shade")), QStringLiteral("none"));
    }
    Siblings cells(sheet, QStringLiteral("tr"));
    // Each cell is followed by a paragraph, so the cells are children 1, 3 and 5. Only the first
    // is the first of its type, and the paragraphs in between are alike for the sheet.
    for (int cell = 1; cell <= 3; ++cell) {
        EXPECT_EQ(cells.next(QStringLiteral("td")).contains(QStringLiteral("first")), cell == 1)
            << cell;
        EXPECT_EQ(who(cells.next(QStringLiteral("p"))), QStringLiteral("p"));
    }
    // The counting sits inside a negation and has to be noticed there too. Items 3 and 6 lose
    // "kept", and item 3 still has "odd": seven items run through all combinations of the two
    // periods.
    const KXCSSStylesheet negated(
        QStringLiteral("li:not(:nth-child(3n)) { who: kept } li:nth-of-type(odd) { odd: yes }"));
    Siblings items(negated, QStringLiteral("ul"));
    for (int item = 1; item <= 7; ++item) {
        const QVariantMap declarations = items.next(QStringLiteral("li"));
        EXPECT_EQ(who(declarations), item % 3 == 0 ? QString() : QStringLiteral("kept")) << item;
        EXPECT_EQ(declarations.contains(QStringLiteral("odd")), item % 2 == 1) << item;
    }
    // A tag is listed as soon as a rule counts its place, even without a sibling combinator. "p"
    // is absent, since its only rule looks at no sibling.
    EXPECT_EQ(sheet.siblingSubjectTags(),
              (QSet<QString>{QStringLiteral("tr"), QStringLiteral("td")}));
    const KXCSSStylesheet any(QStringLiteral(".x:first-child ~ p { who: x } li p { who: y }"));
    // The empty name comes from ".x:first-child", which counts places without naming a tag; "p"
    // comes from the part after the combinator. The plain "li p" adds nothing.
    EXPECT_EQ(any.siblingSubjectTags(), (QSet<QString>{QString(), QStringLiteral("p")}));
}

TEST(KXCSSStylesheet, GeneratedContentFollowsPseudoClassesBeforeIt) {
    // The part before the pseudo-element decides whether the content applies, so each item has to
    // get only its own: the first one "before", the second one "after".
    const KXCSSStylesheet sheet(QStringLiteral(
        "li:first-child::before { content: \"first\" } li:nth-child(2):after { content: 'second' }"
        "li:first-child::first-letter { color: red }"));
    Siblings items(sheet, QStringLiteral("ol"));
    const QVariantMap first = items.next(QStringLiteral("li"));
    EXPECT_EQ(first.value(QStringLiteral("before:content")), QStringLiteral("first"));
    EXPECT_FALSE(first.contains(QStringLiteral("after:content")));
    // A first letter is not styled apart: its colour is not the item's.
    EXPECT_FALSE(first.contains(QStringLiteral("color")));
    const QVariantMap second = items.next(QStringLiteral("li"));
    EXPECT_EQ(second.value(QStringLiteral("after:content")), QStringLiteral("second"));
    EXPECT_FALSE(second.contains(QStringLiteral("before:content")));
}

// Declarations marked "!important" come after the normal ones: the book's, then the style
// attribute's; within each, by specificity and then source order.
TEST(KXCSSStylesheet, ImportantDeclarationsComeLastInTheCascade) {
    // From weakest to strongest the order is: the sheet's normal declarations, the style
    // attribute's, the sheet's marked ones, the style attribute's marked ones. Within one block a
    // marked declaration also survives a later normal one. The marker may be written in capitals,
    // with a blank after the exclamation mark or without one before it, and never becomes part of
    // the value. Without the exclamation mark, "tag important" is an ordinary value and loses to
    // the class.
    const struct {
        QString css;
        QString style;
        QString winner;
    } cases[] = {
        {QStringLiteral("p { who: tag !important } p.x { who: class }"), {}, "tag"},
        {QStringLiteral("p.x { who: class } p { who: tag !important }"), {}, "tag"},
        {QStringLiteral("p.x { who: class !important } p { who: tag !important }"), {}, "class"},
        {QStringLiteral("p { who: first !important } p { who: second !important }"), {}, "second"},
        {QStringLiteral("p { who: book !important }"), QStringLiteral("who: inline"), "book"},
        {QStringLiteral("p { who: book !important }"), QStringLiteral("who: inline !important"),
         "inline"},
        {QStringLiteral("#i { who: id }"), QStringLiteral("who: inline"), "inline"},
        {QStringLiteral("p { who: marked !important; who: later }"), {}, "marked"},
        {QStringLiteral("p { who: earlier; who: marked !important }"), {}, "marked"},
        {QStringLiteral("p { who: spaced ! IMPORTANT } p.x { who: class }"), {}, "spaced"},
        {QStringLiteral("p { who: a!important } p.x { who: class }"), {}, "a"},
        // Not the marker: an ordinary value.
        {QStringLiteral("p { who: unimportant } p.x { who: class }"), {}, "class"},
        {QStringLiteral("p.x { who: class } p { who: tag important }"), {}, "class"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.css.toStdString() + " / " + c.style.toStdString());
        const KXCSSStylesheet sheet(c.css);
        // The same element serves all rows, so tag, class and id rules can each reach it. The
        // style attribute is set only for rows that give one.
        QHash<QString, QString> attributes{{kClass, QStringLiteral("x")}, {kId, "i"}};
        if (!c.style.isNull()) {
            attributes.insert(kStyle, c.style);
        }
        const TestElement p(QStringLiteral("p"), attributes);
        EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(p)), c.winner);
        // Copies and merged sheets keep the order.
        EXPECT_EQ(who(sheet.copy()->mergedStyleDictionaryForElement(p)), c.winner);
        // The marks have to travel with the rules into another sheet, and the merged rules have to
        // keep their order among themselves.
        auto merged = KXCSSStylesheet::defaultStyleSheet().copy();
        merged->mergeStylesheet(sheet);
        EXPECT_EQ(who(merged->mergedStyleDictionaryForElement(p)), c.winner);
    }
}

TEST(KXCSSStylesheet, ImportantShorthandsGeneratedContentAndBuiltInRules) {
    auto sheet = KXCSSStylesheet::defaultStyleSheet().copy();
    // The mark on a shorthand must pass to each property it expands to, so "square" holds against
    // the heavier "ul.x". Content of pseudo-elements follows the same order: the marked
    // "p::before" beats "p.x::before".
    sheet->parseStyleBlock(QStringLiteral(
        "ul { list-style: square inside !important } ul.x { list-style-type: circle } "
        "p::before { content: \"a\" !important } p.x::before { content: \"b\" } "
        "h1 { font-size: 3em !important }"));
    const TestElement list(QStringLiteral("ul"), {{kClass, QStringLiteral("x")}});
    const QVariantMap listStyle = sheet->mergedStyleDictionaryForElement(list);
    EXPECT_EQ(listStyle.value(QStringLiteral("list-style-type")), QStringLiteral("square"));
    EXPECT_EQ(listStyle.value(QStringLiteral("list-style-position")), QStringLiteral("inside"));
    const TestElement p(QStringLiteral("p"), {{kClass, QStringLiteral("x")}});
    EXPECT_EQ(sheet->mergedStyleDictionaryForElement(p).value(QStringLiteral("before:content")),
              QStringLiteral("a"));
    // The built-in normal declaration gives way; those the book does not mark stay.
    const TestElement heading(QStringLiteral("h1"), {{kStyle, QStringLiteral("font-size: 1em")}});
    const QVariantMap headingStyle = sheet->mergedStyleDictionaryForElement(heading);
    // A marked declaration of the sheet beats even the style attribute, which asks for 1em here.
    EXPECT_EQ(headingStyle.value(QStringLiteral("font-size")), QStringLiteral("3em"));
    EXPECT_EQ(headingStyle.value(QStringLiteral("font-weight")), QStringLiteral("bold"));
    // The texts kept by selector hold the values without the marker.
    EXPECT_EQ(sheet->styles()[QStringLiteral("h1")].value(QStringLiteral("font-size")),
              QStringLiteral("3em"));
    // An important shorthand in the style attribute.
    const TestElement styled(QStringLiteral("ul"),
                             {{kStyle, QStringLiteral("list-style: decimal !important")}});
    EXPECT_EQ(
        sheet->mergedStyleDictionaryForElement(styled).value(QStringLiteral("list-style-type")),
        QStringLiteral("decimal"));
}

// A long selector over a deep tree takes time in proportion to the depth, not to the number
// of ways its parts could be placed along it.
TEST(KXCSSStylesheet, LongSelectorsOverDeepTreesMatchInLinearTime) {
    // Gives "article" followed by forty times "div". Every one of these parts can stand at any of
    // the thousands of divs above the paragraph, which is what makes trying all placements
    // hopeless.
    QString selector = QStringLiteral("article");
    for (int i = 0; i < 40; ++i) {
        selector += QStringLiteral(" div");
    }
    const KXCSSStylesheet sheet(selector + QStringLiteral(" p { who: deep } ") + selector +
                                QStringLiteral(" > div p { who: child }"));
    std::vector<std::unique_ptr<PlainStyledElement>> chain;
    const PlainStyledElement* parent = nullptr;
    // No article stands above these divs, the worst case: each placement of the forty parts would
    // fail only at the very last step. There is no clock here; a search through all placements
    // would simply not come to an end.
    for (int i = 0; i < 3000; ++i) {
        chain.push_back(Chain::make(QStringLiteral("div"), parent));
        parent = chain.back().get();
    }
    const PlainStyledElement p(QStringLiteral("p"), {}, parent);
    EXPECT_TRUE(sheet.mergedStyleDictionaryForElement(p).isEmpty());
    // With the first part at the top both match.
    const PlainStyledElement top(QStringLiteral("article"));
    std::vector<std::unique_ptr<PlainStyledElement>> under;
    parent = &top;
    for (int i = 0; i < 3000; ++i) {
        under.push_back(Chain::make(QStringLiteral("div"), parent));
        parent = under.back().get();
    }
    const PlainStyledElement deepP(QStringLiteral("p"), {}, parent);
    // Both rules match and the heavier one wins: the first selector has 42 tags, the second one
    // more because of its additional "div".
    EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(deepP)), QStringLiteral("child"));
}

// An element that counts the times a sheet reads its tag: the steps of matching.
class CountedElement : public PlainStyledElement {
public:
    // The counter is shared by all elements of a chain and held by reference, so it must outlive
    // them.
    CountedElement(const QString& tag, const PlainStyledElement* parent, qint64& reads)
        : PlainStyledElement(tag, {}, parent)
        , reads_(reads) {}
    QString tagName() const override {
        // Allowed in a const method because the reference member itself does not change, only the
        // number it refers to.
        ++reads_;
        return PlainStyledElement::tagName();
    }

private:
    qint64& reads_;
};

// Every element of a deep chain asked about as it starts, as the builder does: descendant
// parts that match nowhere above, or only at the top, are not looked for again all the way up
// from each element, so the steps grow with the depth, not with its square.
TEST(KXCSSStylesheet, DescendantPartsAreLookedForOncePerAncestor) {
    // In a chain of divs only the third rule can ever match, and only with an article on top. The
    // others need a nav, an aside or a section that never comes, in descendant, child and sibling
    // positions, so each would send a simple search up to the root again and again.
    const KXCSSStylesheet sheet(QStringLiteral(
        "nav div { who: never } aside > div span { who: never } article div div { who: top } "
        "nav ~ div p { who: never } div:first-child section div { who: never }"));
    // Two depths with the same allowance per element show the growth. Walking up to the root once
    // from each element would read about 500,000 tags at depth 1000 and about 8 million at 4000,
    // against limits of 40,000 and 160,000.
    for (const int depth : {1000, 4000}) {
        SCOPED_TRACE(depth);
        for (const bool articleOnTop : {false, true}) {
            // Declared before the chain, so that it is still there when the elements that refer to
            // it are destroyed.
            qint64 reads = 0;
            std::vector<std::unique_ptr<CountedElement>> chain;
            const PlainStyledElement* parent = nullptr;
            for (int i = 0; i < depth; ++i) {
                const QString tag =
                    i == 0 && articleOnTop ? QStringLiteral("article") : QStringLiteral("div");
                chain.push_back(std::make_unique<CountedElement>(tag, parent, reads));
                const QVariantMap declarations =
                    sheet.mergedStyleDictionaryForElement(*chain.back());
                sheet.noteSiblingPrefixes(*chain.back());
                // "article div div" needs the article at 0 and a div at 1 above the element, so
                // index 2 is the first to match and all deeper ones follow.
                EXPECT_EQ(who(declarations),
                          articleOnTop && i >= 2 ? QStringLiteral("top") : QString())
                    << i;
                parent = chain.back().get();
            }
            EXPECT_LT(reads, 40 * depth) << "article on top: " << articleOnTop;
        }
    }
}

// Rules naming ancestors are passed over when the ancestors cannot hold what they name (their
// tags, ids and classes are summed up per parent): every ancestor that holds the names, among
// others, with any blanks between its classes, at any distance, still lets the rule apply.
TEST(KXCSSStylesheet, RulesNamingAncestorsApplyWhateverElseTheAncestorsHold) {
    const struct {
        QString selector;
        QString ancestorClasses;
        bool matches;
    } cases[] = {
        {QStringLiteral("div.b p"), QStringLiteral("a\tb\nc"), true},
        {QStringLiteral("div.b p"), QStringLiteral("  b  "), true},
        {QStringLiteral("div.b p"), QStringLiteral("ab bc"), false},
        {QStringLiteral("div.a.c > section p"), QStringLiteral("c\fa"), true},
        {QStringLiteral("div.a.c > section p"), QStringLiteral("a"), false},
        {QStringLiteral("body div.x section p"), QStringLiteral("x"), true},
        {QStringLiteral("html div.x section p"), QStringLiteral("x"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector.toStdString() + " / " + c.ancestorClasses.toStdString());
        const KXCSSStylesheet sheet(c.selector + QStringLiteral(" { who: it }"));
        // The tree is always body, div, section, p, so the div with the classes is never the
        // direct parent of the paragraph that is asked about.
        const PlainStyledElement body(QStringLiteral("body"));
        const PlainStyledElement div(QStringLiteral("div"), {{kClass, c.ancestorClasses}}, &body);
        const PlainStyledElement section(QStringLiteral("section"), {}, &div);
        const PlainStyledElement p(QStringLiteral("p"), {}, &section);
        EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(p)) == u"it", c.matches);
    }

    // A large table under many rules, most naming containers the table is not in: each cell
    // gets the rules of its own container, column and row, as in a sheet of one rule.
    QString css;
    // Makes 60 rules, each setting a property named after itself: section 7 and column 3 give
    // "div.sec7 table.data td.c3 { s7c3: x }". A rule applied by mistake thus leaves its own name
    // in the result.
    for (int section = 0; section < 12; ++section) {
        for (int column = 0; column < 5; ++column) {
            css += QStringLiteral("div.sec%1 table.data td.c%2 { s%1c%2: x }\n")
                       .arg(section)
                       .arg(column);
        }
    }
    // These two rules reach the cells by other ways, an id with a child combinator and a counted
    // place, and must not be passed over along with the many that name other sections.
    css += QStringLiteral("#t7 tr.r1 > td { row: one } table td:first-child { first: yes }");
    const KXCSSStylesheet sheet(css);
    const PlainStyledElement div(QStringLiteral("div"),
                                 {{kClass, QStringLiteral("tablewrap sec7")}});
    const PlainStyledElement table(QStringLiteral("table"),
                                   {{kClass, QStringLiteral("data")}, {kId, QStringLiteral("t7")}},
                                   &div);
    const PlainStyledElement tbody(QStringLiteral("tbody"), {}, &table);
    for (int row = 0; row < 4; ++row) {
        // Rows are locals of the loop, so a later one may stand at the address of an earlier one.
        // The "first" expected in column 0 of each row holds only if the cells of the row before
        // are not counted on.
        const PlainStyledElement tr(QStringLiteral("tr"),
                                    {{kClass, QStringLiteral("r%1").arg(row)}}, &tbody);
        // Asked about and noted before any of its cells, in the order of a tree being built; the
        // declarations of the row itself are not needed.
        sheet.mergedStyleDictionaryForElement(tr);
        sheet.noteSiblingPrefixes(tr);
        for (int column = 0; column < 5; ++column) {
            const PlainStyledElement td(QStringLiteral("td"),
                                        {{kClass, QStringLiteral("c%1").arg(column)}}, &tr);
            const QVariantMap styles = sheet.mergedStyleDictionaryForElement(td);
            sheet.noteSiblingPrefixes(td);
            // Only the rule for section 7 and this column may apply, plus the row and first-cell
            // rules where they fit. The cell in row 1, column 0 has three properties, "s7c0",
            // "row" and "first"; the one in row 2, column 3 just "s7c3".
            QVariantMap expected{{QStringLiteral("s7c%1").arg(column), QStringLiteral("x")}};
            if (row == 1) {
                expected.insert(QStringLiteral("row"), QStringLiteral("one"));
            }
            if (column == 0) {
                expected.insert(QStringLiteral("first"), QStringLiteral("yes"));
            }
            // Comparing the whole map also catches properties from the other eleven sections,
            // which a look at single keys would not.
            EXPECT_EQ(styles, expected) << row << " " << column;
        }
    }
}

} // namespace

} // namespace kxcssstylesheettest
