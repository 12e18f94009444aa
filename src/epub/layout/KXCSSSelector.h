#pragma once
// One selector of a style rule read into its compound parts ("div.note", "p", "a[href]") and the
// combinators between them (descendant, child ">", adjacent "+" and general sibling "~"), with
// its CSS specificity. Matching runs from the last part leftwards. A sibling combinator does not
// look at earlier siblings themselves, which are gone by the time a later one starts: the sheet
// numbers every part of a selector before a sibling combinator (its "prefix"), notes with each
// parent which of those prefixes its children matched, and a sibling combinator reads that note.
// Pseudo-classes are followed where an element's start decides them: its place among the
// siblings before it (:first-child, :nth-child, :first-of-type, :nth-of-type), :not, :root,
// :link, :any-link and :lang. Those that need what follows the element (:last-child,
// :only-child, :empty, the :nth-last forms) cannot be decided by a builder that styles each
// element as it starts, and the states of a pointer or a form (:hover, :focus, :visited,
// :checked) never hold on a printed page: a selector naming one matches nothing.

#include "epub/layout/KXCSSStyledElement.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

class KXCSSSelector {
public:
    enum class Combinator : quint8 { Descendant, Child, Adjacent, Sibling };

    // "[name]", "[name=value]" and the other operators ("~=", "|=", "^=", "$=", "*=").
    struct AttributeTest {
        QString name;
        QString op;
        QString value;
        bool matches(const QString& actual) const;
    };
    struct Compound;
    // A pseudo-class decided when the element starts.
    struct PseudoClass {
        enum class Kind : quint8 { NthChild, NthOfType, Not, Root, Link, Lang };
        Kind kind = Kind::Root;
        // The place an+b of the counting forms (":first-child" is 0n+1), a in `step`.
        int step = 0;
        int offset = 0;
        // The language ranges of :lang, lower case.
        QStringList languages;
        // The compounds of :not; an element matching none of them matches.
        std::vector<Compound> alternatives;
        // As written, for canonicalText().
        QString text;
        // `noted`: whether the element's parent has noted it already (an ancestor of the
        // element asked about) or not (the element asked about, which is starting).
        bool matches(const KXCSSStyledElement& element, bool noted) const;
        // Whether the element's earlier siblings decide it, and whether those of its own tag.
        bool countsSiblings() const;
        bool countsOfType() const;
    };
    struct Compound {
        // Lower case; empty for any tag.
        QString tag;
        QString id;
        QStringList classes;
        QList<AttributeTest> attributes;
        QList<PseudoClass> pseudoClasses;
        bool matches(const KXCSSStyledElement& element, bool noted) const;
        bool countsSiblings() const;
        bool countsOfType() const;
        // The pseudo-classes that count earlier siblings, those inside :not included.
        void collectPlaceTests(QList<PseudoClass>& tests) const;
    };

    // The selector written in `text`. In `pseudo`, the first pseudo-element or pseudo-class of
    // its last part that is not followed, without its colons ("before" for "p::before", "hover"
    // for "a:hover"), or a null string; the last part is read up to there. Nothing for text
    // that is no selector this engine reads, or whose earlier parts name a pseudo-element or a
    // pseudo-class that is not followed (such a selector matches nothing here).
    static std::optional<KXCSSSelector> parse(const QString& text, QString* pseudo = nullptr);
    // The selectors of a list ("h1, h2, p:not(.a, .b)"): its text cut at the commas outside
    // brackets, parentheses and quotes, each piece trimmed.
    static QStringList splitList(const QString& text);

    // Left to right.
    const QList<Compound>& compounds() const { return compounds_; }
    // combinators()[i] joins compounds()[i] and compounds()[i + 1].
    const QList<Combinator>& combinators() const { return combinators_; }
    // Ids, then classes, attributes and pseudo-classes (a :not counts as its most specific
    // compound), then tags, one byte each: a larger number is a more specific selector.
    quint32 specificity() const { return specificity_; }
    bool hasSiblingCombinator() const;
    // Whether a sibling combinator stands among the parts joined to the last one without a
    // descendant or child combinator in between: then the element's own earlier siblings
    // decide whether it matches.
    bool dependsOnOwnSiblings() const;

    // The selector of parts 0 to `last`, with their prefix numbers.
    KXCSSSelector prefix(qsizetype last) const;
    // A text that is equal for equal selectors.
    QString canonicalText() const;
    // The number the sheet gave the prefix that ends before sibling combinator `index`.
    void setPrefixMark(qsizetype index, int mark) { prefixMarks_[index] = mark; }

    // Whether `element` matches, its earlier siblings known from its parent's notes.
    bool matches(const KXCSSStyledElement& element) const;

private:
    enum class Step { Fails, Matches, Above };
    // Matches part `index` at `element` and the parts joined to it by child and sibling
    // combinators; on Above, `index` and `element` are where a descendant combinator is left.
    // `subject` is the element asked about, the others are its ancestors.
    Step matchChain(qsizetype& index, const KXCSSStyledElement*& element,
                    const KXCSSStyledElement* subject) const;
    // The nearest ancestor of `below` where part `index` and those joined to it match; on
    // Above, `index` and `element` are where the next descendant combinator is left.
    Step matchAbove(qsizetype& index, const KXCSSStyledElement*& element,
                    const KXCSSStyledElement* subject) const;
    void computeSpecificity();
    // What the parts left of a descendant or child combinator need the subject's ancestors to
    // be: their tags, ids and classes.
    void computeAncestorsNeeded();

    QList<Compound> compounds_;
    QList<Combinator> combinators_;
    QList<int> prefixMarks_;
    quint32 specificity_ = 0;
    KXCSSAncestorFilter ancestorsNeeded_;
};
