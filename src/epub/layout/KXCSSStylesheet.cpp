/*
 * Reads style sheet text into rules and works out the declarations that hold for an element as it
 * starts. The scan cuts text into blocks, and each selector of a block is filed twice: parsed, as
 * a numbered rule in an index, and by its written text in the lookup tables. Styling an element
 * collects candidate rules from the index, tests their selectors, sorts the matches and lays their
 * declarations over one another, the style attribute included. What siblings share, and what
 * sibling combinators and counting pseudo-classes need to know, is kept in the parent's child
 * memo. For each element the merged declarations must therefore be asked for first and its
 * prefixes noted afterwards, before its children and its next sibling are styled.
 */
#include "epub/layout/KXCSSStylesheet.h"

#include "epub/layout/KXCSSFontShorthand.h"
#include "epub/layout/KXCSSListStyle.h"
#include "epub/layout/KXCharacterSet.h"
#include "epub/layout/KXScanner.h"
#include "epub/layout/NSScannerHTML.h"
#include "epub/layout/NSStringCSS.h"
#include "epub/layout/NSStringHTML.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <tuple>

namespace {

const QString kFontFace = QStringLiteral("@font-face");
const QString kListStyle = QStringLiteral("list-style");
const QString kListStyleType = QStringLiteral("list-style-type");
const QString kListStylePosition = QStringLiteral("list-style-position");
const QString kListStyleImage = QStringLiteral("list-style-image");
const QString kInherit = QStringLiteral("inherit");
const QString kUrlPrefix = QStringLiteral("url");
const QString kClassAttribute = QStringLiteral("class");
const QString kIdAttribute = QStringLiteral("id");
const QString kStyleAttribute = QStringLiteral("style");
const QString kPseudoKeyFormat = QStringLiteral("%1:%2");

// The HTML rules every conversion starts from.
const QString kDefaultStyleSheetCss = QStringLiteral(R"css(
html { display: block; }
head { display: none; }
[hidden] { display: none; }
title { display: none; }
style { display: none; }
body { display: block; }
article, aside, footer, header, hgroup, nav, section { display: block; }
main, figure, figcaption, address, details, summary, fieldset, legend, form { display: block; }
caption { display: block; text-align: center; }
p { display: block; -webkit-margin-before: 1em; -webkit-margin-after: 1em; -webkit-margin-start: 0; -webkit-margin-end: 0; }
ul, menu, dir { display: block; list-style-type: disc; -webkit-margin-before: 1em; -webkit-margin-after: 1em; -webkit-margin-start: 0; -webkit-margin-end: 0; -webkit-padding-start: 27px; }
li { display: list-item; }
dl { display: block; -webkit-margin-before: 1em; -webkit-margin-after: 1em; }
dt, dd { display: block; }
ol { display: block; list-style-type: decimal; -webkit-margin-before: 1em; -webkit-margin-after: 1em; -webkit-margin-start: 0; -webkit-margin-end: 0; -webkit-padding-start: 27px; }
ul ul, ol ul { list-style-type: circle; }
ol ol ul, ol ul ul, ul ol ul, ul ul ul { list-style-type: square; }
code { font-family: Courier; }
pre { font-family: Courier; }
a { color: #0000EE; text-decoration: underline; }
center { text-align: center; display: block; }
strong, b { font-weight: bolder; }
i, em, cite, var, dfn, address { font-style: italic; }
u { text-decoration: underline; }
big { font-size: bigger; }
small { font-size: smaller; }
sub { font-size: smaller; vertical-align: sub; }
sup { font-size: smaller; vertical-align: super; }
s, strike, del { text-decoration: line-through; }
tt, code, kbd, samp { font-family: monospace; }
pre, xmp, plaintext, listing { display: block; font-family: monospace; white-space: pre; margin: 1em 0; }
h1 { display: block; font-size: 2em; -webkit-margin-before: .67em; -webkit-margin-after: .67em; -webkit-margin-start: 0; -webkit-margin-end: 0; font-weight: bold; }
h2 { display: block; font-size: 1.5em; -webkit-margin-before: .83em; -webkit-margin-after: .83em; -webkit-margin-start: 0; -webkit-margin-end: 0; font-weight: bold; }
h3 { display: block; font-size: 1.17em; -webkit-margin-before: 1em; -webkit-margin-after: 1em; -webkit-margin-start: 0; -webkit-margin-end: 0; font-weight: bold; }
h4 { display: block; -webkit-margin-before: 1.33em; -webkit-margin-after: 1.33em; -webkit-margin-start: 0; -webkit-margin-end: 0; font-weight: bold; }
h5 { display: block; font-size: .83em; -webkit-margin-before: 1.67em; -webkit-margin-after: 1.67em; -webkit-margin-start: 0; -webkit-margin-end: 0; font-weight: bold; }
h6 { display: block; font-size: .67em; -webkit-margin-before: 2.33em; -webkit-margin-after: 2.33em; -webkit-margin-start: 0; -webkit-margin-end: 0; font-weight: bold; }
div { display: block; }
link { display: none; }
meta { display: none; }
script { display: none; }
hr { display: block; -webkit-margin-before: 0.5em; -webkit-margin-after: 0.5em; -webkit-margin-start: auto; -webkit-margin-end: auto; border-style: inset; border-width: 1px; }
)css");

// The selector with blanks around its combinators ">", "+" and "~", so that "ul>li" splits
// like "ul > li"; those inside brackets and parentheses ("[title~=x]", ":nth-child(2n+1)")
// stay as they are.
QString spacedCombinators(const QString& selector) {
    // "ul>li" becomes "ul > li". A selector that already has blanks gets more of them, which does
    // no harm because the result is split at runs of whitespace.
    QString spaced;
    spaced.reserve(selector.size() + 4);
    int depth = 0;
    for (const QChar unit : selector) {
        if (unit == QLatin1Char('[') || unit == QLatin1Char('(')) {
            ++depth;
        } else if (unit == QLatin1Char(']') || unit == QLatin1Char(')')) {
            // An unmatched closing bracket leaves the depth at 0; a negative depth would hide
            // every later combinator from the test below.
            depth = std::max(0, depth - 1);
        }
        if (depth == 0 &&
            (unit == QLatin1Char('>') || unit == QLatin1Char('+') || unit == QLatin1Char('~'))) {
            spaced += QLatin1Char(' ');
            spaced += unit;
            spaced += QLatin1Char(' ');
        } else {
            spaced += unit;
        }
    }
    return spaced;
}

// The loop goes one position past the end, where the text counts as ended by a blank, so that a
// last word is closed like the others. Runs of blanks give no empty pieces: " a  b" gives "a" and
// "b", and blank text gives an empty list.
QStringList splitAtWhitespace(const QString& text) {
    const auto& space = KXCharacterSet::whitespaceAndNewline();
    QStringList pieces;
    qsizetype start = -1;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        const bool isSpace = at == text.size() || space.contains(text[at]);
        if (isSpace && start >= 0) {
            pieces.append(text.mid(start, at - start));
            start = -1;
        } else if (!isSpace && start < 0) {
            start = at;
        }
    }
    return pieces;
}

bool isCombinator(const QString& piece) {
    return piece == u">" || piece == u"+" || piece == u"~";
}

// The declarations of a pseudo-class or pseudo-element rule, each kept under "pseudo:name"; a
// value that still carries its double quotes loses them and has its markup encoded.
QVariantMap pseudoDeclarations(const QVariantMap& dictionary, const QString& pseudo) {
    QVariantMap rekeyed;
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
        QString value = it.value().toString();
        // The length test keeps a value of one lone quote out, which both starts and ends with a
        // quote but has nothing in between to take.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"'))) {
            value = NSStringHTML::stringByAddingHTMLEntities(value.mid(1, value.size() - 2));
        }
        // With the pseudo name "before" the property "content" is kept as "before:content", so it
        // cannot overwrite the element's own property of that name when both end up in one map.
        rekeyed.insert(kPseudoKeyFormat.arg(pseudo, it.key()), value);
    }
    return rekeyed;
}

