/*
 * Registrar constructors fill two name-keyed maps, one of sheets and one of option tools, and the
 * const accessors hand them out.
 */
#include "tools/reader/ReaderSheets.h"

namespace readertool {

namespace {

// Built on the first call, so a static registrar in another file can run before this file's own
// statics.
std::map<QString, Sheet>& registry() {
    static std::map<QString, Sheet> sheets;
    return sheets;
}

std::map<QString, Tool>& toolRegistry() {
    static std::map<QString, Tool> tools;
    return tools;
}

} // namespace

const std::map<QString, Sheet>& sheets() {
    return registry();
}

SheetRegistrar::SheetRegistrar(const char* name, const char* description, OpenSheet open) {
    // A repeated name replaces the earlier entry.
    registry()[QString::fromUtf8(name)] = Sheet{QString::fromUtf8(description), std::move(open)};
}

} // namespace readertool

namespace readertool {

const std::map<QString, Tool>& tools() {
    return toolRegistry();
}

ToolRegistrar::ToolRegistrar(const char* option, const char* valueName, const char* description,
                             OpenTool open) {
    toolRegistry()[QString::fromUtf8(option)] =
        Tool{QString::fromUtf8(valueName), QString::fromUtf8(description), std::move(open)};
}

} // namespace readertool
