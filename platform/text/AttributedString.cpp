/*
 * Keeps text together with a sorted list of runs, where a run stores only its start and a shared
 * attribute map and ends where the next one starts or the text stops. Lookups find a run by binary
 * search and read its map. Edits first take a private copy of the run list if another string
 * shares it, split runs at both ends of the range, change what lies between, and merge neighbours
 * that have become equal. Between calls the first run starts at 0, starts rise strictly,
 * neighbouring maps differ, and empty text has no runs; the searches, the range queries and
 * equality all rely on this.
 */
#include "platform/text/AttributedString.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// A static map, so that attributesAt can return a reference that outlives the call even when no
// run covers the index.
const AttributeMap& emptyMap() {
    static const AttributeMap empty;
    return empty;
}

// The pointer test settles the common case of runs sharing one map without comparing contents.
// Both pointers must be non-null.
bool sameMap(const std::shared_ptr<const AttributeMap>& a,
             const std::shared_ptr<const AttributeMap>& b) {
    return a == b || *a == *b;
}

// Runs hold a few attributes each, and layout asks about several per line: a scan that
// compares lengths first (most names differ in length) is quicker than the tree's comparisons.
constexpr std::size_t kScannedAttributes = 16;

const AttributeValue* find(const AttributeMap& map, const QString& key) {
    if (map.size() <= kScannedAttributes) {
        const qsizetype length = key.size();
        const QChar* data = key.constData();
        for (const auto& [name, value] : map) {
            // The length test comes first, so memcmp stays inside both buffers. Equal data
            // pointers mean that the key shares the name's storage and need no comparison.
            if (name.size() == length &&
                (name.constData() == data ||
                 std::memcmp(name.constData(), data, std::size_t(length) * sizeof(QChar)) == 0)) {
                return &value;
            }
        }
        return nullptr;
    }
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

// Null stands for an absent key: two absences are the same, while an absence differs from a key
// that is present, even one holding a null value.
bool sameValue(const AttributeValue* a, const AttributeValue* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a == b || *a == *b;
}

} // namespace

AttributedString::AttributedString()
    : runs_(std::make_shared<RunList>()) {}

AttributedString::AttributedString(const QString& text, const AttributeMap& attributes)
    : text_(text)
    , runs_(std::make_shared<RunList>()) {
    // Empty text gets no run and its attributes are dropped, which keeps zero-length runs out of
    // the list.
    if (!text_.isEmpty()) {
        runs_->push_back(Run{0, std::make_shared<AttributeMap>(attributes)});
    }
}

AttributedString::AttributedString(const QString& text, AttributeMap&& attributes)
    : text_(text)
    , runs_(std::make_shared<RunList>()) {
    if (!text_.isEmpty()) {
        runs_->push_back(Run{0, std::make_shared<AttributeMap>(std::move(attributes))});
    }
}

qsizetype AttributedString::runCount() const {
    return qsizetype(runs_->size());
}

// Finds the first run starting after the index and steps back one. With starts 0, 5 and 9, index 5
// gives run 1 and index 4 gives run 0. The index must not be negative and the list must not be
// empty, or the result is -1; callers check or clip beforehand.
qsizetype AttributedString::runIndexAt(qsizetype index) const {
    const auto& runs = *runs_;
    const auto after = std::upper_bound(runs.begin(), runs.end(), index,
                                        [](qsizetype i, const Run& run) { return i < run.start; });
    return qsizetype(after - runs.begin()) - 1;
}

TextRange AttributedString::runRange(qsizetype runIndex) const {
    const auto& runs = *runs_;
    const qsizetype start = runs[size_t(runIndex)].start;
    // The last run has no successor, so the text length closes it: with starts 0 and 5 in a text
    // of 8, run 1 is {5, 3}.
    const qsizetype stop =
        size_t(runIndex + 1) < runs.size() ? runs[size_t(runIndex + 1)].start : text_.size();
    return TextRange{start, stop - start};
}

TextRange AttributedString::clip(TextRange range) const {
    return range.intersected(TextRange{0, text_.size()});
}

const AttributeMap& AttributedString::attributesAt(qsizetype index,
                                                   TextRange* effectiveRange) const {
    if (index < 0 || index >= text_.size()) {
        if (effectiveRange != nullptr) {
            *effectiveRange = TextRange{index, 0};
        }
        return emptyMap();
    }
    const qsizetype run = runIndexAt(index);
    if (effectiveRange != nullptr) {
        *effectiveRange = runRange(run);
    }
    // The reference points into the run's own map, which a later edit may change in place or
    // release, so it should not be kept across edits.
    return *(*runs_)[size_t(run)].attributes;
}

