/*
 * Carries a note share from the channel check to the finished message. A share that passes the
 * check looks up the cover, draws the passage and the final picture, then sends at once or, when
 * the channel needs a server id the note lacks, waits. A sync that brings the id sends the job
 * through the cover and picture steps again, while a failed sync or the deadline ends the wait
 * with an error. Callbacks hold the job weakly, so dropping it abandons the share, and the waiting
 * flag decides whether a sync notification may resume or fail it.
 */
#include "src/share/ShareNoteKitJob.h"

#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/epub/layout/KXCoreTextLayoutFrame.h"
#include "src/epub/layout/KXCoreTextLayoutLine.h"
#include "src/epub/layout/NSAttributedStringHTML.h"
#include "src/net/ServerReply.h"
#include "src/notes/EbookNoteSyncManager.h"
#include "src/share/ShareTextCut.h"
#include "src/share/StoreMobileSite.h"
#include "src/share/ZOZuruDelegate.h"
#include "src/ui/ImageCanvas.h"
#include "src/ui/RXExtention.h"
#include "src/ui/Resizable.h"

#include "platform/components/ImageCache.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DispatchQueue.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"

#include <QtGui/QPainter>

#include <limits>

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The passage as the note keeps it, in the engine's default style: for a note whose chapter the
// reading screen cannot find.
platform::AttributedString plainDigest(const BookNoteItem& note) {
    // The passage is plain text going into markup, so it is escaped first: "a<b" becomes "a&lt;b"
    // and does not open a tag. If the HTML cannot be read, the result is an empty string.
    const QString html = QStringLiteral("<p>%1</p>").arg(note.digest().toHtmlEscaped());
    return NSAttributedStringHTML::initWithHTMLData(html.toUtf8())
        .value_or(platform::AttributedString());
}

} // namespace

std::shared_ptr<ShareNoteKitJob> ShareNoteKitJob::initWithNote(std::shared_ptr<BookNoteItem> note,
                                                               std::shared_ptr<BookModel> ebook) {
    // The constructor is private, so make_shared cannot reach it. Observing starts only after the
    // shared_ptr exists, because weak_from_this gives an empty pointer inside the constructor and
    // the observers would then never find the job.
    std::shared_ptr<ShareNoteKitJob> job(new ShareNoteKitJob(std::move(note), std::move(ebook)));
    job->observeNoteSync();
    return job;
}

void ShareNoteKitJob::install() {
    ShareNoteKit::install([](std::shared_ptr<BookNoteItem> note,
                             std::shared_ptr<BookModel> ebook) -> std::shared_ptr<ShareNoteKit> {
        return initWithNote(std::move(note), std::move(ebook));
    });
}

ShareNoteKitJob::ShareNoteKitJob(std::shared_ptr<BookNoteItem> note,
                                 std::shared_ptr<BookModel> ebook)
    : note_(std::move(note))
    , ebook_(std::move(ebook)) {}

ShareNoteKitJob::~ShareNoteKitJob() {
    removeObservser();
    // A job dropped while it waits (the reader left the book) takes its progress HUD along.
    if (showsProgress_) {
        platform::ProgressHud::dismiss();
    }
}

void ShareNoteKitJob::observeNoteSync() {
    // One name for a finished and a failed sync: both observers hear every one, in this order.
    const QString name = QString::fromLatin1(EbookNoteSyncManager::kDidSyncEbookNotesNotification);
    // A strong pointer here would make a cycle: the job holds the observer tokens, and the
    // closures would hold the job.
    const std::weak_ptr<ShareNoteKitJob> weak = weak_from_this();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    didSyncObserver_ =
        center.addObserver(name, nullptr, [weak](const platform::Notification& notification) {
            if (const auto self = weak.lock()) {
                self->didSyncNotes(notification);
            }
        });
    failedSyncObserver_ =
        center.addObserver(name, nullptr, [weak](const platform::Notification& notification) {
            if (const auto self = weak.lock()) {
                self->failedToSyncNotes(notification);
            }
        });
}

