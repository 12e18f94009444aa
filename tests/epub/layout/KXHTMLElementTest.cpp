/*
 * Exercises an element tree end to end: elements are copied from a parent, given tags, attributes
 * and styles, and then turned into attributed text or a dictionary of attributes. Most cases start
 * from makeRoot() and grow the tree with makeChild(), so inheritance happens at the moment a child
 * is made and later changes to the parent are not copied down. Style sheet cases go one step
 * further and match selectors against an element through its parent links. The remaining cases
 * cover tree queries, removal of children and the release of very long chains. Beyond the two
 * helpers the cases share no fixture, and each builds its own tree.
 */
#include "epub/layout/KXHTMLElement.h"
#include "tests/epub/layout/ElementTestSupport.h"

#include "epub/layout/KXCSSStylesheet.h"
#include "epub/layout/KXCoreTextParagraphStyle.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "platform/text/SharedObjectList.h"
#include "platform/text/TextAttributeNames.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <gtest/gtest.h>

namespace kxhtmlelementtest {

namespace {

// Builds a child the way inheritance needs it: copy() takes over the parent's inheritable state as
// it is now, so a test must set such state on the parent before calling this. The text scale has
// to be carried over by hand because copy() leaves it at 0. Adding the child also links it to its
// parent, which path() and the style sheet matching depend on.
std::shared_ptr<KXHTMLElement> makeChild(const std::shared_ptr<KXHTMLElement>& parent,
                                         const QString& tag) {
    auto child = parent->copy();
    child->setTagName(tag);
    child->setTextScale(parent->textScale());
    parent->addChild(child);
    return child;
}

// Returns null where the attribute is absent at that index, so callers can test for presence
// directly, but must assert on the result before dereferencing it.
const platform::AttributeValue* valueAt(const platform::AttributedString& text, const QString& key,
                                        qsizetype index = 0) {
    return text.attribute(key, index);
}

} // namespace

// Splits the fields in two groups by giving the root non-default values and looking at a fresh
// copy. Text decoration, colour, newline handling, table state and clear carry over; box, header,
// footnote link, text and size fields fall back to their defaults. A new inheritable field belongs
// in the first group.
TEST(KXHTMLElement, CopiesInheritedFieldsOnly) {
    auto root = makeRoot();
    root->setTextColor(QColor(Qt::red));
    root->setUnderlineStyle(1);
    root->setStrikeOut(true);
    root->setSuperscriptStyle(1);
    root->setPreserveNewlines(true);
    root->setInsideTable(true);
    root->setClear(KXHTMLElement::ClearBoth);
    root->setDisplayStyle(KXHTMLElement::DisplayBlock);
    root->setFloatStyle(KXHTMLElement::FloatLeft);
    root->setPageBreakAfter(true);
    root->setHeaderLevel(2);
    root->setIsRXFootnoteLink(true);
    root->setText(QStringLiteral("text"));
    // widthInfo() hands out a reference to the stored size, so assigning through it changes the
    // element itself.
    root->widthInfo() = KXSizeInfo::points(50);
    const auto child = root->copy();
    EXPECT_EQ(child->textColor(), QColor(Qt::red));
    EXPECT_TRUE(child->isColorInherited());
    EXPECT_EQ(child->underlineStyle(), 1);
    EXPECT_TRUE(child->strikeOut());
    EXPECT_EQ(child->superscriptStyle(), 1);
    EXPECT_TRUE(child->preserveNewlines());
    EXPECT_TRUE(child->insideTable());
    EXPECT_EQ(child->clear(), KXHTMLElement::ClearBoth);
    EXPECT_EQ(child->fontVariant(), KXHTMLElement::FontVariantNormal);
    EXPECT_EQ(child->displayStyle(), KXHTMLElement::DisplayInline);
    EXPECT_EQ(child->floatStyle(), KXHTMLElement::FloatNone);
    EXPECT_FALSE(child->pageBreakAfter());
    EXPECT_EQ(child->headerLevel(), 0);
    EXPECT_FALSE(child->isRXFootnoteLink());
    EXPECT_TRUE(child->text().isNull());
    EXPECT_EQ(child->widthInfo(), KXSizeInfo());
    EXPECT_EQ(child->textScale(), 0);
    // The child needs a paragraph style of its own; with a shared one, styling the child would
    // restyle its parent too.
    EXPECT_NE(child->paragraphStyle(), root->paragraphStyle());
    // The inherited mark describes where the colour came from, so setting a colour on the child
    // itself clears it.
    child->setTextColor(QColor(Qt::blue));
    EXPECT_FALSE(child->isColorInherited());
}

// A link's text can be spread over several nested elements. They are recognisable as one link
// because the identifier made by setLink() is copied into descendants along with the URL, and both
// are written into their attributed text.
TEST(KXHTMLElement, LinkPiecesShareOneIdentity) {
    auto root = makeRoot();
    auto link = makeChild(root, QStringLiteral("a"));
    link->setLink(QUrl(QStringLiteral("chapter2.xhtml#n1")));
    const QString first = link->linkGUID();
    EXPECT_FALSE(first.isEmpty());
    // Made after setLink(), since the copy can only pick up a link that is already there.
    auto inner = makeChild(link, QStringLiteral("span"));
    inner->setText(QStringLiteral("x"));
    const platform::AttributedString text = inner->attributedString();
    ASSERT_TRUE(valueAt(text, KXHTMLElement::kLinkKey));
    EXPECT_EQ(*valueAt(text, KXHTMLElement::kLinkKey)->url(),
              QUrl(QStringLiteral("chapter2.xhtml#n1")));
    EXPECT_EQ(*valueAt(text, KXHTMLElement::kGUIDKey)->text(), first);
    // Setting a link again starts a new identity, even on the same element.
    link->setLink(QUrl(QStringLiteral("other")));
    EXPECT_NE(link->linkGUID(), first);

    // Each link gets its own identifier, written as an upper-case version 4 identifier.
    const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    // A repeated identifier would be absorbed by the set and leave it with fewer than 200 entries.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        auto next = makeChild(root, QStringLiteral("a"));
        next->setLink(QUrl(QStringLiteral("n.xhtml")));
        EXPECT_TRUE(form.match(next->linkGUID()).hasMatch()) << next->linkGUID().toStdString();
        seen.insert(next->linkGUID());
    }
    EXPECT_EQ(seen.size(), 200);
}

