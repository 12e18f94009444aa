// The editing operations of StyledText (its other members live with the label).

#include "platform/views/Label.h"

#include <algorithm>

namespace platform {

namespace {

using Runs = QList<QTextLayout::FormatRange>;

// The runs without the characters [start, end): the parts before stay, the parts after move by
// `shift`.
Runs cutOut(const Runs& runs, int start, int end, int shift) {
    // A run that spans the cut becomes two, a head and a tail. Cutting [3, 5) from a run over [0,
    // 10) with a shift of -2 leaves [0, 3) and [3, 8).
    Runs kept;
    kept.reserve(runs.size() + 1);
    for (const QTextLayout::FormatRange& run : runs) {
        const int runEnd = run.start + run.length;
        if (runEnd <= start) {
            kept.append(run);
            continue;
        }
        if (run.start >= end) {
            kept.append({run.start + shift, run.length, run.format});
            continue;
        }
        if (run.start < start) {
            kept.append({run.start, start - run.start, run.format});
        }
        if (runEnd > end) {
            kept.append({end + shift, runEnd - end, run.format});
        }
    }
    return kept;
}

void addSorted(Runs& runs, int start, int length, const QTextCharFormat& format) {
    // An empty run or an empty format is left out, since characters outside the runs get a default
    // format anyway.
    if (length > 0 && !format.properties().isEmpty()) {
        runs.append({start, length, format});
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const QTextLayout::FormatRange& a, const QTextLayout::FormatRange& b) {
                         return a.start < b.start;
                     });
}

} // namespace

StyledText& StyledText::replaceCharacters(int start, int length, const QString& replacement,
                                          const QTextCharFormat& format) {
    const auto size = static_cast<int>(text.size());
    start = std::clamp(start, 0, size);
    // The range is held to the text: start 3 and length 10 in 5 characters give [3, 5). A negative
    // length covers nothing, which makes the call a pure insertion.
    const int end = std::clamp(start + std::max(length, 0), start, size);
    const auto inserted = static_cast<int>(replacement.size());
    // Later runs move by the change in length: 3 characters in place of 2 shift them by 1. The
    // inserted text takes the given format, not that of its neighbours.
    formats = cutOut(formats, start, end, inserted - (end - start));
    addSorted(formats, start, inserted, format);
    text.replace(start, end - start, replacement);
    return *this;
}

StyledText& StyledText::setFormat(int start, int length, const QTextCharFormat& format) {
    const auto size = static_cast<int>(text.size());
    start = std::clamp(start, 0, size);
    const int end = std::clamp(start + std::max(length, 0), start, size);
    // The new format replaces what the range had and is not merged with it; an empty one clears
    // the range. The text keeps its length, so nothing shifts.
    formats = cutOut(formats, start, end, 0);
    addSorted(formats, start, end - start, format);
    return *this;
}

QTextCharFormat StyledText::formatAt(int index) const {
    // The first run that holds the index decides; a run's end is exclusive.
    for (const QTextLayout::FormatRange& run : formats) {
        if (run.start <= index && index < run.start + run.length) {
            return run.format;
        }
    }
    return QTextCharFormat();
}

} // namespace platform
