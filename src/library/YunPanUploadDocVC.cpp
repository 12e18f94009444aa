/*
 * Uploads the user's local documents to the cloud disk from a table with a title row and one row
 * per document. A run registers documents that have no server id, syncs to learn which files the
 * server wants, then sends those files one by one, with a bind call after each. The steps chain
 * through their callbacks. runNumber_ travels with the callbacks so that a reply from an older run
 * cannot steer the present one, and isUploading_ says whether a run is on. Rows are found again by
 * server id, since the sync reorders them.
 */
#include "src/library/YunPanUploadDocVC.h"

#include "src/account/UserManager.h"
#include "src/app/RXRightSlideChild.h"
#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/net/GatewayUploadReply.h"
#include "src/net/RXRequest.h"
#include "src/net/ZODOdevCommunityClient.h"
#include "src/ui/FakeSectionTitleView.h"
#include "src/ui/ModalPopup.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/util/PrintfFormat.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

const QColor kBackgroundColor(242, 242, 242);
constexpr qreal kPhoneRowHeight = 44;
constexpr qreal kPadRowHeight = 48;
constexpr qreal kSeparatorInset = 20;
constexpr double kErrorSeconds = 1;

// Registration.
const QString kNameKey = QStringLiteral("name");
const QString kSignKey = QStringLiteral("sign");
const QString kEntityTypeKey = QStringLiteral("entity_type");
const QString kDocumentKey = QStringLiteral("document");
const QString kIDKey = QStringLiteral("id");
const QString kBookIDKey = QStringLiteral("book_id");
const QString kNeedBindKey = QStringLiteral("need_bind");
const QString kBookKey = QStringLiteral("book");
const QString kTitleKey = QStringLiteral("title");
const QString kAuthorKey = QStringLiteral("author");
const QString kImgUrlKey = QStringLiteral("imgUrl");
constexpr qint64 kNoBindingWanted = -1;
// These three have the same values as YunPanDao::BindState (2 BindNoMatch, 0 BindNone, 1
// BindBound), and both sets end up in a document's bind, so they must change together.
constexpr qint32 kBindRefused = 2;
constexpr qint32 kBindNone = 0;
constexpr qint32 kBindToBook = 1;

// Sync.
const QString kDocumentsKey = QStringLiteral("documents");

// File upload.
const QString kUploadPartName = QStringLiteral("upload");
const QString kURLKey = QStringLiteral("url");
const QString kSizeKey = QStringLiteral("size");

// Bind.
const QString kCodeKey = QStringLiteral("code");
const QString kDocumentSignKey = QStringLiteral("document_sign");
const QString kDocumentIDKey = QStringLiteral("document_id");
const QString kDocumentTypeKey = QStringLiteral("document_type");
const QString kDefaultDocumentType = QStringLiteral("epub");
// Sent to the bind call as the size when the upload reply has none or a JSON null.
const QString kMissingSize = QStringLiteral("1024");

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A missing key or a value of another type gives an empty map, whose lookups then convert to 0 or
// an empty string, so callers need no check.
QVariantMap objectAt(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// The extension of the document's file, as the server's fields name its type.
QString extensionOf(const Document& document) {
    // Only the part after the last dot: "Yun/a.b.pdf" gives "pdf", and a name without a dot gives
    // an empty string. The case is kept.
    return QFileInfo(document.filePath()).suffix();
}

} // namespace

YunPanUploadDocVC::YunPanUploadDocVC(platform::TableView::Style style, QObject* parent)
    : WithRXRequestTableViewController(style, parent) {
    setExtendedLayoutIncludesOpaqueBars(true);
    setEdgesForExtendedLayout(EdgeBottom);
}

YunPanUploadDocVC::~YunPanUploadDocVC() {
    // The upload holds this object as its delegate, so it is detached while the screen is still
    // whole.
    detachUploadRequest();
    if (request()) {
        request()->cancel();
    }
}

// ---- Life cycle ----

void YunPanUploadDocVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    platform::TableView* table = tableView();
    table->setAllowsSelection(false);
    table->setBackgroundColor(kBackgroundColor);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    setTitle(text(kTitle));
    if (platform::DeviceProfile::current().isPad()) {
        RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    } else {
        ModalPopup::setupLeftCloseItem(*navigationItem(), this,
                                       [this](platform::Control*, platform::Event*) { close(); });
    }
    updateRightItem();
}

void YunPanUploadDocVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    // Loads once: coming back to the screen keeps the rows and their statuses. A list given
    // through setBookModels raises the same flag and is kept too.
    if (!documentsLoaded_) {
        platform::ProgressHud::show(platform::ProgressHud::MaskType::Clear);
        loadDocuments();
        tableView()->reloadData();
        platform::ProgressHud::dismiss();
    }
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageViewName));
}

void YunPanUploadDocVC::viewWillDisappear(bool animated) {
    WithRXRequestTableViewController::viewWillDisappear(animated);
    platform::ProgressHud::dismiss();
}

void YunPanUploadDocVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageViewName));
}

void YunPanUploadDocVC::loadDocuments() {
    documentsLoaded_ = true;
    RXDBManager& db = RXDBManager::sharedInstance();
    bookModels_.clear();
    for (const std::shared_ptr<BookModel>& model :
         db.allLocalDocumentsWithUserPin(UserManager::currentUserPin())) {
        const std::shared_ptr<Document>& doc = model ? model->doc() : nullptr;
        // Keeps documents not yet on the cloud disk and leaves out the ones shipped in the app's
        // bundle. The test for a model and a document matters later: the run's methods dereference
        // both without checking.
        if (doc && !doc->uploadedToYun() && !db.isFromMainBundleWithFilePath(doc->filePath())) {
            bookModels_.push_back(model);
        }
    }
}

// The list is taken as it is, without the filter of loadDocuments, so each model must be non-null
// and have a document. Raising documentsLoaded_ keeps viewWillAppear from replacing it.
void YunPanUploadDocVC::setBookModels(BookModels models) {
    bookModels_ = std::move(models);
    documentsLoaded_ = true;
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

// ---- The run's state ----

void YunPanUploadDocVC::setIsUploading(bool uploading) {
    if (isUploading_ == uploading) {
        return;
    }
    isUploading_ = uploading;
    onDidChangeUploadQueue();
}

void YunPanUploadDocVC::onDidChangeUploadQueue() {
    // Both indexes go back to not found at either end of a run, so uploadNext does nothing after a
    // stop. Code that starts a run sets its index after setIsUploading.
    currentUploadingIdx_ = NSNotFound;
    currentGenerateServerIDIdx_ = NSNotFound;
    updateRightItem();
}

void YunPanUploadDocVC::updateRightItem() {
    if (!isViewLoaded()) {
        return;
    }
    // The state is copied into the closure and a new item is made at each change, so the button's
    // title and its action cannot disagree.
    const bool running = isUploading_;
    navigationItem()->setRightBarButtonItem(new NaviBarItem(
        this,
        [this, running](platform::Control*, platform::Event*) {
            if (running) {
                cancelUpload();
            } else {
                startToUpload();
            }
        },
        text(running ? kCancelItemTitle : kStartItemTitle), QString()));
}

std::size_t YunPanUploadDocVC::idxOfDocInArr(const BookModels& arr, qint64 docServerID) {
    const auto it = std::find_if(arr.begin(), arr.end(), [docServerID](const auto& model) {
        return model && model->doc() && model->doc()->serverID() == docServerID;
    });
    return it == arr.end() ? NSNotFound : std::size_t(it - arr.begin());
}

QString YunPanUploadDocVC::uploadStatusText(qint64 status, float progress) {
    switch (status) {
    case kUploading:
        // Progress is a fraction: 0.42 is formatted as 42. At 0 the plain uploading text stands
        // in.
        return progress > 0 ? PrintfFormat::format(kProgressFormat, {double(progress) * 100})
                            : text(kUploadingText);
    case kUploaded:
        return text(kUploadedText);
    case kUploadFailed:
        return text(kFailedText);
    default:
        return text(kWaitingText);
    }
}

void YunPanUploadDocVC::reloadCellWithBookIdx(std::size_t idx) {
    if (!isViewLoaded() || idx >= bookModels_.size()) {
        return;
    }
    platform::TableView* table = tableView();
    table->beginUpdates();
    // Row 0 is the title, so the model at 2 is shown in row 3.
    table->reloadRows({platform::IndexPath(0, int(idx) + 1)},
                      platform::TableView::RowAnimation::None);
    table->endUpdates();
}

// ---- Actions ----

void YunPanUploadDocVC::startToUpload() {
    if (isUploading_) {
        return;
    }
    // The number rises before anything is sent, so callbacks of an earlier run carry a different
    // one. setIsUploading clears the registration index, hence the assignment after it.
    ++runNumber_;
    setIsUploading(true);
    currentGenerateServerIDIdx_ = 0;
    checkDocumentServerID(0);
}

void YunPanUploadDocVC::cancelUpload() {
    platform::ProgressHud::dismiss();
    if (!isUploading_) {
        return;
    }
    // The run is marked as ended before the requests are cancelled, so a callback set off by the
    // cancelling finds isUploading_ false. A sync or bind post already sent is not cancelled here;
    // its successful reply still updates the rows.
    setIsUploading(false);
    cancelCurrentRequest();
    detachUploadRequest();
}

void YunPanUploadDocVC::close() {
    if (!isUploading_) {
        dismissViewControllerAnimated(true);
        return;
    }
    // The dialog can outlive the screen, hence the QPointer. Stopping cancels the run first, so
    // the second close() finds isUploading_ false and dismisses instead of asking again.
    QPointer<YunPanUploadDocVC> self(this);
    std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
        text(kCloseTitle), text(kCloseMessage), QVToastButtonItem{text(kKeepUploadingTitle), {}},
        QVToastButtonItem{text(kStopUploadingTitle), [self] {
                              if (self) {
                                  self->cancelUpload();
                                  self->close();
                              }
                          }}));
    question->show();
    // A shown dialog belongs to its window.
    if (question->superview()) {
        question.release();
    }
}

