// `reader --lookup WORD`: the word lookup popup over the page, shown as the reading screen shows
// it for a selection: pointing at the word where the page shows it (else at the middle of the
// page's upper half), with the download offer while a dictionary is missing. The web dictionary
// buttons print the address they would open; the settings and download buttons open the
// download screen (the download button also starts the download).

#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "platform/text/AttributedString.h"
#include "reader-tools/DictionaryDownLoadVC.h"
#include "reader-tools/WordDictViewController.h"
#include "tools/reader/ReaderSheets.h"

#include <QtCore/QObject>
#include <QtCore/QTextStream>

namespace {

constexpr qreal kFallbackSide = 20;

// Stands for the reading screen's side of the popup.
class LookupHost : public QObject, public WordDictViewControllerDelegete {
public:
    explicit LookupHost(ReadBookViewController* reader)
        : QObject(reader)
        , reader_(reader) {}

    void jumpToWebPageWithBaseUrl(const QString& url) override {
        QTextStream(stdout) << url << '\n';
    }
    void needStartDownload(bool start) override {
        DictionaryDownLoadVC::presentFrom(reader_, start);
    }

private:
    ReadBookViewController* reader_;
};

// Where the word stands on the page shown, in the reader's view; else a small square in the
// middle of the upper half.
QRectF anchorOfWord(ReadBookViewController* reader, const QString& word) {
    platform::View* host = reader->view();
    if (RXAttribtedTextView* page = reader->pageView(1)) {
        if (const platform::AttributedString* text = page->attributedString()) {
            const qsizetype at = text->string().indexOf(word, 0, Qt::CaseInsensitive);
            if (at >= 0 && !word.isEmpty()) {
                const QRectF rect = page->rectForRange(platform::TextRange{at, word.size()});
                if (!rect.isEmpty()) {
                    return page->convertRectToView(rect, host);
                }
            }
        }
    }
    const QRectF bounds = host->bounds();
    return QRectF(bounds.center().x() - kFallbackSide / 2, bounds.height() / 4, kFallbackSide,
                  kFallbackSide);
}

const readertool::ToolRegistrar
    kLookup("lookup", "WORD",
            "the word lookup popup for WORD over the page: its entry, a message or the offer "
            "to download the dictionaries",
            [](ReadBookViewController* reader, const QString& word) {
                auto* host = new LookupHost(reader);
                WordDictViewController::showInPopover(reader, reader->view(),
                                                      anchorOfWord(reader, word), word, host);
            });

} // namespace
