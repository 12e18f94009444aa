/*
 * Opens and closes a reading session around one book and obtains a server id for an imported
 * document that lacks one. Closing settles reading time, a failed load, brightness and settings
 * before the screen is dismissed, and the destructor repeats the device-wide resets. The id
 * request goes out through the base class's single request slot; its reply is parsed, written to
 * the database, then set on the document in memory, and only then is the cloud progress pulled.
 * Each stage gives up quietly on failure, leaving the document without an id so that a later call
 * can ask again.
 */
#include "controller/bookshelf/read/BaseReadBookVC.h"

#include "app/ShellManagers.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "data/RXDBManager.h"
#include "data/ReadStatistics.h"
#include "data/UserPinProvider.h"
#include "platform/views/Application.h"
#include "ui/RXExtention.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

namespace {

const QString kDocumentsResource = QStringLiteral("/documents.json");
const QString kNeedBindKey = QStringLiteral("need_bind");
const QString kSignKey = QStringLiteral("sign");
const QString kNameKey = QStringLiteral("name");
const QString kEntityTypeKey = QStringLiteral("entity_type");
const QString kDocumentIDKey = QStringLiteral("document_id");

} // namespace

BaseReadBookVC::BaseReadBookVC(std::shared_ptr<BookModel> ebook, QObject* parent)
    : WithRXRequestViewController(parent)
    , currentEbook_(std::move(ebook)) {}

// Covers a screen destroyed without backToShelf: the reading flag, the idle timer and the
// brightness belong to the whole application and would outlive it. After a normal close these
// calls simply run a second time.
BaseReadBookVC::~BaseReadBookVC() {
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.restoreOutsideBrightness(false);
    hub.setIsReading(false);
    platform::Application::shared().setIdleTimerDisabled(false);
}

std::shared_ptr<Document> BaseReadBookVC::doc() const {
    return currentEbook_ ? currentEbook_->doc() : nullptr;
}

QString BaseReadBookVC::userPin() const {
    return UserPinProvider::current();
}

void BaseReadBookVC::backToShelf() {
    RXExtention::dismissPagingAnimation();
    getReadTimeScore();
    // The flag alone is not enough, since a screen may have been created without a book to record
    // the error on.
    if (failedToLoadBook() && currentEbook_) {
        currentEbook_->syncOpenErrorCode(kOpenErrorFailedToLoad);
    }
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.restoreOutsideBrightness(true);
    hub.setIsReading(false);
    platform::Application::shared().setIdleTimerDisabled(false);
    hub.saveSettings();
    if (presentingViewController()) {
        presentingViewController()->dismissViewControllerAnimated(true);
    }
    ShellManagers::shared().fetchAllUnreadMessages();
}

qint64 BaseReadBookVC::documentIDFromReply(const QString& reply) {
    const QJsonDocument json = QJsonDocument::fromJson(reply.toUtf8());
    if (!json.isObject()) {
        return 0;
    }
    const QJsonValue value = json.object().value(kDocumentIDKey);
    // Only a whole positive number is an id; text, fractions and absent keys are failures.
    const double number = value.toDouble(0);
    // The round trip through qint64 exposes fractions: 12.5 becomes 12, which differs, so the
    // result is 0, while 42 survives unchanged. The text "42" fails isDouble.
    if (!value.isDouble() || number < 1 || number != double(qint64(number))) {
        return 0;
    }
    return qint64(number);
}

void BaseReadBookVC::generateServerID(const std::shared_ptr<Document>& document) {
    if (!document || !UserPinProvider::loggedIn() || document->serverID() >= 1 ||
        document->opfMD5().isEmpty()) {
        return;
    }
    // One request is held at a time, so an earlier one gives way, but only after the checks above
    // have shown that a new one will really be sent.
    cancelCurrentRequest();
    auto request = RXRequest::initWithMethod(RXRequest::POST, kDocumentsResource);
    request->setIsNeedLogin(true);
    request->setShowErrHUD(false);
    const QFileInfo file(document->filePath());
    // Passing bind through quint32 sends a negative value as its unsigned 32-bit form, so -1 goes
    // out as 4294967295. The entity type is the part after the last dot: "novel.epub" gives
    // "epub".
    request->setParameters({
        {kNeedBindKey, qint64(quint32(document->bind()))},
        {kSignKey, document->opfMD5()},
        {kNameKey, document->bookName().isEmpty() ? file.fileName() : document->bookName()},
        {kEntityTypeKey, file.suffix()},
    });
    // The blocks may run after the screen is gone, so they hold it weakly; the document is
    // captured by shared pointer and stays alive until the reply.
    QPointer<BaseReadBookVC> self(this);
    request->setFailBlock([self](const QString&, qint64) {
        if (self) {
            self->setRequest(nullptr);
        }
    });
    request->setCompletionBlock([self, document](const QString& reply) {
        if (self) {
            // The slot is emptied before the reply is handled, so the progress pull that may
            // follow does not find the finished request in it.
            self->setRequest(nullptr);
            self->onServerIDReply(document, reply);
        }
    });
    // Stored before it starts, so that a block running at once clears the slot instead of being
    // overwritten by a finished request.
    setRequest(request);
    request->start();
}

void BaseReadBookVC::onServerIDReply(const std::shared_ptr<Document>& document,
                                     const QString& reply) {
    if (!doc()) {
        return;
    }
    const qint64 serverID = documentIDFromReply(reply);
    if (serverID < 1) {
        return;
    }
    // The database comes first: if the update fails, the document in memory keeps no id either,
    // and the two do not disagree.
    if (!RXDBManager::sharedInstance().updateDocServerID(serverID, 0, document->documentID(),
                                                         userPin())) {
        return;
    }
    // The screen may hold another document by now. The row just written is still right for the one
    // asked about, but only the current document gets the id here and has its progress pulled, in
    // that order because the pull needs the id.
    if (doc() == document) {
        document->setServerID(serverID);
        pullReadProgress();
    }
}