// Whether `value` ends with the "!important" marker, which it then loses.
bool takeImportantMarker(QString& value) {
    // "red ! Important" loses its last nine characters and is trimmed to "red !", then loses the
    // mark and becomes "red". A value such as "unimportant" leaves "un", which has no mark at its
    // end, and stays unchanged.
    if (!value.endsWith(QLatin1String("important"), Qt::CaseInsensitive)) {
        return false;
    }
    const QString head = value.left(value.size() - 9).trimmed();
    if (!head.endsWith(QLatin1Char('!'))) {
        return false;
    }
    value = head.left(head.size() - 1).trimmed();
    return true;
}

// The declarations of a block: the normal ones in `normal`, those marked "!important" in
// `important`, the later of two for one property winning within each.
void readDeclarations(const QString& block, QVariantMap& normal, QVariantMap& important) {
    // Without a "!" no marker can occur, so the block is read in one go and `important` is left as
    // it came in; callers hand in an empty map.
    if (!block.contains(QLatin1Char('!'))) {
        normal = NSStringCSS::dictionaryOfCSSStyles(block);
        return;
    }
    KXScanner scanner(block);
    QString name;
    QString value;
    // Each declaration goes into one of the two maps, so "color: red !important; color: blue"
    // keeps both values and leaves it to the cascade to put the important one on top.
    while (NSScannerHTML::scanCSSAttribute(scanner, &name, &value)) {
        QString trimmed = KXCharacterSet::whitespaceAndNewline().trimming(value);
        if (takeImportantMarker(trimmed)) {
            important.insert(name, trimmed);
        } else {
            normal.insert(name, trimmed);
        }
    }
    // The important shorthands are expanded here, the normal ones are not: each caller must pass
    // `normal` to uncompressShorthands itself.
    KXCSSStylesheet::uncompressShorthands(important);
}

