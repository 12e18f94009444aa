#pragma once
// Text with attributes: UTF-16 text and runs of key/value maps over it, stored run-length
// (adjacent runs with equal maps merge), so that lookups are logarithmic in the run count.

#include "platform/text/AttributeValue.h"
#include "platform/text/TextRange.h"

#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

using AttributeMap = std::map<QString, AttributeValue>;

class AttributedString {
public:
    AttributedString();
    explicit AttributedString(const QString& text, const AttributeMap& attributes = {});
    // The same, taking the attributes over rather than copying them.
    AttributedString(const QString& text, AttributeMap&& attributes);

    const QString& string() const { return text_; }
    qsizetype length() const { return text_.size(); }
    bool isEmpty() const { return text_.isEmpty(); }
    // Room for `size` code units, so that appending up to that length does not reallocate.
    void reserve(qsizetype size) { text_.reserve(size); }

    // The attributes at an index and, when asked, the run they cover. An index outside the
    // text answers the empty map and an empty range at the index.
    const AttributeMap& attributesAt(qsizetype index, TextRange* effectiveRange = nullptr) const;
    // The same, with the longest range around the index over which the attributes are
    // equal, kept within `limit`.
    const AttributeMap& attributesAt(qsizetype index, TextRange* longestEffectiveRange,
                                     TextRange limit) const;

    // One attribute at an index, or null when absent; the range is the one over which it
    // keeps that value (or stays absent): the run for the first form, the longest range
    // within `limit` for the second.
    const AttributeValue* attribute(const QString& key, qsizetype index,
                                    TextRange* effectiveRange = nullptr) const;
    const AttributeValue* attribute(const QString& key, qsizetype index,
                                    TextRange* longestEffectiveRange, TextRange limit) const;

    // Changes over a range (clipped to the text).
    void setAttributes(const AttributeMap& attributes, TextRange range);
    void addAttribute(const QString& key, const AttributeValue& value, TextRange range);
    void addAttributes(const AttributeMap& attributes, TextRange range);
    void removeAttribute(const QString& key, TextRange range);

    // Text changes. Plain text takes the attributes given, or for replacement those of the
    // first replaced character (of the character before, when nothing is replaced).
    void append(const QString& text, const AttributeMap& attributes);
    void append(const AttributedString& other);
    // Appends text that carries the attributes of the last character, sharing its run (an
    // empty string takes the text with no attributes).
    void appendContinuingLastRun(const QString& text);
    void replaceCharacters(TextRange range, const QString& text);
    void replaceCharacters(TextRange range, const AttributedString& other);
    void insert(qsizetype index, const AttributedString& other);
    void deleteCharacters(TextRange range);

    AttributedString substring(TextRange range) const;
    // Copies are independent values (the storage is shared until one of them changes).
    AttributedString mutableCopy() const { return *this; }

    // Calls `visit` for each stretch of `range` over which the key keeps one value (null when
    // absent), in order; `stop` set to true ends the walk.
    using AttributeVisitor = std::function<void(const AttributeValue*, TextRange, bool& stop)>;
    void enumerateAttribute(const QString& key, TextRange range,
                            const AttributeVisitor& visit) const;
    // Calls `visit` for each run of equal attribute maps within `range`, in order.
    using RunVisitor = std::function<void(const AttributeMap&, TextRange, bool& stop)>;
    void enumerateAttributes(TextRange range, const RunVisitor& visit) const;

    // The number of attribute runs (after merging).
    qsizetype runCount() const;

    friend bool operator==(const AttributedString& a, const AttributedString& b);

private:
    struct Run {
        qsizetype start = 0;
        std::shared_ptr<const AttributeMap> attributes;
    };
    using RunList = std::vector<Run>;

    qsizetype runIndexAt(qsizetype index) const;
    TextRange runRange(qsizetype runIndex) const;
    TextRange clip(TextRange range) const;
    RunList& mutableRuns();
    // Splits so that a run starts at `index` (when inside the text); returns that run index.
    qsizetype splitAt(RunList& runs, qsizetype index);
    void mergeAround(RunList& runs, qsizetype first, qsizetype last);
    void editRange(TextRange range, const std::function<void(AttributeMap&)>& edit);

    QString text_;
    std::shared_ptr<RunList> runs_;
};

} // namespace platform
