#pragma once
// A parsed CSS style sheet: plain rules by selector text, two-part condition rules
// ("div.note p", "section > h1") by their joined selector, sibling rules ("h1 + p",
// "h2 ~ p"), and the @font-face blocks. Matching an element is a
// fixed series of look-ups, no general selector engine. A sheet is filled while it is built
// and only read afterwards, so one sheet may be read from several threads at once.

#include "epub/layout/KXCSSStyledElement.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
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

    // Adds the rules of `css` (comments removed). Later rules for a plain selector merge
    // property by property, condition rules too.
    void parseStyleBlock(const QString& css);
    // Adds `other`'s rules; a selector present in both takes `other`'s whole dictionary.
    void mergeStylesheet(const KXCSSStylesheet& other);

    // The declarations that apply to `element`, later ones winning: the tag's rule, its
    // condition rules (descendant, then child, then sibling), per class ".c", "tag.c" and their
    // condition rules, "#id", then the style attribute. Empty when nothing applies.
    QVariantMap mergedStyleDictionaryForElement(const KXCSSStyledElement& element) const;
    // The condition rule for `key` under the element's direct parent: "P.C key", ".C key",
    // else "P key" (for each class C of the parent); the first found, or nothing.
    std::optional<QVariantMap>
    tryToFindConditionStyleDictionaryWithElement(const KXCSSStyledElement& element,
                                                 const QString& key) const;
    // The same for a child rule ("P > key").
    std::optional<QVariantMap>
    tryToFindChildStyleDictionaryWithElement(const KXCSSStyledElement& element,
                                             const QString& key) const;

    const QHash<QString, QVariantMap>& styles() const { return styles_; }
    const QHash<QString, QVariantMap>& conditionStyles() const { return conditionStyles_; }
    const QSet<QString>& lastConditionSelectors() const { return lastConditionSelectors_; }
    // Sibling rules by their last part: the earlier sibling's compound, whether it must stand
    // right before ("+") and the declarations, in the order the rules came.
    struct SiblingRule {
        QString sibling;
        bool immediate = false;
        QVariantMap declarations;
    };
    const QHash<QString, QList<SiblingRule>>& siblingStyles() const { return siblingStyles_; }
    // Rules of one compound with an attribute test ("nav[epub|type~='page-list']", "[lang]"):
    // the tag (empty for any), the attribute ("epub:type"), the operator ("", "=", "~=", "|=",
    // "^=", "$=", "*=") and the value, in the order the rules came.
    struct AttributeRule {
        QString tag;
        QString attribute;
        QString op;
        QString value;
        QVariantMap declarations;
        bool matches(const KXCSSStyledElement& element) const;
    };
    const QList<AttributeRule>& attributeStyles() const { return attributeStyles_; }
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
    // The declarations of the rules that match `element`, merged in order.
    QVariantMap matchedDeclarations(const KXCSSStyledElement& element) const;
    // The rule for `key` under the element's parent; with `ancestors`, under the nearest
    // ancestor that has one (a descendant rule: "table.note td.label").
    std::optional<QVariantMap> findParentRule(const KXCSSStyledElement& element, const QString& key,
                                              bool ancestors = false) const;
    // Notes the tag, classes and id that a descendant rule's first part names.
    void noteAncestorNames(const QString& part);
    // Whether a descendant rule may name the element as its first part.
    bool mayNameAncestor(const KXCSSStyledElement& element) const;
    // The rule for `key` under this one parent: by its id, its classes, then its tag.
    std::optional<QVariantMap> findRuleUnder(const KXCSSStyledElement& parent,
                                             const QString& key) const;

    QHash<QString, QVariantMap> styles_;
    QHash<QString, QVariantMap> conditionStyles_;
    QSet<QString> lastConditionSelectors_;
    // The tags, classes and ids that the first parts of descendant rules name: an ancestor
    // above the parent naming none of them holds no rule, and is passed over quickly.
    QSet<QString> ancestorTags_;
    QSet<QString> ancestorClasses_;
    QSet<QString> ancestorIds_;
    QHash<QString, QList<SiblingRule>> siblingStyles_;
    QList<AttributeRule> attributeStyles_;
    std::optional<QVariantList> localFontInfos_;
};