// Lays `source` over `target`: a property both have takes the value of `source`, the others stay.
// Calling it from the weakest declarations to the strongest is what makes the cascade.
void addOver(QVariantMap& target, const QVariantMap& source) {
    // The first declarations an element gets are shared rather than copied one by one.
    if (target.isEmpty()) {
        target = source;
        return;
    }
    for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
        target.insert(it.key(), it.value());
    }
}

} // namespace

KXCSSStylesheet::KXCSSStylesheet(const QString& css) {
    parseStyleBlock(css);
}

// The level is copied into each rule while the text is parsed, so setting level_ back afterwards
// does not change the rules already read.
KXCSSStylesheet::KXCSSStylesheet(const QString& css, quint8 level)
    : level_(level) {
    parseStyleBlock(css);
    // Rules added to copies of the sheet are never built-in ones.
    level_ = kSheetLevel;
}

const KXCSSStylesheet& KXCSSStylesheet::defaultStyleSheet() {
    // Built at the first call and shared from then on; the language makes threads that arrive
    // together wait for the one that builds it.
    static const KXCSSStylesheet sheet(kDefaultStyleSheetCss, kBuiltInLevel);
    return sheet;
}

std::shared_ptr<KXCSSStylesheet> KXCSSStylesheet::withStylesheet(const KXCSSStylesheet& other) {
    auto sheet = std::make_shared<KXCSSStylesheet>();
    sheet->mergeStylesheet(other);
    return sheet;
}

std::shared_ptr<KXCSSStylesheet> KXCSSStylesheet::copy() const {
    // The same rules as merging this sheet into an empty one gives, with the tables shared
    // until one of the two sheets changes them: every chapter starts from a copy.
    auto sheet = std::make_shared<KXCSSStylesheet>();
    // Every table that addRule fills has to be listed here. The indexes hold positions in rules_
    // and prefixes_, and the selectors carry prefix numbers, so a list copied without its index,
    // or the reverse, would make the copy match the wrong rules. The @font-face entries and the
    // cached withDefaults_ are not carried over.
    sheet->styles_ = styles_;
    sheet->conditionStyles_ = conditionStyles_;
    sheet->lastConditionSelectors_ = lastConditionSelectors_;
    sheet->rules_ = rules_;
    sheet->ruleIndex_ = ruleIndex_;
    sheet->prefixes_ = prefixes_;
    sheet->prefixIndex_ = prefixIndex_;
    sheet->prefixMarks_ = prefixMarks_;
    sheet->siblingSubjectTags_ = siblingSubjectTags_;
    sheet->ownSiblingRules_ = ownSiblingRules_;
    sheet->ownPlaceTags_ = ownPlaceTags_;
    sheet->placeTests_ = placeTests_;
    sheet->ofTypeTags_ = ofTypeTags_;
    sheet->importantRules_ = importantRules_;
    sheet->nextOrder_ = nextOrder_;
    return sheet;
}

// Merges this sheet over a copy of the built-in one at the first call and keeps the result until
// rules are added. The lock lets concurrent callers build it once, and a pointer already handed
// out keeps its sheet alive after the cache is dropped.
std::shared_ptr<const KXCSSStylesheet> KXCSSStylesheet::withDefaults() const {
    const std::lock_guard lock(withDefaultsMutex_);
    if (!withDefaults_) {
        auto merged = defaultStyleSheet().copy();
        merged->mergeStylesheet(*this);
        withDefaults_ = std::move(merged);
    }
    return withDefaults_;
}

