// `reader --panel catalogue`: the book's side panel over the page with its catalogue segment,
// opened as the reading screen opens it (the phone's side-panel container, the tablet's sheet).

#include "tools/reader/CataloguePanel.h"
#include "tools/reader/ReaderSheets.h"

#include <QtCore/QTextStream>

namespace {

constexpr char kCatalogue[] = "catalogue";

void openPanel(ReadBookViewController* reader, const QString& which) {
    if (which != QLatin1String(kCatalogue)) {
        QTextStream(stderr) << "reader: --panel knows only " << kCatalogue << ", not " << which
                            << '\n';
        return;
    }
    if (!cataloguepanel::open(reader)) {
        QTextStream(stderr) << "reader: the book has no catalogue to show\n";
    }
}

const readertool::ToolRegistrar
    registrar("panel", "NAME",
              "The side panel over the page: 'catalogue' (the book's entries with their page "
              "numbers once the book is counted, the entry being read marked)",
              openPanel);

} // namespace
