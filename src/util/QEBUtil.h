#pragma once
// List helpers of the enterprise store: dropping repeats, and moving one element next to
// another found by a value (the array extension QEBUtil).

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <functional>
#include <iterator>

class QEBUtil {
public:
    // The elements in their order, each dropped when an equal one came before it.
    template <class List>
    static List qeb_uniqueObjects(const List& list) {
        List unique;
        for (const auto& element : list) {
            if (std::find(unique.begin(), unique.end(), element) == unique.end()) {
                unique.push_back(element);
            }
        }
        return unique;
    }

    // P = the first element whose value (from `valueForKeyPath`) equals `pick`, B = the first
    // whose value equals `before`. When either is missing or they are the same, answers the
    // list unchanged. Otherwise calls `objsFoundBlock` (when given) with the elements at P and
    // B, removes every element equal to B's and puts it at index P: ahead of the pick when B
    // came after it, behind the pick when B came before it.
    template <class List, class ValueOf>
    static List
    qeb_pick(const List& list, const QVariant& pick, const QVariant& before,
             ValueOf valueForKeyPath,
             const std::function<void(const typename List::value_type&,
                                      const typename List::value_type&)>& objsFoundBlock = {}) {
        if (!pick.isValid() || !before.isValid()) {
            return list;
        }
        qsizetype pickIndex = -1;
        qsizetype beforeIndex = -1;
        qsizetype index = 0;
        for (const auto& element : list) {
            const QVariant value = valueForKeyPath(element);
            if (pickIndex < 0 && value == pick) {
                pickIndex = index;
            }
            if (beforeIndex < 0 && value == before) {
                beforeIndex = index;
            }
            ++index;
        }
        if (pickIndex < 0 || beforeIndex < 0 || pickIndex == beforeIndex) {
            return list;
        }
        const auto picked = *std::next(list.begin(), pickIndex);
        const auto moved = *std::next(list.begin(), beforeIndex);
        if (objsFoundBlock) {
            objsFoundBlock(picked, moved);
        }
        List result;
        for (const auto& element : list) {
            if (!(element == moved)) {
                result.push_back(element);
            }
        }
        const qsizetype at = std::min<qsizetype>(pickIndex, qsizetype(std::size(result)));
        result.insert(std::next(result.begin(), at), moved);
        return result;
    }

    // The same over dictionaries (or QObjects) and the value under a key (or property).
    static QVariantList
    qeb_pick(const QVariantList& list, const QVariant& pick, const QVariant& before,
             const QString& keyPath,
             const std::function<void(const QVariant&, const QVariant&)>& objsFoundBlock = {}) {
        return qeb_pick(
            list, pick, before,
            [&keyPath](const QVariant& element) -> QVariant {
                if (element.canConvert<QVariantMap>() &&
                    element.metaType() == QMetaType::fromType<QVariantMap>()) {
                    return element.toMap().value(keyPath);
                }
                if (const QObject* object = element.value<QObject*>()) {
                    return object->property(keyPath.toUtf8().constData());
                }
                return QVariant();
            },
            objsFoundBlock);
    }
};