// One pass over the text: `segmentStart` marks where the piece being read began, which is a
// selector at brace depth 0 and declarations at depth 1. Blocks nested deeper are not cut out;
// their text stays within the declarations of the outer block and is handed on with the outer
// selector.
void KXCSSStylesheet::parseStyleBlock(const QString& css) {
    // The cached merge with the built-in rules would lack what is about to be added.
    withDefaults_.reset();
    const QString text = NSStringCSS::stringByTrimmingAnnotation(css);
    if (text.isEmpty()) {
        return;
    }
    int braceDepth = 0;
    int parenthesisDepth = 0;
    qsizetype segmentStart = 0;
    QString selector;
    QString declarations;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text[at];
        if (unit == QLatin1Char('@') && braceDepth == 0 &&
            QStringView(text).mid(segmentStart, at - segmentStart).trimmed().isEmpty()) {
            // A statement at-rule ("@charset", "@import", "@namespace") ends at its semicolon,
            // before any block; skipped whole, its text (a namespace's URL with its slashes)
            // cannot reach the next rule.
            const qsizetype semicolon = text.indexOf(QLatin1Char(';'), at);
            const qsizetype brace = text.indexOf(QLatin1Char('{'), at);
            // In "@import x; p { }" the semicolon comes before the brace, so the statement is
            // skipped. In "@font-face { src: y; }" the brace comes first, and the text is read on
            // as an ordinary block.
            if (semicolon >= 0 && (brace < 0 || semicolon < brace)) {
                at = semicolon;
                segmentStart = semicolon + 1;
                continue;
            }
        }
        if (unit == QLatin1Char('/') && parenthesisDepth == 0) {
            // A stray "/" outside url(...) (such as "12px/1.5") swallows the text up to the
            // next "/", as books have always been laid out with it.
            if (braceDepth == 1 && !selector.isEmpty()) {
                // The text before the slash is saved, because segmentStart is about to jump past
                // the next one: a block "a/b/c" yields the declarations "ac".
                declarations += QStringView(text).mid(segmentStart, at - segmentStart);
            }
            const qsizetype next = text.indexOf(QLatin1Char('/'), at + 1);
            if (next < 0) {
                // With no second slash the rest of the text is given up, along with a block that
                // is still open; the rules added so far stay.
                return;
            }
            at = next;
            segmentStart = next + 1;
            parenthesisDepth = 0;
        } else if (unit == QLatin1Char('{')) {
            // Just the outermost brace starts a rule. A nested one raises the depth, so that its
            // closing brace is not taken for the end of the outer block.
            if (braceDepth == 0) {
                selector = text.mid(segmentStart, at - segmentStart);
                declarations.clear();
                segmentStart = at + 1;
            }
            ++braceDepth;
        } else if (unit == QLatin1Char('}')) {
            if (braceDepth == 1) {
                // Appended rather than assigned, since a slash earlier in the block may have saved
                // a first part already.
                declarations += QStringView(text).mid(segmentStart, at - segmentStart);
                addStyleRule(declarations, selector);
                segmentStart = at + 1;
            }
            // A stray "}" leaves the depth at 0; below that, the next "{" would not be taken as
            // the start of a rule.
            braceDepth = std::max(0, braceDepth - 1);
        } else if (unit == QLatin1Char('(')) {
            // Inside parentheses a slash is ordinary text, which keeps addresses in url(...)
            // whole.
            ++parenthesisDepth;
        } else if (unit == QLatin1Char(')')) {
            --parenthesisDepth;
        }
    }
}

