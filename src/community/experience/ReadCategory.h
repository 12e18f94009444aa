#pragma once
// One category of the books a reader has read, with its book count.

#include <QtCore/QString>

struct ReadCategory {
    QString name;
    qint64 count = 0;

    bool operator==(const ReadCategory&) const = default;
};
