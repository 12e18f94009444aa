// `reader --panel NAME`: one of the book's side panels over the page, opened by the reading
// screen's own catalogue and notes buttons (the phone's side-panel container, the tablet's
// sheet). Each panel is a row of the table below.

#include "tools/reader/CataloguePanel.h"
#include "tools/reader/NotesPanel.h"
#include "tools/reader/ReaderSheets.h"

#include <QtCore/QStringList>
#include <QtCore/QTextStream>

#include <array>

namespace {

struct Panel {
    const char* name;
    // False when the panel cannot be shown for the book.
    bool (*open)(ReadBookViewController* reader);
};

const std::array kPanels{
    Panel{"catalogue",
          [](ReadBookViewController* reader) { return bool(cataloguepanel::open(reader)); }},
    Panel{"bookmarks",
          [](ReadBookViewController* reader) {
              return bool(cataloguepanel::open(reader, {}, nullptr, true,
                                               cataloguepanel::Segment::Bookmarks));
          }},
    Panel{"notes", [](ReadBookViewController* reader) { return notespanel::open(reader); }},
};

void openPanel(ReadBookViewController* reader, const QString& which) {
    QStringList names;
    for (const Panel& panel : kPanels) {
        if (which == QLatin1String(panel.name)) {
            if (!panel.open(reader)) {
                QTextStream(stderr) << "reader: the book has no " << which << " panel to show\n";
            }
            return;
        }
        names << QString::fromLatin1(panel.name);
    }
    QTextStream(stderr) << "reader: --panel knows " << names.join(QStringLiteral(", ")) << ", not "
                        << which << '\n';
}

const readertool::ToolRegistrar
    registrar("panel", "NAME",
              "The side panel over the page: 'catalogue' (the book's entries with their page "
              "numbers once the book is counted, the entry being read marked), 'bookmarks' "
              "(the same panel on its bookmarks segment: the reader's bookmarks by chapter) or "
              "'notes' (the notes panel from the right: the community notes and the reader's "
              "own notes by chapter)",
              openPanel);

} // namespace