// Reads the block once and files it under each selector of the list: as a matching rule through
// addRule where the selector can be parsed, and then by its text in conditionStyles_ or styles_.
// The text tables are filled even for selectors that yield no rule.
void KXCSSStylesheet::addStyleRule(const QString& declarations, const QString& selectorText) {
    withDefaults_.reset();
    QVariantMap normal;
    QVariantMap important;
    readDeclarations(declarations, normal, important);
    // Every declaration of the block, "!important" or not, by name: the texts kept by
    // selector. Without a marker in the block those are the normal ones, read once.
    const QVariantMap all =
        important.isEmpty() ? normal : NSStringCSS::dictionaryOfCSSStyles(declarations);
    // Expanded after `all` was taken, which thus still holds the shorthands as written; an
    // @font-face entry is stored in that form, and the other selectors expand their own copy
    // below.
    uncompressShorthands(normal);
    for (const QString& rawPart : KXCSSSelector::splitList(selectorText)) {
        const QString part = KXCharacterSet::whitespaceAndNewline().trimming(rawPart);
        QVariantMap dictionary = all;
        if (part.toLower() == kFontFace) {
            // The list is created with the first @font-face, so a sheet without one is left with
            // no list at all rather than an empty one.
            if (!localFontInfos_) {
                localFontInfos_ = QVariantList();
            }
            localFontInfos_->append(dictionary);
            continue;
        }
        uncompressShorthands(dictionary);
        // Each selector of the list takes a number of its own, also when it gives no rule: "h1,
        // h2" takes two. nextOrder_ thus stays above the order of every rule in the sheet, which
        // merging relies on.
        const int order = nextOrder_++;
        QString pseudo;
        if (auto selector = KXCSSSelector::parse(part, &pseudo)) {
            // Of the pseudo-elements and pseudo-classes not followed only the generated content
            // before and after an element is read; the declarations of other one-part rules
            // ("a:hover") are kept with the element, under their pseudo-class, as they always
            // were.
            const bool generated = pseudo == u"before" || pseudo == u"after";
            // "p::before" is kept for its generated content and "a:hover" because it has a single
            // part. "div a:hover" has two parts and ":hover" starts with a colon, so neither
            // becomes a rule.
            const bool kept = pseudo.isNull() || generated ||
                              (selector->compounds().size() == 1 && !part.startsWith(u':'));
            if (kept && pseudo.isNull()) {
                addRule(std::move(*selector), normal, important, level_, order);
            } else if (kept) {
                addRule(std::move(*selector), pseudoDeclarations(normal, pseudo),
                        pseudoDeclarations(important, pseudo), level_, order);
            }
        }
        // The declarations by the selector's text as well, a later rule for the same text
        // adding to the earlier one property by property.
        const QStringList pieces = splitAtWhitespace(spacedCombinators(part));
        if (pieces.size() == 2 || (pieces.size() == 3 && isCombinator(pieces[1]))) {
            // "ul>li" and "ul > li" share the key "ul > li", while "ul li" has its own. Three
            // names such as "div p a" do not come here; they are filed in styles_ under their full
            // text.
            addOver(conditionStyles_[pieces.join(QLatin1Char(' '))], dictionary);
            lastConditionSelectors_.insert(pieces.back());
            continue;
        }
        QString selector = part;
        if (pieces.size() == 1) {
            const qsizetype colon = part.indexOf(QLatin1Char(':'));
            // "a:hover" is filed under "a" with keys such as "hover:color". With a bracket
            // present, the colon may belong to an attribute value, so the text is left whole.
            if (colon >= 0 && !part.contains(QLatin1Char('['))) {
                selector = part.left(colon);
                dictionary = pseudoDeclarations(dictionary, part.mid(colon + 1));
            }
        }
        auto existing = styles_.find(selector);
        if (existing == styles_.end()) {
            styles_.insert(selector, dictionary);
        } else {
            QVariantMap merged = existing.value();
            addOver(merged, dictionary);
            existing.value() = merged;
        }
    }
}

// Files one parsed selector with its declarations. The selector comes by value because its prefix
// numbers belong to this sheet and are written into it here, before it becomes constant and
// shared.
void KXCSSStylesheet::addRule(KXCSSSelector selector, const QVariantMap& declarations,
                              const QVariantMap& important, quint8 level, int order) {
    // These refer into `selector` and must not be used once it has been moved into the rule.
    const QList<KXCSSSelector::Compound>& compounds = selector.compounds();
    const QList<KXCSSSelector::Combinator>& combinators = selector.combinators();
    // For "h1 + p ~ p" the first round numbers the prefix "h1" and the second "h1 + p", which
    // already carries the number of "h1". Descendant and child combinators need no number, since
    // ancestors can still be looked at directly.
    for (qsizetype index = 0; index < combinators.size(); ++index) {
        const auto combinator = combinators[index];
        if (combinator == KXCSSSelector::Combinator::Adjacent ||
            combinator == KXCSSSelector::Combinator::Sibling) {
            // Prefixes are numbered left to right, so each one carries the numbers of those
            // inside it.
            selector.setPrefixMark(index, prefixMark(selector.prefix(index)));
            siblingSubjectTags_.insert(compounds[index + 1].tag);
        }
    }
    for (const KXCSSSelector::Compound& compound : compounds) {
        if (compound.countsSiblings()) {
            siblingSubjectTags_.insert(compound.tag);
        }
        if (compound.countsOfType()) {
            ofTypeTags_.insert(compound.tag);
        }
    }
    // Just the last part is recorded: parts that stand for ancestors are the same for all children
    // of one parent, and earlier siblings are told apart by the prefix marks.
    if (compounds.back().countsSiblings()) {
        ownPlaceTags_.insert(compounds.back().tag);
        QList<KXCSSSelector::PseudoClass> tests;
        compounds.back().collectPlaceTests(tests);
        for (const KXCSSSelector::PseudoClass& test : std::as_const(tests)) {
            // Each distinct test takes one bit when an element's places are worked out, so repeats
            // are dropped. ":first-child" and ":nth-child(1)" are both 0n+1 of the same kind and
            // count as one.
            const bool known =
                std::any_of(placeTests_.cbegin(), placeTests_.cend(), [&test](const auto& other) {
                    return other.kind == test.kind && other.step == test.step &&
                           other.offset == test.offset;
                });
            if (!known) {
                placeTests_.append(test);
            }
        }
    }
    // These two flags go from false to true and are not cleared; they let styling skip the
    // comparison of sibling marks and the passes for important declarations in sheets that need
    // neither.
    ownSiblingRules_ = ownSiblingRules_ || selector.dependsOnOwnSiblings();
    importantRules_ = importantRules_ || !important.isEmpty();
    Rule rule;
    // Taken before the selector is moved away on the next line.
    rule.specificity = selector.specificity();
    rule.selector = std::make_shared<const KXCSSSelector>(std::move(selector));
    rule.declarations = declarations;
    rule.important = important;
    rule.level = level;
    rule.order = order;
    // The number is the position the rule is about to get, so it has to be read before the append.
    ruleIndex_.add(*rule.selector, int(rules_.size()));
    rules_.append(std::move(rule));
}