// The flags are set on the link before its descendants exist and must survive two copies, from
// link to span and from span to b, to show up in the innermost text.
TEST(KXHTMLElement, FootnoteAndAudioFlagsReachLaterChildren) {
    auto root = makeRoot();
    auto link = makeChild(root, QStringLiteral("a"));
    link->setIsRXFootnoteLink(true);
    link->setIsRXAudioControlLink(true);
    auto inner = makeChild(link, QStringLiteral("span"));
    auto innermost = makeChild(inner, QStringLiteral("b"));
    innermost->setText(QStringLiteral("1"));
    const platform::AttributedString text = innermost->attributedString();
    EXPECT_TRUE(valueAt(text, KXHTMLElement::kIsRXFootnoteLinkKey));
    EXPECT_TRUE(valueAt(text, KXHTMLElement::kIsRXAudioControlLinkKey));
    // Removal works on both sides: the child forgets its parent and the parent's list loses the
    // child.
    link->removeChild(inner);
    EXPECT_FALSE(inner->parent());
    EXPECT_TRUE(link->childrenElems()->isEmpty());
}

// Small caps are requested throughout, yet text with Chinese punctuation must bypass the
// synthesizer and keep its characters unchanged. Such punctuation gets a kern of -1, while the
// characters around it carry no kern attribute at all.
TEST(KXHTMLElement, ChinesePunctuationIsKernedAndNeverSmallCaps) {
    auto root = makeRoot();
    auto p = makeChild(root, QStringLiteral("p"));
    p->applyStyleDictionary({{"font-variant", "small-caps"}}, false);
    p->setText(QStringLiteral("你好，世界。"));
    bool synthesized = false;
    // The callback raises a flag, which makes it visible from outside whether attributedString()
    // went through the synthesizer.
    KXHTMLElement::setSmallCapsSynthesizer([&synthesized](const QString& text, const auto& map) {
        synthesized = true;
        return platform::AttributedString(text.toUpper(), map);
    });
    const platform::AttributedString text = p->attributedString();
    EXPECT_FALSE(synthesized);
    EXPECT_EQ(text.string(), QStringLiteral("你好，世界。"));
    EXPECT_FALSE(valueAt(text, platform::TextAttributeName::kern, 0));
    // Counting from zero, the comma is character 2 and the full stop character 5 of the six.
    ASSERT_TRUE(valueAt(text, platform::TextAttributeName::kern, 2));
    EXPECT_EQ(valueAt(text, platform::TextAttributeName::kern, 2)->toDouble(), -1);
    EXPECT_EQ(valueAt(text, platform::TextAttributeName::kern, 5)->toDouble(), -1);

    // A run of punctuation is kerned as one range; the text around it is not.
    p->setText(QStringLiteral("甲，。乙、"));
    const platform::AttributedString run = p->attributedString();
    platform::TextRange kerned;
    // The third argument receives the range over which the value holds. In this string the comma
    // and full stop at 1 and 2 form one range of length 2, the character at 3 interrupts it, and
    // the mark at 4 is kerned separately.
    ASSERT_TRUE(run.attribute(platform::TextAttributeName::kern, 1, &kerned));
    EXPECT_EQ(kerned.location, 1);
    EXPECT_EQ(kerned.length, 2);
    EXPECT_FALSE(run.attribute(platform::TextAttributeName::kern, 3));
    EXPECT_TRUE(run.attribute(platform::TextAttributeName::kern, 4));

    // Punctuation after long Latin stretches, at and across every offset of eight, is found.
    for (int lead = 0; lead < 20; ++lead) {
        const QString text = QString(lead, QLatin1Char('x')) +
                             QStringLiteral("甲，。乙 and a stretch of Latin text、end");
        p->setText(text);
        const platform::AttributedString mixed = p->attributedString();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool punctuation =
                text.at(i) == u'，' || text.at(i) == u'。' || text.at(i) == u'、';
            EXPECT_EQ(mixed.attribute(platform::TextAttributeName::kern, i) != nullptr, punctuation)
                << lead << ' ' << i;
        }
    }

    // The element still asks for small caps, and plain Latin text does qualify. Either the
    // synthesizer ran or the font has small caps of its own, so the check holds whichever font is
    // available.
    p->setText(QStringLiteral("latin"));
    p->attributedString();
    KXCoreTextFontDescriptor font = *p->fontDescriptor();
    EXPECT_TRUE(synthesized || font.supportsNativeSmallCaps());
}

