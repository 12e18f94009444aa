#include "src/util/NSStringHelper.h"

bool NSStringHelper::hasSubStr(const QString& text, const QString& part) {
    // An empty part is in no text, as the platform's range search finds nothing for it.
    return !part.isEmpty() && text.contains(part, Qt::CaseSensitive);
}

bool NSStringHelper::hasSubStr(const QString& text, const QString& part, bool caseSensitive) {
    return caseSensitive ? hasSubStr(text, part) : hasSubStr(text.toLower(), part.toLower());
}
