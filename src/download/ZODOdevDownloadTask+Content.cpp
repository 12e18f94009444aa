// The content step of a download task: the content address, the length probe, the file in
// one or four ranged parts resumed from what earlier attempts left, the merge and the size
// check.

#include "src/download/ZODOdevDownloadTask.h"

#include "src/app/AppManager.h"
#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadPartsRecord.h"
#include "src/download/QEBDownloader.h"
#include "src/download/ZODOdevDownloadRequest.h"
#include "src/net/ServerAddresses.h"
#include "src/util/URICode.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

constexpr char kEmptyAddressText[] = "获取内容地址为空";
constexpr char kNoTrialAddressText[] = "获取试读地址失败";
constexpr char kBadLengthText[] = "文件大小异常";
constexpr char kSizeMismatchText[] = "文件大小不匹配";
// The probe's answer is an error page (the range downloader says the same of a part's).
constexpr int kNoTrialAddressCode = 404;

constexpr char kDocumentAddressFormat[] = "%1/user_document_files/download?qv_user_name=%2"
                                          "&document_id=%3";
constexpr char kBodyParameter[] = "&body=";
constexpr char kContentRangeHeader[] = "Content-Range";
constexpr char kIfRangeHeader[] = "If-Range";
constexpr char kEbookAddressKey[] = "ebookAddress";
constexpr char kMergingSuffix[] = ".merging";
constexpr qint64 kMergeReadSize = 4096;
// The most one kernel copy of the merge moves at once.
constexpr std::size_t kMergeCopySize = std::size_t(1) << 30;

// The body's keys and fixed values.
constexpr char kUserIdKey[] = "userId";
constexpr char kEbookIdKey[] = "ebookId";
constexpr char kOrderIdKey[] = "orderId";
constexpr char kUuidKey[] = "uuid";
constexpr char kIsBorrowKey[] = "isBorrow";
constexpr char kIsBorrowBuyKey[] = "isBorrowBuy";
constexpr char kIsTobKey[] = "isTob";
constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";

// Gives -1 for a missing file, which keeps it apart from an empty one. Callers that add sizes up
// clamp it to 0.
qint64 fileSize(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

// Replaces `to` with `from` in one step.
bool replaceFile(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdString()),
                            std::filesystem::path(to.toStdString()), error);
    return !error;
}

// Appends the whole of `in` to `out`: copied by the kernel where it can, else read through a
// buffer. False when a read or a write failed.
bool appendFile(QFile& in, QFile& out) {
    // The kernel copy works on the descriptor and bypasses QFile's buffer, so bytes still buffered
    // would otherwise land behind the copied ones.
    if (!out.flush()) {
        return false;
    }
    const int from = in.handle();
    const int to = out.handle();
    for (;;) {
        // With null offsets both descriptors' own positions move along, so each round goes on
        // where the last one stopped and the next part lands behind this one. A part of 2.5 GiB
        // takes at least three rounds, and one more that returns 0.
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, kMergeCopySize, 0);
        if (copied == 0) {
            return true;
        }
        if (copied < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Leaves only the loop. Rounds that succeeded have already moved the descriptors, and
            // QFile does not know it, hence the lseek calls that follow.
            break;
        }
    }
    // The file systems cannot copy between them: read and write, from where the copy stopped.
    if (!in.seek(::lseek(from, 0, SEEK_CUR)) || !out.seek(::lseek(to, 0, SEEK_CUR))) {
        return false;
    }
    QByteArray buffer(kMergeReadSize, Qt::Uninitialized);
    qint64 read = 0;
    while ((read = in.read(buffer.data(), buffer.size())) > 0) {
        if (out.write(buffer.constData(), read) != read) {
            return false;
        }
    }
    // read() gives 0 at the end of the file and -1 on an error, so this tells a full copy from a
    // broken one.
    return read == 0;
}

QString makePath(const QString& directory) {
    QDir().mkpath(directory);
    return directory;
}

} // namespace

// The state of one running content step, shared with the range downloaders' threads.
struct ZODOdevDownloadTask::ContentRun {
    struct Part {
        qint64 start = 0;
        qint64 end = 0; // exclusive
        qint64 length() const { return end - start; }
    };