// An element with an attachment yields a single object replacement character, U+FFFC, and its own
// text is left out. The attachment travels with that character, next to a run delegate that
// reserves the space.
TEST(KXHTMLElement, AttachmentIsOneCharacterAndTakesTheMarginOnce) {
    auto root = makeRoot();
    auto img = makeChild(root, QStringLiteral("img"));
    img->setText(QStringLiteral("ignored"));
    auto attachment = std::make_shared<KXTextAttachment>();
    attachment->setOriginalSize({30, 40});
    // The alignment is set first because setTextAttachment() passes the element's alignment on to
    // the attachment it receives.
    img->setTextAttachmentAlignment(KXTextAttachment::Center);
    img->setTextAttachment(attachment);
    EXPECT_EQ(attachment->verticalAlignment(), KXTextAttachment::Center);
    img->setInlineMarginRightPXValue(5);
    const platform::AttributedString first = img->attributedString();
    EXPECT_EQ(first.string(), QString(QChar(0xFFFC)));
    EXPECT_EQ(attachment->inlineMarginRight(), 5);
    ASSERT_TRUE(valueAt(first, platform::TextAttributeName::runDelegate));
    // The reserved width is the image width plus the right margin, 30 + 5 = 35.
    EXPECT_EQ(valueAt(first, platform::TextAttributeName::runDelegate)->runDelegate()->width(), 35);
    EXPECT_EQ(valueAt(first, platform::TextAttributeName::attachment)->attachment(), attachment);
    EXPECT_TRUE(valueAt(first, KXHTMLElement::kFloatStyleKey));
    // The margin is handed over on the first call only. Clearing it on the attachment and building
    // the text again shows that a second call does not write the 5 back.
    attachment->setInlineMarginRight(0);
    img->attributedString();
    EXPECT_EQ(attachment->inlineMarginRight(), 0);

    auto footnote = std::make_shared<KXTextAttachment>();
    footnote->setIsRXFootnoteLink(true);
    img->setTextAttachment(footnote);
    // A footnote attachment ends up at the top although the element still asks for centre
    // alignment.
    EXPECT_EQ(footnote->verticalAlignment(), KXTextAttachment::Top);
}