// Dropping the tokens ends the observing. Both finish and the destructor call this, and a second
// call finds them already empty.
void ShareNoteKitJob::removeObservser() {
    didSyncObserver_.reset();
    failedSyncObserver_.reset();
}

// ---- Start ----

void ShareNoteKitJob::share() {
    if (!note_) {
        return;
    }
    // The check has already told the reader about a missing login on the made-public channel, so
    // the branches below leave that channel out. An unknown channel, such as the initial 0, ends
    // here without a message.
    if (checkThirdPartyValid()) {
        startToShareContent();
        return;
    }
    // A share after the login is started again by the reader.
    if (channel_ == kChannelSinaWeibo) {
        startMicroblogLogin();
    } else if (channel_ == kChannelWeChatMoments || channel_ == kChannelWeChatChat) {
        RXExtention::showErrorWithStatusDuration(utf8(kNoMessagingAppText), 0);
    }
}

// More than a query: on the made-public channel a reader who is not logged in gets a message, and
// a notification asking for login is posted. The other channels are only looked up.
bool ShareNoteKitJob::checkThirdPartyValid() {
    switch (channel_) {
    case kChannelWeChatMoments:
    case kChannelWeChatChat:
        return platform::MessagingPlatformClient::shared().isAppInstalled();
    case kChannelAfterMadePublic:
        if (UserPinProvider::loggedIn()) {
            return true;
        }
        RXExtention::showErrorWithStatusDuration(utf8(kNeedLoginText), kNeedLoginSeconds);
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
        return false;
    case kChannelSinaWeibo:
        return microblogAuthorised();
    default:
        return false;
    }
}

bool ShareNoteKitJob::microblogAuthorised() const {
    return ZOZuruDelegate::sharedInstance().sina().isAuthValid();
}

void ShareNoteKitJob::startMicroblogLogin() const {
    ZOZuruDelegate::sharedInstance().sina().logIn();
}

// ---- Pictures ----

QString ShareNoteKitJob::coverKey() const {
    if (!ebook_) {
        return QString();
    }
    // The open document's cover goes before the address kept in the book model. A local file gets
    // the shelf's own image key and any other URL its text; an empty URL is not a local file and
    // so gives an empty key, which skips the lookup.
    if (const std::shared_ptr<Document>& doc = ebook_->doc()) {
        const QUrl cover = doc->coverURL();
        return cover.isLocalFile() ? BookShelfCoverImgView::localImageKey(cover) : cover.toString();
    }
    return ebook_->coverURL();
}

// Also the point where a share resumes after a wait, so cover and pictures are made afresh then.
// The flag set with the HUD records that this job has one to take away.
void ShareNoteKitJob::startToShareContent() {
    platform::ProgressHud::show(platform::ProgressHud::MaskType::None);
    showsProgress_ = true;
    const std::weak_ptr<ShareNoteKitJob> weak = weak_from_this();
    const QString key = coverKey();
    if (key.isEmpty()) {
        continueWithCover(platform::Image());
        return;
    }
    BookShelfCoverImgView::bookcoverCache().queryDiskCache(key,
                                                           [weak](const platform::Image& cover) {
                                                               if (const auto self = weak.lock()) {
                                                                   self->continueWithCover(cover);
                                                               }
                                                           });
}

