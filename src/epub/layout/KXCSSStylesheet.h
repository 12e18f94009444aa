#pragma once
// A parsed CSS style sheet: its rules in source order with their selectors read into parts
// (KXCSSSelector), indexed by what the last part of each names (an id, a class, a tag, or
// nothing), and the @font-face blocks. The declarations of every selector are also kept by the
// selector's text: one-part and longer selectors in styles(), two-part ones in
// conditionStyles(). An element gets the declarations of every rule that matches it, in the
// CSS cascade's order. A sheet is filled while it is built and only read afterwards, so one
// sheet may be read from several threads at once.

#include "epub/layout/KXCSSSelector.h"
#include "epub/layout/KXCSSStyledElement.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

class KXCSSStylesheet {
public:
    // An empty sheet.
    KXCSSStylesheet() = default;
    // `initWithStyleBlock:`: a sheet of the rules in `css`.
    explicit KXCSSStylesheet(const QString& css);
    KXCSSStylesheet(const KXCSSStylesheet&) = delete;
    KXCSSStylesheet& operator=(const KXCSSStylesheet&) = delete;

    // The built-in HTML rules, made once per process; take a copy() to add rules.
    static const KXCSSStylesheet& defaultStyleSheet();
    // `initWithStylesheet:`: a new sheet with `other`'s rules merged in.
    static std::shared_ptr<KXCSSStylesheet> withStylesheet(const KXCSSStylesheet& other);
    // An independent sheet with the same rules (declaration dictionaries are shared, never
    // changed in place); the @font-face blocks are not copied.
    std::shared_ptr<KXCSSStylesheet> copy() const;
    // The built-in rules with this sheet's merged in (as a copy() of defaultStyleSheet() with
    // mergeStylesheet(*this) gives), made once and kept until this sheet changes: every chapter
    // of a book starts from a copy() of it, where merging a book's rules anew took as long as
    // parsing them.
    std::shared_ptr<const KXCSSStylesheet> withDefaults() const;

    // Adds the rules of `css` (comments removed). Later rules for a plain selector merge
    // property by property, condition rules too.
    void parseStyleBlock(const QString& css);
    // Adds `other`'s rules; a selector present in both takes `other`'s whole dictionary.
    void mergeStylesheet(const KXCSSStylesheet& other);

    // The declarations that apply to `element`: those of every rule whose selector matches
    // it, in CSS's cascade order, later ones winning property by property: the normal
    // declarations of the built-in rules, then of the book's rules, then of the element's style
    // attribute; then the "!important" ones of the book's rules, of the style attribute and of
    // the built-in rules. Among rules of one kind, by specificity and then in source order.
    // Empty when nothing applies. Earlier siblings count as noteSiblingPrefixes() noted them.
    QVariantMap mergedStyleDictionaryForElement(const KXCSSStyledElement& element) const;
    // Notes with the element's parent which parts of selectors standing before a sibling
    // combinator ("h1" of "h1 + p") the element matches, for the children after it, and counts
    // it among the parent's children (of its tag too, once some rule counts those). Called once
    // for each element as it starts, after its own declarations were found.
    void noteSiblingPrefixes(const KXCSSStyledElement& element) const;
    // The tags of the parts right of a sibling combinator and of the parts that count earlier
    // siblings (":first-child"), an empty string for a part that names none: an element of
    // these tags may match differently after other siblings.
    const QSet<QString>& siblingSubjectTags() const { return siblingSubjectTags_; }

    const QHash<QString, QVariantMap>& styles() const { return styles_; }
    const QHash<QString, QVariantMap>& conditionStyles() const { return conditionStyles_; }
    const QSet<QString>& lastConditionSelectors() const { return lastConditionSelectors_; }
    // One declaration dictionary per @font-face block, in order; nothing until the first.
    const std::optional<QVariantList>& localFontInfos() const { return localFontInfos_; }
    void setLocalFontInfos(std::optional<QVariantList> infos) {
        localFontInfos_ = std::move(infos);
    }
    QString description() const;

    // Steps of parsing, open for the builder's own rules.
    void addStyleRule(const QString& declarations, const QString& selectorText);
    // Expands "list-style" into type, position and image.
    static void uncompressShorthands(QVariantMap& declarations);

private:
    // Rules of the built-in sheet come before every other rule, whatever their specificity.
    static constexpr quint8 kBuiltInLevel = 0;
    static constexpr quint8 kSheetLevel = 1;
    // Counting pseudo-classes told apart for siblings' shared declarations; with more, such
    // siblings find their own.
    static constexpr qsizetype kMostPlaceTests = 64;

    // A sheet of the rules in `css`, at `level`.
    KXCSSStylesheet(const QString& css, quint8 level);

    struct Rule {
        std::shared_ptr<const KXCSSSelector> selector;
        QVariantMap declarations;
        // Those marked "!important".
        QVariantMap important;
        quint8 level = kSheetLevel;
        quint32 specificity = 0;
        int order = 0;
    };
    // Rules (or prefixes) by what the last part of their selector names: its id, else its
    // first class, else its tag; the others match any element by that much.
    struct Index {
        QHash<QString, QList<int>> byId;
        QHash<QString, QList<int>> byClass;
        QHash<QString, QList<int>> byTag;
        QList<int> others;
        void add(const KXCSSSelector& selector, int number);
        // The numbers filed where `element` may match, each once, in no order.
        void candidates(const KXCSSStyledElement& element, QList<int>& numbers) const;
    };

    // The declarations of the rules that match `element`, merged in order.
    QVariantMap matchedDeclarations(const KXCSSStyledElement& element) const;
    void addRule(KXCSSSelector selector, const QVariantMap& declarations,
                 const QVariantMap& important, quint8 level, int order);
    // The number of a selector prefix, given when first seen.
    int prefixMark(const KXCSSSelector& prefix);

    QHash<QString, QVariantMap> styles_;
    QHash<QString, QVariantMap> conditionStyles_;
    QSet<QString> lastConditionSelectors_;
    QList<Rule> rules_;
    Index ruleIndex_;
    QList<std::shared_ptr<const KXCSSSelector>> prefixes_;
    Index prefixIndex_;
    QHash<QString, int> prefixMarks_;
    QSet<QString> siblingSubjectTags_;
    // Whether some rule's match depends on the element's own earlier siblings.
    bool ownSiblingRules_ = false;
    // The tags of last parts that count the element's earlier siblings (an empty string for
    // any tag), and their counting pseudo-classes, each once: an element of these tags shares
    // its declarations only with a sibling that passed the same of them.
    QSet<QString> ownPlaceTags_;
    QList<KXCSSSelector::PseudoClass> placeTests_;
    // The tags of parts that count the siblings of their own tag (":nth-of-type"), an empty
    // string for any tag: the children of these tags are counted by tag.
    QSet<QString> ofTypeTags_;
    // Whether some rule has "!important" declarations.
    bool importantRules_ = false;
    int nextOrder_ = 0;
    quint8 level_ = kSheetLevel;
    std::optional<QVariantList> localFontInfos_;
    mutable std::mutex withDefaultsMutex_;
    mutable std::shared_ptr<const KXCSSStylesheet> withDefaults_;
};