// ---- Registration ----

void YunPanUploadDocVC::checkDocumentServerID(std::size_t idx) {
    // Looks for the next document without a server id, from `idx` on. With ids 12, 0 and 7 it
    // registers the one at 1, and the call for 2 that follows finds nothing and goes on to the
    // sync. Going only forward means a document is asked for at most once in a run; documents that
    // already have an id are passed over.
    for (std::size_t i = idx; i < bookModels_.size(); ++i) {
        if (bookModels_[i]->doc()->serverID() <= 0) {
            currentGenerateServerIDIdx_ = i;
            generateServerID(i);
            return;
        }
    }
    checkDocumentToUpload();
}

void YunPanUploadDocVC::generateServerID(std::size_t idx) {
    if (idx >= bookModels_.size()) {
        checkDocumentToUpload();
        return;
    }
    cancelCurrentRequest();
    const std::shared_ptr<Document>& doc = bookModels_[idx]->doc();
    // The database may hold a digest that the row's object lacks, so it is asked before the
    // document is given up.
    if (doc->opfMD5().isEmpty()) {
        const std::shared_ptr<Document> stored = RXDBManager::sharedInstance().documentWithDocID(
            doc->documentID(), UserManager::currentUserPin());
        if (stored) {
            doc->setOpfMD5(stored->opfMD5());
        }
    }
    if (doc->opfMD5().isEmpty()) {
        // Without a digest the server cannot name the file: the document is left out of this
        // run and its row fails with the reason, so that it never waits for ever.
        unreadableDocumentIDs_.insert(doc->documentID());
        bookModels_[idx]->setUploadStatus(kUploadFailed);
        reloadCellWithBookIdx(idx);
        currentGenerateServerIDIdx_ = idx + 1;
        checkDocumentServerID(idx + 1);
        return;
    }
    // The document has a digest now, so a later failure of this row shows the ordinary text, not
    // the one for unreadable files.
    unreadableDocumentIDs_.remove(doc->documentID());
    auto registration = RXRequest::initWithMethod(RXRequest::POST, text(kRegisterResource));
    registration->setIsNeedLogin(true);
    registration->setShowErrHUD(false);
    registration->setParameters({
        {kNameKey,
         doc->bookName().isEmpty() ? QFileInfo(doc->filePath()).fileName() : doc->bookName()},
        {kSignKey, doc->opfMD5()},
        {kEntityTypeKey, extensionOf(*doc)},
    });
    // A cancelled registration calls neither closure; the base screen may have forgotten a
    // failed one before its failure closure runs, so the run, not the request, is checked.
    QPointer<YunPanUploadDocVC> self(this);
    const quint64 run = runNumber_;
    // Weak, because the request stores the closures: a strong pointer would make it keep itself
    // alive.
    std::weak_ptr<RXRequest> asked = registration;
    registration->setCompletionBlock([self, run, asked, idx](const QString& reply) {
        if (!self || !self->isCurrentRun(run)) {
            return;
        }
        // Forgotten only if it is still the screen's current request, so a newer one is not
        // dropped. This comes before onRegistered, which may set the next.
        if (self->request() == asked.lock()) {
            self->setRequest(nullptr);
        }
        self->onRegistered(idx, reply);
    });
    registration->setFailBlock([self, run, asked, idx](const QString&, qint64) {
        if (!self || !self->isCurrentRun(run)) {
            return;
        }
        if (self->request() == asked.lock()) {
            self->setRequest(nullptr);
        }
        if (idx < self->bookModels_.size()) {
            self->bookModels_[idx]->setUploadStatus(kUploadFailed);
            self->reloadCellWithBookIdx(idx);
        }
        // One failed registration ends the run, and the documents after it are not registered.
        // With isUploading_ false, processFileUpload sends no file, even though the sync still
        // goes out.
        self->setIsUploading(false);
        // The sync still brings the rows of the documents already registered up to date.
        self->checkDocumentToUpload();
    });
    setRequest(registration);
    registration->start();
}