// setAttributes() derives the size and the anchor name from the dictionary, but repeating the same
// dictionary must not overwrite values changed in the meantime.
TEST(KXHTMLElement, ReadsSizeAndIdAttributesOnlyFromANewDictionary) {
    auto root = makeRoot(10);
    auto img = makeChild(root, QStringLiteral("img"));
    const QVariantMap attributes{{"width", "50%"}, {"height", "2em"}, {"id", "pic"}};
    img->setAttributes(attributes);
    // Percentages are stored as fractions, so 50% becomes 0.5. Em lengths are resolved at once
    // against the text size of 10 given to makeRoot(), so 2em becomes 20 points.
    EXPECT_EQ(img->widthInfo(), KXSizeInfo::percent(0.5));
    EXPECT_EQ(img->heightInfo(), KXSizeInfo::points(20));
    EXPECT_EQ(img->anchorName(), QStringLiteral("pic"));
    img->widthInfo() = KXSizeInfo::points(1);
    img->setAnchorName(QStringLiteral("changed"));
    img->setAttributes(attributes);
    EXPECT_EQ(img->widthInfo(), KXSizeInfo::points(1));
    EXPECT_EQ(img->anchorName(), QStringLiteral("changed"));
    // A different dictionary is read afresh. It has no id, and that clears the anchor name instead
    // of keeping the earlier one.
    img->setAttributes({{"width", "auto"}});
    EXPECT_TRUE(img->widthInfo().isAuto());
    EXPECT_TRUE(img->anchorName().isNull());
    EXPECT_EQ(img->attributeForKey(QStringLiteral("width")), QStringLiteral("auto"));
    EXPECT_TRUE(img->attributeForKey(QStringLiteral("src")).isNull());
}

// These queries climb the parent links. The path joins the tag names from the top down with
// slashes, and an element with neither tag nor parent reports itself as "root".
TEST(KXHTMLElement, TreeQueries) {
    auto root = makeRoot();
    auto div = makeChild(root, QStringLiteral("div"));
    div->setDisplayStyle(KXHTMLElement::DisplayBlock);
    auto span = makeChild(div, QStringLiteral("span"));
    auto em = makeChild(span, QStringLiteral("em"));
    EXPECT_EQ(em->path(), QStringLiteral("body/div/span/em"));
    EXPECT_EQ(em->parentWithTagName(QStringLiteral("div")), div);
    EXPECT_FALSE(em->parentWithTagName(QStringLiteral("table")));
    EXPECT_TRUE(em->isContainedInBlockElement());
    EXPECT_FALSE(root->isContainedInBlockElement());
    EXPECT_EQ(KXHTMLElement().path(), QStringLiteral("root"));

    // Both ancestors have to become inline before the answer turns false; the span between them
    // already is, since copies start out inline.
    div->setDisplayStyle(KXHTMLElement::DisplayInline);
    root->setDisplayStyle(KXHTMLElement::DisplayInline);
    EXPECT_FALSE(em->isContainedInBlockElement());

    root->setHeaderLevel(3);
    // The root's level was set after the copies were made, so this value comes from the lookup
    // itself. A level of 0 on em, span and div counts as no value and the search goes on upwards.
    EXPECT_EQ(em->valueForKeyPathWithInheritance(QStringLiteral("headerLevel")).toInt(), 3);
    // The literal value "inherit" is skipped like a missing one, which lets the lookup pass the
    // div and reach the root's "zh".
    div->setAttributes({{"lang", "inherit"}});
    root->setAttributes({{"lang", "zh"}});
    EXPECT_EQ(em->valueForKeyPathWithInheritance(QStringLiteral("attributes.lang")).toString(),
              QStringLiteral("zh"));
}

