#include "epub/layout/KXCSSStylesheet.h"
#include "tests/epub/layout/PlainStyledElement.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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
    // The rule after a statement at-rule is kept.
    EXPECT_EQ(sheet.styles()[QStringLiteral("h1")].value(QStringLiteral("color")),
              QStringLiteral("blue"));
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
    // What is left, "12px2 serif", is read as the font shorthand's size and family.
    EXPECT_EQ(two.styles()[QStringLiteral("p")].value(QStringLiteral("font-size")),
              QStringLiteral("12px2"));
    EXPECT_EQ(two.styles()[QStringLiteral("p")].value(QStringLiteral("font-family")),
              QStringLiteral("serif"));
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
    TestElement plainDiv(QStringLiteral("div"));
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
    TestElement divInNote(QStringLiteral("div"), {}, &noteSection);
    TestElement plainInNoteDiv(QStringLiteral("div"), {}, &noteDiv);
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

// A chain of elements from the root down, each given as "tag.class#id[attribute]" (each part
// but the tag optional; the attribute's value is "en"); the last one is the element asked
// about.
class Chain {
public:
    explicit Chain(const QStringList& steps) {
        const PlainStyledElement* parent = nullptr;
        for (const QString& step : steps) {
            elements_.push_back(make(step, parent));
            parent = elements_.back().get();
        }
    }
    const PlainStyledElement& last() const { return *elements_.back(); }

    static std::unique_ptr<PlainStyledElement> make(const QString& step,
                                                    const PlainStyledElement* parent) {
        QHash<QString, QString> attributes;
        QString tag = step;
        if (const qsizetype bracket = tag.indexOf(QLatin1Char('[')); bracket >= 0) {
            attributes.insert(tag.mid(bracket + 1).chopped(1), QStringLiteral("en"));
            tag.truncate(bracket);
        }
        if (const qsizetype hash = tag.indexOf(QLatin1Char('#')); hash >= 0) {
            attributes.insert(kId, tag.mid(hash + 1));
            tag.truncate(hash);
        }
        if (const qsizetype dot = tag.indexOf(QLatin1Char('.')); dot >= 0) {
            attributes.insert(kClass, tag.mid(dot + 1).replace(QLatin1Char('.'), QLatin1Char(' ')));
            tag.truncate(dot);
        }
        return std::make_unique<PlainStyledElement>(tag, attributes, parent);
    }

private:
    std::vector<std::unique_ptr<PlainStyledElement>> elements_;
};

TEST(KXCSSStylesheet, SelectorsOfAnyLengthMatchThroughEveryPart) {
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
        SCOPED_TRACE(c.selector.toStdString() + " / " + c.chain.join(' ').toStdString());
        KXCSSStylesheet sheet(c.selector + QStringLiteral(" { who: it }"));
        const Chain chain(c.chain);
        EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(chain.last())) == u"it", c.matches);
    }
}

TEST(KXCSSStylesheet, RulesApplyBySpecificityThenSourceOrder) {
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
    const Chain third({"ol", "li", "ul", "li", "ul"});
    EXPECT_EQ(builtIn->mergedStyleDictionaryForElement(third.last()).value(type),
              QStringLiteral("square"));

    auto book = KXCSSStylesheet::defaultStyleSheet().copy();
    book->mergeStylesheet(KXCSSStylesheet(QStringLiteral("ul { list-style-type: none }")));
    EXPECT_EQ(book->mergedStyleDictionaryForElement(nested.last()).value(type),
              QStringLiteral("none"));
    EXPECT_EQ(book->mergedStyleDictionaryForElement(third.last()).value(type),
              QStringLiteral("none"));
    // A rule parsed into the copy later is the book's too.
    auto parsed = KXCSSStylesheet::defaultStyleSheet().copy();
    parsed->parseStyleBlock(QStringLiteral("ul { list-style-type: none }"));
    EXPECT_EQ(parsed->mergedStyleDictionaryForElement(nested.last()).value(type),
              QStringLiteral("none"));
    // Its own properties are kept where the book sets others.
    auto other = KXCSSStylesheet::defaultStyleSheet().copy();
    other->parseStyleBlock(QStringLiteral("ul { color: red }"));
    EXPECT_EQ(other->mergedStyleDictionaryForElement(nested.last()).value(type),
              QStringLiteral("circle"));
}

// Children of one parent in order, each noted as it starts, as the builder does.
class Siblings {
public:
    explicit Siblings(const KXCSSStylesheet& sheet, const QString& parent = QStringLiteral("div"))
        : sheet_(sheet)
        , parent_(Chain::make(parent, nullptr)) {}
    // The declarations of the next child; `under` names a grandchild asked about instead.
    QVariantMap next(const QString& child, const QString& under = {}) {
        children_.push_back(Chain::make(child, parent_.get()));
        const PlainStyledElement& element = *children_.back();
        const QVariantMap declarations = sheet_.mergedStyleDictionaryForElement(element);
        sheet_.noteSiblingPrefixes(element);
        if (under.isEmpty()) {
            return declarations;
        }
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
    EXPECT_EQ(sheet.siblingSubjectTags(),
              (QSet<QString>{QStringLiteral("p"), QStringLiteral("li"), QStringLiteral("hr")}));
}

// A sibling combinator earlier in the selector: the prefix noted is the whole selector left
// of it, ancestors and earlier siblings included.
TEST(KXCSSStylesheet, SiblingPrefixesCarryTheirOwnAncestorsAndSiblings) {
    const KXCSSStylesheet sheet(
        QStringLiteral("section.a h1 + div p { who: deep } h1 ~ h2 + div > p { who: chain }"));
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
            sheet.mergedStyleDictionaryForElement(*children.back());
            sheet.noteSiblingPrefixes(*children.back());
        }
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
    const Chain quote({"blockquote", "p"});
    EXPECT_TRUE(sheet.mergedStyleDictionaryForElement(quote.last())
                    .contains(QStringLiteral("before:content")));
    const Chain heading({"div.level3", "h1"});
    EXPECT_TRUE(sheet.mergedStyleDictionaryForElement(heading.last())
                    .contains(QStringLiteral("after:content")));
    // Pseudo-classes are not followed: their rules give an element nothing, except the one-part
    // rules, kept under their pseudo-class as before.
    const Chain first({"div.calloutlist", "p"});
    EXPECT_TRUE(sheet.mergedStyleDictionaryForElement(first.last()).isEmpty());
    const Chain link({"a"});
    EXPECT_TRUE(sheet.mergedStyleDictionaryForElement(link.last()).isEmpty());
    const Chain ref({"a.ref"});
    EXPECT_EQ(
        sheet.mergedStyleDictionaryForElement(ref.last()).value(QStringLiteral("hover:color")),
        QStringLiteral("red"));
}

// A long selector over a deep tree takes time in proportion to the depth, not to the number
// of ways its parts could be placed along it.
TEST(KXCSSStylesheet, LongSelectorsOverDeepTreesMatchInLinearTime) {
    QString selector = QStringLiteral("article");
    for (int i = 0; i < 40; ++i) {
        selector += QStringLiteral(" div");
    }
    const KXCSSStylesheet sheet(selector + QStringLiteral(" p { who: deep } ") + selector +
                                QStringLiteral(" > div p { who: child }"));
    std::vector<std::unique_ptr<PlainStyledElement>> chain;
    const PlainStyledElement* parent = nullptr;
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
    EXPECT_EQ(who(sheet.mergedStyleDictionaryForElement(deepP)), QStringLiteral("child"));
}

} // namespace