void YunPanUploadDocVC::onRegistered(std::size_t idx, const QString& reply) {
    if (idx >= bookModels_.size()) {
        return;
    }
    const QVariantMap decoded = platform::Json::parse(reply.toUtf8()).value.toMap();
    const QVariantMap document = objectAt(decoded, kDocumentKey);
    const std::shared_ptr<Document>& doc = bookModels_[idx]->doc();
    const QString pin = UserManager::currentUserPin();
    RXDBManager& db = RXDBManager::sharedInstance();
    // Set first, as the database calls below take the id from the document. Without a "document"
    // object in the reply it becomes 0, and the sync leaves the row out.
    doc->setServerID(document.value(kIDKey).toLongLong());
    const qint64 needBind = document.value(kNeedBindKey).toLongLong();
    const qint64 bookID = document.value(kBookIDKey).toLongLong();
    // A need_bind of -1 stores kBindRefused, and 0 or an absent one stores kBindNone. Another
    // value with a book_id, say 1 with 88, binds the document to book 88 and takes title, author
    // and cover from the reply's "book" object.
    if (needBind == kNoBindingWanted) {
        doc->setBind(kBindRefused);
        db.updateDocServerID(doc->serverID(), kBindRefused, doc->documentID(), pin);
    } else if (needBind == 0) {
        doc->setBind(kBindNone);
        db.updateDocServerID(doc->serverID(), kBindNone, doc->documentID(), pin);
    } else if (bookID != 0) {
        const QVariantMap book = objectAt(decoded, kBookKey);
        doc->setBind(kBindToBook);
        doc->setBookID(bookID);
        doc->setBindBookTitle(book.value(kTitleKey).toString());
        doc->setBindBookAuthor(book.value(kAuthorKey).toString());
        doc->setBindBookCoverURL(book.value(kImgUrlKey).toString());
        db.updateDocBindWithDocument(*doc, pin);
    }
    currentGenerateServerIDIdx_ = idx + 1;
    checkDocumentServerID(idx + 1);
}

// ---- Sync ----

void YunPanUploadDocVC::checkDocumentToUpload() {
    QVariantList documents;
    for (const std::shared_ptr<BookModel>& model : bookModels_) {
        const std::shared_ptr<Document>& doc = model->doc();
        // Documents that could not be registered have no id and are left out. Rows with ids 12, 0
        // and 15 send two entries, as JSON text in a single field.
        if (doc->serverID() > 0) {
            documents.append(QVariantMap{{kIDKey, doc->serverID()}, {kSignKey, doc->opfMD5()}});
        }
    }
    QPointer<YunPanUploadDocVC> self(this);
    const quint64 run = runNumber_;
    ZODOdevCommunityClient::defaultClient().POST(
        text(kSyncResource), {{kDocumentsKey, SessionClient::jsonText(documents)}},
        [self, run](const QVariant& reply) {
            if (self) {
                self->onSynced(run, reply);
            }
        },
        [self, run](const NetError& error, const QVariant&) {
            if (!self || !self->isCurrentRun(run)) {
                return;
            }
            RXExtention::showErrorWithStatusDuration(
                PrintfFormat::format(kSyncFailedFormat, {error.localizedDescription}),
                kErrorSeconds);
            self->setIsUploading(false);
        });
}

