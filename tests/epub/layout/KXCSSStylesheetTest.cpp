#include "epub/layout/KXCSSStylesheet.h"
#include "tests/epub/layout/PlainStyledElement.h"

#include <QtCore/QHash>

#include <gtest/gtest.h>

#include <memory>

namespace {

using TestElement = PlainStyledElement;

const QString kClass = QStringLiteral("class");
const QString kId = QStringLiteral("id");
const QString kStyle = QStringLiteral("style");
const QString kWho = QStringLiteral("who");

QString who(const QVariantMap& styles) {
    return styles.value(kWho).toString();
}

TEST(KXCSSStylesheet, EmptyTextAndCommentsAddNoRule) {
    for (const QString& css :
         {QString(), QStringLiteral("/* p { color: red } */"),
          QStringLiteral("<!-- p { color: red } -->"), QStringLiteral("   ")}) {
        KXCSSStylesheet sheet(css);
        EXPECT_TRUE(sheet.styles().isEmpty());
        EXPECT_TRUE(sheet.conditionStyles().isEmpty());
    }
}

TEST(KXCSSStylesheet, SelectorListsStoreOneEntryEach) {
    KXCSSStylesheet sheet(QStringLiteral("p, p.note { color: red }"));
    ASSERT_EQ(sheet.styles().size(), 2);
    EXPECT_EQ(sheet.styles()[QStringLiteral("p")].value(QStringLiteral("color")),
              QStringLiteral("red"));
    EXPECT_EQ(sheet.styles()[QStringLiteral("p.note")].value(QStringLiteral("color")),
              QStringLiteral("red"));
}

TEST(KXCSSStylesheet, LaterRulesMergePropertyByProperty) {
    KXCSSStylesheet sheet(QStringLiteral(
        "p { color: red; margin: 0 } p { color: blue } div p { a: 1; b: 2 } div  p { b: 3 }"));
    const QVariantMap p = sheet.styles()[QStringLiteral("p")];
    EXPECT_EQ(p.value(QStringLiteral("color")), QStringLiteral("blue"));
    EXPECT_EQ(p.value(QStringLiteral("margin")), QStringLiteral("0"));
    const QVariantMap divP = sheet.conditionStyles()[QStringLiteral("div p")];
    EXPECT_EQ(divP.value(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(divP.value(QStringLiteral("b")), QStringLiteral("3"));
    EXPECT_TRUE(sheet.lastConditionSelectors().contains(QStringLiteral("p")));
}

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
    quoted.addStyleRule(QStringLiteral("content: \"\" \"<\""), QStringLiteral("q:before"));
    EXPECT_EQ(quoted.styles()[QStringLiteral("q")].value(QStringLiteral("before:content")),
              QStringLiteral("&lt;"));
}

TEST(KXCSSStylesheet, OddSelectorsAreStoredAsWrittenAndChildRulesAsConditions) {
    KXCSSStylesheet sheet(
        QStringLiteral("div>p { color: red } @charset \"utf-8\"; h1 { color: blue } "
                       "@media screen { p { color: green } } ol ul li { color: gray }"));
    EXPECT_TRUE(sheet.conditionStyles().contains(QStringLiteral("div > p")));
    EXPECT_TRUE(sheet.styles().contains(QStringLiteral("ol ul li")));
    EXPECT_FALSE(sheet.styles().contains(QStringLiteral("h1")));
    EXPECT_FALSE(sheet.styles().contains(QStringLiteral("p")));
    EXPECT_TRUE(sheet.conditionStyles().contains(QStringLiteral("@media screen")));
    TestElement div(QStringLiteral("div"));
    TestElement p(QStringLiteral("p"), {}, &div);
    EXPECT_EQ(sheet.mergedStyleDictionaryForElement(p).value(QStringLiteral("color")),
              QStringLiteral("red"));
    TestElement section(QStringLiteral("section"));
    TestElement other(QStringLiteral("p"), {}, &section);
    EXPECT_TRUE(sheet.mergedStyleDictionaryForElement(other).isEmpty());
}

TEST(KXCSSStylesheet, AStraySlashSwallowsTextUpToTheNextOne) {
    KXCSSStylesheet sheet(QStringLiteral("p { font: 12px/1.5 serif } q { color: red }"));
    EXPECT_TRUE(sheet.styles().isEmpty());
    KXCSSStylesheet two(QStringLiteral("p { font: 12px/1.5/2 serif } q { color: red }"));
    EXPECT_EQ(two.styles()[QStringLiteral("p")].value(QStringLiteral("font")),
              QStringLiteral("12px2 serif"));
    EXPECT_EQ(two.styles()[QStringLiteral("q")].value(QStringLiteral("color")),
              QStringLiteral("red"));
    KXCSSStylesheet url(QStringLiteral("p { background: url(a/b.png) }"));
    EXPECT_EQ(url.styles()[QStringLiteral("p")].value(QStringLiteral("background")),
              QStringLiteral("url(a/b.png)"));
}

TEST(KXCSSStylesheet, FontFaceBlocksAreCollected) {
    KXCSSStylesheet sheet(QStringLiteral(
        "@font-face { font-family: A; src: url(a.ttf) } @FONT-FACE { font-family: B }"));
    ASSERT_TRUE(sheet.localFontInfos());
    ASSERT_EQ(sheet.localFontInfos()->size(), 2);
    EXPECT_EQ(sheet.localFontInfos()->at(0).toMap().value(QStringLiteral("src")),
              QStringLiteral("url(a.ttf)"));
    EXPECT_TRUE(sheet.styles().isEmpty());
    EXPECT_FALSE(sheet.copy()->localFontInfos());
}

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
        QVariantMap declarations{{QStringLiteral("list-style"), c.value}};
        KXCSSStylesheet::uncompressShorthands(declarations);
        EXPECT_EQ(declarations, c.expanded);
    }
}