const AttributeMap& AttributedString::attributesAt(qsizetype index,
                                                   TextRange* longestEffectiveRange,
                                                   TextRange limit) const {
    // Neighbouring runs always differ, so a run is already the longest stretch of equal maps.
    TextRange range;
    const AttributeMap& map = attributesAt(index, &range);
    // An empty range means the index lay outside the text; it is passed on as it is instead of
    // being cut to the limit.
    if (longestEffectiveRange != nullptr) {
        *longestEffectiveRange = range.isEmpty() ? range : range.intersected(limit);
    }
    return map;
}

const AttributeValue* AttributedString::attribute(const QString& key, qsizetype index,
                                                  TextRange* effectiveRange) const {
    return find(attributesAt(index, effectiveRange), key);
}

// Neighbouring runs differ as whole maps but may agree on this one key, so the range can span
// several runs. With starts 0, 4 and 9 and the same value in the first two, index 5 and an
// unrestricted limit give {0, 9}.
const AttributeValue* AttributedString::attribute(const QString& key, qsizetype index,
                                                  TextRange* longestEffectiveRange,
                                                  TextRange limit) const {
    if (index < 0 || index >= text_.size()) {
        if (longestEffectiveRange != nullptr) {
            *longestEffectiveRange = TextRange{index, 0};
        }
        return nullptr;
    }
    const auto& runs = *runs_;
    const qsizetype run = runIndexAt(index);
    const AttributeValue* value = find(*runs[size_t(run)].attributes, key);
    if (longestEffectiveRange == nullptr) {
        return value;
    }
    const TextRange bounds = clip(limit);
    qsizetype first = run;
    // The walk stops once the run already reaches back to the limit's start, so runs outside the
    // limit are not compared. The loop below does the same towards the end.
    while (first > 0 && runs[size_t(first)].start > bounds.location &&
           sameValue(find(*runs[size_t(first - 1)].attributes, key), value)) {
        --first;
    }
    qsizetype last = run;
    while (size_t(last + 1) < runs.size() && runs[size_t(last + 1)].start < bounds.end() &&
           sameValue(find(*runs[size_t(last + 1)].attributes, key), value)) {
        ++last;
    }
    const TextRange whole{runs[size_t(first)].start,
                          runRange(last).end() - runs[size_t(first)].start};
    *longestEffectiveRange = whole.intersected(bounds);
    return value;
}

// Copy on write: the list is duplicated only while another string holds it, and the duplicate
// still shares the maps. Any reference to the old list taken before this call no longer refers to
// this string's runs.
AttributedString::RunList& AttributedString::mutableRuns() {
    if (runs_.use_count() > 1) {
        runs_ = std::make_shared<RunList>(*runs_);
    }
    return *runs_;
}

qsizetype AttributedString::splitAt(RunList& runs, qsizetype index) {
    // The end of the text answers one past the last run, so callers can use the result as an
    // exclusive bound. This also covers empty text, which has no run to split.
    if (index >= text_.size()) {
        return qsizetype(runs.size());
    }
    const auto after = std::upper_bound(runs.begin(), runs.end(), index,
                                        [](qsizetype i, const Run& run) { return i < run.start; });
    const auto at = after - 1;
    if (at->start == index) {
        return qsizetype(at - runs.begin());
    }
    // Both halves share one map after the split, so its use count is at least 2 and editRange will
    // copy it instead of changing the half outside the range.
    const auto inserted = runs.insert(after, Run{index, at->attributes});
    return qsizetype(inserted - runs.begin());
}

void AttributedString::mergeAround(RunList& runs, qsizetype first, qsizetype last) {
    // Compacts runs[first..last] so that no two neighbours there have equal maps.
    first = std::max<qsizetype>(first, 1);
    // Both bounds are inclusive and each run is compared with the one before it, so run 0 is
    // skipped; callers may pass an index one past the end, which is pulled back here.
    last = std::min<qsizetype>(last, qsizetype(runs.size()) - 1);
    if (first > last) {
        return;
    }
    qsizetype kept = first - 1;
    for (qsizetype i = first; i <= last; ++i) {
        // A dropped run needs no other change, because the kept one before it now extends to the
        // next start. For maps A A B B with bounds 1 to 3, B moves to slot 1 and slots 2 and 3 are
        // erased, leaving A B.
        if (sameMap(runs[size_t(kept)].attributes, runs[size_t(i)].attributes)) {
            continue;
        }
        ++kept;
        if (kept != i) {
            runs[size_t(kept)] = std::move(runs[size_t(i)]);
        }
    }
    runs.erase(runs.begin() + kept + 1, runs.begin() + last + 1);
}

