#pragma once
// The sheets and screens `reader --sheet NAME` opens over the reading screen. Each one lives in
// its own file and registers itself from a static object, so the settings sections can be
// looked at and used over a real page before the reading screen opens them itself.

#include <QtCore/QString>

#include <functional>
#include <map>

class ReadBookViewController;

namespace readertool {

// Opens the sheet over the reader's view; the sheet acts on the reader settings hub as in the app.
using OpenSheet = std::function<void(ReadBookViewController* reader)>;

struct Sheet {
    QString description;
    OpenSheet open;
};

const std::map<QString, Sheet>& sheets();

// `static readertool::SheetRegistrar s("layout", "what it shows", fn);`
struct SheetRegistrar {
    SheetRegistrar(const char* name, const char* description, OpenSheet open);
};

// The tools that have an option of their own (`--search WORD`, `--end-page`): the option's
// value, empty for an option without one, is handed over with the reader.
using OpenTool = std::function<void(ReadBookViewController* reader, const QString& value)>;

struct Tool {
    // The value's name in the help text; empty for an option that takes none.
    QString valueName;
    QString description;
    OpenTool open;
};

// By option name, without the dashes.
const std::map<QString, Tool>& tools();

// `static readertool::ToolRegistrar t("search", "WORD", "what it shows", fn);`
struct ToolRegistrar {
    ToolRegistrar(const char* option, const char* valueName, const char* description,
                  OpenTool open);
};

} // namespace readertool
