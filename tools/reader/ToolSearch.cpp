// `reader --search WORD`: the search in the book over the page, opened as the reading screen
// opens it, with WORD searched as by the keyboard's search key; the tool waits for the first
// results. Touching a result jumps to it and lays the navigator (previous, back to the results,
// next) over the page; `--search "WORD#first"` chooses the first result itself, so that the
// navigator shows with --out too.

#include "tools/reader/ReaderSheets.h"
#include "tools/reader/SearchOverReader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace {

constexpr char kChooseFirstSuffix[] = "#first";
constexpr qint64 kResultsWaitMs = 20000;

const readertool::ToolRegistrar
    kSearch("search", "WORD",
            "the search in the book with WORD searched; touch a result to jump to it with the "
            "navigator over the page (WORD#first chooses the first result)",
            [](ReadBookViewController* reader, const QString& value) {
                const bool chooseFirst = value.endsWith(QLatin1String(kChooseFirstSuffix));
                const QString word =
                    chooseFirst ? value.chopped(int(qstrlen(kChooseFirstSuffix))) : value;
                auto* search = new readertool::SearchOverReader(reader);
                search->show(false);
                search->search(word);
                QElapsedTimer waited;
                waited.start();
                while (!search->hasSettled() && waited.elapsed() < kResultsWaitMs) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                }
                if (chooseFirst) {
                    search->chooseFirstResult();
                }
            });

} // namespace
