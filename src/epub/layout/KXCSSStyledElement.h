#pragma once
// What a style sheet needs to know of an element to match rules against it: its tag name, its
// parent and its attributes. The HTML element implements it.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class KXCSSStylesheet;
class KXCSSStyledElement;

// A set of small numbers: the selector prefixes (numbered by a sheet and the sheets copied from
// it) that elements matched.
class KXCSSMarkSet {
public:
    bool contains(int mark) const {
        const auto word = std::size_t(mark) / 64;
        return mark >= 0 && word < words_.size() && (words_[word] >> (mark % 64) & 1U) != 0;
    }
    void insert(int mark) {
        const auto word = std::size_t(mark) / 64;
        if (words_.size() <= word) {
            words_.resize(word + 1);
        }
        words_[word] |= std::uint64_t(1) << (mark % 64);
    }
    void unite(const KXCSSMarkSet& other) {
        if (words_.size() < other.words_.size()) {
            words_.resize(other.words_.size());
        }
        for (std::size_t i = 0; i < other.words_.size(); ++i) {
            words_[i] |= other.words_[i];
        }
    }
    bool operator==(const KXCSSMarkSet& other) const {
        for (std::size_t i = 0; i < std::max(words_.size(), other.words_.size()); ++i) {
            const std::uint64_t mine = i < words_.size() ? words_[i] : 0;
            const std::uint64_t theirs = i < other.words_.size() ? other.words_[i] : 0;
            if (mine != theirs) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<std::uint64_t> words_;
};

// Which tags, ids and classes some elements have, as the bits of a Bloom filter: what an
// element's ancestors have, and what a selector's parts left of a descendant or child
// combinator need of them. A rule whose ancestors cannot all be there is passed over without
// walking up the tree, which costs most in large tables under style sheets of many rules.
class KXCSSAncestorFilter {
public:
    void addTag(const QString& tag) { add(u'<', tag); }
    void addId(const QString& id) { add(u'#', id); }
    void addClass(const QString& name) { add(u'.', name); }
    // The tag, id and every class of `element`.
    void addElement(const KXCSSStyledElement& element);
    void unite(const KXCSSAncestorFilter& other) {
        for (std::size_t i = 0; i < kWords; ++i) {
            bits_[i] |= other.bits_[i];
        }
    }
    // Whether every name `needed` holds may be among these (false: one surely is not).
    bool mayHoldAll(const KXCSSAncestorFilter& needed) const {
        for (std::size_t i = 0; i < kWords; ++i) {
            if ((needed.bits_[i] & ~bits_[i]) != 0) {
                return false;
            }
        }
        return true;
    }
    bool isEmpty() const {
        return std::all_of(bits_.cbegin(), bits_.cend(), [](std::uint64_t word) { return !word; });
    }
    // What the ancestors of `element` hold, worked out once per parent and kept in its child
    // memo; null when an ancestor keeps no memo (then nothing is passed over).
    static const KXCSSAncestorFilter* ofAncestors(const KXCSSStyledElement& element);

private:
    static constexpr std::size_t kWords = 8;
    void add(char16_t kind, const QString& name);
    std::array<std::uint64_t, kWords> bits_{};
};

// Kept with an element for its children. The declarations a sheet found for the last child: a
// next child with the same tag and attributes under the same parent, after the same siblings,
// gets the same declarations. And what the children so far matched of the selector prefixes
// that stand before a sibling combinator: the last child's and any child's.
struct KXCSSChildStyleMemo {
    const KXCSSStylesheet* sheet = nullptr;
    QString tag;
    QVariantMap attributes;
    QVariantMap declarations;
    KXCSSMarkSet declarationsLastChild;
    KXCSSMarkSet declarationsAnyChild;
    // Which of the sheet's counting pseudo-classes the last child passed.
    quint64 declarationsPlaces = 0;
    KXCSSMarkSet lastChild;
    KXCSSMarkSet anyChild;
    // The same before the last child was noted: what that child, while it is open, and its
    // descendants see of the siblings before it.
    KXCSSMarkSet beforeLastChild;
    KXCSSMarkSet beforeAnyChild;
    // The element children noted so far, and of the tags that rules count by type: a child that
    // starts is the next one, an open child the last.
    int children = 0;
    QHash<QString, int> childrenOfTag;

    // What the element's children see of their ancestors (the element's own ancestors', its
    // tag, id and classes), once asked for.
    bool childFilterKnown = false;
    KXCSSAncestorFilter childFilter;

    // Of the element itself: its language (its own "lang" or "xml:lang", else its parent's),
    // once asked for.
    bool languageKnown = false;
    QString language;

    // Of the element itself: where a part of a selector left of a descendant combinator,
    // looked for from this element upwards, first matched (with the parts joined to it by child
    // and sibling combinators), or that it matched nowhere. Kept only for walks that went far,
    // so that deep trees are walked once per part rather than once per element below.
    struct Nearest {
        bool found = false;
        // Where the next descendant combinator to the left is left, or -1 when the whole
        // selector matched.
        qsizetype part = -1;
        const KXCSSStyledElement* element = nullptr;
    };
    // By selector and part; a few entries at most, kept flat: every open element of a deep
    // tree has its own.
    using NearestKey = std::pair<const void*, qsizetype>;
    std::vector<std::pair<NearestKey, Nearest>> nearest;
    const Nearest* nearestFor(const NearestKey& key) const {
        for (const auto& [known, value] : nearest) {
            if (known == key) {
                return &value;
            }
        }
        return nullptr;
    }
    void setNearest(const NearestKey& key, const Nearest& value) {
        for (auto& [known, kept] : nearest) {
            if (known == key) {
                kept = value;
                return;
            }
        }
        nearest.emplace_back(key, value);
    }
};

class KXCSSStyledElement {
public:
    virtual ~KXCSSStyledElement() = default;

    // The element name as the parser gives it (lower case).
    virtual QString tagName() const = 0;
    // The enclosing element, or null at the top. Valid while the element is.
    virtual const KXCSSStyledElement* styledParent() const = 0;
    // The attribute's text; a null QString when the element has no such attribute.
    virtual QString attributeForKey(const QString& key) const = 0;
    // All the element's attributes, or null when it cannot give them at once.
    virtual const QVariantMap* attributeMap() const { return nullptr; }
    // Room for what the sheet notes of this element's children; null when it keeps none (then
    // sibling combinators never match under it).
    virtual KXCSSChildStyleMemo* childStyleMemo() const { return nullptr; }
};