// Compounds with one attribute test: presence, exact value, a word of the value, a language
// prefix, start, end and part; the namespace prefix written either way; after class rules,
// before the id rule.
TEST(KXCSSStylesheet, AttributeSelectorsMatchTheirAttribute) {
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
    EXPECT_EQ(sheet.attributeStyles().size(), 8);
    const QString epubType = QStringLiteral("epub:type");
    const QString display = QStringLiteral("display");
    const struct {
        const char* label;
        QString tag;
        QHash<QString, QString> attributes;
        QString who;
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
        EXPECT_EQ(merged.value(display).toString() == u"none", c.hidden);
    }
    // A copy keeps them.
    TestElement nav(QStringLiteral("nav"), {{epubType, QStringLiteral("page-list")}});
    EXPECT_EQ(sheet.copy()->mergedStyleDictionaryForElement(nav).value(display),
              QStringLiteral("none"));
}

TEST(KXCSSStylesheet, MergeOrderForAnElement) {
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
    TestElement p(QStringLiteral("p"),
                  {{kClass, QStringLiteral("a b")},
                   {kId, QStringLiteral("id")},
                   {kStyle, QStringLiteral("who: inline; list-style: square")}},
                  &div);
    const QVariantMap merged = sheet.mergedStyleDictionaryForElement(p);
    EXPECT_EQ(who(merged), QStringLiteral("inline"));
    EXPECT_EQ(merged.value(QStringLiteral("list-style-type")), QStringLiteral("square"));
    // Only the first condition rule found applies.
    EXPECT_TRUE(merged.contains(QStringLiteral("divnotep")));
    EXPECT_FALSE(merged.contains(QStringLiteral("notep")));
    EXPECT_FALSE(merged.contains(QStringLiteral("divp")));
    for (const char* key : {"p", "a", "pa", "b", "pb"}) {
        EXPECT_TRUE(merged.contains(QString::fromLatin1(key))) << key;
    }

    // Each step wins over the ones before it.
    const struct {
        QHash<QString, QString> attributes;
        QString winner;
    } steps[] = {
        {{}, QStringLiteral("div.note p")},
        {{{kClass, QStringLiteral("a")}}, QStringLiteral("p.a")},
        {{{kClass, QStringLiteral("b a")}}, QStringLiteral("p.a")},
        {{{kClass, QStringLiteral("a b")}}, QStringLiteral("p.b")},
        {{{kClass, QStringLiteral("a b")}, {kId, QStringLiteral("id")}}, QStringLiteral("id")},
    };
    for (const auto& step : steps) {
        TestElement element(QStringLiteral("p"), step.attributes, &div);
        EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(element)), step.winner);
    }
}

// Descendant rules look at the parent first, then further up: the nearest ancestor with a
// rule for the element gives it.
TEST(KXCSSStylesheet, ConditionRulesTakeTheNearestAncestorsRule) {
    KXCSSStylesheet sheet(QStringLiteral(
        "div p { who: div p } .note p { who: .note p } div.note p { who: div.note p }"));
    TestElement plainDiv(QStringLiteral("div"));
    TestElement noteDiv(QStringLiteral("div"), {{kClass, QStringLiteral("note")}});
    TestElement noteSection(QStringLiteral("section"), {{kClass, QStringLiteral("note")}});
    TestElement otherDiv(QStringLiteral("div"), {{kClass, QStringLiteral("other")}});
    TestElement span(QStringLiteral("span"), {}, &plainDiv);
    TestElement spanInNote(QStringLiteral("span"), {}, &noteDiv);
    TestElement bare(QStringLiteral("span"));
    const struct {
        const TestElement* parent;
        QString winner;
    } cases[] = {
        {&plainDiv, QStringLiteral("div p")},
        {&noteDiv, QStringLiteral("div.note p")},
        {&noteSection, QStringLiteral(".note p")},
        {&otherDiv, QStringLiteral("div p")},
        {&span, QStringLiteral("div p")},
        {&spanInNote, QStringLiteral("div.note p")},
        {&bare, QString()},
        {nullptr, QString()},
    };
    for (const auto& c : cases) {
        TestElement p(QStringLiteral("p"), {}, c.parent);
        EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(p)), c.winner);
    }
    TestElement p(QStringLiteral("p"), {}, &noteDiv);
    EXPECT_FALSE(sheet.tryToFindConditionStyleDictionaryWithElement(p, QStringLiteral("li")));
}