// Equal prefixes from different rules share one number, found by their canonical text, so they are
// matched once per element. A new number is the prefix's position in prefixes_, which
// noteSiblingPrefixes uses to find it again.
int KXCSSStylesheet::prefixMark(const KXCSSSelector& prefix) {
    const QString text = prefix.canonicalText();
    if (const auto found = prefixMarks_.constFind(text); found != prefixMarks_.cend()) {
        return found.value();
    }
    const int mark = int(prefixes_.size());
    prefixMarks_.insert(text, mark);
    prefixIndex_.add(prefix, mark);
    prefixes_.append(std::make_shared<const KXCSSSelector>(prefix));
    return mark;
}

// Files the number in exactly one place, by the narrowest thing the last part asks for: "p.a.b"
// goes under class "a" alone. An element that matches must have that id, class or tag, so it still
// finds the number, and no selector comes up twice.
void KXCSSStylesheet::Index::add(const KXCSSSelector& selector, int number) {
    const KXCSSSelector::Compound& last = selector.compounds().back();
    if (!last.id.isNull()) {
        byId[last.id].append(number);
    } else if (!last.classes.isEmpty()) {
        byClass[last.classes.front()].append(number);
    } else if (!last.tag.isEmpty()) {
        byTag[last.tag].append(number);
    } else {
        others.append(number);
    }
}

// Appends every number whose last part might fit the element. This is a preselection in no useful
// order: the caller still has to match each selector and, for rules, to sort.
void KXCSSStylesheet::Index::candidates(const KXCSSStyledElement& element,
                                        QList<int>& numbers) const {
    numbers.append(others);
    // An empty table is passed over before the element is asked for its name or attributes, which
    // spares those calls for each element styled.
    if (!byTag.isEmpty()) {
        if (const auto found = byTag.constFind(element.tagName()); found != byTag.cend()) {
            numbers.append(found.value());
        }
    }
    if (!byId.isEmpty()) {
        const QString id = element.attributeForKey(kIdAttribute);
        if (!id.isEmpty()) {
            if (const auto found = byId.constFind(id); found != byId.cend()) {
                numbers.append(found.value());
            }
        }
    }
    if (!byClass.isEmpty()) {
        const QString classes = element.attributeForKey(kClassAttribute);
        if (!classes.isEmpty()) {
            const QStringList names = splitAtWhitespace(classes);
            for (qsizetype index = 0; index < names.size(); ++index) {
                // A class written twice files its rules once.
                if (names.indexOf(names[index]) != index) {
                    continue;
                }
                if (const auto found = byClass.constFind(names[index]); found != byClass.cend()) {
                    numbers.append(found.value());
                }
            }
        }
    }
}

// Replaces shorthands by the single properties they stand for, so that the cascade can override
// each one separately. A map without shorthands passes through, so a second call finds no
// list-style left to expand.
void KXCSSStylesheet::uncompressShorthands(QVariantMap& declarations) {
    KXCSSFontShorthand::expand(declarations);
    const auto found = declarations.find(kListStyle);
    if (found == declarations.end()) {
        return;
    }
    // The value is copied out before the entry is erased, because erasing ends the life of the
    // iterator.
    const QString value = found.value().toString().toLower();
    declarations.erase(found);
    if (value == kInherit) {
        declarations.insert(kListStyleType, kInherit);
        declarations.insert(kListStylePosition, kInherit);
        return;
    }
    bool hasType = false;
    bool hasPosition = false;
    for (const QString& piece : splitAtWhitespace(value)) {
        if (piece.startsWith(kUrlPrefix)) {
            KXScanner scanner(piece);
            if (NSScannerHTML::scanCSSURL(scanner, nullptr)) {
                declarations.insert(kListStyleImage, piece);
                continue;
            }
        }
        // "square inside" gives the type "square" and the position "inside". The first word of
        // each sort wins: once a type is set, a further word is tried as a position and otherwise
        // ignored.
        if (!hasType &&
            KXCSSListStyle::listStyleTypeFromString(piece) != KXCSSListStyle::kInvalidValue) {
            declarations.insert(kListStyleType, piece);
            hasType = true;
        } else if (!hasPosition && KXCSSListStyle::listStylePositionFromString(piece) !=
                                       KXCSSListStyle::kInvalidValue) {
            declarations.insert(kListStylePosition, piece);
            hasPosition = true;
        }
    }
}