    qint64 totalLength = 0;
    QByteArray validator;
    std::vector<Part> parts;
    // Atomic because the progress callbacks add to it before they take the mutex. It also counts
    // bytes kept from earlier attempts, so progress does not begin at 0 on a resume.
    std::atomic<qint64> received{0};

    std::mutex mutex;
    std::condition_variable wake;
    // Counts only parts that need a transfer. When all parts are already on disk, started and
    // finished are both 0 and the wait ends at once.
    int started = 0;
    int finished = 0;
    bool cancelled = false;
    std::vector<QString> completed; // per part; empty until the part is complete
    double lastReported = 0;
    // Holds the latest part failure: a later one overwrites an earlier one.
    std::optional<DownloadError> sharedError;

    bool allCompleted() const {
        return std::all_of(completed.begin(), completed.end(),
                           [](const QString& path) { return !path.isEmpty(); });
    }
};

// Settles the address first, because both the length probe and the parts read it from the book.
// Success needs the file to exist on disk, not just a returned path.
bool ZODOdevDownloadTask::requestContent(BookModel& book, std::optional<DownloadError>& error) {
    if (!_ensureContentURL(book, error)) {
        return false;
    }
    const QString path = _downloadContent(book, error);
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool ZODOdevDownloadTask::_ensureContentURL(BookModel& book, std::optional<DownloadError>& error) {
    // A document's address is put together afresh on each attempt and is not stored in the
    // database, unlike a store book's.
    if (const std::shared_ptr<Document>& doc = book.doc()) {
        book.setBookURL(QString::fromLatin1(kDocumentAddressFormat)
                            .arg(ServerAddresses::community(),
                                 URICode::escapeURIComponent(doc->userPin()),
                                 QString::number(doc->serverID())) +
                        DownloadAssistant::httpExtraParams());
        return true;
    }
    RXDBManager& db = RXDBManager::sharedInstance();
    if (book.bookURL().isEmpty()) {
        book.setBookURL(db.contentURLWithBookID(book.bookID(), book.userPin()));
    }
    // A trial relies on the address it already has or the stored one; the rights service is not
    // asked for it.
    if (book.bookSource() == BookModel::SourceTrial) {
        if (book.bookURL().isEmpty()) {
            error = DownloadError::task(kNoTrialAddressCode, kNoTrialAddressText);
            return false;
        }
        return true;
    }
    if (book.bookURL().isEmpty()) {
        const QString address = _requestContentURL(book, error);
        if (address.isEmpty()) {
            error = DownloadError::task(-1, kEmptyAddressText);
            return false;
        }
        // Stored under the same book id and account that the lookup above uses, so a later attempt
        // can do without the request.
        db.updateBookURL(address, book.bookID(), book.userPin());
        book.setBookURL(address);
    }
    return !book.bookURL().isEmpty();
}

QByteArray ZODOdevDownloadTask::contentRequestBody(const BookModel& book) {
    const qint32 source = book.bookSource();
    // For these three sources the book's id is sent in place of an order id.
    const bool byBookID = source == BookModel::SourceStoreBorrow ||
                          source == BookModel::SourceBuyBorrow ||
                          source == BookModel::SourceSubscription;
    QVariantMap body{
        {QLatin1String(kUserIdKey), book.userPin()},
        {QLatin1String(kEbookIdKey), QString::number(book.bookID())},
        {QLatin1String(kOrderIdKey), byBookID ? QString::number(book.bookID()) : book.orderID()},
        {QLatin1String(kUuidKey), ZODOdevUtils::uuid()},
    };
    if (source == BookModel::SourceStoreBorrow) {
        body.insert(QLatin1String(kIsBorrowKey), QLatin1String(kTrue));
    } else if (source == BookModel::SourceBuyBorrow) {
        body.insert(QLatin1String(kIsBorrowBuyKey), QLatin1String(kTrue));
    }
    const std::shared_ptr<QVTeamInfoModel> team = AppManager::sharedManager().teamInfo();
    // Sent in both cases, as "true" or "false", while the two borrow flags appear only when they
    // apply. No team counts as "false".
    body.insert(QLatin1String(kIsTobKey),
                QLatin1String(team && team->isCompanyVersion() ? kTrue : kFalse));
    return platform::Json::serialize(body).value;
}

QString ZODOdevDownloadTask::_requestContentURL(BookModel& book,
                                                std::optional<DownloadError>& error) {
    const QString address =
        ServerAddresses::rightsService() + QLatin1String(kGetContentFunctionId) +
        QLatin1String(kBodyParameter) +
        URICode::escapeURIComponent(QString::fromUtf8(contentRequestBody(book))) +
        DownloadAssistant::httpExtraParams();
    // The body is already percent-escaped, so the address is parsed as encoded text.
    const SyncResult result = synchronousGetDataWithURL(QUrl::fromEncoded(address.toUtf8()));
    if (result.error) {
        error = result.error;
        return {};
    }
    const auto reply = platform::Json::parseObject(result.data);
    // An unreadable reply or a missing key gives an empty string without an error;
    // _ensureContentURL turns that into its own error.
    return reply.ok() ? reply.value.value(QLatin1String(kEbookAddressKey)).toString() : QString();
}

// Learns the file's size by asking for its first byte only: "Content-Range: bytes 0-0/12345" gives
// 12345. Returns 0 with the error set on failure, and fills the record, if one is passed, with
// what identifies the file.
qint64 ZODOdevDownloadTask::_requestContentLength(BookModel& book,
                                                  std::optional<DownloadError>& error,
                                                  DownloadPartsRecord* record) {
    const platform::HttpRequest request =
        ZODOdevDownloadRequest::requestWithZODodevDownloadURL(book.bookURL(), 0, 0);
    const SyncResult result = synchronousGetDataWithRequest(request);
    if (result.error) {
        error = result.error;
        return 0;
    }
    // An error page is no answer about the file.
    if (!ZODOdevDownloadRequest::isStatusAcceptedForRequest(result.response.statusCode, request)) {
        error = DownloadError::badAnswer();
        return 0;
    }
    const QByteArray range = result.response.headers.valueOr(kContentRangeHeader);
    bool ok = false;
    const qint64 total = range.mid(range.lastIndexOf('/') + 1).trimmed().toLongLong(&ok);
    // A 200 without "Content-Range" passes the status check but ends here, as does a total of "*",
    // which is not a number.
    if (range.isEmpty() || !ok || total <= 0) {
        error = DownloadError::task(-1, kBadLengthText);
        return 0;
    }
    if (record) {
        record->url = book.bookURL();
        record->totalLength = total;
        record->setValidatorsFrom(result.response.headers);
    }
    return total;
}

QString ZODOdevDownloadTask::_downloadContent(BookModel& book,
                                              std::optional<DownloadError>& error) {
    DownloadPartsRecord probed;
    const qint64 total = _requestContentLength(book, error, &probed);
    if (error || total <= 0 || isCancelled()) {
        return {};
    }
    const QString destination = loadDestinationStoragePath(book);
    // A file of exactly the probed length counts as the finished download, so no part is
    // requested.
    if (fileSize(destination) == total) {
        updateProgress(100, book);
        return destination;
    }

    // Parts of another file are never resumed.
    const QString temporary = loadTemporaryStorageDirectory(book);
    const std::optional<DownloadPartsRecord> kept =
        DownloadPartsRecord::readFromDirectory(temporary);
    if (kept && !kept->describesSameFileAs(probed)) {
        QDir(temporary).removeRecursively();
        // The removal took the directory itself away, and the record written next needs it.
        loadTemporaryStorageDirectory(book);
    }
    // Written before any part starts, so that an interrupted attempt leaves its parts together
    // with the description of the file they belong to.
    probed.writeToDirectory(temporary);

    const auto run = std::make_shared<ContentRun>();
    run->totalLength = total;
    run->validator = probed.validator();
    const int count = total < kMultiPartThreshold ? 1 : kMultiPartCount;
    const qint64 partSize = total / count;
    for (int i = 0; i < count; ++i) {
        // The last part takes the remainder of the division. Cut in four, 4194307 bytes give three
        // parts of 1048576 and a last one of 1048579, so the parts cover the file without gap or
        // overlap.
        run->parts.push_back({i * partSize, i == count - 1 ? total : (i + 1) * partSize});
    }
    // One empty path per part must be in place before the downloaders start, because their
    // callbacks write by index.
    run->completed.resize(count);
    {
        const std::lock_guard lock(mutex_);
        // The flag is read and run_ is set under one lock, so a cancel that raises the flag under
        // the same lock either stops the step here or finds the run it has to wake.
        if (cancelling_) {
            return {};
        }
        run_ = run;
    }

    const bool startedAll = startDownloaders(book, *run);
    {
        std::unique_lock lock(run->mutex);
        // A false startedAll still comes through here, since some parts may have been started
        // before the cancel. startDownloaders has returned, so started no longer changes while
        // this waits.
        run->wake.wait(lock, [&] { return run->cancelled || run->finished == run->started; });
    }
    std::vector<std::shared_ptr<QEBDownloader>> finishedDownloaders;
    {
        const std::lock_guard lock(mutex_);
        run_.reset();
        // Swapped out under the lock but destroyed after it is released, so the end of a transfer
        // does not run with mutex_ held.
        finishedDownloaders.swap(downloadersArray_);
    }
    // Their transfers end here, on this thread.
    finishedDownloaders.clear();

    std::unique_lock lock(run->mutex);
    // Tested ahead of the cancel below: once all parts are complete, a cancel no longer keeps them
    // from being merged.
    if (startedAll && run->allCompleted()) {
        QStringList paths;
        for (const QString& path : run->completed) {
            paths << path;
        }
        // The paths are copied, so the merge and the database calls need not hold the run's mutex.
        lock.unlock();
        if (!_mergeFiles(paths, destination, total)) {
            error = DownloadError::task(-1, kSizeMismatchText);
            return {};
        }
        if (!book.doc()) {
            RXDBManager::sharedInstance().deleteEElocalWithBookId(book.bookID());
            RXDBManager::sharedInstance().markOtherVersionBooksAsOpenError(book);
        }
        // Only reached after a successful merge; a failed one has returned above with the parts
        // still in place.
        QDir(temporary).removeRecursively();
        RXDBManager::sharedInstance().addToEELocalWithBookModel(book);
        updateProgress(100, book);
        return destination;
    }
    // A cancel is not a failure: the path is empty and no part error is passed on.
    if (isCancelled() || run->cancelled) {
        return {};
    }
    error = run->sharedError;
    // The stored progress reflects what the parts hold, including bytes from earlier attempts. The
    // total was checked to be above 0 before the parts were cut.
    const double progress = double(run->received.load()) * 100 / double(total);
    lock.unlock();
    updateProgress(float(progress), book);
    return {};
}

bool ZODOdevDownloadTask::startDownloaders(BookModel& book, ContentRun& run) {
    // The callbacks hold weak references because the task owns the downloaders and they own the
    // callbacks; strong ones would keep the task alive in a circle. A callback that comes after
    // the run has gone finds nothing and returns.
    const std::weak_ptr<ContentRun> weakRun = run_;
    const std::weak_ptr<platform::Operation> weakTask = weak_from_this();
    for (int i = 0; i < int(run.parts.size()); ++i) {
        const ContentRun::Part part = run.parts[std::size_t(i)];
        const QString completedPath = destinationPathWithThreadNo(i, book);
        const qint64 completedSize = fileSize(completedPath);
        // A completed part is recognised by its exact length and counted as received, without a
        // downloader.
        if (completedSize == part.length()) {
            run.completed[std::size_t(i)] = completedPath;
            run.received += part.length();
            continue;
        }
        if (completedSize >= 0) {
            // Left by another file's download: this part comes again.
            QFile::remove(completedPath);
        }
        const QString receivingPath = temporaryPathWithThreadNo(i, book);
        qint64 held = std::max<qint64>(fileSize(receivingPath), 0);
        // If the rename fails, control falls to the next check, where held equals the part's
        // length: the file is removed and the part starts again from 0.
        if (held == part.length() && replaceFile(receivingPath, completedPath)) {
            // Whole already (the process ended before it was put aside).
            run.completed[std::size_t(i)] = completedPath;
            run.received += part.length();
            continue;
        }
        if (held >= part.length()) {
            // More than the part can hold: not bytes of this part.
            QFile::remove(receivingPath);
            held = 0;
        }
        run.received += held;

        // Part ends are exclusive but "Range" ends are inclusive, hence the - 1. A part from 1000
        // to 2000 with 300 bytes held asks for 1300-1999. The checks above leave held below the
        // part's length, so the range is not empty.
        platform::HttpRequest request = ZODOdevDownloadRequest::requestWithZODodevDownloadURL(
            book.bookURL(), part.start + held, part.end - 1);
        // "If-Range" makes the server send the range only while the file is unchanged, and
        // otherwise the whole file with 200. isStatusAcceptedForRequest refuses a 200 for a
        // request that starts past byte 0.
        if (!run.validator.isEmpty()) {
            request.headers.set(kIfRangeHeader, run.validator);
        }
        const auto downloader = std::make_shared<QEBDownloader>(receivingPath);
        downloader->setProgressBlock([weakRun, weakTask](qint64 chunkLength, qint64) {
            const std::shared_ptr<ContentRun> shared = weakRun.lock();
            const std::shared_ptr<platform::Operation> task = weakTask.lock();
            if (!shared || !task) {
                return;
            }
            auto& self = static_cast<ZODOdevDownloadTask&>(*task);
            // The atomic addition returns the new sum, so each thread works out its percentage
            // from a total that includes its own chunk.
            const qint64 received = shared->received += chunkLength;
            const double percent = double(received) * 100 / double(shared->totalLength);
            std::unique_lock lock(shared->mutex);
            // Lets a report through only when it is more than one point above the last: after
            // 10.0, 10.9 is dropped and 11.2 goes out. A thread that arrives late with a lower
            // figure is dropped too, so these reports do not run backwards.
            if (self.isCancelled() || shared->cancelled || percent - shared->lastReported <= 1) {
                return;
            }
            shared->lastReported = percent;
            // The merge is still to come when the last byte arrives, so 100 is left to
            // _downloadContent.
            if (percent < 100) {
                self.updateProgress(float(percent), *self.ebook());
            }
        });
        const std::size_t index = std::size_t(i);
        downloader->setCompleteBlock(
            [weakRun, part, index, completedPath](const std::optional<DownloadError>& failure,
                                                  const QString& path) {
                const std::shared_ptr<ContentRun> shared = weakRun.lock();
                if (!shared) {
                    return;
                }
                const std::lock_guard lock(shared->mutex);
                // The length on disk decides, not the reported failure: a part that has all its
                // bytes is put aside as complete even if the transfer ended with an error.
                if (fileSize(path) == part.length()) {
                    QFile::remove(completedPath);
                    if (replaceFile(path, completedPath)) {
                        shared->completed[index] = completedPath;
                    }
                    if (failure) {
                        shared->sharedError = failure;
                    }
                } else if (failure) {
                    // The bytes so far stay for the next attempt.
                    shared->sharedError = failure;
                } else {
                    // The transfer reported success but the length is wrong, so the bytes are
                    // dropped and the next attempt fetches this part from its start.
                    QFile::remove(path);
                    shared->sharedError = DownloadError::task(kFailedCode, kFailedMessage);
                }
                // Reached in each outcome above, because the content step waits for finished to
                // equal started. It comes after the part's result is stored, under the same lock,
                // so the woken thread sees both.
                ++shared->finished;
                shared->wake.notify_all();
            });
        {
            const std::lock_guard lock(mutex_);
            // Checked under the same lock that guards the list: a downloader is either listed
            // where cancelQEBDownloads can find it, or not started at all.
            if (cancelling_) {
                return false;
            }
            downloadersArray_.push_back(downloader);
        }
        {
            const std::lock_guard lock(run.mutex);
            // Counted before the start, as the completion may come at once on another thread and
            // must not get ahead of it.
            ++run.started;
        }
        downloader->startWithRequest(request);
    }
    return true;
}

bool ZODOdevDownloadTask::_mergeFiles(const QStringList& paths, const QString& destination,
                                      qint64 totalLength) {
    qint64 sum = 0;
    for (const QString& path : paths) {
        sum += std::max<qint64>(fileSize(path), 0);
    }
    // Compared before any copying, so a missing or short part costs no merge. A missing part
    // counts as 0 bytes.
    if (sum != totalLength) {
        return false;
    }
    // A single part already is the whole file, so a rename does and nothing is copied.
    if (paths.size() == 1) {
        return replaceFile(paths.first(), destination);
    }
    // Merged under a name beside the destination, so the final rename stays within one directory
    // and a half-written file does not appear under the real name.
    const QString merging = destination + QLatin1String(kMergingSuffix);
    QFile out(merging);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    bool written = true;
    for (const QString& path : paths) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly) || !appendFile(in, out)) {
            written = false;
            break;
        }
    }
    // flush() stands first so that it runs even when a part failed; the other way round, && would
    // skip it.
    written = out.flush() && written;
    out.close();
    // Measured after close(), when everything is written out. On a mismatch the merged file is
    // removed, while the parts stay.
    if (!written || fileSize(merging) != totalLength || !replaceFile(merging, destination)) {
        QFile::remove(merging);
        return false;
    }
    return true;
}

