/*
 * Walks back from the end over blanks and then cuts once; text made only of blanks ends up empty.
 */
#include "epub/layout/NSMutableStringHTML.h"

#include "epub/layout/KXCharacterSet.h"

void NSMutableStringHTML::removeTrailingWhitespace(QString& text) {
    const auto& blanks = KXCharacterSet::blanks();
    qsizetype end = text.size();
    while (end > 0 && blanks.contains(text[end - 1])) {
        --end;
    }
    if (end < text.size()) {
        text.truncate(end);
    }
}