// The same page background colour is written differently depending on the tag: the body gets the
// colour without a range, whereas the div also gets a range entry and, when insets are set, the
// cap insets.
TEST(KXHTMLElement, WritesPageKeysByTag) {
    auto root = makeRoot();
    root->setPagebackgroundColor(QColor(Qt::black));
    auto rootKeys = root->attributesDictionary();
    // Presence is tested with count() because operator[] would insert a missing key and so hide
    // its absence.
    EXPECT_TRUE(rootKeys.count(KXHTMLElement::kPageBackgroundColorKey));
    EXPECT_FALSE(rootKeys.count(KXHTMLElement::kPageBackgroundRangeKey));
    auto div = makeChild(root, QStringLiteral("div"));
    div->setPagebackgroundColor(QColor(Qt::black));
    div->setPageBackgroundImgCapInsets({1, 0, 0, 0});
    auto divKeys = div->attributesDictionary();
    EXPECT_EQ(divKeys[KXHTMLElement::kPageBackgroundRangeKey].toInteger(), 2);
    EXPECT_TRUE(divKeys.count(KXHTMLElement::kPageBackgroundCapInsetsKey));
}

// Runs declarations through applyStyleDictionary() and reads them back from
// attributesDictionary(), which covers both the parsing and the choice of keys. Header level,
// anchor and additional attribute come from setters instead.
TEST(KXHTMLElement, WritesStyleKeys) {
    auto root = makeRoot();
    auto p = makeChild(root, QStringLiteral("p"));
    p->applyStyleDictionary({{"color", "#ff0000"},
                             {"background-color", "blue"},
                             {"text-decoration", "underline"},
                             {"vertical-align", "super"},
                             {"clear", "left"},
                             {"text-shadow", "1px 1px 2px #000"}},
                            false);
    p->setHeaderLevel(2);
    p->setAnchorName(QStringLiteral("a1"));
    // The value comes first and the key second, so the entry is found under "Extra" and holds
    // "extra".
    p->addAdditionalAttribute(QStringLiteral("extra"), QStringLiteral("Extra"));
    auto keys = p->attributesDictionary();
    EXPECT_EQ(keys[platform::TextAttributeName::foregroundColor].color()->rgba(),
              QColor(Qt::red).rgba());
    EXPECT_EQ(keys[KXHTMLElement::kBackgroundColorKey].color()->rgba(), QColor(Qt::blue).rgba());
    EXPECT_EQ(keys[KXHTMLElement::kUnderlineKey].toInteger(), 1);
    EXPECT_EQ(keys[platform::TextAttributeName::superscript].toInteger(), 1);
    EXPECT_EQ(keys[KXHTMLElement::kBlockElementClearTypeKey].toInteger(), 1);
    EXPECT_EQ(keys[KXHTMLElement::kHeaderLevelKey].toInteger(), 2);
    EXPECT_EQ(*keys[KXHTMLElement::kAnchorKey].text(), QStringLiteral("a1"));
    EXPECT_EQ(*keys[QStringLiteral("Extra")].text(), QStringLiteral("extra"));
    EXPECT_TRUE(keys.count(platform::TextAttributeName::paragraphStyle));
    ASSERT_TRUE(keys[KXHTMLElement::kShadowsKey].shadows());
    EXPECT_EQ(keys[KXHTMLElement::kShadowsKey].shadows()->size(), 1u);
}

