#include "epub/layout/KXCSSStylesheet.h"

#include "epub/layout/KXCSSListStyle.h"
#include "epub/layout/KXCharacterSet.h"
#include "epub/layout/KXScanner.h"
#include "epub/layout/NSScannerHTML.h"
#include "epub/layout/NSStringCSS.h"
#include "epub/layout/NSStringHTML.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace {

// "tag[attribute]" or "tag[attribute op value]" with a quoted or bare value; the attribute's
// namespace prefix written "epub|type" or "epub\:type" becomes "epub:type".
const QRegularExpression kAttributeSelector(QStringLiteral(
    R"re(^([A-Za-z][\w-]*)?\[\s*((?:[A-Za-z_][\w-]*(?:\\:|\|(?!=)))?[A-Za-z_][\w-]*)\s*)re"
    R"re((?:([~|^$*]?=)\s*(?:'([^']*)'|"([^"]*)"|([^\]\s'"]+))\s*)?\]$)re"));

std::optional<KXCSSStylesheet::AttributeRule> attributeRule(const QString& selector) {
    const QRegularExpressionMatch match = kAttributeSelector.match(selector);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    KXCSSStylesheet::AttributeRule rule;
    rule.tag = match.captured(1).toLower();
    rule.attribute = match.captured(2)
                         .replace(QStringLiteral("\\:"), QStringLiteral(":"))
                         .replace(QLatin1Char('|'), QLatin1Char(':'));
    rule.op = match.captured(3);
    for (int group = 4; group <= 6; ++group) {
        if (match.capturedStart(group) >= 0) {
            rule.value = match.captured(group);
        }
    }
    return rule;
}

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
i, em { font-style: italic; }
u { text-decoration: underline; }
big { font-size: bigger; }
small { font-size: smaller; }
sub { font-size: smaller; vertical-align: sub; }
sup { font-size: smaller; vertical-align: super; }
s, strike, del { text-decoration: line-through; }
tt, code, kbd, samp { font-family: monospace; }
pre, xmp, plaintext, listing { display: block; font-family: monospace; white-space: pre; margin-top: 1em; margin-right: 0; margin-bottom: 1em; margin-left: 0; }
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

const QString kChildCombinator = QStringLiteral(">");
const QString kAdjacentCombinator = QStringLiteral("+");
const QString kSiblingCombinator = QStringLiteral("~");

// The selector with blanks around its combinators ">", "+" and "~", so that "ul>li" splits
// like "ul > li"; those inside brackets and parentheses ("[title~=x]", ":nth-child(2n+1)")
// stay as they are.
QString spacedCombinators(const QString& selector) {
    QString spaced;
    spaced.reserve(selector.size() + 4);
    int depth = 0;
    for (const QChar unit : selector) {
        if (unit == QLatin1Char('[') || unit == QLatin1Char('(')) {
            ++depth;
        } else if (unit == QLatin1Char(']') || unit == QLatin1Char(')')) {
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

const KXCSSStylesheet& KXCSSStylesheet::defaultStyleSheet() {
    static const KXCSSStylesheet sheet(kDefaultStyleSheetCss);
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
    sheet->styles_ = styles_;
    sheet->conditionStyles_ = conditionStyles_;
    sheet->lastConditionSelectors_ = lastConditionSelectors_;
    sheet->ancestorTags_ = ancestorTags_;
    sheet->ancestorClasses_ = ancestorClasses_;
    sheet->ancestorIds_ = ancestorIds_;
    sheet->siblingStyles_ = siblingStyles_;
    sheet->attributeStyles_ = attributeStyles_;
    return sheet;
}

void KXCSSStylesheet::parseStyleBlock(const QString& css) {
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
        if (unit == QLatin1Char('/') && parenthesisDepth == 0) {
            // A stray "/" outside url(...) (such as "12px/1.5") swallows the text up to the
            // next "/", as books have always been laid out with it.
            if (braceDepth == 1 && !selector.isEmpty()) {
                declarations += QStringView(text).mid(segmentStart, at - segmentStart);
            }
            const qsizetype next = text.indexOf(QLatin1Char('/'), at + 1);
            if (next < 0) {
                return;
            }
            at = next;
            segmentStart = next + 1;
            parenthesisDepth = 0;
        } else if (unit == QLatin1Char('{')) {
            if (braceDepth == 0) {
                selector = text.mid(segmentStart, at - segmentStart);
                declarations.clear();
                segmentStart = at + 1;
            }
            ++braceDepth;
        } else if (unit == QLatin1Char('}')) {
            if (braceDepth == 1) {
                declarations += QStringView(text).mid(segmentStart, at - segmentStart);
                addStyleRule(declarations, selector);
                segmentStart = at + 1;
            }
            braceDepth = std::max(0, braceDepth - 1);
        } else if (unit == QLatin1Char('(')) {
            ++parenthesisDepth;
        } else if (unit == QLatin1Char(')')) {
            --parenthesisDepth;
        }
    }
}

void KXCSSStylesheet::addStyleRule(const QString& declarations, const QString& selectorText) {
    const QStringList parts = selectorText.split(QLatin1Char(','));
    for (const QString& rawPart : parts) {
        const QString part = KXCharacterSet::whitespaceAndNewline().trimming(rawPart);
        QVariantMap dictionary = NSStringCSS::dictionaryOfCSSStyles(declarations);
        if (part.toLower() == kFontFace) {
            if (!localFontInfos_) {
                localFontInfos_ = QVariantList();
            }
            localFontInfos_->append(dictionary);
            continue;
        }
        uncompressShorthands(dictionary);
        const QStringList pieces = splitAtWhitespace(spacedCombinators(part));
        // A later rule for the same two-part selector adds to the earlier one property by
        // property, as for plain selectors ("ul.loc li { display: inline }" and then
        // "ul.loc li { list-style: none }" both apply).
        if (pieces.size() == 2) {
            addOver(conditionStyles_[pieces.join(QLatin1Char(' '))], dictionary);
            lastConditionSelectors_.insert(pieces[1]);
            noteAncestorNames(pieces[0]);
            continue;
        }
        if (pieces.size() == 3 && pieces[1] == kChildCombinator) {
            addOver(conditionStyles_[pieces.join(QLatin1Char(' '))], dictionary);
            lastConditionSelectors_.insert(pieces[2]);
            continue;
        }
        if (pieces.size() == 3 &&
            (pieces[1] == kAdjacentCombinator || pieces[1] == kSiblingCombinator)) {
            siblingStyles_[pieces[2]].append(
                SiblingRule{pieces[0], pieces[1] == kAdjacentCombinator, dictionary});
            lastConditionSelectors_.insert(pieces[2]);
            continue;
        }
        if (pieces.size() == 1) {
            if (auto rule = attributeRule(part)) {
                rule->declarations = dictionary;
                attributeStyles_.append(*rule);
                continue;
            }
        }
        QString selector = part;
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            const QString pseudo = part.mid(colon + 1);
            selector = part.left(colon);
            QVariantMap rekeyed;
            for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
                QString value = it.value().toString();
                if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
                    value.endsWith(QLatin1Char('"'))) {
                    value =
                        NSStringHTML::stringByAddingHTMLEntities(value.mid(1, value.size() - 2));
                }
                rekeyed.insert(kPseudoKeyFormat.arg(pseudo, it.key()), value);
            }
            dictionary = rekeyed;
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

void KXCSSStylesheet::uncompressShorthands(QVariantMap& declarations) {
    const auto found = declarations.find(kListStyle);
    if (found == declarations.end()) {
        return;
    }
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

void KXCSSStylesheet::mergeStylesheet(const KXCSSStylesheet& other) {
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
        conditionStyles_.insert(it.key(), it.value());
    }
    lastConditionSelectors_.unite(other.lastConditionSelectors_);
    ancestorTags_.unite(other.ancestorTags_);
    ancestorClasses_.unite(other.ancestorClasses_);
    ancestorIds_.unite(other.ancestorIds_);
    attributeStyles_.append(other.attributeStyles_);
    for (auto it = other.siblingStyles_.constBegin(); it != other.siblingStyles_.constEnd(); ++it) {
        siblingStyles_[it.key()].append(it.value());
    }
}

QVariantMap
KXCSSStylesheet::mergedStyleDictionaryForElement(const KXCSSStyledElement& element) const {
    // Siblings with the same tag and attributes (a poem's lines, a table's rows) get the same
    // declarations, unless a sibling rule could tell them apart.
    const KXCSSStyledElement* parent = element.styledParent();
    KXCSSChildStyleMemo* memo =
        parent && siblingStyles_.isEmpty() ? parent->childStyleMemo() : nullptr;
    const QVariantMap* attributes = memo ? element.attributeMap() : nullptr;
    if (memo && attributes) {
        if (memo->sheet == this && memo->tag == element.tagName() &&
            memo->attributes == *attributes) {
            return memo->declarations;
        }
        QVariantMap merged = matchedDeclarations(element);
        *memo = {this, element.tagName(), *attributes, merged};
        return merged;
    }
    return matchedDeclarations(element);
}

QVariantMap KXCSSStylesheet::matchedDeclarations(const KXCSSStyledElement& element) const {
    QVariantMap merged;
    const QString tag = element.tagName();
    auto addStyle = [&](const QString& selector) {
        const auto found = styles_.constFind(selector);
        if (found != styles_.constEnd()) {
            addOver(merged, found.value());
        }
    };
    // Descendant, child and sibling rules for the same last part, in that order.
    auto addCondition = [&](const QString& key) {
        if (const auto condition = tryToFindConditionStyleDictionaryWithElement(element, key)) {
            addOver(merged, *condition);
        }
        if (const auto child = tryToFindChildStyleDictionaryWithElement(element, key)) {
            addOver(merged, *child);
        }
        if (const auto rules = siblingStyles_.constFind(key); rules != siblingStyles_.constEnd()) {
            for (const SiblingRule& rule : rules.value()) {
                if (element.followsSibling(rule.sibling, rule.immediate)) {
                    addOver(merged, rule.declarations);
                }
            }
        }
    };

    addStyle(tag);
    if (lastConditionSelectors_.contains(tag)) {
        addCondition(tag);
    }
    const QString classes = element.attributeForKey(kClassAttribute);
    for (const QString& className : classes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString classSelector = QLatin1Char('.') + className;
        const QString tagClassSelector = tag + classSelector;
        addStyle(classSelector);
        addStyle(tagClassSelector);
        if (lastConditionSelectors_.contains(tagClassSelector)) {
            addCondition(tagClassSelector);
        } else if (lastConditionSelectors_.contains(classSelector)) {
            addCondition(classSelector);
        }
    }
    for (const AttributeRule& rule : attributeStyles_) {
        if ((rule.tag.isEmpty() || rule.tag == tag) && rule.matches(element)) {
            addOver(merged, rule.declarations);
        }
    }
    const QString id = element.attributeForKey(kIdAttribute);
    if (!id.isNull()) {
        addStyle(QLatin1Char('#') + id);
    }
    const QString inlineStyle = element.attributeForKey(kStyleAttribute);
    if (!inlineStyle.isEmpty()) {
        QVariantMap declarations = NSStringCSS::dictionaryOfCSSStyles(inlineStyle);
        uncompressShorthands(declarations);
        addOver(merged, declarations);
    }
    return merged;
}

bool KXCSSStylesheet::AttributeRule::matches(const KXCSSStyledElement& element) const {
    const QString actual = element.attributeForKey(attribute);
    if (actual.isNull()) {
        return false;
    }
    if (op.isEmpty()) {
        return true;
    }
    if (op == u"=") {
        return actual == value;
    }
    if (op == u"~=") {
        return actual.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(value);
    }
    if (op == u"|=") {
        return actual == value || actual.startsWith(value + QLatin1Char('-'));
    }
    if (value.isEmpty()) {
        return false;
    }
    if (op == u"^=") {
        return actual.startsWith(value);
    }
    if (op == u"$=") {
        return actual.endsWith(value);
    }
    return op == u"*=" && actual.contains(value);
}

std::optional<QVariantMap>
KXCSSStylesheet::tryToFindConditionStyleDictionaryWithElement(const KXCSSStyledElement& element,
                                                              const QString& key) const {
    return findParentRule(element, key, true);
}

std::optional<QVariantMap>
KXCSSStylesheet::tryToFindChildStyleDictionaryWithElement(const KXCSSStyledElement& element,
                                                          const QString& key) const {
    return findParentRule(element, kChildCombinator + QLatin1Char(' ') + key);
}

std::optional<QVariantMap> KXCSSStylesheet::findParentRule(const KXCSSStyledElement& element,
                                                           const QString& key,
                                                           bool ancestors) const {
    const KXCSSStyledElement* parent = element.styledParent();
    if (!parent) {
        return std::nullopt;
    }
    if (auto found = findRuleUnder(*parent, key); found || !ancestors) {
        return found;
    }
    for (parent = parent->styledParent(); parent; parent = parent->styledParent()) {
        if (!mayNameAncestor(*parent)) {
            continue;
        }
        if (auto found = findRuleUnder(*parent, key)) {
            return found;
        }
    }
    return std::nullopt;
}

void KXCSSStylesheet::noteAncestorNames(const QString& part) {
    // "tag", ".class", "#id", "tag.class.other", "tag#id".
    qsizetype start = 0;
    QChar kind;
    for (qsizetype at = 0; at <= part.size(); ++at) {
        const bool ends =
            at == part.size() || part.at(at) == QLatin1Char('.') || part.at(at) == QLatin1Char('#');
        if (!ends) {
            continue;
        }
        const QString name = part.mid(start, at - start);
        if (!name.isEmpty()) {
            if (kind == QLatin1Char('.')) {
                ancestorClasses_.insert(name);
            } else if (kind == QLatin1Char('#')) {
                ancestorIds_.insert(name);
            } else {
                ancestorTags_.insert(name);
            }
        }
        if (at < part.size()) {
            kind = part.at(at);
        }
        start = at + 1;
    }
}

bool KXCSSStylesheet::mayNameAncestor(const KXCSSStyledElement& element) const {
    if (ancestorTags_.contains(element.tagName())) {
        return true;
    }
    if (!ancestorIds_.isEmpty()) {
        const QString id = element.attributeForKey(kIdAttribute);
        if (!id.isEmpty() && ancestorIds_.contains(id)) {
            return true;
        }
    }
    if (!ancestorClasses_.isEmpty()) {
        const QString classes = element.attributeForKey(kClassAttribute);
        if (!classes.isEmpty()) {
            for (const QString& name : classes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (ancestorClasses_.contains(name)) {
                    return true;
                }
            }
        }
    }
    return false;
}

std::optional<QVariantMap> KXCSSStylesheet::findRuleUnder(const KXCSSStyledElement& parentElement,
                                                          const QString& key) const {
    const KXCSSStyledElement* parent = &parentElement;
    const QString parentTag = parent->tagName();
    const QString parentClass = parent->attributeForKey(kClassAttribute);
    auto lookUp = [this](const QString& selector) -> std::optional<QVariantMap> {
        const auto found = conditionStyles_.constFind(selector);
        if (found == conditionStyles_.constEnd()) {
            return std::nullopt;
        }
        return found.value();
    };
    // A parent's id is the most specific way to name it ("#toc li", "ol#toc li").
    const QString parentId = parent->attributeForKey(kIdAttribute);
    if (!parentId.isEmpty()) {
        if (auto found = lookUp(parentTag + QLatin1Char('#') + parentId + QLatin1Char(' ') + key)) {
            return found;
        }
        if (auto found = lookUp(QLatin1Char('#') + parentId + QLatin1Char(' ') + key)) {
            return found;
        }
    }
    if (!parentClass.isNull()) {
        // The whole attribute first (as rules were always looked up), then each of its
        // classes.
        QStringList classes{parentClass};
        if (parentClass.contains(QLatin1Char(' '))) {
            const QStringList each = parentClass.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (each.size() > 1) {
                classes.append(each);
            }
        }
        for (const QString& className : std::as_const(classes)) {
            if (auto found =
                    lookUp(parentTag + QLatin1Char('.') + className + QLatin1Char(' ') + key)) {
                return found;
            }
        }
        for (const QString& className : std::as_const(classes)) {
            if (auto found = lookUp(QLatin1Char('.') + className + QLatin1Char(' ') + key)) {
                return found;
            }
        }
    }
    return lookUp(parentTag + QLatin1Char(' ') + key);
}

QString KXCSSStylesheet::description() const {
    QString text;
    QDebug(&text) << styles_;
    return text;
}
