/*
 * Cuts a chapter's markup into pieces in one pass over its bytes, without building a tree. find()
 * keeps the open elements on a stack and, past each size threshold, records a cut at the next
 * start tag where a conversion can begin afresh; a tag that does not match the stack, or one left
 * unfinished, makes it give up on the whole chapter. A cut carries its offset and a prologue that
 * reopens the containers around it. piece() joins prologue, slice and end marker, so it must be
 * given the same bytes that find() read.
 */
#include "epub/layout/KXHTMLChapterSplit.h"

#include <algorithm>

const QByteArray KXHTMLChapterSplit::kStartMarker = QByteArrayLiteral("kxpiecestart");
const QByteArray KXHTMLChapterSplit::kEndMarker = QByteArrayLiteral("kxpieceend");
const QByteArray KXHTMLChapterSplit::kPendingStartMarker = QByteArrayLiteral("kxpiecenext");
const QByteArray KXHTMLChapterSplit::kGapMarker = QByteArrayLiteral("kxpiecegap");

namespace {

// Containers a cut may stand in: their start handlers write nothing and keep no state of the
// conversion open.
bool isPlainContainer(const QByteArray& name) {
    // An open element outside this list, such as a table or a blockquote, rules out a cut at any
    // depth inside it.
    static const QList<QByteArray> names = {"body", "section", "div", "article", "main"};
    return names.contains(name);
}

// Elements a piece may start with: blocks whose conversion never looks back at the text
// before them.
bool startsPiece(const QByteArray& name) {
    // A div or section is in both lists: a cut can come before it and, further on, inside it.
    static const QList<QByteArray> names = {"p",      "div", "section",    "article", "aside",
                                            "figure", "h1",  "h2",         "h3",      "h4",
                                            "h5",     "h6",  "blockquote", "header",  "footer"};
    return names.contains(name);
}

// Elements whose end writes the newline of their paragraph.
bool writesNewline(const QByteArray& name) {
    static const QList<QByteArray> names = {"p", "h1", "h2", "h3", "h4", "h5", "h6"};
    return names.contains(name);
}

// Elements that take no end tag. They are never pushed on the stack: nothing would take them off,
// and the next end tag would fail to match.
bool isVoid(const QByteArray& name) {
    static const QList<QByteArray> names = {"br",     "img",   "hr",    "meta",  "link",
                                            "input",  "col",   "area",  "base",  "wbr",
                                            "source", "param", "embed", "track", "image"};
    return names.contains(name);
}

// Elements whose content is raw text.
bool isRawText(const QByteArray& name) {
    // Such content may hold a '<' that opens no tag, so the scan jumps straight to the end tag.
    return name == "script" || name == "style" || name == "textarea" || name == "title";
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':' || c == '.';
}

// An open element. The offsets delimit its start tag in the chapter, so that a prologue can repeat
// the tag, attributes included, byte for byte.
struct OpenTag {
    QByteArray name;
    qsizetype from = 0;
    qsizetype to = 0;
    // Whether an element sibling came before it.
    bool followsSibling = false;
    // Start tags met directly inside so far, counting void and self-closing ones.
    int children = 0;
};

QByteArray markerElement(const QByteArray& name) {
    return QByteArray("<" + name + "></" + name + ">");
}

} // namespace