// The descendant selector can match only if the sheet walks from the paragraph up to its div,
// while p.a looks at the paragraph alone. Both rules contribute to one merged dictionary, and the
// span rule adds nothing.
TEST(KXHTMLElement, IsMatchedByStyleSheetsThroughItsParents) {
    const KXCSSStylesheet sheet(
        QStringLiteral("div.note p { color: red } p.a { margin-top: 1em } span { color: blue }"));
    auto root = makeRoot();
    auto div = makeChild(root, QStringLiteral("div"));
    div->setAttributes({{"class", "note"}});
    auto p = makeChild(div, QStringLiteral("p"));
    p->setAttributes({{"class", "a"}, {"id", "x"}});
    const QVariantMap styles = sheet.mergedStyleDictionaryForElement(*p);
    EXPECT_EQ(styles.value(QStringLiteral("color")).toString(), QStringLiteral("red"));
    EXPECT_EQ(styles.value(QStringLiteral("margin-top")).toString(), QStringLiteral("1em"));
    EXPECT_EQ(p->styledParent(), div.get());
    p->applyStyleDictionary(styles, false);
    EXPECT_EQ(p->textColor()->rgba(), QColor(Qt::red).rgba());
    // The element keeps the applied declarations as they were given.
    EXPECT_EQ(p->styles(), styles);
}

// Removes the middle child, then the last, then the first, checking that the remaining children
// keep their order and positions close up.
TEST(KXHTMLElement, ChildrenLeaveTheirParentInAnyOrder) {
    auto root = makeRoot();
    const auto a = makeChild(root, QStringLiteral("a"));
    const auto b = makeChild(root, QStringLiteral("b"));
    const auto c = makeChild(root, QStringLiteral("c"));
    root->removeChild(b);
    ASSERT_EQ(root->childrenElems()->size(), 2);
    EXPECT_EQ(root->childrenElems()->at(0), a);
    EXPECT_EQ(root->childrenElems()->at(1), c);
    root->removeChild(c);
    ASSERT_EQ(root->childrenElems()->size(), 1);
    EXPECT_EQ(root->childrenElems()->at(0), a);
    // One that is no child changes nothing.
    root->removeChild(b);
    EXPECT_EQ(root->childrenElems()->size(), 1);
    root->removeChild(a);
    EXPECT_TRUE(root->childrenElems()->isEmpty());
}

// Asks for the styles of many similar children of one parent in mixed order. An answer must depend
// on class, id, other attributes and inline style, and must not leak from one child to the next.
TEST(KXHTMLElement, SiblingsAlikeGetTheSameDeclarationsAndOthersTheirOwn) {
    const KXCSSStylesheet sheet(
        QStringLiteral("div { color: red } div.x { color: blue } [lang] { margin-top: 1em } "
                       "section div { text-align: center } #only { font-style: italic }"));
    auto root = makeRoot();
    auto section = makeChild(root, QStringLiteral("section"));
    // The child is detached before returning, so each query sees the section with a single child
    // and the calls differ in nothing but the attributes.
    const auto stylesOf = [&sheet, &section](const QVariantMap& attributes) {
        auto child = makeChild(section, QStringLiteral("div"));
        child->setAttributes(attributes);
        const QVariantMap styles = sheet.mergedStyleDictionaryForElement(*child);
        section->removeChild(child);
        return styles;
    };
    const QVariantMap first = stylesOf({});
    EXPECT_EQ(first.value(QStringLiteral("color")).toString(), QStringLiteral("red"));
    EXPECT_EQ(first.value(QStringLiteral("text-align")).toString(), QStringLiteral("center"));
    EXPECT_EQ(stylesOf({}), first);
    EXPECT_EQ(stylesOf({{"class", "x"}}).value(QStringLiteral("color")).toString(),
              QStringLiteral("blue"));
    EXPECT_EQ(stylesOf({{"class", "x"}}).value(QStringLiteral("color")).toString(),
              QStringLiteral("blue"));
    EXPECT_TRUE(stylesOf({{"lang", "en"}}).contains(QStringLiteral("margin-top")));
    EXPECT_FALSE(stylesOf({}).contains(QStringLiteral("margin-top")));
    EXPECT_TRUE(stylesOf({{"id", "only"}}).contains(QStringLiteral("font-style")));
    // The inline declaration is part of the merged result and wins over the sheet's red for div.
    EXPECT_EQ(stylesOf({{"style", "color: green"}}).value(QStringLiteral("color")).toString(),
              QStringLiteral("green"));
    // Repeats the very first query after all the variants, so a result carried over from one of
    // them would show up here.
    EXPECT_EQ(stylesOf({}), first);

    // Another sheet asking about the same parent's children gets its own rules.
    const KXCSSStylesheet other(QStringLiteral("div { color: gray }"));
    auto child = makeChild(section, QStringLiteral("div"));
    EXPECT_EQ(other.mergedStyleDictionaryForElement(*child).value(QStringLiteral("color")),
              QStringLiteral("gray"));
    EXPECT_EQ(sheet.mergedStyleDictionaryForElement(*child).value(QStringLiteral("color")),
              QStringLiteral("red"));

    // With sibling rules a child's declarations depend on those before it.
    const KXCSSStylesheet siblings(QStringLiteral("h1 + p { color: red } p { color: blue }"));
    auto body = makeChild(root, QStringLiteral("div"));
    // The styles are read before the child is noted as a preceding sibling, since it must not
    // count as its own predecessor. Noting it before removal lets later children still match
    // against it once it has left the tree.
    const auto colourOf = [&siblings, &body](const QString& tag) {
        auto child = makeChild(body, tag);
        const QString colour = siblings.mergedStyleDictionaryForElement(*child)
                                   .value(QStringLiteral("color"))
                                   .toString();
        siblings.noteSiblingPrefixes(*child);
        body->removeChild(child);
        return colour;
    };
    // The first p has nothing before it and is blue. After the h1 the adjacent sibling rule
    // applies and gives red, and the next p follows a p, so it is blue again.
    EXPECT_EQ(colourOf(QStringLiteral("p")), QStringLiteral("blue"));
    colourOf(QStringLiteral("h1"));
    EXPECT_EQ(colourOf(QStringLiteral("p")), QStringLiteral("red"));
    EXPECT_EQ(colourOf(QStringLiteral("p")), QStringLiteral("blue"));
}

