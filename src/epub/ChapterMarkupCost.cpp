/*
 * Estimates the conversion cost in one pass over the markup, without parsing it. Each less-than
 * sign counts as a tag, and the short name read after it decides whether the paragraph goes on or
 * ends there. Both public overloads share one template, so bytes and UTF-16 text follow the same
 * rules.
 */
#include "src/epub/ChapterMarkupCost.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>

namespace {

// Elements that stay inside their paragraph; every other element starts or ends one.
bool isInlineTag(std::string_view name) {
    static constexpr std::array<std::string_view, 36> kInline = {
        "a",      "abbr",   "b",   "bdi",  "bdo",  "big", "br",   "cite",  "code",
        "del",    "dfn",    "em",  "font", "i",    "img", "ins",  "kbd",   "label",
        "mark",   "q",      "rp",  "rt",   "ruby", "s",   "samp", "small", "span",
        "strike", "strong", "sub", "sup",  "time", "tt",  "u",    "var",   "wbr"};
    return std::find(kInline.begin(), kInline.end(), name) != kInline.end();
}

template <class View>
int unitAt(View markup, qsizetype at) {
    if constexpr (std::is_same_v<View, QStringView>) {
        return markup[at].unicode();
    } else {
        // A unit is one byte here and one UTF-16 unit above, so 章 adds 3 to a paragraph of UTF-8
        // markup but 1 to the same paragraph as UTF-16.
        return static_cast<unsigned char>(markup[at]);
    }
}

template <class View>
ChapterMarkupCost costOf(View markup) {
    ChapterMarkupCost cost;
    qsizetype paragraphStart = 0;
    const qsizetype size = markup.size();
    for (qsizetype at = 0; at < size; ++at) {
        if (unitAt(markup, at) != '<') {
            continue;
        }
        ++cost.tags;
        qsizetype name = at + 1;
        const bool closing = name < size && unitAt(markup, name) == '/';
        if (closing) {
            ++name;
        }
        // Lower-case ASCII name; comments, declarations and processing instructions have none.
        char buffer[8] = {};
        qsizetype length = 0;
        // The length may reach 9, one past the buffer, to mark a longer name: blockquote stops at
        // 9 and counts as a block tag without a lookup.
        for (qsizetype i = name; i < size && length <= qsizetype(sizeof buffer); ++i, ++length) {
            const int c = unitAt(markup, i);
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            const bool digit = c >= '0' && c <= '9';
            if (!letter && !(digit && length > 0)) {
                break;
            }
            if (length < qsizetype(sizeof buffer)) {
                buffer[length] = char(c | 0x20);
            }
        }
        const std::string_view tag(buffer, size_t(std::min<qsizetype>(length, sizeof buffer)));
        if (length == 0 || (length <= qsizetype(sizeof buffer) && isInlineTag(tag))) {
            continue;
        }
        if (!closing && (tag == "td" || tag == "th")) {
            ++cost.tableCells;
        }
        // The stretch includes the block tag that opened it: a p element holding "ab" and a b
        // element around "c" measures 13 units up to its closing tag.
        cost.longestParagraph = std::max<qint64>(cost.longestParagraph, at - paragraphStart);
        paragraphStart = at;
    }
    // Markup after the last block tag counts too, or the whole of it when there is none.
    cost.longestParagraph = std::max<qint64>(cost.longestParagraph, size - paragraphStart);
    return cost;
}

} // namespace

ChapterMarkupCost ChapterMarkupCost::of(QByteArrayView markup) {
    return costOf(markup);
}

ChapterMarkupCost ChapterMarkupCost::of(QStringView markup) {
    return costOf(markup);
}
