#include "epub/layout/KXHTMLElementStyleMemo.h"

std::optional<QColor> KXHTMLElementStyleMemo::color(const QString& text,
                                                    std::optional<QColor> (*read)(const QString&)) {
    if (const auto found = colors_.constFind(text); found != colors_.constEnd()) {
        return *found;
    }
    std::optional<QColor> color = read(text);
    if (colors_.size() < kLimit) {
        colors_.insert(text, color);
    }
    return color;
}

KXHTMLElementStyleMemo::BorderWords
KXHTMLElementStyleMemo::borderWords(const QString& text, BorderWords (*sort)(const QString&)) {
    if (const auto found = borders_.constFind(text); found != borders_.constEnd()) {
        return *found;
    }
    BorderWords words = sort(text);
    if (borders_.size() < kLimit) {
        borders_.insert(text, words);
    }
    return words;
}
