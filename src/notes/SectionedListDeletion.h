#pragma once
// Takes deleted items out of a list shown in titled sections, in one animated batch of the
// table: the items leave their sections' arrays, the sections left empty leave the titles,
// and the table deletes the rows and the emptied sections together (the rows of an emptied
// section go with it). Used by the reader's bookmark and note lists. Main thread only.

#include "platform/views/TableView.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <memory>
#include <vector>

class SectionedListDeletion {
public:
    template <class Item, class Same>
    static void remove(platform::TableView& table, QStringList& titles,
                       QHash<QString, std::vector<std::shared_ptr<Item>>>& sections,
                       const std::vector<platform::IndexPath>& rows,
                       const std::vector<std::shared_ptr<Item>>& gone, Same same) {
        using platform::TableView;
        table.performBatchUpdates([&] {
            std::vector<int> emptied;
            for (auto it = sections.begin(); it != sections.end(); ++it) {
                std::vector<std::shared_ptr<Item>>& items = it.value();
                const bool hadAny = !items.empty();
                std::erase_if(items, [&](const std::shared_ptr<Item>& item) {
                    return std::any_of(
                        gone.begin(), gone.end(),
                        [&](const std::shared_ptr<Item>& g) { return same(*g, *item); });
                });
                const qsizetype index = titles.indexOf(it.key());
                if (hadAny && items.empty() && index >= 0) {
                    emptied.push_back(int(index));
                }
            }
            std::vector<platform::IndexPath> kept;
            std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept),
                         [&](const platform::IndexPath& path) {
                             return std::find(emptied.begin(), emptied.end(), path.section()) ==
                                    emptied.end();
                         });
            table.deleteRows(kept, TableView::RowAnimation::Automatic);
            // Later sections first, so that each index is still the one before the batch.
            std::sort(emptied.rbegin(), emptied.rend());
            for (const int index : emptied) {
                titles.removeAt(index);
            }
            table.deleteSections(emptied, TableView::RowAnimation::Automatic);
        });
    }
};