// Reached directly when there is no cover key, otherwise from the cache's callback. The note must
// be set; share has checked that.
void ShareNoteKitJob::continueWithCover(const platform::Image& cover) {
    // The delegate may drop the job when told it shared: it lives to the end of this call.
    const std::shared_ptr<ShareNoteKitJob> keep = shared_from_this();
    coverImg_ = cover;
    makePictures();
    // The microblog needs no server id, so this comes before the id check. The status goes out in
    // a later turn of the main queue, and if the job is dropped before then, nothing is sent.
    if (channel_ == kChannelSinaWeibo) {
        const std::weak_ptr<ShareNoteKitJob> weak = weak_from_this();
        const platform::Image picture = finalImg_;
        platform::DispatchQueue::main()->async([weak, picture] {
            if (const auto self = weak.lock()) {
                self->shareToSina(picture);
                self->finish();
            }
        });
        return;
    }
    // Server ids start at 1, so 0 or less means the note has none yet. The pictures just made are
    // not sent after the wait; the resumed share draws new ones.
    if (note_->noteServerID() < 1) {
        startWaiting();
        return;
    }
    shareToWx(finalImg_);
    finish();
}

platform::Image ShareNoteKitJob::makePictures() {
    std::optional<platform::AttributedString> passage;
    // With no delegate, or one that finds no passage, the text falls back to the digest stored in
    // the note.
    if (ShareNoteKitDelegate* client = delegate()) {
        passage = client->digestAttriStr(note_);
    }
    // The height is practically unbounded, so the layout takes in the whole passage; the drawing
    // step cuts the frame to the real height.
    const QRectF open(0, 0, kDigestWidth, std::numeric_limits<float>::max());
    if (!digestView_) {
        digestView_ = std::make_unique<KXAttributedTextContentView>(open);
        digestView_->setDelegate(this);
        digestView_->setShouldDrawImages(true);
        const qreal top =
            note_->noteContent().isEmpty() ? kDigestTopInsetAlone : kDigestTopInsetUnderText;
        digestView_->setEdgeInsets(
            platform::EdgeInsets(top, kDigestSideInset, kDigestBottomInset, kDigestSideInset));
        digestView_->setBackgroundColor(Qt::white);
    }
    digestView_->setAttributedString(passage.value_or(plainDigest(*note_)));
    digestView_->setFrame(open);
    // The order matters: the drawing needs the view, the view can go once its picture is kept, and
    // the final picture reads that picture through pictureContent.
    digestImg_ = generateDigestImg();
    digestView_.reset();
    finalImg_ = generateFinaNotelImg();
    return finalImg_;
}

platform::Image ShareNoteKitJob::generateDigestImg() {
    if (!digestView_) {
        return platform::Image();
    }
    qreal bottom = 0;
    if (const std::shared_ptr<KXCoreTextLayoutFrame> frame = digestView_->layoutFrame()) {
        if (!frame->lines().empty()) {
            bottom = frame->lines().back()->frame().bottom();
        }
    }
    // The last line's bottom sets the height: at 210 it gives 210 + 30 = 240. A passage without
    // lines leaves bottom at 0 and gives a strip 30 high.
    const QSizeF size(digestView_->frame().width(), bottom + kDigestBottomMargin);
    digestView_->setFrame(QRectF(QPointF(), size));
    ImageCanvas canvas(size, kDigestScale);
    if (!canvas.isValid()) {
        return platform::Image();
    }
    canvas.painter().fillRect(QRectF(QPointF(), size), Qt::white);
    digestView_->drawLayer(&canvas.painter(), QRectF(QPointF(), size));
    return canvas.image();
}

ShareNotePicture::Content ShareNoteKitJob::pictureContent() const {
    ShareNotePicture::Content content;
    content.digest = digestImg_;
    content.ownText = note_ ? note_->noteContent() : QString();
    content.title = ebook_ ? ebook_->title() : QString();
    content.author = ebook_ ? ebook_->author() : QString();
    content.cover = coverImg_;
    // A page number of 1 or more marks a PDF note; 0 or less means the note has no PDF page.
    content.pdfNote = note_ && note_->pdfPage() >= 1;
    return content;
}

platform::Image ShareNoteKitJob::generateFinaNotelImg() {
    return ShareNotePicture(pictureContent()).image();
}

// ---- Sending ----

