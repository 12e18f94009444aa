/*
 * Checks a batch of section and item changes against the counts before and after it, and turns it
 * into a Plan that maps old positions to new ones and back. resolve() settles sections first and
 * items second, since an item's place depends on where its section went. In both rounds the
 * changes claim old positions and new slots, the counts are checked, and what is left fills the
 * free slots in order. Deletions, reloads and move sources use old positions; insertions and move
 * targets use new ones. The first failed check ends the work with an error and no plan.
 */
#include "platform/views/CollectionUpdate.h"

#include <map>

namespace platform {

namespace {

using Error = CollectionUpdate::Error;
using Code = CollectionUpdate::Error::Code;

Error makeError(Code code, const QString& message) {
    return Error{code, QStringLiteral("Invalid update: ") + message};
}

QString pathText(const IndexPath& path) {
    return QStringLiteral("item %1 in section %2").arg(path.item()).arg(path.section());
}

// Fills the slotSources not taken by `fixed` (slot -> source) with `survivors` in order.
// `sources` receives, for each slot, its source or -1 when it is new.
template <typename Survivor>
std::vector<int> fillSlots(int slotCount, const std::map<int, int>& fixed,
                           const std::vector<Survivor>& survivors) {
    // Slots start at -1, and the fixed ones are written without a range check, so the caller must
    // have checked them. Survivors beyond the free slots would be dropped and free slots beyond
    // the survivors would stay -1; the count checks in resolve() make the two numbers equal before
    // this runs.
    std::vector<int> sources(slotCount, -1);
    for (const auto& [slot, source] : fixed) {
        sources[slot] = source;
    }
    std::size_t next = 0;
    for (int slot = 0; slot < slotCount; ++slot) {
        if (fixed.count(slot) == 0 && next < survivors.size()) {
            sources[slot] = survivors[next++];
        }
    }
    return sources;
}

// Differs from the -1 of an unfilled slot, yet both are negative, so a test for a source below
// zero catches either.
constexpr int kNewSlot = -2; // a fixed slot holding something new (inserted)

} // namespace

// Keeps the order of the input but drops paths without a new place, so the result can be shorter
// and its indexes need not match those of `old`.
std::vector<IndexPath> CollectionUpdate::Plan::newPaths(const std::vector<IndexPath>& old) const {
    std::vector<IndexPath> kept;
    for (const auto& path : old) {
        const IndexPath to = newPath(path);
        if (to.isValid()) {
            kept.push_back(to);
        }
    }
    return kept;
}

// Gives an invalid path for a position out of range and for an item that was deleted or reloaded.
// Items of a deleted or reloaded section answer the same, since resolve() leaves their entries
// unset.
IndexPath CollectionUpdate::Plan::newPath(const IndexPath& old) const {
    if (old.section() < 0 || old.section() >= int(itemMap.size())) {
        return {};
    }
    const auto& items = itemMap[old.section()];
    return old.item() >= 0 && old.item() < int(items.size()) ? items[old.item()] : IndexPath();
}

// The reverse lookup. An invalid answer means that the item was inserted or reloaded, that its
// section was, or that the path is out of range.
IndexPath CollectionUpdate::Plan::oldPath(const IndexPath& current) const {
    if (current.section() < 0 || current.section() >= int(itemSource.size())) {
        return {};
    }
    const auto& items = itemSource[current.section()];
    return current.item() >= 0 && current.item() < int(items.size()) ? items[current.item()]
                                                                     : IndexPath();
}

bool CollectionUpdate::isEmpty() const {
    return insertedSections_.empty() && deletedSections_.empty() && reloadedSections_.empty() &&
           movedSections_.empty() && insertedItems_.empty() && deletedItems_.empty() &&
           reloadedItems_.empty() && movedItems_.empty();
}

// Joins the lists and checks nothing; a position changed in both updates shows up as a conflict
// when resolve() runs. The joined changes are all read against one pair of before and after
// counts, not applied one update after the other.
void CollectionUpdate::merge(const CollectionUpdate& other) {
    const auto append = [](auto& to, const auto& from) {
        to.insert(to.end(), from.begin(), from.end());
    };
    append(insertedSections_, other.insertedSections_);
    append(deletedSections_, other.deletedSections_);
    append(reloadedSections_, other.reloadedSections_);
    append(movedSections_, other.movedSections_);
    append(insertedItems_, other.insertedItems_);
    append(deletedItems_, other.deletedItems_);
    append(reloadedItems_, other.reloadedItems_);
    append(movedItems_, other.movedItems_);
}

CollectionUpdate::Plan CollectionUpdate::identity(const std::vector<int>& counts) {
    Plan plan;
    const int sections = int(counts.size());
    plan.sectionMap.resize(sections);
    plan.sectionSource.resize(sections);
    plan.itemMap.resize(sections);
    plan.itemSource.resize(sections);
    for (int s = 0; s < sections; ++s) {
        plan.sectionMap[s] = s;
        plan.sectionSource[s] = s;
        auto& items = plan.itemMap[s];
        // A negative count is treated as an empty section, here and in the loop below.
        items.reserve(std::max(0, counts[s]));
        for (int i = 0; i < counts[s]; ++i) {
            items.emplace_back(s, i);
        }
        // Old and new paths are equal when nothing changes, so one list serves both directions.
        plan.itemSource[s] = items;
    }
    return plan;
}

// Answers with either a plan or an error. `before` and `after` hold the item count of each
// section. Deletions are claimed first, then reloads, moves and insertions, so when several
// changes are wrong this order decides which error is reported.
CollectionUpdate::Result CollectionUpdate::resolve(const std::vector<int>& before,
                                                   const std::vector<int>& after) const {
    const auto fail = [](Code code, const QString& message) {
        return Result{std::nullopt, makeError(code, message)};
    };
    const int oldSections = int(before.size());
    const int newSections = int(after.size());

    // Sections: each old section is used by at most one change, each new one filled once.
    enum class OldUse { Kept, Deleted, Reloaded, MovedOut };
    std::vector<OldUse> oldUse(oldSections, OldUse::Kept);
    // Marks an old section as used. Any use other than Kept means an earlier change took it, so
    // deleting and moving section 1 in one update is a conflict.
    const auto claimOld = [&](int section, OldUse use, const char* what) -> std::optional<Error> {
        if (section < 0 || section >= oldSections) {
            return makeError(Code::SectionOutOfRange,
                             QStringLiteral("attempt to %1 section %2, but there are only %3 "
                                            "sections before the update")
                                 .arg(QLatin1String(what))
                                 .arg(section)
                                 .arg(oldSections));
        }
        if (oldUse[section] != OldUse::Kept) {
            return makeError(
                Code::Conflict,
                QStringLiteral("section %1 is changed twice in one update").arg(section));
        }
        oldUse[section] = use;
        return std::nullopt;
    };
    std::map<int, int> fixedSections; // new section -> old section, or kNewSlot
    const auto claimNew = [&](int section, int source, const char* what) -> std::optional<Error> {
        if (section < 0 || section >= newSections) {
            return makeError(Code::SectionOutOfRange,
                             QStringLiteral("attempt to %1 section %2, but there are only %3 "
                                            "sections after the update")
                                 .arg(QLatin1String(what))
                                 .arg(section)
                                 .arg(newSections));
        }
        // emplace() does not overwrite, so a refusal means that a move or an insertion already
        // claimed this slot.
        if (!fixedSections.emplace(section, source).second) {
            return makeError(
                Code::Conflict,
                QStringLiteral("section %1 is filled twice in one update").arg(section));
        }
        return std::nullopt;
    };
    for (const int s : deletedSections_) {
        if (auto error = claimOld(s, OldUse::Deleted, "delete")) {
            return Result{std::nullopt, error};
        }
    }
    for (const int s : reloadedSections_) {
        if (auto error = claimOld(s, OldUse::Reloaded, "reload")) {
            return Result{std::nullopt, error};
        }
    }
    for (const auto& [from, to] : movedSections_) {
        if (auto error = claimOld(from, OldUse::MovedOut, "move")) {
            return Result{std::nullopt, error};
        }
        if (auto error = claimNew(to, from, "move to")) {
            return Result{std::nullopt, error};
        }
    }
    for (const int s : insertedSections_) {
        if (auto error = claimNew(s, kNewSlot, "insert")) {
            return Result{std::nullopt, error};
        }
    }
    // Moves and reloads take one section and give one back, so they stay out of the sum: 3
    // sections with 1 deleted and 2 inserted must give 4.
    const int expectedSections =
        oldSections - int(deletedSections_.size()) + int(insertedSections_.size());
    if (newSections != expectedSections) {
        return fail(Code::SectionCount,
                    QStringLiteral("invalid number of sections. The number of sections after the "
                                   "update (%1) must be equal to the number of sections before "
                                   "the update (%2), plus or minus the number of sections "
                                   "inserted or deleted (%3 inserted, %4 deleted).")
                        .arg(newSections)
                        .arg(oldSections)
                        .arg(insertedSections_.size())
                        .arg(deletedSections_.size()));
    }
    std::vector<int> survivingSections;
    for (int s = 0; s < oldSections; ++s) {
        // Reloaded sections stay in line so that they receive a new index, although their items
        // are not carried over. Moved sections are left out because they already hold a fixed
        // slot.
        if (oldUse[s] == OldUse::Kept || oldUse[s] == OldUse::Reloaded) {
            survivingSections.push_back(s);
        }
    }
    // With 3 old sections, section 0 deleted and one inserted at 2, the survivors 1 and 2 take
    // slots 0 and 1, and slot 2 holds kNewSlot.
    const std::vector<int> sectionSlots = fillSlots(newSections, fixedSections, survivingSections);

    Plan plan;
    plan.sectionMap.assign(oldSections, -1);
    plan.sectionSource.assign(newSections, -1);
    for (int s = 0; s < newSections; ++s) {
        const int source = sectionSlots[s];
        if (source < 0) {
            continue;
        }
        // A reload is recorded as a pair of old and new index and left out of both section maps,
        // so the item round below treats the section like a new one.
        if (oldUse[source] == OldUse::Reloaded) {
            plan.reloadedSections.emplace_back(source, s);
            continue;
        }
        plan.sectionMap[source] = s;
        plan.sectionSource[s] = source;
    }

    // Items: old positions (deleted, reloaded, moved from) and new ones (inserted, moved to).
    std::map<IndexPath, int> oldItemUse; // 0 deleted, 1 reloaded, 2 moved
    const auto claimOldItem = [&](const IndexPath& path, int use,
                                  const char* what) -> std::optional<Error> {
        if (path.section() < 0 || path.section() >= oldSections) {
            return makeError(Code::SectionOutOfRange,
                             QStringLiteral("attempt to %1 %2, but there are only %3 sections "
                                            "before the update")
                                 .arg(QLatin1String(what), pathText(path))
                                 .arg(oldSections));
        }
        // The section check above has to come first, as it guards this index into `before`.
        if (path.item() < 0 || path.item() >= before[path.section()]) {
            return makeError(Code::ItemOutOfRange,
                             QStringLiteral("attempt to %1 %2 which only contains %3 items "
                                            "before the update")
                                 .arg(QLatin1String(what), pathText(path))
                                 .arg(before[path.section()]));
        }
        // Items of a moved section may still be changed, addressed by its old index: if section 0
        // moves to 2, its item 1 is deleted as item 1 in section 0.
        if (oldUse[path.section()] == OldUse::Deleted ||
            oldUse[path.section()] == OldUse::Reloaded) {
            return makeError(Code::Conflict,
                             QStringLiteral("attempt to %1 %2 of a section the same update "
                                            "deletes or reloads")
                                 .arg(QLatin1String(what), pathText(path)));
        }
        if (!oldItemUse.emplace(path, use).second) {
            return makeError(
                Code::Conflict,
                QStringLiteral("%1 is changed twice in one update").arg(pathText(path)));
        }
        return std::nullopt;
    };
    std::map<IndexPath, IndexPath> fixedItems; // new path -> old path, invalid when inserted
    const auto claimNewItem = [&](const IndexPath& path, const IndexPath& source,
                                  const char* what) -> std::optional<Error> {
        if (path.section() < 0 || path.section() >= newSections) {
            return makeError(Code::SectionOutOfRange,
                             QStringLiteral("attempt to %1 %2, but there are only %3 sections "
                                            "after the update")
                                 .arg(QLatin1String(what), pathText(path))
                                 .arg(newSections));
        }
        if (path.item() < 0 || path.item() >= after[path.section()]) {
            return makeError(Code::ItemOutOfRange,
                             QStringLiteral("attempt to %1 %2 which only contains %3 items "
                                            "after the update")
                                 .arg(QLatin1String(what), pathText(path))
                                 .arg(after[path.section()]));
        }
        // Needs the section maps filled above. An inserted or reloaded section has no source and
        // takes its whole content from `after`, so single items cannot be placed in it.
        if (plan.sectionSource[path.section()] < 0) {
            return makeError(Code::Conflict,
                             QStringLiteral("attempt to %1 %2 of a section the same update "
                                            "inserts or reloads")
                                 .arg(QLatin1String(what), pathText(path)));
        }
        if (!fixedItems.emplace(path, source).second) {
            return makeError(
                Code::Conflict,
                QStringLiteral("%1 is filled twice in one update").arg(pathText(path)));
        }
        return std::nullopt;
    };
    for (const auto& path : deletedItems_) {
        if (auto error = claimOldItem(path, 0, "delete")) {
            return Result{std::nullopt, error};
        }
    }
    for (const auto& path : reloadedItems_) {
        if (auto error = claimOldItem(path, 1, "reload")) {
            return Result{std::nullopt, error};
        }
    }
    for (const auto& [from, to] : movedItems_) {
        if (auto error = claimOldItem(from, 2, "move")) {
            return Result{std::nullopt, error};
        }
        if (auto error = claimNewItem(to, from, "move to")) {
            return Result{std::nullopt, error};
        }
    }
    for (const auto& path : insertedItems_) {
        if (auto error = claimNewItem(path, IndexPath(), "insert")) {
            return Result{std::nullopt, error};
        }
    }

    // Every existing section must hold what it held, less what left, plus what arrived.
    std::vector<int> deletedIn(oldSections, 0);
    std::vector<int> movedOutOf(oldSections, 0);
    std::vector<int> insertedIn(newSections, 0);
    std::vector<int> movedInto(newSections, 0);
    for (const auto& path : deletedItems_) {
        ++deletedIn[path.section()];
    }
    for (const auto& path : insertedItems_) {
        ++insertedIn[path.section()];
    }
    for (const auto& [from, to] : movedItems_) {
        // A move counts here only when the item changes section, judged after the sections
        // themselves have moved: if section 0 becomes section 1, a move from old section 0 to new
        // section 1 stays inside it. The lookup finds a mapping because claimOldItem() refused
        // deleted and reloaded sections.
        if (plan.sectionMap[from.section()] != to.section()) {
            ++movedOutOf[from.section()];
            ++movedInto[to.section()];
        }
    }
    for (int s = 0; s < newSections; ++s) {
        const int source = plan.sectionSource[s];
        // Inserted and reloaded sections have no earlier count to be held to.
        if (source < 0) {
            continue;
        }
        // For example, 4 items with 1 deleted, 1 moved out and 2 inserted must leave 4.
        const int expected =
            before[source] - deletedIn[source] - movedOutOf[source] + insertedIn[s] + movedInto[s];
        if (after[s] != expected) {
            return fail(Code::ItemCount,
                        QStringLiteral("invalid number of items in section %1. The number of items "
                                       "contained in an existing section after the update (%2) "
                                       "must be equal to the number of items contained in that "
                                       "section before the update (%3), plus or minus the number "
                                       "of items inserted or deleted from that section (%4 "
                                       "inserted, %5 deleted) and plus or minus the number of "
                                       "items moved into or out of that section (%6 moved in, %7 "
                                       "moved out).")
                            .arg(s)
                            .arg(after[s])
                            .arg(before[source])
                            .arg(insertedIn[s])
                            .arg(deletedIn[source])
                            .arg(movedInto[s])
                            .arg(movedOutOf[source]));
        }
    }

    // Where each item went: fixed slotSources first, survivors fill the rest in their old order.
    plan.itemMap.resize(oldSections);
    // Entries start invalid, and that stays the answer for items deleted, reloaded or lost with
    // their section.
    for (int s = 0; s < oldSections; ++s) {
        plan.itemMap[s].assign(std::max(0, before[s]), IndexPath());
    }
    plan.itemSource.resize(newSections);
    for (int s = 0; s < newSections; ++s) {
        auto& sources = plan.itemSource[s];
        sources.assign(std::max(0, after[s]), IndexPath());
        const int source = plan.sectionSource[s];
        if (source < 0) {
            continue;
        }
        std::map<int, int> fixed;
        // Walks the claimed paths of section s alone. This relies on IndexPath ordering by section
        // and then by item, and on items not being negative, which claimNewItem() has checked.
        for (auto it = fixedItems.lower_bound(IndexPath(s, 0));
             it != fixedItems.end() && it->first.section() == s; ++it) {
            // The 0 for a move is a placeholder: the source may lie in another section, so the
            // loop below reads it from fixedItems. fillSlots() needs to know only that the slot is
            // taken.
            fixed.emplace(it->first.item(), it->second.isValid() ? 0 : kNewSlot);
        }
        std::vector<int> survivors;
        for (int i = 0; i < before[source]; ++i) {
            const auto use = oldItemUse.find(IndexPath(source, i));
            // Reloaded items stay in line to receive a new position; deleted ones are gone and
            // moved ones already hold a fixed slot.
            if (use == oldItemUse.end() || use->second == 1) {
                survivors.push_back(i);
            }
        }
        // With 4 items and a move from 0 to 2, slot 2 is fixed and the survivors 1, 2 and 3 take
        // slots 0, 1 and 3, so the new order is 1, 2, 0, 3.
        const std::vector<int> slotSources = fillSlots(after[s], fixed, survivors);
        for (int i = 0; i < after[s]; ++i) {
            const IndexPath here(s, i);
            const auto fixedIt = fixedItems.find(here);
            IndexPath from;
            if (fixedIt != fixedItems.end()) {
                from = fixedIt->second; // a move's source, or invalid for an insertion
            } else if (slotSources[i] >= 0) {
                from = IndexPath(source, slotSources[i]);
            }
            if (!from.isValid()) {
                continue;
            }
            const auto use = oldItemUse.find(from);
            // Only a survivor can be found reloaded here, as reloading and moving one item is a
            // conflict. The pair is recorded and both item maps stay invalid, so the item counts
            // as replaced and not as carried over.
            if (use != oldItemUse.end() && use->second == 1) {
                plan.reloadedItems.emplace_back(from, here);
                continue;
            }
            // Both directions are written together so that newPath() and oldPath() stay inverse.
            // The old section can differ from `source` when the item moved in from elsewhere,
            // which is why itemMap is sized for all old sections before this loop starts.
            sources[i] = from;
            plan.itemMap[from.section()][from.item()] = here;
        }
    }
    return Result{std::move(plan), std::nullopt};
}

} // namespace platform
