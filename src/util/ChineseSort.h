#pragma once
// Sorting shelf entries by name: the key of a name is the upper-case pinyin initials of its
// Chinese characters, other characters standing for themselves.
//
// An entry type provides displayName()/setDisplayName() and displayNamePinyin()/
// setDisplayNamePinyin() (texts), as the shelf item does.

#include <QtCore/QString>

#include <algorithm>
#include <memory>
#include <vector>

class ChineseSort {
public:
    // The entries sorted by their keys (UTF-16 order; equal keys keep their order). Fills each
    // entry's displayNamePinyin, and makes a missing displayName "" first.
    template <class Item>
    static std::vector<std::shared_ptr<Item>>
    sortByPinyinWithBookshelfItems(const std::vector<std::shared_ptr<Item>>& items) {
        if (items.empty()) {
            return items;
        }
        std::vector<std::shared_ptr<Item>> sorted = items;
        for (const std::shared_ptr<Item>& item : sorted) {
            if (item->displayName().isNull()) {
                item->setDisplayName(QStringLiteral(""));
            }
            item->setDisplayNamePinyin(pinyinKey(item->displayName()));
        }
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const std::shared_ptr<Item>& a, const std::shared_ptr<Item>& b) {
                             return a->displayNamePinyin() < b->displayNamePinyin();
                         });
        return sorted;
    }

    // The key of a name: per UTF-16 code unit its pinyin initial (or low 8 bits as a Latin-1
    // character), upper-cased; "" for "".
    static QString pinyinKey(const QString& name);
};