void YunPanUploadDocVC::onSynced(quint64 run, const QVariant& reply) {
    const QVariantList needed =
        reply.typeId() == QMetaType::QVariantList ? reply.toList() : QVariantList();
    std::vector<qint64> neededIDs;
    for (const QVariant& entry : needed) {
        neededIDs.push_back(entry.toLongLong());
    }
    std::vector<qint64> uploaded;
    for (const std::shared_ptr<BookModel>& model : bookModels_) {
        const std::shared_ptr<Document>& doc = model->doc();
        const qint64 serverID = doc->serverID();
        if (serverID <= 0) {
            continue;
        }
        // The reply lists the ids of the files still wanted. With rows 12, 15 and 20 and the reply
        // [15], 15 is marked as needed, while 12 and 20 count as uploaded and are saved as such
        // below.
        if (std::find(neededIDs.begin(), neededIDs.end(), serverID) != neededIDs.end()) {
            model->setUploadStatus(kUploadNeeded);
        } else {
            model->setUploadStatus(kUploaded);
            doc->setUploadedToYun(true);
            uploaded.push_back(serverID);
        }
    }
    if (!uploaded.empty()) {
        RXDBManager::sharedInstance().markDocumentAsUploaded(uploaded,
                                                             UserManager::currentUserPin());
    }
    // This moves rows, so an index taken before this point may no longer name the same document;
    // later steps look rows up by server id. Rows of equal status keep their order.
    std::stable_sort(bookModels_.begin(), bookModels_.end(), [](const auto& a, const auto& b) {
        return a->uploadStatus() < b->uploadStatus();
    });
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
    // Tested only after the rows are updated, so the sync that follows a failed registration still
    // shows its result.
    if (!isCurrentRun(run)) {
        return;
    }
    needUploadDocServerIDs_ = needed;
    if (needUploadDocServerIDs_.isEmpty()) {
        setIsUploading(false);
        return;
    }
    // This index counts in needUploadDocServerIDs_, not in bookModels_; currentUploadingBookIdx
    // translates between the two.
    currentUploadingIdx_ = 0;
    processFileUpload(0);
}

// ---- File upload ----

void YunPanUploadDocVC::processFileUpload(std::size_t idx) {
    if (!isUploading_) {
        platform::ProgressHud::dismiss();
        return;
    }
    // Starts at most one upload and returns; its callbacks come back through uploadNext. Ids with
    // no row are passed over: for [15, 99, 20] without a row for 99, the call after 15 starts at 1
    // and uploads 20. When the list runs out, the run ends below the loop.
    for (std::size_t k = idx; k < std::size_t(needUploadDocServerIDs_.size()); ++k) {
        currentUploadingIdx_ = k;
        const std::size_t bookIdx =
            idxOfDocInArr(bookModels_, needUploadDocServerIDs_[qsizetype(k)].toLongLong());
        if (bookIdx == NSNotFound) {
            continue;
        }
        detachUploadRequest();
        const std::shared_ptr<Document>& doc = bookModels_[bookIdx]->doc();
        auto* upload = new platform::MultipartUpload(
            GatewayUploadReply::addressWithPath(YunPanUploadDocVC::kUploadPath), this);
        upload->setTimeoutSeconds(kUploadTimeoutSeconds);
        upload->addFile(kUploadPartName, doc->fileFullPath(),
                        QFileInfo(doc->filePath()).fileName());
        const QVariantMap params = ZODOdevUtils::specialParams();
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            upload->addField(it.key(), it.value().toString());
        }
        upload->setDelegate(this);
        upload->setUploadProgressDelegate(this);
        // Set before start(), because the delegate methods ignore an upload that is not
        // uploadRequest_.
        uploadRequest_ = upload;
        upload->start();
        return;
    }
    platform::ProgressHud::dismiss();
    setIsUploading(false);
}

std::size_t YunPanUploadDocVC::currentUploadingBookIdx() const {
    if (currentUploadingIdx_ >= std::size_t(needUploadDocServerIDs_.size())) {
        return NSNotFound;
    }
    // Goes from position to id to row: with [15, 20] and index 1 it looks for the row whose
    // document has id 20, wherever the sort has put it.
    return idxOfDocInArr(bookModels_,
                         needUploadDocServerIDs_[qsizetype(currentUploadingIdx_)].toLongLong());
}

