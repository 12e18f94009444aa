/*
 * Posts the add request and maps its result to one of the caller's closures. Only a plain success
 * comes through the client's first closure; the answers 10, 11, 14 and 80 come through the second
 * as API errors, so that one sorts them by code and treats 11 as a success.
 */
#include "src/subscription/AddNewZestReadBookDAO.h"

#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadCardModel.h"
#include "src/data/UserPinProvider.h"
#include "src/net/NetError.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/subscription/AddNewReadBookDAO.h"
#include "src/subscription/PersonZestReadDAO.h"

namespace {

void runZestOutcome(const AddNewZestReadBookDAO::Outcome& outcome) {
    if (outcome) {
        outcome();
    }
}

} // namespace

void AddNewZestReadBookDAO::addBookToZestRead(const std::shared_ptr<BookModel>& book,
                                              Outcome success, Outcome userHasNoRights,
                                              Outcome unsupportedBook, Outcome bookUnAvailable,
                                              Failure failure) {
    // Without a book no request is sent and none of the closures runs.
    if (!book) {
        return;
    }
    // Whose card it is and which add it went through are fixed when the add starts.
    const QString pin = book->userPin().isEmpty() ? UserPinProvider::current() : book->userPin();
    // The reply closure keeps copies of this id and the pin, because cardOfReply derives the
    // card's type from the id, and either could have changed by the time the answer arrives.
    const QString functionId = PersonZestReadDAO::addFunctionId();
    ZODOdevAPIClient::defaultClient().POST(
        functionId, ServerAddresses::cardService(),
        QVariantMap{{QString::fromLatin1(AddNewReadBookDAO::kBookIdKey), book->bookID()}},
        [success](const QVariant&) { runZestOutcome(success); },
        [=](const NetError& error, const QVariant& reply) {
            // The codes below have their meaning only for API errors; a transport error that
            // happened to be numbered 10 must not read as missing rights.
            if (!error.isQVEAPIError()) {
                if (failure) {
                    failure(error);
                }
                return;
            }
            switch (error.code) {
            case AddNewReadBookDAO::kNoRights:
                runZestOutcome(userHasNoRights);
                return;
            case AddNewReadBookDAO::kAddedWithCard:
                // The card is stored before success runs, so the caller can already find it there.
                // A reply without card fields stores nothing and still counts as a success.
                if (auto card = AddNewReadBookDAO::cardOfReply(reply, functionId, pin)) {
                    RXDBManager::sharedInstance().addReadCard(card);
                }
                runZestOutcome(success);
                return;
            case AddNewReadBookDAO::kUnsupportedBook:
                runZestOutcome(unsupportedBook);
                return;
            case AddNewReadBookDAO::kUnavailable:
                runZestOutcome(bookUnAvailable);
                return;
            default:
                if (failure) {
                    failure(error);
                }
            }
        });
}