void ZODOdevDownloadTask::updateProgress(float progress, BookModel& book) {
    // Recorded even for a cancelled task; only the event is held back, so screens get no progress
    // after a cancel.
    DownloadAssistant::setDownloadProgress(progress, book);
    if (isCancelled()) {
        return;
    }
    QVariantMap userInfo = itemKeys(book);
    userInfo.insert(QLatin1String(DownloadEvents::kProgressKey), progress);
    _postProgressNotification(userInfo);
}

void ZODOdevDownloadTask::_postProgressNotification(const QVariantMap& userInfo) {
    // Progress is reported from the downloaders' threads as well as the content step's, so the
    // event is handed to the main queue.
    platform::NotificationCenter::defaultCenter().postOnMainQueue(
        QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookProgress), {}, userInfo);
}

QString ZODOdevDownloadTask::loadDestinationStoragePath(const BookModel& book) {
    const QString path = book.downloadDestPath();
    // Creates only the parent directory; the file itself appears with the final rename.
    makePath(QFileInfo(path).absolutePath());
    return path;
}

QString ZODOdevDownloadTask::loadTemporaryStorageDirectory(const BookModel& book) {
    return makePath(book.downloadTempDirectory());
}

QString ZODOdevDownloadTask::temporaryPathWithThreadNo(int threadNo, const BookModel& book) {
    // The directory is created again on each call if need be, so the path can be used even after
    // the temporary directory was removed.
    return QString::fromLatin1(kTemporaryPartFormat)
        .arg(loadTemporaryStorageDirectory(book))
        .arg(threadNo);
}

QString ZODOdevDownloadTask::destinationPathWithThreadNo(int threadNo, const BookModel& book) {
    return QString::fromLatin1(kCompletedPartFormat)
        .arg(loadTemporaryStorageDirectory(book))
        .arg(threadNo);
}

void ZODOdevDownloadTask::cancelQEBDownloads() {
    std::vector<std::shared_ptr<QEBDownloader>> downloaders;
    std::shared_ptr<ContentRun> run;
    {
        // Copies are taken under mutex_ and used after it is released, so neither the downloaders'
        // cancel() nor the run's mutex is entered while it is held.
        const std::lock_guard lock(mutex_);
        downloaders = downloadersArray_;
        run = run_;
    }
    for (const std::shared_ptr<QEBDownloader>& downloader : downloaders) {
        downloader->cancel();
    }
    // The content step's thread lets the downloaders go, so their transfers end there.
    downloaders.clear();
    if (run) {
        const std::lock_guard lock(run->mutex);
        // Set under the mutex the waiting thread uses; otherwise the wake could fall between its
        // check and its sleep and be lost.
        run->cancelled = true;
        run->wake.notify_all();
    }
}