void YunPanUploadDocVC::uploadNext() {
    if (currentUploadingIdx_ == NSNotFound) {
        return;
    }
    processFileUpload(currentUploadingIdx_ + 1);
}

void YunPanUploadDocVC::detachUploadRequest() {
    if (platform::MultipartUpload* upload = uploadRequest_) {
        // Delegates are cleared before cancel(), so cancelling reports nothing to the screen.
        // deleteLater is needed since multipartUploadFinished and multipartUploadFailed call this
        // from inside the upload's own callback, where deleting at once would destroy an object
        // still running. With no upload it does nothing, so calls may be repeated.
        upload->setDelegate(nullptr);
        upload->setUploadProgressDelegate(nullptr);
        upload->cancel();
        upload->deleteLater();
    }
    uploadRequest_ = nullptr;
}

void YunPanUploadDocVC::multipartUploadProgress(platform::MultipartUpload* upload,
                                                double progress) {
    const std::size_t idx = currentUploadingBookIdx();
    if (!isUploading_ || upload != uploadRequest_ || idx == NSNotFound) {
        return;
    }
    BookModel& model = *bookModels_[idx];
    model.setUploadStatus(kUploading);
    // Kept in the model too, so a cell made later for this row shows the same progress.
    model.setUploadProgress(float(progress));
    platform::TableViewCell* cell =
        isViewLoaded() ? tableView()->cellForRow(platform::IndexPath(0, int(idx) + 1)) : nullptr;
    // Progress changes the text of the existing cell; the row is reloaded only when the table
    // gives no cell or the cell has no detail label.
    if (cell && cell->detailTextLabel()) {
        cell->detailTextLabel()->setText(
            PrintfFormat::format(kProgressFormat, {double(model.uploadProgress()) * 100}));
    } else {
        reloadCellWithBookIdx(idx);
    }
}

void YunPanUploadDocVC::multipartUploadFinished(platform::MultipartUpload* upload,
                                                const platform::HttpResponse& response) {
    if (!isUploading_ || upload != uploadRequest_) {
        return;
    }
    detachUploadRequest();
    const std::size_t idx = currentUploadingBookIdx();
    if (idx == NSNotFound) {
        uploadNext();
        return;
    }
    const QVariantMap reply = platform::Json::parse(response.body).value.toMap();
    if (!GatewayUploadReply::isSuccess(reply)) {
        bookModels_[idx]->setUploadStatus(kUploadFailed);
        reloadCellWithBookIdx(idx);
        uploadNext();
        return;
    }
    const QVariant size = reply.value(kSizeKey);
    const bool hasSize = size.isValid() && !platform::Json::isNull(size);
    // The row counts as uploaded only once the bind call succeeds, and the next upload waits for
    // onBound.
    bindDocumentToServer(idx, 0, reply.value(kURLKey).toString(),
                         hasSize ? size.toString() : kMissingSize);
}

void YunPanUploadDocVC::multipartUploadFailed(platform::MultipartUpload* upload,
                                              const platform::TransportError& error) {
    if (!isUploading_ || upload != uploadRequest_) {
        return;
    }
    detachUploadRequest();
    // Only a time-out gets a message here; other errors just mark the row. Either way the run goes
    // on with the next file, unlike after a failed registration or bind.
    if (error.kind == platform::TransportError::Kind::TimedOut) {
        RXExtention::showErrorWithStatusDuration(text(kTimedOutText), kErrorSeconds);
    }
    const std::size_t idx = currentUploadingBookIdx();
    if (idx != NSNotFound) {
        bookModels_[idx]->setUploadStatus(kUploadFailed);
        reloadCellWithBookIdx(idx);
    }
    uploadNext();
}

// ---- Bind ----