std::optional<KXHTMLChapterSplit> KXHTMLChapterSplit::find(const QByteArray& html, int pieces,
                                                           qsizetype minPieceSize) {
    const qsizetype size = html.size();
    // Fewer than two pieces would also make the step below divide by zero.
    if (pieces < 2 || size < 2 * minPieceSize) {
        return std::nullopt;
    }
    // The first piece is the smaller, so that its pages are laid out while the others convert;
    // the others share the rest evenly.
    const qsizetype first = std::max(minPieceSize / 2, size / (2 * pieces));
    // For 100000 bytes, 4 pieces and a minimum of 8000, first is 12500 and step is 87500 / 3 =
    // 29166.
    const qsizetype step = std::max(minPieceSize, (size - first) / (pieces - 1));
    const char* data = html.constData();
    QList<OpenTag> stack;
    qsizetype bodyTagEnd = -1;
    // Whether the last thing at the current level was the end of a sibling element, with only
    // blanks after it.
    bool afterSibling = false;
    // Whether the last thing before here was the end of a paragraph (in a container that ended
    // after it or not).
    bool newlineWritten = false;
    KXHTMLChapterSplit split;
    qsizetype next = first;
    qsizetype i = 0;
    const auto findFrom = [&html](const char* what, qsizetype from) {
        return html.indexOf(what, from);
    };
    while (i < size) {
        if (data[i] != '<') {
            if (!isBlank(data[i])) {
                afterSibling = false;
                newlineWritten = false;
            }
            ++i;
            continue;
        }
        // A comment leaves both flags alone, so one between two paragraphs does not prevent a cut.
        if (i + 3 < size && data[i + 1] == '!' && data[i + 2] == '-' && data[i + 3] == '-') {
            const qsizetype end = findFrom("-->", i + 4);
            if (end < 0) {
                return std::nullopt;
            }
            i = end + 3;
            continue;
        }
        if (i + 1 < size && (data[i + 1] == '!' || data[i + 1] == '?')) {
            // Character data may contain '<' and '>' that are plain text, which this scan would
            // take for tags.
            if (html.mid(i, 9) == "<![CDATA[") {
                return std::nullopt;
            }
            const qsizetype end = findFrom(">", i + 2);
            if (end < 0) {
                return std::nullopt;
            }
            i = end + 1;
            continue;
        }
        const bool closing = i + 1 < size && data[i + 1] == '/';
        qsizetype n = i + (closing ? 2 : 1);
        const qsizetype nameStart = n;
        while (n < size && isNameChar(data[n])) {
            ++n;
        }
        if (n == nameStart) {
            // A lone '<' is text.
            afterSibling = false;
            ++i;
            continue;
        }
        const QByteArray name = html.mid(nameStart, n - nameStart).toLower();
        // The tag's end, past quoted attribute values.
        char quote = 0;
        while (n < size && (quote != 0 || data[n] != '>')) {
            if (quote != 0 && data[n] == quote) {
                quote = 0;
            } else if (quote == 0 && (data[n] == '"' || data[n] == '\'')) {
                quote = data[n];
            }
            ++n;
        }
        if (n >= size) {
            return std::nullopt;
        }
        const qsizetype tagEnd = n + 1;
        if (closing && isVoid(name)) {
            // "<meta …></meta>" in XHTML.
            i = tagEnd;
            continue;
        }
        if (closing) {
            // HTML lets some end tags, such as that of a paragraph, be left out. The stack then no
            // longer shows the real nesting, and a prologue built from it would be wrong.
            if (stack.isEmpty() || stack.back().name != name) {
                return std::nullopt;
            }
            stack.removeLast();
            if (name == "body") {
                break;
            }
            afterSibling = true;
            newlineWritten = newlineWritten || writesNewline(name);
            i = tagEnd;
            continue;
        }
        // A cut before this start tag.
        if (i >= next && bodyTagEnd >= 0 && afterSibling && startsPiece(name) &&
            size - i >= minPieceSize &&
            std::all_of(stack.cbegin() + 1, stack.cend(),
                        [](const OpenTag& tag) { return isPlainContainer(tag.name); })) {
            // bodyTagEnd is set only with html and body at the bottom of the stack, so the check
            // above could skip the first entry without running past the end.
            Cut cut;
            cut.offset = i;
            cut.prologue = html.left(bodyTagEnd);
            // Levels 0 and 1 are html and body, whose start tags the copied head already holds.
            for (qsizetype level = 2; level < stack.size(); ++level) {
                if (stack[level].followsSibling) {
                    cut.prologue += markerElement(kGapMarker);
                }
                cut.prologue += html.mid(stack[level].from, stack[level].to - stack[level].from);
            }
            cut.prologue += markerElement(newlineWritten ? kStartMarker : kPendingStartMarker);
            split.cuts.append(cut);
            // Counted from the real cut rather than from the threshold, so a late cut moves the
            // later ones back too.
            next = i + step;
            // With the last cut found the rest goes unscanned, and what follows cannot turn the
            // result into nothing.
            if (split.cuts.size() == pieces - 1) {
                break;
            }
        }
        const bool selfClosing = data[n - 1] == '/';
        // The parent counts this element before it is pushed, which is why followsSibling below
        // asks for more than one child.
        if (!stack.isEmpty()) {
            ++stack.back().children;
        }
        newlineWritten = false;
        if (selfClosing || isVoid(name)) {
            afterSibling = true;
            i = tagEnd;
            continue;
        }
        if (isRawText(name)) {
            const qsizetype end = html.indexOf(QByteArray("</" + name), tagEnd);
            if (end < 0) {
                return std::nullopt;
            }
            afterSibling = true;
            i = html.indexOf('>', end);
            if (i < 0) {
                return std::nullopt;
            }
            ++i;
            continue;
        }
        OpenTag tag;
        tag.name = name;
        tag.from = i;
        tag.to = tagEnd;
        tag.followsSibling = !stack.isEmpty() && stack.back().children > 1;
        stack.append(tag);
        if (name == "body") {
            if (stack.size() != 2 || stack.front().name != "html") {
                return std::nullopt;
            }
            bodyTagEnd = tagEnd;
        }
        afterSibling = false;
        i = tagEnd;
    }
    if (split.cuts.isEmpty()) {
        return std::nullopt;
    }
    return split;
}

// With two cuts, piece 0 is the markup up to the first cut plus an end marker, piece 1 is a
// prologue, its slice and an end marker, and piece 2 is a prologue and everything left, with no
// end marker. Containers still open at the end of a slice get no end tags here. An index above
// cuts.size() reads past the list.
QByteArray KXHTMLChapterSplit::piece(const QByteArray& html, qsizetype index) const {
    const qsizetype from = index == 0 ? 0 : cuts[index - 1].offset;
    const qsizetype to = index < cuts.size() ? cuts[index].offset : html.size();
    QByteArray markup = index == 0 ? QByteArray() : cuts[index - 1].prologue;
    markup += html.mid(from, to - from);
    if (index < cuts.size()) {
        markup += markerElement(kEndMarker);
    }
    return markup;
}