void AttributedString::editRange(TextRange range, const std::function<void(AttributeMap&)>& edit) {
    range = clip(range);
    if (range.isEmpty()) {
        return;
    }
    RunList& runs = mutableRuns();
    // The lower end is split first, since a later insertion there would shift the index of the
    // upper end. One run of 10 with range {3, 4} becomes starts 0, 3 and 7, with first 1 and last
    // 2, so only run 1 is edited.
    const qsizetype first = splitAt(runs, range.location);
    const qsizetype last = splitAt(runs, range.end());
    // Runs that held the same map before keep sharing one map after.
    std::shared_ptr<const AttributeMap> previousSource;
    std::shared_ptr<const AttributeMap> previousResult;
    for (qsizetype i = first; i < last; ++i) {
        auto& attributes = runs[size_t(i)].attributes;
        if (attributes == previousSource) {
            attributes = previousResult;
            continue;
        }
        // A map no other run or copy holds is edited where it is (maps are made non-const for
        // this): a cell or a page break marked over a long stretch copies no map of its own.
        if (attributes.use_count() == 1) {
            edit(const_cast<AttributeMap&>(*attributes));
            continue;
        }
        // Holding the source map here keeps its address from being reused, so the pointer
        // comparison above cannot match an unrelated map.
        previousSource = attributes;
        AttributeMap changed = *attributes;
        edit(changed);
        attributes = std::make_shared<AttributeMap>(std::move(changed));
        previousResult = attributes;
    }
    // The run at last lies just past the edit and is included so that it can join the last edited
    // run if their maps now agree.
    mergeAround(runs, first, last);
}

void AttributedString::setAttributes(const AttributeMap& attributes, TextRange range) {
    range = clip(range);
    if (range.isEmpty()) {
        return;
    }
    RunList& runs = mutableRuns();
    const qsizetype first = splitAt(runs, range.location);
    const qsizetype last = splitAt(runs, range.end());
    // One run is enough for the whole range, so the others go. With starts 0, 4 and 7 and range
    // {2, 6} in a text of 10, the splits give 0, 2, 4, 7, 8 and the erase leaves 0, 2, 8.
    runs.erase(runs.begin() + first + 1, runs.begin() + last);
    runs[size_t(first)].attributes = std::make_shared<AttributeMap>(attributes);
    mergeAround(runs, first, first + 1);
}

void AttributedString::addAttribute(const QString& key, const AttributeValue& value,
                                    TextRange range) {
    editRange(range, [&](AttributeMap& map) { map.insert_or_assign(key, value); });
}

void AttributedString::addAttributes(const AttributeMap& attributes, TextRange range) {
    editRange(range, [&](AttributeMap& map) {
        for (const auto& [key, value] : attributes) {
            map.insert_or_assign(key, value);
        }
    });
}

void AttributedString::removeAttribute(const QString& key, TextRange range) {
    editRange(range, [&](AttributeMap& map) { map.erase(key); });
}

void AttributedString::append(const QString& text, const AttributeMap& attributes) {
    replaceCharacters(TextRange{text_.size(), 0}, AttributedString(text, attributes));
}

void AttributedString::append(const AttributedString& other) {
    replaceCharacters(TextRange{text_.size(), 0}, other);
}

// Only the text grows. The run list may stay shared with copies, because each string closes its
// last run with its own text length.
void AttributedString::appendContinuingLastRun(const QString& text) {
    if (text_.isEmpty() || runs_->empty()) {
        append(text, AttributeMap());
        return;
    }
    // The last run reaches the end of the text, so it covers the new text as it is.
    text_.append(text);
}

void AttributedString::insert(qsizetype index, const AttributedString& other) {
    replaceCharacters(TextRange{std::clamp<qsizetype>(index, 0, text_.size()), 0}, other);
}

void AttributedString::deleteCharacters(TextRange range) {
    replaceCharacters(range, AttributedString());
}

void AttributedString::replaceCharacters(TextRange range, const QString& text) {
    range = clip(range);
    qsizetype source = range.location;
    // A pure insertion takes its attributes from the character before it. At position 0 it uses
    // the character there, or the empty map if the text is empty.
    if (range.isEmpty() && source > 0) {
        source -= 1;
    }
    // The new run holds a copied map, equal in content to the one it came from, so the merge at
    // the end joins it to a neighbour with the same attributes.
    replaceCharacters(range, AttributedString(text, attributesAt(source)));
}

