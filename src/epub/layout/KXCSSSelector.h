#pragma once
// One selector of a style rule read into its compound parts ("div.note", "p", "a[href]") and the
// combinators between them (descendant, child ">", adjacent "+" and general sibling "~"), with
// its CSS specificity. Matching runs from the last part leftwards. A sibling combinator does not
// look at earlier siblings themselves, which are gone by the time a later one starts: the sheet
// numbers every part of a selector before a sibling combinator (its "prefix"), notes with each
// parent which of those prefixes its children matched, and a sibling combinator reads that note.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class KXCSSStyledElement;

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
    struct Compound {
        // Lower case; empty for any tag.
        QString tag;
        QString id;
        QStringList classes;
        QList<AttributeTest> attributes;
        bool matches(const KXCSSStyledElement& element) const;
    };

    // The selector written in `text`, and in `pseudo` what follows the first colon of its last
    // part without the colons ("before" for "p::before", "hover" for "a:hover"), or a null
    // string. Nothing for text that is no selector this engine reads, or whose earlier parts
    // name a pseudo-class (such a selector matches nothing here).
    static std::optional<KXCSSSelector> parse(const QString& text, QString* pseudo = nullptr);

    // Left to right.
    const QList<Compound>& compounds() const { return compounds_; }
    // combinators()[i] joins compounds()[i] and compounds()[i + 1].
    const QList<Combinator>& combinators() const { return combinators_; }
    // Ids, then classes, attributes and pseudo-classes, then tags, one byte each: a larger
    // number is a more specific selector.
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

    QList<Compound> compounds_;
    QList<Combinator> combinators_;
    QList<int> prefixMarks_;
    quint32 specificity_ = 0;
};
