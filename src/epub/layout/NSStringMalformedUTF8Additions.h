#pragma once
// Decoding of UTF-8 that may be broken (the text extension MalformedUTF8Additions): each
// ill-formed sequence becomes one U+FFFD and the rest decodes as usual.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class NSStringMalformedUTF8Additions {
public:
    static QString initWithPotentiallyMalformedUTF8Data(const QByteArray& data);
};
