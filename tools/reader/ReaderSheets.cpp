#include "tools/reader/ReaderSheets.h"

namespace readertool {

namespace {

std::map<QString, Sheet>& registry() {
    static std::map<QString, Sheet> sheets;
    return sheets;
}

} // namespace

const std::map<QString, Sheet>& sheets() {
    return registry();
}

SheetRegistrar::SheetRegistrar(const char* name, const char* description, OpenSheet open) {
    registry()[QString::fromUtf8(name)] = Sheet{QString::fromUtf8(description), std::move(open)};
}

} // namespace readertool