QString ShareNoteKitJob::bookLabel(const BookNoteItem& note, const QString& title) {
    // A PDF note that does have passage text takes the plain title label, without the page.
    if (note.digest().isEmpty() && note.pdfPage() > 0) {
        return utf8(kPdfBookLabelFormat).arg(title).arg(note.pdfPage());
    }
    return utf8(kBookLabelFormat).arg(title);
}

QString ShareNoteKitJob::sinaStatus(const BookNoteItem& note, const QString& title) {
    const QString signature = utf8(kSinaSignatureFormat).arg(bookLabel(note, title));
    if (note.noteContent().isEmpty()) {
        return signature;
    }
    // Only the own text is shortened, so the signature stays whole: 130 units go out unchanged,
    // while 131 become the first 100, the mark and the signature.
    return ShareTextCut::cut(note.noteContent(), kSinaTextLimit, kSinaTextKept) + signature;
}

QString ShareNoteKitJob::wxDescription(const BookNoteItem& note) {
    // Both texts go in with one arg call, so a "%2" typed by the reader is not taken for the
    // passage's place. The cut then covers labels and texts together: an own text of 350 units and
    // a passage of 60 make 419, so the 320 kept hold the first label and 316 units of own text,
    // and no passage.
    const QString description =
        note.noteContent().isEmpty()
            ? note.digest()
            : utf8(kWxDescriptionFormat).arg(note.noteContent(), note.digest());
    return ShareTextCut::cut(description, kWxDescriptionLimit, kWxDescriptionKept);
}

void ShareNoteKitJob::shareToSina(const platform::Image& img) {
    const QString title = ebook_ ? ebook_->title() : QString();
    // No link: nothing is appended to the status.
    ZOZuruDelegate::sharedInstance().shareContentToSinaWeibo(sinaStatus(*note_, title), img,
                                                             QString());
}

void ShareNoteKitJob::shareToWx(const platform::Image& img) {
    // The HUD goes before the message is handed over; the later call in finish then finds the flag
    // cleared and does nothing.
    dismissProgress();
    platform::MessagingPlatformClient::SendMessageRequest request;
    request.title = ebook_ ? ebook_->title() : QString();
    if (note_->ebookID() < 1) {
        // A note of an imported document has no page on the store's site: the picture goes.
        request.imageData = img.pngData();
        request.thumbData = Resizable::wxThumbDataWithCompressionQuality(img, kThumbQuality);
    } else {
        request.description = wxDescription(*note_);
        // The page address is built from the server id, which is why this share waits until the
        // note has one.
        request.webpageUrl = StoreMobileSite::notePage(note_->noteServerID());
        if (!coverImg_.isNull()) {
            request.thumbData =
                Resizable::wxThumbDataWithCompressionQuality(coverImg_, kThumbQuality);
        }
    }
    request.bText = false;
    if (channel_ == kChannelWeChatChat) {
        request.scene = platform::MessagingPlatformClient::kSceneSession;
    } else if (channel_ == kChannelWeChatMoments) {
        request.scene = platform::MessagingPlatformClient::kSceneTimeline;
    } else {
        // The community only needed the note on the server.
        return;
    }
    platform::MessagingPlatformClient::shared().sendReq(request);
}

void ShareNoteKitJob::finish() {
    // The delegate may release its last reference inside didShareNote, so this one keeps the job
    // until the call returns. The delegate is told once the content is handed over, without
    // waiting for the platform's answer.
    const std::shared_ptr<ShareNoteKitJob> keep = shared_from_this();
    stopWaiting();
    dismissProgress();
    removeObservser();
    if (ShareNoteKitDelegate* client = delegate()) {
        client->didShareNote(this);
    }
}

// ---- Waiting for the server id ----