TEST(KXCSSStylesheet, ConditionRulesNameTheParentById) {
    KXCSSStylesheet sheet(
        QStringLiteral("ol li { who: ol li } .toc li { who: .toc li } "
                       "#toc li { who: #toc li } ol#toc > li { who: ol#toc > li } "
                       "ol#toc li { who: ol#toc li }"));
    const struct {
        QString tag;
        QString id;
        QString winner;
    } cases[] = {
        {QStringLiteral("ol"), QStringLiteral("toc"), QStringLiteral("ol#toc > li")},
        {QStringLiteral("ul"), QStringLiteral("toc"), QStringLiteral("#toc li")},
        {QStringLiteral("ol"), QStringLiteral("other"), QStringLiteral(".toc li")},
        {QStringLiteral("ol"), QString(), QStringLiteral(".toc li")},
    };
    for (const auto& c : cases) {
        QHash<QString, QString> attributes{{kClass, QStringLiteral("toc")}};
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
    KXCSSStylesheet sheet(QStringLiteral("div .x { who: div .x } div p.x { who: div p.x }"));
    TestElement div(QStringLiteral("div"));
    TestElement p(QStringLiteral("p"), {{kClass, QStringLiteral("x")}}, &div);
    TestElement span(QStringLiteral("span"), {{kClass, QStringLiteral("x")}}, &div);
    EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(p)), QStringLiteral("div p.x"));
    EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(span)), QStringLiteral("div .x"));
}

TEST(KXCSSStylesheet, NothingAppliesGivesAnEmptyDictionary) {
    KXCSSStylesheet sheet(QStringLiteral("p { color: red }"));
    TestElement span(QStringLiteral("span"), {{kStyle, QStringLiteral("  ")}});
    EXPECT_TRUE(sheet.mergedStyleDictionaryForElement(span).isEmpty());
}

TEST(KXCSSStylesheet, DefaultSheet) {
    const KXCSSStylesheet& sheet = KXCSSStylesheet::defaultStyleSheet();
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
    EXPECT_EQ(
        sheet.conditionStyles()[QStringLiteral("ul ul")].value(QStringLiteral("list-style-type")),
        QStringLiteral("circle"));
    EXPECT_EQ(
        sheet.conditionStyles()[QStringLiteral("ol ul")].value(QStringLiteral("list-style-type")),
        QStringLiteral("circle"));
    for (const char* chain : {"ol ol ul", "ol ul ul", "ul ol ul", "ul ul ul"}) {
        EXPECT_EQ(styles[QString::fromLatin1(chain)].value(QStringLiteral("list-style-type")),
                  QStringLiteral("square"))
            << chain;
    }
    TestElement ul(QStringLiteral("ul"));
    TestElement inner(QStringLiteral("ul"), {}, &ul);
    EXPECT_EQ(sheet.mergedStyleDictionaryForElement(inner).value(QStringLiteral("list-style-type")),
              QStringLiteral("circle"));
}

TEST(KXCSSStylesheet, MergingAddsTheOtherSheetsPropertiesOverTheSameSelector) {
    auto copy = KXCSSStylesheet::defaultStyleSheet().copy();
    copy->mergeStylesheet(
        KXCSSStylesheet(QStringLiteral("p { text-indent: 2em; display: inline } a b { x: y }")));
    copy->mergeStylesheet(KXCSSStylesheet(QStringLiteral("p { text-indent: 0 }")));
    const QVariantMap p = copy->styles()[QStringLiteral("p")];
    EXPECT_EQ(p.value(QStringLiteral("text-indent")), QStringLiteral("0"));
    EXPECT_EQ(p.value(QStringLiteral("display")), QStringLiteral("inline"));
    EXPECT_TRUE(copy->lastConditionSelectors().contains(QStringLiteral("b")));

    auto book = KXCSSStylesheet::defaultStyleSheet().copy();
    book->mergeStylesheet(KXCSSStylesheet(QStringLiteral("p { text-indent: 0 }")));
    EXPECT_EQ(book->styles()[QStringLiteral("p")].value(QStringLiteral("display")),
              QStringLiteral("block"));
    EXPECT_EQ(KXCSSStylesheet::defaultStyleSheet().styles()[QStringLiteral("p")].value(
                  QStringLiteral("text-indent")),
              QVariant());
}

TEST(KXCSSStylesheet, CopiesAreIndependent) {
    KXCSSStylesheet source(QStringLiteral("p { color: red }"));
    auto copy = source.copy();
    source.parseStyleBlock(QStringLiteral("p { color: blue } q { x: y }"));
    copy->parseStyleBlock(QStringLiteral("r { x: y }"));
    EXPECT_EQ(copy->styles()[QStringLiteral("p")].value(QStringLiteral("color")),
              QStringLiteral("red"));
    EXPECT_FALSE(copy->styles().contains(QStringLiteral("q")));
    EXPECT_FALSE(source.styles().contains(QStringLiteral("r")));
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

} // namespace