// Adds the other sheet as if its text followed the receiver's. Rules keep their level, so built-in
// ones remain built-in; @font-face entries are not taken over.
void KXCSSStylesheet::mergeStylesheet(const KXCSSStylesheet& other) {
    withDefaults_.reset();
    // A selector both sheets style keeps the receiver's properties that the other sheet does
    // not set: a book's "p { text-indent: 0 }" must not take the built-in display and margins
    // of paragraphs away.
    for (auto it = other.styles_.constBegin(); it != other.styles_.constEnd(); ++it) {
        QVariantMap& entry = styles_[it.key()];
        for (auto property = it.value().constBegin(); property != it.value().constEnd();
             ++property) {
            entry.insert(property.key(), property.value());
        }
    }
    for (auto it = other.conditionStyles_.constBegin(); it != other.conditionStyles_.constEnd();
         ++it) {
        // Unlike the entries of styles_, an entry for the same text is replaced whole here.
        conditionStyles_.insert(it.key(), it.value());
    }
    lastConditionSelectors_.unite(other.lastConditionSelectors_);
    // The other sheet's rules come after the receiver's, in their own order; their prefixes
    // are numbered again in the receiver.
    for (const Rule& rule : other.rules_) {
        // Copied because the other sheet's selector is shared and constant, and addRule has to
        // write this sheet's prefix numbers into it.
        KXCSSSelector selector = *rule.selector;
        addRule(std::move(selector), rule.declarations, rule.important, rule.level,
                nextOrder_ + rule.order);
    }
    // Raised after the loop, so all rules are shifted by the same amount. With 40 here and orders
    // 0 to 2 there, they become 40 to 42 and the next free number is 43.
    nextOrder_ += other.nextOrder_;
}

QVariantMap
KXCSSStylesheet::mergedStyleDictionaryForElement(const KXCSSStyledElement& element) const {
    // Siblings with the same tag and attributes (a poem's lines, a table's rows) get the same
    // declarations, unless a sibling combinator tells them apart by the siblings before them.
    // Where rules count the siblings before (":nth-child(odd)"), siblings share only when they
    // passed the same counting pseudo-classes.
    const KXCSSStyledElement* parent = element.styledParent();
    // Without a parent, or with one that keeps no memo, nothing is shared and the rules are
    // matched afresh.
    KXCSSChildStyleMemo* memo = parent ? parent->childStyleMemo() : nullptr;
    const QVariantMap* attributes = memo ? element.attributeMap() : nullptr;
    quint64 places = 0;
    bool alike = true;
    // An empty tag in the set stands for a counting part that fits any tag. Elements no counting
    // part can apply to keep `places` at 0 and skip the tests.
    if (!ownPlaceTags_.isEmpty() &&
        (ownPlaceTags_.contains(QString()) || ownPlaceTags_.contains(element.tagName()))) {
        // `places` has one bit per test, so a sheet with too many tests gives up sharing for these
        // elements.
        alike = placeTests_.size() <= kMostPlaceTests;
        for (qsizetype i = 0; alike && i < placeTests_.size(); ++i) {
            // The element is not noted yet, hence `false`. With "li:nth-child(odd)" alone the
            // items get 1, 0, 1, so neighbours do not share; with "li:first-child" alone they get
            // 1, 0, 0, and the third takes over what was found for the second.
            if (placeTests_[i].matches(element, false)) {
                places |= quint64(1) << i;
            }
        }
    }
    if (memo && attributes && alike) {
        // The marks kept with the declarations are those their element saw before it. Under "h1 +
        // p", a first paragraph after the heading sees the mark of "h1" and the second does not,
        // so the second is matched again.
        const bool sameSiblings =
            !ownSiblingRules_ || (memo->declarationsLastChild == memo->lastChild &&
                                  memo->declarationsAnyChild == memo->anyChild);
        // The ancestors need no comparison, as the memo belongs to the parent. The attributes
        // include "style", so a hit covers inline declarations too.
        if (memo->sheet == this && memo->tag == element.tagName() &&
            memo->attributes == *attributes && sameSiblings && memo->declarationsPlaces == places) {
            return memo->declarations;
        }
        QVariantMap merged = matchedDeclarations(element);
        memo->sheet = this;
        memo->tag = element.tagName();
        memo->attributes = *attributes;
        memo->declarations = merged;
        memo->declarationsPlaces = places;
        if (ownSiblingRules_) {
            memo->declarationsLastChild = memo->lastChild;
            memo->declarationsAnyChild = memo->anyChild;
        }
        return merged;
    }
    return matchedDeclarations(element);
}