void YunPanUploadDocVC::bindDocumentToServer(std::size_t idx, qint64 uyCode, const QString& uyURL,
                                             const QString& size) {
    if (idx >= bookModels_.size()) {
        return;
    }
    const std::shared_ptr<Document>& doc = bookModels_[idx]->doc();
    const QString type = extensionOf(*doc);
    // The id, not `idx`, goes into the closures, because the rows may have moved or been replaced
    // when the reply comes.
    const qint64 serverID = doc->serverID();
    QPointer<YunPanUploadDocVC> self(this);
    const quint64 run = runNumber_;
    ZODOdevCommunityClient::defaultClient().POST(
        text(kBindResource),
        {{kCodeKey, uyCode},
         {kURLKey, uyURL},
         {kDocumentSignKey, doc->opfMD5()},
         {kDocumentIDKey, serverID},
         {kDocumentTypeKey, type.isEmpty() ? kDefaultDocumentType : type},
         {kSizeKey, size}},
        [self, run, serverID](const QVariant&) {
            if (self) {
                self->onBound(run, serverID, true);
            }
        },
        [self, run, serverID](const NetError&, const QVariant&) {
            if (self) {
                self->onBound(run, serverID, false);
            }
        });
}

void YunPanUploadDocVC::onBound(quint64 run, qint64 serverID, bool succeeded) {
    const std::size_t idx = idxOfDocInArr(bookModels_, serverID);
    // The result is recorded whatever the run, since it holds for the document even after a
    // cancel; only going on to the next file needs the current run.
    if (idx != NSNotFound) {
        BookModel& model = *bookModels_[idx];
        model.setUploadStatus(succeeded ? kUploaded : kUploadFailed);
        if (succeeded) {
            model.doc()->setUploadedToYun(true);
            RXDBManager::sharedInstance().markDocumentAsUploaded({serverID},
                                                                 UserManager::currentUserPin());
        }
        reloadCellWithBookIdx(idx);
    }
    if (!isCurrentRun(run)) {
        return;
    }
    if (succeeded) {
        uploadNext();
    } else {
        // A failed bind ends the run, so the remaining files wait for the next start.
        setIsUploading(false);
    }
}

// ---- The table ----

int YunPanUploadDocVC::numberOfRows(platform::TableView*, int) {
    // One more than the documents, for the title row: 3 documents make 4 rows, and none still
    // makes 1, which tells that there is nothing to upload.
    return int(bookModels_.size()) + 1;
}

std::optional<qreal> YunPanUploadDocVC::heightForRow(platform::TableView*,
                                                     const platform::IndexPath&) {
    return platform::DeviceProfile::current().isPad() ? kPadRowHeight : kPhoneRowHeight;
}

platform::TableViewCell* YunPanUploadDocVC::cellForRow(platform::TableView* tableView,
                                                       const platform::IndexPath& indexPath) {
    const int row = indexPath.row();
    if (row == 0) {
        const QString identifier = text(kTitleCellIdentifier);
        auto* cell =
            qobject_cast<FakeSectionTitleView*>(tableView->dequeueReusableCell(identifier));
        if (!cell) {
            cell =
                new FakeSectionTitleView(platform::TableViewCell::CellStyle::Default, identifier);
        }
        cell->textLabel()->setText(
            text(bookModels_.empty() ? kNothingToUploadText : kWifiAdviceText));
        return cell;
    }
    const QString identifier = text(kDocCellIdentifier);
    auto* cell = qobject_cast<RXSimpleListCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new RXSimpleListCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
    }
    if (platform::View* accessory = cell->accessoryView()) {
        accessory->setHidden(true);
    }
    const std::size_t idx = std::size_t(row - 1);
    if (idx < bookModels_.size()) {
        const BookModel& model = *bookModels_[idx];
        cell->textLabel()->setText(model.doc()->bookNameNotNil());
        // The special text needs both the failed status and the recorded id; a failed upload or
        // bind of a document with a digest shows the ordinary one.
        const bool unreadable = model.uploadStatus() == kUploadFailed &&
                                unreadableDocumentIDs_.contains(model.doc()->documentID());
        cell->detailTextLabel()->setText(
            unreadable ? text(kUnreadableFailedText)
                       : uploadStatusText(model.uploadStatus(), model.uploadProgress()));
    }
    // With 3 documents, idx 2 gives 3 == 3: the last row's line has no inset, the others have one
    // at both ends. The values are set on each pass because a reused cell may still have those of
    // its former row.
    const bool last = idx + 1 == bookModels_.size();
    cell->setDrawHeadLine(row == 1);
    cell->setSeparatorLineInset(last ? 0 : kSeparatorInset);
    cell->setSeparatorLineTailInset(last ? 0 : kSeparatorInset);
    return cell;
}
