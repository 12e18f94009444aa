// Looking the selected text up in the dictionaries: the lookup popup over the selection, and
// what the popup asks of the screen (a web dictionary page, the dictionary download screen).

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "platform/components/PopoverPresenter.h"
#include "platform/core/Clock.h"
#include "reader-tools/DictionaryDownLoadVC.h"
#include "reader-tools/WordDictViewController.h"
#include "reader-tools/WordDictionaryManager.h"

void ReadBookViewController::lookup(QObject*) {
    hideNoteStickPopover();
    if (platform::PopoverPresenter* shown = currPopover()) {
        shown->dismissPopoverAnimated(true);
    }
    RXAttribtedTextView* page = pageView(1);
    if (!page) {
        return;
    }
    // Kept in the screen's view, where the popup shows again after a panel or a page closes.
    const QRectF rect =
        page->convertRectToView(page->rectForRange(page->rx_selectedRange()), view());
    const QString word = selectedText();
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    manager.setFrameToShow(rect);
    manager.setQueryWord(word);
    showCurrPopoverWithFrameToShow(rect, word);
}

void ReadBookViewController::showCurrPopoverWithFrameToShow(const QRectF& frame,
                                                            const QString& queryWord) {
    auto* popup = new WordDictViewController(queryWord);
    popup->setIsShowDownLoadBtn(WordDictionaryManager::sharedInstance().isShowDownLoadView());
    popup->setDelegate(this);
    auto* popover = new platform::PopoverPresenter(popup);
    popover->setDelegate(this);
    setCurrPopover(popover);
    popover->presentPopoverFromRect(frame, view(),
                                    platform::PopoverPresentationController::ArrowUp |
                                        platform::PopoverPresentationController::ArrowDown,
                                    true);
    deselectAll();
}

void ReadBookViewController::jumpToWebPageWithBaseUrl(const QString& url) {
    // The popup closes for the page; it shows again when the reader comes back.
    setCurrPopover(nullptr);
    jumpToNormalURL(QUrl(url));
}

void ReadBookViewController::needStartDownload(bool start) {
    setCurrPopover(nullptr);
    // The download screen starts a run only when none is running.
    DictionaryDownLoadVC::presentFrom(this, start, true);
}

void ReadBookViewController::viewWillAppear(bool animated) {
    BaseReadBookVC::viewWillAppear(animated);
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    if (!manager.isShowPopoverViewAgian()) {
        return;
    }
    manager.setIsShowPopoverViewAgian(false);
    platform::Clock::current().schedule(
        kLookupReopenDelayMs,
        [this] {
            const WordDictionaryManager& dictionaries = WordDictionaryManager::sharedInstance();
            showCurrPopoverWithFrameToShow(dictionaries.frameToShow(), dictionaries.queryWord());
        },
        this);
}
