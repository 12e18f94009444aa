#pragma once
// Opening one sheet of the reader tool from a button of another: the reading screen dismisses
// the sheet on screen before it shows the next one.

#include "tools/reader/ReaderSheets.h"
#include "ui/ZMActionSheet.h"

namespace readertool {

// Dismisses `sheet` and opens the tool's sheet `name`; only the dismissal when the tool lacks it.
inline void openFollowUp(ZMActionSheet* sheet, ReadBookViewController* reader, const char* name) {
    sheet->dismissAnimated(true);
    const auto& all = sheets();
    const auto next = all.find(QString::fromLatin1(name));
    if (next != all.end()) {
        next->second.open(reader);
    }
}

} // namespace readertool