// Records in the parent's memo which prefixes this element matches, and counts it. It has to run
// after the element's own declarations were asked for, since until then the memo must describe the
// siblings before it.
void KXCSSStylesheet::noteSiblingPrefixes(const KXCSSStyledElement& element) const {
    const KXCSSStyledElement* parent = element.styledParent();
    KXCSSChildStyleMemo* memo = parent ? parent->childStyleMemo() : nullptr;
    if (!memo) {
        return;
    }
    // Counted after the prefixes are matched: while it starts, the element is the child after
    // those counted.
    const auto count = [this, memo, &element]() {
        ++memo->children;
        // Counts by tag are kept just for tags that an of-type rule asks about, or for all when
        // such a rule names no tag.
        if (!ofTypeTags_.isEmpty()) {
            const QString tag = element.tagName();
            if (ofTypeTags_.contains(tag) || ofTypeTags_.contains(QString())) {
                ++memo->childrenOfTag[tag];
            }
        }
    };
    // Counting goes on without prefixes, because pseudo-classes such as :nth-child need the number
    // of children.
    if (prefixes_.isEmpty()) {
        count();
        return;
    }
    QList<int> candidates;
    prefixIndex_.candidates(element, candidates);
    KXCSSMarkSet marks;
    for (const int mark : std::as_const(candidates)) {
        // All prefixes are tested before the memo changes: "h1 + p" itself reads the mark the
        // previous sibling left there.
        if (prefixes_[mark]->matches(element)) {
            marks.insert(mark);
        }
    }
    // The old notes are saved before they are overwritten. With "h1 + p em", after the "p" is
    // noted lastChild no longer has the mark of "h1" but beforeLastChild does, and that is what an
    // "em" inside the open paragraph is matched by.
    memo->beforeLastChild = memo->lastChild;
    memo->beforeAnyChild = memo->anyChild;
    memo->anyChild.unite(marks);
    memo->lastChild = std::move(marks);
    count();
}

// Builds the cascade from weakest to strongest: normal rules, normal inline declarations,
// important ones of the sheets, important inline ones, and last the important ones of the built-in
// sheet. Each addOver overrides what came before.
QVariantMap KXCSSStylesheet::matchedDeclarations(const KXCSSStyledElement& element) const {
    QList<int> candidates;
    ruleIndex_.candidates(element, candidates);
    QVarLengthArray<const Rule*, 16> matched;
    for (const int number : std::as_const(candidates)) {
        const Rule& rule = rules_[number];
        if (rule.selector->matches(element)) {
            matched.append(&rule);
        }
    }
    // Ascending, so the strongest rule is laid on last. Level decides before specificity, and
    // specificity before order: "p.a" beats a later "p" of the same level. Orders differ within a
    // sheet, so no two rules tie.
    std::sort(matched.begin(), matched.end(), [](const Rule* left, const Rule* right) {
        return std::tie(left->level, left->specificity, left->order) <
               std::tie(right->level, right->specificity, right->order);
    });
    QVariantMap merged;
    for (const Rule* rule : matched) {
        addOver(merged, rule->declarations);
    }
    const QString inlineStyle = element.attributeForKey(kStyleAttribute);
    QVariantMap inlineImportant;
    if (!inlineStyle.isEmpty()) {
        QVariantMap declarations;
        // The important part comes back with its shorthands expanded; the normal part is expanded
        // on the next line.
        readDeclarations(inlineStyle, declarations, inlineImportant);
        uncompressShorthands(declarations);
        addOver(merged, declarations);
    }
    // The matches are still sorted, so among important declarations too the stronger rule is laid
    // on later.
    if (importantRules_) {
        for (const Rule* rule : matched) {
            if (rule->level != kBuiltInLevel) {
                addOver(merged, rule->important);
            }
        }
    }
    addOver(merged, inlineImportant);
    // Built-in rules were left out of the pass above, so that their important declarations end up
    // over the inline ones as well.
    if (importantRules_) {
        for (const Rule* rule : matched) {
            if (rule->level == kBuiltInLevel) {
                addOver(merged, rule->important);
            }
        }
    }
    return merged;
}

QString KXCSSStylesheet::description() const {
    QString text;
    // The temporary stream ends with this statement, so the text is complete when it is returned.
    // It shows the table by selector text, not the numbered rules.
    QDebug(&text) << styles_;
    return text;
}
