// `reader --end-page store|trial|document`: the end-of-book page over the reading screen, as
// the screen opens it after the last page (phone: presented; tablet: slid in). For "store" and
// "trial" the opened book stands for the first book of the store server's catalogue, bought or
// as a trial copy; "document" keeps it the imported document it is. Their lists come from the
// server the app is set to (ZOZURU_SERVER, as scripts/run sets it); `reader --out` draws the
// page once the replies and covers are in.

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "data/BookModel.h"
#include "reader-tools/ReadBookEndVC.h"
#include "tools/reader/ReaderSheets.h"

#include <QtCore/QTextStream>

namespace {

// The store server's first catalogue book.
constexpr qint64 kCatalogueBookID = 1;
constexpr char kCatalogueTitle[] = "论语";
constexpr char kCatalogueAuthor[] = "孔子";

std::shared_ptr<BookModel> storeBook(bool trial) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(kCatalogueBookID);
    book->setTitle(QString::fromUtf8(kCatalogueTitle));
    book->setAuthor(QString::fromUtf8(kCatalogueAuthor));
    book->setIsEBook(true);
    book->setBookSource(trial ? BookModel::SourceTrial : BookModel::SourceBought);
    return book;
}

void openEndPage(ReadBookViewController* reader, const QString& kind) {
    if (kind == u"document") {
        // The book's own end screen, as the reading screen shows it after the last page.
        reader->showReadBookEndVC();
        return;
    }
    std::shared_ptr<BookModel> book;
    if (kind == u"store" || kind == u"trial") {
        book = storeBook(kind == u"trial");
    } else {
        QTextStream(stderr) << "reader: --end-page takes store, trial or document, not " << kind
                            << '\n';
        return;
    }
    ReadBookEndVC::presentOver(*reader, new ReadBookEndVC(book));
}

const readertool::ToolRegistrar
    registrar("end-page", "KIND",
              "The end-of-book page of a store book, a trial (store, trial) or of the imported "
              "document (document). The store book's lists and reading data come from the "
              "server ZOZURU_SERVER (with ZOZURU_CA_CERT) or the ServerRoot setting names, such "
              "as the one scripts/run starts; with --out the page is drawn once they are in "
              "(ten seconds at most).",
              openEndPage);

} // namespace
