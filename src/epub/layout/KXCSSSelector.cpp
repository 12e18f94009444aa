#include "epub/layout/KXCSSSelector.h"

#include "epub/layout/KXCSSStyledElement.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

namespace {

const QString kClassAttribute = QStringLiteral("class");
const QString kIdAttribute = QStringLiteral("id");
const QString kHrefAttribute = QStringLiteral("href");
const QString kLangAttribute = QStringLiteral("lang");
const QString kXmlLangAttribute = QStringLiteral("xml:lang");

// "an+b" with optional parts and blanks around the sign of b; or a bare number.
const QRegularExpression kNthArgument(
    QStringLiteral(R"re(^(?:([+-]?)(\d{0,6})n(?:\s*([+-])\s*(\d{1,6}))?|([+-]?\d{1,6}))$)re"));

// Pointer and form states: never held on a printed page.
bool isDynamicPseudoClass(const QString& name) {
    static const QStringList names = {
        QStringLiteral("hover"),        QStringLiteral("active"),        QStringLiteral("focus"),
        QStringLiteral("focus-within"), QStringLiteral("focus-visible"), QStringLiteral("visited"),
        QStringLiteral("target"),       QStringLiteral("checked"),       QStringLiteral("enabled"),
        QStringLiteral("disabled"),     QStringLiteral("indeterminate")};
    return names.contains(name);
}

// Pseudo-elements that may be written with one colon.
bool isPseudoElement(const QString& name) {
    return name == u"before" || name == u"after" || name == u"first-line" ||
           name == u"first-letter";
}

// The inside of "[...]": a name, with its namespace prefix written "epub|type" or "epub\:type"
// (read as "epub:type"), then an operator and a quoted or bare value.
const QRegularExpression kAttributeTest(
    QStringLiteral(R"re(^\s*((?:[A-Za-z_][\w-]*(?:\\:|\|(?!=)))?[A-Za-z_][\w-]*)\s*)re"
                   R"re((?:([~|^$*]?=)\s*(?:'([^']*)'|"([^"]*)"|([^\]\s'"]+))\s*)?$)re"));

constexpr quint32 kIdWeight = 1U << 16;
constexpr quint32 kClassWeight = 1U << 8;
constexpr quint32 kTagWeight = 1U;
// Each count stops at 255, so that one never spills into the next.
constexpr quint32 kCountLimit = 255;

bool isSpace(QChar unit) {
    const char16_t code = unit.unicode();
    return code == u' ' || code == u'\t' || code == u'\n' || code == u'\r' || code == u'\f';
}

bool isCombinator(QChar unit) {
    return unit == QLatin1Char('>') || unit == QLatin1Char('+') || unit == QLatin1Char('~');
}

bool isNameUnit(QChar unit) {
    return unit.isLetterOrNumber() || unit == QLatin1Char('-') || unit == QLatin1Char('_') ||
           unit.unicode() >= 0x80;
}

// Whether `list`, words between blanks, holds `word`: no list of words is made.
bool holdsWord(const QString& list, const QString& word) {
    const qsizetype length = word.size();
    for (qsizetype from = 0;;) {
        const qsizetype at = list.indexOf(word, from);
        if (at < 0) {
            return false;
        }
        const bool startsWord = at == 0 || isSpace(list.at(at - 1));
        const bool endsWord = at + length == list.size() || isSpace(list.at(at + length));
        if (startsWord && endsWord) {
            return true;
        }
        from = at + 1;
    }
}

// A name from `at` on: name units and backslash escapes (the unit after the backslash as it
// is).
QString readName(const QString& text, qsizetype& at) {
    QString name;
    while (at < text.size()) {
        const QChar unit = text.at(at);
        if (unit == QLatin1Char('\\') && at + 1 < text.size()) {
            name += text.at(at + 1);
            at += 2;
        } else if (isNameUnit(unit)) {
            name += unit;
            ++at;
        } else {
            break;
        }
    }
    return name;
}

std::optional<KXCSSSelector::AttributeTest> attributeTest(const QString& inside) {
    const QRegularExpressionMatch match = kAttributeTest.match(inside);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    KXCSSSelector::AttributeTest test;
    test.name = match.captured(1)
                    .replace(QStringLiteral("\\:"), QStringLiteral(":"))
                    .replace(QLatin1Char('|'), QLatin1Char(':'));
    test.op = match.captured(2);
    for (int group = 3; group <= 5; ++group) {
        if (match.capturedStart(group) >= 0) {
            test.value = match.captured(group);
        }
    }
    return test;
}

// The compounds and combinators of a selector's text; combinators between brackets,
// parentheses and quotes ("[title~=x]", ":nth-child(2n+1)") are not combinators.
bool splitSelector(const QString& text, QStringList& parts,
                   QList<KXCSSSelector::Combinator>& combinators) {
    QString current;
    int depth = 0;
    QChar quote;
    std::optional<KXCSSSelector::Combinator> pending;
    const auto endPart = [&]() {
        if (current.isEmpty()) {
            return true;
        }
        if (!parts.isEmpty()) {
            combinators.append(pending.value_or(KXCSSSelector::Combinator::Descendant));
        } else if (pending) {
            return false;
        }
        parts.append(current);
        current.clear();
        pending.reset();
        return true;
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text.at(at);
        if (!quote.isNull()) {
            current += unit;
            if (unit == quote) {
                quote = QChar();
            }
            continue;
        }
        if (unit == QLatin1Char('\\') && at + 1 < text.size()) {
            current += unit;
            current += text.at(++at);
            continue;
        }
        if (depth == 0 && (isSpace(unit) || isCombinator(unit))) {
            if (!endPart()) {
                return false;
            }
            if (isCombinator(unit)) {
                if (pending || parts.isEmpty()) {
                    return false;
                }
                pending = unit == QLatin1Char('>')   ? KXCSSSelector::Combinator::Child
                          : unit == QLatin1Char('+') ? KXCSSSelector::Combinator::Adjacent
                                                     : KXCSSSelector::Combinator::Sibling;
            }
            continue;
        }
        if (unit == QLatin1Char('\'') || unit == QLatin1Char('"')) {
            quote = unit;
        } else if (unit == QLatin1Char('[') || unit == QLatin1Char('(')) {
            ++depth;
        } else if (unit == QLatin1Char(']') || unit == QLatin1Char(')')) {
            --depth;
            if (depth < 0) {
                return false;
            }
        }
        current += unit;
    }
    if (!quote.isNull() || depth != 0 || !endPart() || pending) {
        return false;
    }
    return !parts.isEmpty();
}

// The index of the `close` unit that ends the group opened just before `from`, quotes and
// escapes skipped and inner groups of the same kind counted; -1 when none does.
qsizetype groupEnd(const QString& text, qsizetype from, QChar open, QChar close) {
    int depth = 1;
    QChar quote;
    for (qsizetype at = from; at < text.size(); ++at) {
        const QChar unit = text.at(at);
        if (!quote.isNull()) {
            if (unit == quote) {
                quote = QChar();
            }
        } else if (unit == QLatin1Char('\\')) {
            ++at;
        } else if (unit == QLatin1Char('\'') || unit == QLatin1Char('"')) {
            quote = unit;
        } else if (unit == open) {
            ++depth;
        } else if (unit == close && --depth == 0) {
            return at;
        }
    }
    return -1;
}

// The pieces of `text` between commas outside brackets, parentheses and quotes, trimmed.
QStringList splitAtCommas(const QString& text) {
    QStringList pieces;
    qsizetype from = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text.at(at);
        qsizetype end = at;
        if (unit == QLatin1Char('[') || unit == QLatin1Char('(')) {
            const QChar close = unit == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char(')');
            end = groupEnd(text, at + 1, unit, close);
        } else if (unit == QLatin1Char('\'') || unit == QLatin1Char('"')) {
            end = text.indexOf(unit, at + 1);
        } else if (unit == QLatin1Char('\\')) {
            end = at + 1;
        } else if (unit == QLatin1Char(',')) {
            pieces.append(text.mid(from, at - from).trimmed());
            from = at + 1;
        }
        if (end < 0) {
            // Not closed: the rest is one piece.
            break;
        }
        at = end;
    }
    pieces.append(text.mid(from).trimmed());
    return pieces;
}

// The place an+b of a counting pseudo-class's argument ("odd", "even", "2n+1", "-n + 3", "4").
std::optional<std::pair<int, int>> nthArgument(const QString& argument) {
    const QString text = argument.trimmed().toLower();
    if (text == u"odd") {
        return std::pair(2, 1);
    }
    if (text == u"even") {
        return std::pair(2, 0);
    }
    const QRegularExpressionMatch match = kNthArgument.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    if (match.capturedStart(5) >= 0) {
        return std::pair(0, match.captured(5).toInt());
    }
    const QString digits = match.captured(2);
    int step = digits.isEmpty() ? 1 : digits.toInt();
    if (match.captured(1) == u"-") {
        step = -step;
    }
    int offset = match.captured(4).toInt();
    if (match.captured(3) == u"-") {
        offset = -offset;
    }
    return std::pair(step, offset);
}

std::optional<KXCSSSelector::Compound> readCompound(const QString& text, QString* stoppedAt);

// The pseudo-class `name` with its `argument` (null without parentheses). Nothing for one this
// engine does not follow.
std::optional<KXCSSSelector::PseudoClass> pseudoClass(const QString& name,
                                                      const QString& argument) {
    using Kind = KXCSSSelector::PseudoClass::Kind;
    KXCSSSelector::PseudoClass pseudo;
    if (argument.isNull()) {
        if (name == u"first-child" || name == u"first-of-type") {
            pseudo.kind = name == u"first-child" ? Kind::NthChild : Kind::NthOfType;
            pseudo.offset = 1;
        } else if (name == u"root") {
            pseudo.kind = Kind::Root;
        } else if (name == u"link" || name == u"any-link") {
            pseudo.kind = Kind::Link;
        } else {
            return std::nullopt;
        }
        return pseudo;
    }
    if (name == u"nth-child" || name == u"nth-of-type") {
        const auto place = nthArgument(argument);
        if (!place) {
            return std::nullopt;
        }
        pseudo.kind = name == u"nth-child" ? Kind::NthChild : Kind::NthOfType;
        std::tie(pseudo.step, pseudo.offset) = *place;
        return pseudo;
    }
    if (name == u"lang") {
        pseudo.kind = Kind::Lang;
        for (QString range : splitAtCommas(argument)) {
            if (range.size() >= 2 && (range.front() == u'"' || range.front() == u'\'') &&
                range.back() == range.front()) {
                range = range.mid(1, range.size() - 2).trimmed();
            }
            if (range.isEmpty()) {
                return std::nullopt;
            }
            pseudo.languages.append(range.toLower());
        }
        return pseudo;
    }
    if (name == u"not") {
        pseudo.kind = Kind::Not;
        for (const QString& piece : splitAtCommas(argument)) {
            QStringList parts;
            QList<KXCSSSelector::Combinator> combinators;
            if (piece.isEmpty() || !splitSelector(piece, parts, combinators) || parts.size() != 1) {
                return std::nullopt;
            }
            QString stoppedAt;
            auto compound = readCompound(piece, &stoppedAt);
            if (!compound) {
                return std::nullopt;
            }
            if (!stoppedAt.isNull()) {
                // A state that never holds: this compound matches nothing, so it excludes
                // nothing; any other pseudo-class left undecided makes :not undecided.
                if (!isDynamicPseudoClass(stoppedAt)) {
                    return std::nullopt;
                }
                continue;
            }
            pseudo.alternatives.push_back(std::move(*compound));
        }
        return pseudo;
    }
    return std::nullopt;
}

// One compound: "*", "tag", then ".class", "#id", "[...]" and ":pseudo-class" in any order. A
// pseudo-element or a pseudo-class that is not followed ends it: its name, without colons, goes
// to `stoppedAt` and the compound holds what came before.
std::optional<KXCSSSelector::Compound> readCompound(const QString& text, QString* stoppedAt) {
    KXCSSSelector::Compound compound;
    qsizetype at = 0;
    if (text.startsWith(QLatin1Char('*'))) {
        at = 1;
    } else {
        compound.tag = readName(text, at).toLower();
    }
    while (at < text.size()) {
        const QChar unit = text.at(at++);
        if (unit == QLatin1Char('.') || unit == QLatin1Char('#')) {
            const QString name = readName(text, at);
            if (name.isEmpty()) {
                return std::nullopt;
            }
            if (unit == QLatin1Char('.')) {
                compound.classes.append(name);
            } else if (compound.id.isNull() || compound.id == name) {
                compound.id = name;
            } else {
                // Two different ids: nothing matches, as no element has both.
                return std::nullopt;
            }
        } else if (unit == QLatin1Char('[')) {
            const qsizetype end = groupEnd(text, at, QLatin1Char('['), QLatin1Char(']'));
            if (end < 0) {
                return std::nullopt;
            }
            const auto test = attributeTest(text.mid(at, end - at));
            if (!test) {
                return std::nullopt;
            }
            compound.attributes.append(*test);
            at = end + 1;
        } else if (unit == QLatin1Char(':')) {
            const qsizetype start = at - 1;
            const bool element = at < text.size() && text.at(at) == QLatin1Char(':');
            if (element) {
                ++at;
            }
            const QString name = readName(text, at).toLower();
            QString argument;
            if (at < text.size() && text.at(at) == QLatin1Char('(')) {
                const qsizetype end = groupEnd(text, at + 1, QLatin1Char('('), QLatin1Char(')'));
                if (end < 0) {
                    return std::nullopt;
                }
                argument = text.mid(at + 1, end - at - 1);
                at = end + 1;
            }
            const auto pseudo =
                element || isPseudoElement(name) ? std::nullopt : pseudoClass(name, argument);
            if (!pseudo) {
                if (!stoppedAt || name.isEmpty()) {
                    return std::nullopt;
                }
                *stoppedAt = name;
                return compound;
            }
            compound.pseudoClasses.append(*pseudo);
            compound.pseudoClasses.back().text = text.mid(start, at - start);
        } else {
            return std::nullopt;
        }
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return compound;
}

bool isSibling(KXCSSSelector::Combinator combinator) {
    return combinator == KXCSSSelector::Combinator::Adjacent ||
           combinator == KXCSSSelector::Combinator::Sibling;
}

// The element's place among its parent's element children (of its own tag when `ofType`),
// from 1; an element without a parent is the only child of its document. 0 when the parent
// keeps no count.
int placeAmongSiblings(const KXCSSStyledElement& element, bool noted, bool ofType) {
    const KXCSSStyledElement* parent = element.styledParent();
    if (!parent) {
        return 1;
    }
    const KXCSSChildStyleMemo* memo = parent->childStyleMemo();
    if (!memo) {
        return 0;
    }
    const int before = ofType ? memo->childrenOfTag.value(element.tagName()) : memo->children;
    // A starting element is not counted yet; an ancestor is the last child counted so far.
    return noted ? before : before + 1;
}

// Whether some n >= 0 gives step * n + offset == place.
bool fitsPlace(int step, int offset, int place) {
    if (place < 1) {
        return false;
    }
    const int distance = place - offset;
    if (step == 0) {
        return distance == 0;
    }
    return distance % step == 0 && distance / step >= 0;
}

// The element's language: its own "xml:lang" or "lang", else its nearest ancestor's, lower
// case; empty when none says. Each element's answer is kept with it, so that a deep tree is
// walked once.
QString languageOf(const KXCSSStyledElement& element) {
    QVarLengthArray<KXCSSChildStyleMemo*, 16> unknown;
    QString language;
    for (const KXCSSStyledElement* at = &element; at; at = at->styledParent()) {
        KXCSSChildStyleMemo* memo = at->childStyleMemo();
        if (memo && memo->languageKnown) {
            language = memo->language;
            break;
        }
        QString own = at->attributeForKey(kXmlLangAttribute);
        if (own.isNull()) {
            own = at->attributeForKey(kLangAttribute);
        }
        if (memo) {
            unknown.append(memo);
        }
        if (!own.isNull()) {
            language = own.trimmed().toLower();
            break;
        }
    }
    for (KXCSSChildStyleMemo* memo : unknown) {
        memo->languageKnown = true;
        memo->language = language;
    }
    return language;
}

void addSpecificity(const KXCSSSelector::Compound& compound, quint32& ids, quint32& classes,
                    quint32& tags);

// Each count stopped at kCountLimit and weighted.
quint32 weighed(quint32 ids, quint32 classes, quint32 tags) {
    return std::min(ids, kCountLimit) * kIdWeight + std::min(classes, kCountLimit) * kClassWeight +
           std::min(tags, kCountLimit) * kTagWeight;
}

void addSpecificity(const KXCSSSelector::Compound& compound, quint32& ids, quint32& classes,
                    quint32& tags) {
    ids += compound.id.isNull() ? 0 : 1;
    classes += quint32(compound.classes.size() + compound.attributes.size());
    tags += compound.tag.isEmpty() ? 0 : 1;
    for (const KXCSSSelector::PseudoClass& pseudo : compound.pseudoClasses) {
        if (pseudo.kind != KXCSSSelector::PseudoClass::Kind::Not) {
            ++classes;
            continue;
        }
        // :not counts as the most specific of its compounds.
        quint32 best[3] = {0, 0, 0};
        for (const KXCSSSelector::Compound& inner : pseudo.alternatives) {
            quint32 counts[3] = {0, 0, 0};
            addSpecificity(inner, counts[0], counts[1], counts[2]);
            if (weighed(counts[0], counts[1], counts[2]) > weighed(best[0], best[1], best[2])) {
                std::copy(std::begin(counts), std::end(counts), std::begin(best));
            }
        }
        ids += best[0];
        classes += best[1];
        tags += best[2];
    }
}

} // namespace

bool KXCSSSelector::AttributeTest::matches(const QString& actual) const {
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
        return !value.isEmpty() && holdsWord(actual, value);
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

bool KXCSSSelector::PseudoClass::matches(const KXCSSStyledElement& element, bool noted) const {
    switch (kind) {
    case Kind::NthChild:
    case Kind::NthOfType:
        return fitsPlace(step, offset, placeAmongSiblings(element, noted, kind == Kind::NthOfType));
    case Kind::Not:
        return std::none_of(alternatives.cbegin(), alternatives.cend(),
                            [&](const Compound& inner) { return inner.matches(element, noted); });
    case Kind::Root: {
        // The builder's elements hang from a nameless one that stands for the document.
        const KXCSSStyledElement* parent = element.styledParent();
        return !parent || parent->tagName().isEmpty();
    }
    case Kind::Link: {
        const QString tag = element.tagName();
        return (tag == u"a" || tag == u"area") && !element.attributeForKey(kHrefAttribute).isNull();
    }
    case Kind::Lang: {
        const QString language = languageOf(element);
        return !language.isEmpty() &&
               std::any_of(languages.cbegin(), languages.cend(), [&language](const QString& range) {
                   return language == range ||
                          (language.startsWith(range) && language.at(range.size()) == u'-');
               });
    }
    }
    return false;
}

bool KXCSSSelector::PseudoClass::countsSiblings() const {
    if (kind == Kind::Not) {
        return std::any_of(alternatives.cbegin(), alternatives.cend(),
                           [](const Compound& inner) { return inner.countsSiblings(); });
    }
    return kind == Kind::NthChild || kind == Kind::NthOfType;
}

bool KXCSSSelector::PseudoClass::countsOfType() const {
    if (kind == Kind::Not) {
        return std::any_of(alternatives.cbegin(), alternatives.cend(),
                           [](const Compound& inner) { return inner.countsOfType(); });
    }
    return kind == Kind::NthOfType;
}

bool KXCSSSelector::Compound::matches(const KXCSSStyledElement& element, bool noted) const {
    if (!tag.isEmpty() && tag != element.tagName()) {
        return false;
    }
    if (!id.isNull() && element.attributeForKey(kIdAttribute) != id) {
        return false;
    }
    if (!classes.isEmpty()) {
        const QString list = element.attributeForKey(kClassAttribute);
        for (const QString& name : classes) {
            if (!holdsWord(list, name)) {
                return false;
            }
        }
    }
    return std::all_of(attributes.cbegin(), attributes.cend(),
                       [&element](const auto& test) {
                           return test.matches(element.attributeForKey(test.name));
                       }) &&
           std::all_of(pseudoClasses.cbegin(), pseudoClasses.cend(),
                       [&element, noted](const PseudoClass& pseudo) {
                           return pseudo.matches(element, noted);
                       });
}

bool KXCSSSelector::Compound::countsSiblings() const {
    return std::any_of(pseudoClasses.cbegin(), pseudoClasses.cend(),
                       [](const PseudoClass& pseudo) { return pseudo.countsSiblings(); });
}

void KXCSSSelector::Compound::collectPlaceTests(QList<PseudoClass>& tests) const {
    for (const PseudoClass& pseudo : pseudoClasses) {
        if (pseudo.kind == PseudoClass::Kind::Not) {
            for (const Compound& inner : pseudo.alternatives) {
                inner.collectPlaceTests(tests);
            }
        } else if (pseudo.countsSiblings()) {
            tests.append(pseudo);
        }
    }
}

bool KXCSSSelector::Compound::countsOfType() const {
    return std::any_of(pseudoClasses.cbegin(), pseudoClasses.cend(),
                       [](const PseudoClass& pseudo) { return pseudo.countsOfType(); });
}

std::optional<KXCSSSelector> KXCSSSelector::parse(const QString& text, QString* pseudo) {
    if (pseudo) {
        *pseudo = QString();
    }
    QStringList parts;
    QList<Combinator> combinators;
    if (!splitSelector(text, parts, combinators)) {
        return std::nullopt;
    }
    KXCSSSelector selector;
    for (qsizetype index = 0; index < parts.size(); ++index) {
        QString stoppedAt;
        auto compound = readCompound(parts[index], &stoppedAt);
        if (!compound) {
            return std::nullopt;
        }
        if (!stoppedAt.isNull()) {
            // On an earlier part such a selector matches nothing; on the last part the sheet
            // decides what to do with the declarations (generated content, or kept under the
            // name).
            if (index + 1 < parts.size()) {
                return std::nullopt;
            }
            if (pseudo) {
                *pseudo = stoppedAt;
            }
        }
        selector.compounds_.append(std::move(*compound));
    }
    selector.combinators_ = combinators;
    selector.prefixMarks_ = QList<int>(combinators.size(), -1);
    selector.computeSpecificity();
    selector.computeAncestorsNeeded();
    if (pseudo && !pseudo->isNull()) {
        // What is not followed still counts as written, as one pseudo-class.
        selector.specificity_ += kClassWeight;
    }
    return selector;
}

QStringList KXCSSSelector::splitList(const QString& text) {
    return splitAtCommas(text);
}

void KXCSSSelector::computeSpecificity() {
    quint32 ids = 0;
    quint32 classes = 0;
    quint32 tags = 0;
    for (const Compound& compound : std::as_const(compounds_)) {
        addSpecificity(compound, ids, classes, tags);
    }
    specificity_ = weighed(ids, classes, tags);
}

bool KXCSSSelector::hasSiblingCombinator() const {
    return std::any_of(combinators_.cbegin(), combinators_.cend(), isSibling);
}

bool KXCSSSelector::dependsOnOwnSiblings() const {
    // Left of a child or descendant combinator the siblings are an ancestor's.
    return !combinators_.isEmpty() && isSibling(combinators_.back());
}

KXCSSSelector KXCSSSelector::prefix(qsizetype last) const {
    KXCSSSelector selector;
    selector.compounds_ = compounds_.mid(0, last + 1);
    selector.combinators_ = combinators_.mid(0, last);
    selector.prefixMarks_ = prefixMarks_.mid(0, last);
    selector.computeSpecificity();
    selector.computeAncestorsNeeded();
    return selector;
}

void KXCSSSelector::computeAncestorsNeeded() {
    ancestorsNeeded_ = KXCSSAncestorFilter();
    // A part joined to the next by a descendant or child combinator is an ancestor of the
    // subject: the next part is the subject, an ancestor, or a sibling of one of them. Parts
    // joined by sibling combinators are siblings of those, not ancestors.
    for (qsizetype i = 0; i + 1 < compounds_.size() && i < combinators_.size(); ++i) {
        if (combinators_[i] != Combinator::Descendant && combinators_[i] != Combinator::Child) {
            continue;
        }
        const Compound& part = compounds_[i];
        if (!part.tag.isEmpty()) {
            ancestorsNeeded_.addTag(part.tag);
        }
        if (!part.id.isEmpty()) {
            ancestorsNeeded_.addId(part.id);
        }
        for (const QString& name : part.classes) {
            if (!name.isEmpty()) {
                ancestorsNeeded_.addClass(name);
            }
        }
    }
}

void KXCSSAncestorFilter::add(char16_t kind, const QString& name) {
    const size_t hash = qHash(name, size_t(kind) * 0x9E3779B97F4A7C15ULL);
    // Two bits of the filter per name.
    constexpr std::size_t kBits = kWords * 64;
    const std::size_t first = hash % kBits;
    const std::size_t second = (hash >> 32) % kBits;
    bits_[first / 64] |= std::uint64_t(1) << (first % 64);
    bits_[second / 64] |= std::uint64_t(1) << (second % 64);
}

void KXCSSAncestorFilter::addElement(const KXCSSStyledElement& element) {
    addTag(element.tagName());
    if (const QString id = element.attributeForKey(kIdAttribute); !id.isEmpty()) {
        addId(id);
    }
    const QString classes = element.attributeForKey(kClassAttribute);
    const qsizetype length = classes.size();
    for (qsizetype from = 0; from < length;) {
        while (from < length && isSpace(classes.at(from))) {
            ++from;
        }
        qsizetype end = from;
        while (end < length && !isSpace(classes.at(end))) {
            ++end;
        }
        if (end > from) {
            addClass(classes.mid(from, end - from));
        }
        from = end;
    }
}

const KXCSSAncestorFilter* KXCSSAncestorFilter::ofAncestors(const KXCSSStyledElement& element) {
    static const KXCSSAncestorFilter none;
    const KXCSSStyledElement* parent = element.styledParent();
    if (!parent) {
        return &none;
    }
    // The open ancestors whose filters are not known yet, nearest first; worked out from the
    // top down without recursion, as trees may be thousands deep.
    QVarLengthArray<const KXCSSStyledElement*, 32> unknown;
    const KXCSSAncestorFilter* above = &none;
    for (const KXCSSStyledElement* at = parent; at; at = at->styledParent()) {
        const KXCSSChildStyleMemo* memo = at->childStyleMemo();
        if (!memo) {
            return nullptr;
        }
        if (memo->childFilterKnown) {
            above = &memo->childFilter;
            break;
        }
        unknown.append(at);
    }
    for (qsizetype i = unknown.size() - 1; i >= 0; --i) {
        KXCSSChildStyleMemo* memo = unknown[i]->childStyleMemo();
        memo->childFilter = *above;
        memo->childFilter.addElement(*unknown[i]);
        memo->childFilterKnown = true;
        above = &memo->childFilter;
    }
    return above;
}

QString KXCSSSelector::canonicalText() const {
    QString text;
    for (qsizetype index = 0; index < compounds_.size(); ++index) {
        if (index > 0) {
            static const char* const kWritten[] = {" ", " > ", " + ", " ~ "};
            text += QLatin1String(kWritten[int(combinators_[index - 1])]);
        }
        const Compound& compound = compounds_[index];
        text += compound.tag.isEmpty() ? QStringLiteral("*") : compound.tag;
        if (!compound.id.isNull()) {
            text += QLatin1Char('#') + compound.id;
        }
        for (const QString& name : compound.classes) {
            text += QLatin1Char('.') + name;
        }
        for (const AttributeTest& test : compound.attributes) {
            text += QLatin1Char('[') + test.name + test.op + QLatin1Char('"') + test.value +
                    QLatin1String("\"]");
        }
        for (const PseudoClass& pseudo : compound.pseudoClasses) {
            text += pseudo.text;
        }
    }
    return text;
}

KXCSSSelector::Step KXCSSSelector::matchChain(qsizetype& index, const KXCSSStyledElement*& element,
                                              const KXCSSStyledElement* subject) const {
    for (;;) {
        if (!compounds_[index].matches(*element, element != subject)) {
            return Step::Fails;
        }
        if (index == 0) {
            return Step::Matches;
        }
        const Combinator combinator = combinators_[index - 1];
        if (combinator == Combinator::Descendant) {
            return Step::Above;
        }
        const KXCSSStyledElement* parent = element->styledParent();
        if (!parent) {
            return Step::Fails;
        }
        if (combinator == Combinator::Child) {
            element = parent;
            --index;
            continue;
        }
        // The earlier siblings' match of everything left of here was noted with the parent.
        // An ancestor was noted as it started: the siblings before it are those noted before.
        const KXCSSChildStyleMemo* memo = parent->childStyleMemo();
        const int mark = prefixMarks_[index - 1];
        const bool atSubject = element == subject;
        const bool matched =
            memo && (combinator == Combinator::Adjacent
                         ? (atSubject ? memo->lastChild : memo->beforeLastChild).contains(mark)
                         : (atSubject ? memo->anyChild : memo->beforeAnyChild).contains(mark));
        return matched ? Step::Matches : Step::Fails;
    }
}

KXCSSSelector::Step KXCSSSelector::matchAbove(qsizetype& index, const KXCSSStyledElement*& element,
                                              const KXCSSStyledElement* subject) const {
    // A descendant combinator takes the nearest ancestor where the parts joined to its left
    // match: one further up leaves fewer ancestors for the parts before, so it never matches
    // where the nearest does not. What an ancestor's walk found holds for every element below
    // it while it is open (its ancestors and the siblings before each are settled), so a long
    // walk leaves its answer with the ancestors it passed, and later walks stop there.
    constexpr qsizetype kWalkKeptFrom = 8;
    const std::pair<const void*, qsizetype> key(this, index - 1);
    KXCSSChildStyleMemo::Nearest nearest;
    QVarLengthArray<KXCSSChildStyleMemo*, kWalkKeptFrom> passed;
    qsizetype walked = 0;
    for (const KXCSSStyledElement* ancestor = element->styledParent(); ancestor;
         ancestor = ancestor->styledParent(), ++walked) {
        KXCSSChildStyleMemo* memo = ancestor->childStyleMemo();
        if (memo) {
            if (const KXCSSChildStyleMemo::Nearest* known = memo->nearestFor(key)) {
                nearest = *known;
                break;
            }
        }
        qsizetype chainIndex = index - 1;
        const KXCSSStyledElement* chainTop = ancestor;
        const Step step = matchChain(chainIndex, chainTop, subject);
        if (step != Step::Fails) {
            nearest.found = true;
            nearest.part = step == Step::Matches ? -1 : chainIndex;
            nearest.element = chainTop;
            break;
        }
        if (memo) {
            passed.append(memo);
        }
    }
    if (walked >= kWalkKeptFrom) {
        for (KXCSSChildStyleMemo* memo : passed) {
            memo->setNearest(key, nearest);
        }
    }
    if (!nearest.found) {
        return Step::Fails;
    }
    if (nearest.part < 0) {
        return Step::Matches;
    }
    index = nearest.part;
    element = nearest.element;
    return Step::Above;
}

bool KXCSSSelector::matches(const KXCSSStyledElement& element) const {
    if (compounds_.isEmpty()) {
        return false;
    }
    if (!ancestorsNeeded_.isEmpty()) {
        const KXCSSAncestorFilter* ancestors = KXCSSAncestorFilter::ofAncestors(element);
        if (ancestors && !ancestors->mayHoldAll(ancestorsNeeded_)) {
            return false;
        }
    }
    qsizetype index = compounds_.size() - 1;
    const KXCSSStyledElement* at = &element;
    Step step = matchChain(index, at, &element);
    while (step == Step::Above) {
        step = matchAbove(index, at, &element);
    }
    return step == Step::Matches;
}