void ShareNoteKitJob::startWaiting() {
    // Flag and generation are set before the sync is asked for, so a notification posted during
    // that call already counts as an answer to this wait.
    waitServerID_ = true;
    const quint64 generation = ++waitGeneration_;
    // A note that was public already starts no sync of its own: one is asked for here.
    if (ebook_) {
        EbookNoteSyncManager::sharedInstance().syncOwnNotesUnlessSyncing(*ebook_);
    }
    const std::weak_ptr<ShareNoteKitJob> weak = weak_from_this();
    platform::DispatchQueue::after(
        kServerIDWaitMs, platform::DispatchQueue::main(), [weak, generation] {
            const auto self = weak.lock();
            // Example: the first wait has generation 1, its end makes it 2 and a second wait 3.
            // The first timer still carries 1, so it cannot fail the second wait early.
            if (!self || !self->waitServerID_ || self->waitGeneration_ != generation) {
                return;
            }
            self->failWaiting();
        });
}

void ShareNoteKitJob::stopWaiting() {
    waitServerID_ = false;
    ++waitGeneration_;
}

void ShareNoteKitJob::failWaiting() {
    stopWaiting();
    // The error takes the progress HUD's place.
    showsProgress_ = false;
    // With the flag cleared, the destructor will not dismiss this error when the job is dropped.
    // The observers stay, so the same job can be shared again.
    RXExtention::showErrorWithStatusDuration(utf8(kShareFailedText), 0);
}

void ShareNoteKitJob::dismissProgress() {
    if (showsProgress_) {
        showsProgress_ = false;
        platform::ProgressHud::dismiss();
    }
}

bool ShareNoteKitJob::isAboutOwnBook(const platform::Notification& notification) const {
    // A book is known here by its store id, or by the negated document id when it has none: store
    // id 0 and document 42 give -42.
    const qint64 ebookID = ebook_
                               ? ebook_->ebookIDForDB()
                               : (note_->ebookID() >= 1 ? note_->ebookID() : -note_->documentID());
    const QVariant about =
        notification.userInfo.value(QString::fromLatin1(EbookNoteSyncManager::kEbookIdKey));
    bool valid = false;
    // Going through text accepts an id posted as a number or as a string. A missing key gives an
    // empty text, which fails the conversion and so matches no book.
    const qint64 aboutID = about.toString().toLongLong(&valid);
    return valid && aboutID == ebookID;
}

void ShareNoteKitJob::didSyncNotes(const platform::Notification&) {
    // The id is read from the database by the note's local id after any sync, whichever book it
    // was for. It is stored even when no share waits, so a later share can go out at once.
    note_->setNoteServerID(RXDBManager::sharedInstance().noteServerIDWithLocalID(note_->noteID()));
    if (note_->noteServerID() > 0 && waitServerID_) {
        stopWaiting();
        startToShareContent();
    }
}

void ShareNoteKitJob::failedToSyncNotes(const platform::Notification& notification) {
    const QString author =
        notification.userInfo.value(QString::fromLatin1(EbookNoteSyncManager::kAuthorUidKey))
            .toString();
    // Only a sync of the user's own notes of this book can tell that no id is coming.
    if (author != UserPinProvider::current() || !isAboutOwnBook(notification)) {
        return;
    }
    // The other observer runs first on the same notification. If it found the id, the waiting flag
    // is already down and neither branch runs, so the share is not started twice.
    if (note_->noteServerID() > 0 && waitServerID_) {
        stopWaiting();
        startToShareContent();
    } else if (waitServerID_) {
        failWaiting();
    }
}

// ---- The passage view's delegate ----

unsigned ShareNoteKitJob::answeredCalls() const {
    // Names the background question as the one optional call this delegate answers.
    return AnswersShouldDrawBackgroundForTextBlock;
}

std::optional<bool> ShareNoteKitJob::attributedTextContentViewShouldDrawBackgroundForTextBlock(
    KXAttributedTextContentView*, const std::shared_ptr<KXTextBlock>&, const QRectF&, QPainter*,
    KXCoreTextLayoutFrame&) {
    return true;
}
