// Feeds random bytes to the PDF reader's font readers: the name-table reader the system-font
// table registers files with (as a single face and as a collection), and the GSUB reader of
// the vertical-writing substitution, asked for the glyphs named by the input's first and last
// two bytes.

#include "pdf/PdfContext.h"
#include "pdf/VerticalGlyphDevice.h"
#include "pdf/fontmap.h"

#include <QtCore/QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstring>

// The font table's lock: the target links the readers without the rest of the reader.
std::recursive_mutex& pdf::fontTableMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

namespace {

// Every name must be a NUL-terminated string of the table's size.
void checkName(const char* name, int index, void* /*user*/) {
    if (std::strlen(name) >= sizeof(fontmap_entry::name) || index < 0) {
        __builtin_trap();
    }
}

int glyphAt(const uint8_t* data, size_t at) {
    return data[at] << 8 | data[at + 1];
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // Broken tables log a warning for each glyph they cannot map.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fontmap_scan_bytes(data, size, "/fonts/fuzz.ttf", checkName, nullptr);
    fontmap_scan_bytes(data, size, "/fonts/fuzz.ttc", checkName, nullptr);
    if (size >= 2) {
        for (const int gid : {glyphAt(data, 0), glyphAt(data, size - 2)}) {
            const int drawn = pdf_vertical_glyph_from_gsub(data, size, gid);
            if (drawn < 0 || drawn > 0xFFFF) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
