#pragma once
// What the action-bar tests share: books in the states the bars tell apart, the buttons a bar
// shows, a reader of the app's pin, and download states set as the download manager keeps
// them.

#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "src/download/DownloadAssistant.h"
#include "src/store/detail/BookDetailHeadBar.h"
#include "src/store/detail/BookDetailToolBar.h"

#include "platform/views/Button.h"

#include <QtCore/QStringList>

#include <memory>

namespace barstest {

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

struct Reader : UserPinProvider {
    explicit Reader(QString pin, bool loggedIn = true)
        : pin(std::move(pin))
        , loggedIn(loggedIn) {}
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return loggedIn; }
    QString pin;
    bool loggedIn;
};

// An EPUB e-book for sale at 5.60, in the card catalogue, not yet the reader's.
inline std::shared_ptr<BookModel> saleBook(qint64 id) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setTitle(QStringLiteral("Book %1").arg(id));
    book->setIsEBook(true);
    book->setBookFormat(BookModel::FormatEPUB);
    book->setIsCanBuy(true);
    book->setQvPrice(5.6f);
    book->setIsFluentRead(true);
    book->setSize(1);
    return book;
}

inline void setDownload(BookModel& book, int state, float progress = 0) {
    DownloadAssistant::setDownloadState(state, book);
    DownloadAssistant::setDownloadProgress(progress, book);
}

// The buttons the phone bar shows, by name: "card", "team", "buy", "borrow", "try",
// "tryAndBorrow", "read", "progress"; empty when the bar itself is hidden.
inline QStringList shown(const BookDetailToolBar& bar) {
    if (bar.isHidden()) {
        return {};
    }
    QStringList names;
    const auto add = [&](const platform::View* view, const char* name) {
        if (view && view->superview() == &bar && !view->isHidden()) {
            names << QString::fromLatin1(name);
        }
    };
    add(bar.zestreadBtn(), "card");
    add(bar.teamReadBtn(), "team");
    add(bar.buyBtn(), "buy");
    add(bar.borrowBtn(), "borrow");
    add(bar.tryreadBtn(), "try");
    add(bar.tryAndBorrowBtn(), "tryAndBorrow");
    add(bar.readBtn(), "read");
    add(bar.pregressLb(), "progress");
    return names;
}

// The same for the head bar's pad buttons.
inline QStringList shown(const BookDetailHeadBar& bar) {
    if (bar.isHidden()) {
        return {};
    }
    QStringList names;
    const auto add = [&](const platform::View* view, const char* name) {
        if (view && !view->isHidden()) {
            names << QString::fromLatin1(name);
        }
    };
    add(bar.zestreadPadBtn(), "card");
    add(bar.buyPadBtn(), "buy");
    add(bar.borrowPadBtn(), "borrow");
    add(bar.tryreadPadBtn(), "try");
    add(bar.tryAndBorrowPadBtn(), "tryAndBorrow");
    add(bar.readPadBtn(), "read");
    add(bar.pregressPadBtn(), "progress");
    return names;
}

inline void tap(platform::Control* control) {
    control->sendActionsForControlEvents(platform::Control::TouchUpInside);
}

} // namespace barstest
