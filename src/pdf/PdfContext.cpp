#include "pdf/PdfContext.h"

namespace pdf {

fz_context* sharedContext() {
    return nullptr;
}

fz_context* threadContext(fz_context* base) {
    return base;
}

std::recursive_mutex& fontTableMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace pdf