void AttributedString::replaceCharacters(TextRange range, const AttributedString& other) {
    // An empty range keeps its location, since that is the insertion point: {4, 0} in a text of 10
    // stays as it is, and location 12 becomes 10. Comparing the length with the room left avoids
    // adding location and length, which could overflow.
    range = TextRange{std::clamp<qsizetype>(range.location, 0, text_.size()),
                      std::max<qsizetype>(range.length, 0)};
    range = TextRange{range.location, std::min(range.length, text_.size() - range.location)};
    if (range.isEmpty() && other.isEmpty()) {
        return;
    }
    // Keep the other's runs alive even when it is this string itself.
    const std::shared_ptr<RunList> otherRuns = other.runs_;
    const QString otherText = other.text_;
    // When a string is inserted into itself, the extra reference held above makes this call copy
    // the list, so the runs read below stay unchanged during the edit.
    RunList& runs = mutableRuns();
    const qsizetype first = splitAt(runs, range.location);
    const qsizetype last = splitAt(runs, range.end());
    runs.erase(runs.begin() + first, runs.begin() + last);
    // Runs after the gap move by the change in length. Replacing {2, 3} with 5 characters in one
    // run, starts 0 and 6 split into 0, 2, 5, 6, lose the 2, shift to 0, 7, 8, and gain the new
    // run at 2.
    const qsizetype delta = otherText.size() - range.length;
    for (auto run = runs.begin() + first; run != runs.end(); ++run) {
        run->start += delta;
    }
    RunList inserted;
    inserted.reserve(otherRuns->size());
    for (const Run& run : *otherRuns) {
        inserted.push_back(Run{run.start + range.location, run.attributes});
    }
    runs.insert(runs.begin() + first, inserted.begin(), inserted.end());
    // The text changes only after both splits, because splitAt compares its index with the old
    // length.
    text_.replace(range.location, range.length, otherText);
    mergeAround(runs, first, first + qsizetype(inserted.size()));
}

AttributedString AttributedString::substring(TextRange range) const {
    range = clip(range);
    AttributedString result;
    if (range.isEmpty()) {
        return result;
    }
    result.text_ = text_.mid(range.location, range.length);
    const qsizetype first = runIndexAt(range.location);
    // The last character is looked up instead of the end, so a run starting exactly at the end is
    // left out. For starts 0, 4 and 9 and range {6, 5}, runs 1 and 2 are taken with new starts 0
    // and 3.
    const qsizetype last = runIndexAt(range.end() - 1);
    result.runs_->reserve(size_t(last - first + 1));
    for (qsizetype i = first; i <= last; ++i) {
        const Run& run = (*runs_)[size_t(i)];
        result.runs_->push_back(
            Run{std::max<qsizetype>(run.start - range.location, 0), run.attributes});
    }
    return result;
}

// Joins runs that agree on the key and reports a stretch only once the value changes. With starts
// 0, 4 and 9, one value in the first two runs and none in the third, range {2, 9} yields {2, 7}
// with the value and {9, 2} with null. The walk holds pointers into the runs, so the visitor must
// not edit this string.
void AttributedString::enumerateAttribute(const QString& key, TextRange range,
                                          const AttributeVisitor& visit) const {
    range = clip(range);
    if (range.isEmpty()) {
        return;
    }
    const auto& runs = *runs_;
    qsizetype run = runIndexAt(range.location);
    const AttributeValue* current = find(*runs[size_t(run)].attributes, key);
    qsizetype start = range.location;
    for (++run; size_t(run) < runs.size() && runs[size_t(run)].start < range.end(); ++run) {
        const AttributeValue* value = find(*runs[size_t(run)].attributes, key);
        if (sameValue(value, current)) {
            continue;
        }
        bool stop = false;
        visit(current, TextRange{start, runs[size_t(run)].start - start}, stop);
        if (stop) {
            return;
        }
        current = value;
        start = runs[size_t(run)].start;
    }
    bool stop = false;
    // The last stretch has no following change to trigger it, so it is reported here; its stop
    // flag has nothing left to end.
    visit(current, TextRange{start, range.end() - start}, stop);
}

void AttributedString::enumerateAttributes(TextRange range, const RunVisitor& visit) const {
    range = clip(range);
    if (range.isEmpty()) {
        return;
    }
    const auto& runs = *runs_;
    for (qsizetype run = runIndexAt(range.location);
         size_t(run) < runs.size() && runs[size_t(run)].start < range.end(); ++run) {
        bool stop = false;
        visit(*runs[size_t(run)].attributes, runRange(run).intersected(range), stop);
        if (stop) {
            return;
        }
    }
}

bool operator==(const AttributedString& a, const AttributedString& b) {
    if (a.text_ != b.text_ || a.runs_->size() != b.runs_->size()) {
        return false;
    }
    // Comparing run by run is enough because equal neighbours are merged, which gives equal
    // strings the same boundaries. Run ends follow from the starts and the text already compared.
    for (size_t i = 0; i < a.runs_->size(); ++i) {
        const auto& runA = (*a.runs_)[i];
        const auto& runB = (*b.runs_)[i];
        if (runA.start != runB.start || !sameMap(runA.attributes, runB.attributes)) {
            return false;
        }
    }
    return true;
}

} // namespace platform
