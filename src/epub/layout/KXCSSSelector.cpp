#include "epub/layout/KXCSSSelector.h"

#include "epub/layout/KXCSSStyledElement.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

const QString kClassAttribute = QStringLiteral("class");
const QString kIdAttribute = QStringLiteral("id");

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

// Where the first colon outside brackets and parentheses is, or -1.
qsizetype pseudoStart(const QString& compound) {
    int depth = 0;
    QChar quote;
    for (qsizetype at = 0; at < compound.size(); ++at) {
        const QChar unit = compound.at(at);
        if (!quote.isNull()) {
            if (unit == quote) {
                quote = QChar();
            }
        } else if (unit == QLatin1Char('\\')) {
            ++at;
        } else if (unit == QLatin1Char('\'') || unit == QLatin1Char('"')) {
            quote = unit;
        } else if (unit == QLatin1Char('[') || unit == QLatin1Char('(')) {
            ++depth;
        } else if (unit == QLatin1Char(']') || unit == QLatin1Char(')')) {
            depth = std::max(0, depth - 1);
        } else if (unit == QLatin1Char(':') && depth == 0) {
            return at;
        }
    }
    return -1;
}

// One compound without pseudo-classes: "*", "tag", then ".class", "#id" and "[...]" in any
// order.
std::optional<KXCSSSelector::Compound> readCompound(const QString& text) {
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
            QChar quote;
            qsizetype end = at;
            for (; end < text.size(); ++end) {
                const QChar inner = text.at(end);
                if (!quote.isNull()) {
                    if (inner == quote) {
                        quote = QChar();
                    }
                } else if (inner == QLatin1Char('\\')) {
                    ++end;
                } else if (inner == QLatin1Char('\'') || inner == QLatin1Char('"')) {
                    quote = inner;
                } else if (inner == QLatin1Char(']')) {
                    break;
                }
            }
            if (end >= text.size()) {
                return std::nullopt;
            }
            const auto test = attributeTest(text.mid(at, end - at));
            if (!test) {
                return std::nullopt;
            }
            compound.attributes.append(*test);
            at = end + 1;
        } else {
            return std::nullopt;
        }
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return compound;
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

bool isSibling(KXCSSSelector::Combinator combinator) {
    return combinator == KXCSSSelector::Combinator::Adjacent ||
           combinator == KXCSSSelector::Combinator::Sibling;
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

bool KXCSSSelector::Compound::matches(const KXCSSStyledElement& element) const {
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
    return std::all_of(attributes.cbegin(), attributes.cend(), [&element](const auto& test) {
        return test.matches(element.attributeForKey(test.name));
    });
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
    quint32 ids = 0;
    quint32 classes = 0;
    quint32 tags = 0;
    for (qsizetype index = 0; index < parts.size(); ++index) {
        QString part = parts[index];
        const qsizetype colon = pseudoStart(part);
        if (colon >= 0) {
            // Pseudo-classes are not followed: a selector naming one on an earlier part matches
            // nothing; on the last part the declarations are kept under its name.
            if (index + 1 < parts.size()) {
                return std::nullopt;
            }
            QString name = part.mid(colon);
            while (name.startsWith(QLatin1Char(':'))) {
                name.remove(0, 1);
            }
            if (pseudo) {
                *pseudo = name;
            }
            part.truncate(colon);
            ++classes;
            if (part.isEmpty()) {
                part = QStringLiteral("*");
            }
        }
        auto compound = readCompound(part);
        if (!compound) {
            return std::nullopt;
        }
        ids += compound->id.isNull() ? 0 : 1;
        classes += quint32(compound->classes.size() + compound->attributes.size());
        tags += compound->tag.isEmpty() ? 0 : 1;
        selector.compounds_.append(std::move(*compound));
    }
    selector.combinators_ = combinators;
    selector.prefixMarks_ = QList<int>(combinators.size(), -1);
    selector.specificity_ = std::min(ids, kCountLimit) * kIdWeight +
                            std::min(classes, kCountLimit) * kClassWeight +
                            std::min(tags, kCountLimit) * kTagWeight;
    return selector;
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
    quint32 ids = 0;
    quint32 classes = 0;
    quint32 tags = 0;
    for (const Compound& compound : std::as_const(selector.compounds_)) {
        ids += compound.id.isNull() ? 0 : 1;
        classes += quint32(compound.classes.size() + compound.attributes.size());
        tags += compound.tag.isEmpty() ? 0 : 1;
    }
    selector.specificity_ = std::min(ids, kCountLimit) * kIdWeight +
                            std::min(classes, kCountLimit) * kClassWeight +
                            std::min(tags, kCountLimit) * kTagWeight;
    return selector;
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
    }
    return text;
}

KXCSSSelector::Step KXCSSSelector::matchChain(qsizetype& index, const KXCSSStyledElement*& element,
                                              const KXCSSStyledElement* subject) const {
    for (;;) {
        if (!compounds_[index].matches(*element)) {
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

bool KXCSSSelector::matches(const KXCSSStyledElement& element) const {
    if (compounds_.isEmpty()) {
        return false;
    }
    qsizetype index = compounds_.size() - 1;
    const KXCSSStyledElement* at = &element;
    Step step = matchChain(index, at, &element);
    // A descendant combinator takes the nearest ancestor where the parts joined to its left
    // match: one further up leaves fewer ancestors for the parts before, so it never matches
    // where the nearest does not. Each ancestor is tried once per combinator.
    while (step == Step::Above) {
        const qsizetype below = index - 1;
        step = Step::Fails;
        for (const KXCSSStyledElement* ancestor = at->styledParent(); ancestor;
             ancestor = ancestor->styledParent()) {
            qsizetype chainIndex = below;
            const KXCSSStyledElement* chainTop = ancestor;
            step = matchChain(chainIndex, chainTop, &element);
            if (step == Step::Matches) {
                return true;
            }
            if (step == Step::Above) {
                index = chainIndex;
                at = chainTop;
                break;
            }
        }
    }
    return step == Step::Matches;
}