// Releasing a chain through nested destructors would use stack for each of the 300000 elements.
// Both directions of ownership are tried, and an expired weak pointer at the far end proves that
// the whole chain was released.
TEST(KXHTMLElement, DeepTreesAreReleasedWithoutExhaustingTheStack) {
    constexpr int kDepth = 300000;
    // Children own their parents (as while the builder works) ...
    std::weak_ptr<KXHTMLElement> firstAncestor;
    {
        auto element = std::make_shared<KXHTMLElement>();
        firstAncestor = element;
        for (int i = 0; i < kDepth; ++i) {
            auto child = std::make_shared<KXHTMLElement>();
            // Moving the pointer leaves the child as the sole owner of its parent, so dropping the
            // last element at the end of the scope sets off the release of the entire chain.
            child->setParent(std::move(element));
            element = std::move(child);
        }
    }
    EXPECT_TRUE(firstAncestor.expired());
    // ... and parents own their children.
    std::weak_ptr<KXHTMLElement> deepest;
    {
        auto root = std::make_shared<KXHTMLElement>();
        KXHTMLElement* parent = root.get();
        for (int i = 0; i < kDepth; ++i) {
            auto child = std::make_shared<KXHTMLElement>();
            parent->addChild(child);
            // Clears the link back to the parent, so that ownership runs downwards only and no
            // cycle keeps the elements alive.
            child->setParent(nullptr);
            // A raw pointer is enough here: the child stays alive in its parent's list after the
            // local shared pointer is gone.
            parent = child.get();
            deepest = child;
        }
    }
    EXPECT_TRUE(deepest.expired());
}

// parseStyleString() both applies the declarations to the element and keeps them, so the two
// parsed here show up in the underline and colour as well as in styles().
TEST(KXHTMLElement, ParsesInlineStyleBlocks) {
    auto root = makeRoot();
    auto span = makeChild(root, QStringLiteral("span"));
    span->parseStyleString(QStringLiteral("text-decoration: underline; color: #00ff00"));
    EXPECT_EQ(span->underlineStyle(), 1);
    ASSERT_TRUE(span->textColor());
    EXPECT_EQ(span->textColor()->rgba(), QColor(Qt::green).rgba());
    EXPECT_EQ(span->styles().size(), 2);
    // An empty block changes nothing, not even the kept declarations.
    span->parseStyleString(QString());
    EXPECT_EQ(span->styles().size(), 2);
}

} // namespace kxhtmlelementtest
