#pragma once
// One batch of changes to sectioned data (inserted, deleted, reloaded and moved sections and
// items), checked against the counts before and after, and turned into where every old item
// went. Tables and collections share it for their animated updates.
//
// As with the platform's lists, deletions, reloads and the sources of moves name positions
// before the batch; insertions and the targets of moves name positions after it, whatever the
// order in which they were recorded. A batch that does not add up is an Error value, never a
// crash; the list then falls back to a full reload.

#include "platform/views/IndexPath.h"

#include <QtCore/QString>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace platform {

class CollectionUpdate {
public:
    struct Error {
        enum class Code {
            SectionCount,      // the section count after does not add up
            ItemCount,         // an existing section's item count after does not add up
            SectionOutOfRange, // a section beyond the data before (or after) the batch
            ItemOutOfRange,    // an item beyond its section before (or after) the batch
            Conflict,          // one position used by two changes of the batch
        };
        Code code = Code::ItemCount;
        QString message;
    };

    // Where the items of the data before the batch went.
    struct Plan {
        // For each old section, its new index, or -1 when it was deleted or reloaded.
        std::vector<int> sectionMap;
        // For each old section and item, its new path, or an invalid path when it went away
        // (deleted, reloaded, or in a deleted or reloaded section).
        std::vector<std::vector<IndexPath>> itemMap;
        // For each new section, the old section it came from, or -1 when it is new.
        std::vector<int> sectionSource;
        // For each new section and item, the old path it came from, or an invalid path when
        // it is new (inserted, reloaded, or in a new section).
        std::vector<std::vector<IndexPath>> itemSource;
        // Reloaded items: their old path and where they are now.
        std::vector<std::pair<IndexPath, IndexPath>> reloadedItems;
        // Reloaded sections: their old index and their new one.
        std::vector<std::pair<int, int>> reloadedSections;

        IndexPath newPath(const IndexPath& old) const;
        IndexPath oldPath(const IndexPath& current) const;
        // The new paths of `old`, in its order, leaving out the items that went away.
        std::vector<IndexPath> newPaths(const std::vector<IndexPath>& old) const;
    };

    void insertSection(int section) { insertedSections_.push_back(section); }
    void deleteSection(int section) { deletedSections_.push_back(section); }
    void reloadSection(int section) { reloadedSections_.push_back(section); }
    void moveSection(int from, int to) { movedSections_.emplace_back(from, to); }
    void insertItem(const IndexPath& path) { insertedItems_.push_back(path); }
    void deleteItem(const IndexPath& path) { deletedItems_.push_back(path); }
    void reloadItem(const IndexPath& path) { reloadedItems_.push_back(path); }
    void moveItem(const IndexPath& from, const IndexPath& to) {
        movedItems_.emplace_back(from, to);
    }

    bool isEmpty() const;
    void clear() { *this = CollectionUpdate(); }
    // Adds another batch's changes to this one (nested begin/end pairs).
    void merge(const CollectionUpdate& other);

    // Checks the batch against the item counts of every section before and after it and
    // answers the plan, or what does not add up.
    struct Result {
        std::optional<Plan> plan;
        std::optional<Error> error;
        bool ok() const { return plan.has_value(); }
    };
    Result resolve(const std::vector<int>& countsBefore, const std::vector<int>& countsAfter) const;

    // The plan of a batch with no changes over unchanged counts: every item stays.
    static Plan identity(const std::vector<int>& counts);

private:
    std::vector<int> insertedSections_;
    std::vector<int> deletedSections_;
    std::vector<int> reloadedSections_;
    std::vector<std::pair<int, int>> movedSections_;
    std::vector<IndexPath> insertedItems_;
    std::vector<IndexPath> deletedItems_;
    std::vector<IndexPath> reloadedItems_;
    std::vector<std::pair<IndexPath, IndexPath>> movedItems_;
};

} // namespace platform
