#pragma once
// The note-sharing job: one reading note drawn as a picture (the reader's own text, the quoted
// passage as the layout engine draws it, the book's cover, title and author) and sent to the
// microblog as a status with the picture, to the messaging platform as a link to the note's
// page on the store's mobile site (the picture itself for a note of an imported document), or
// to the community, where the note only has to reach the server.
//
// The messaging platform and the community need the note's server id, which only the note sync
// gives. A share without one waits: it asks the note sync manager to sync the book's notes and
// follows "Did sync ebook notes notification"; the share goes out once the note has an id, and
// fails ("分享失败") when a sync of the user's own notes of that book ends without one, or 60 s
// after the wait began. Main thread.

#include "src/epub/layout/KXAttributedTextContentView.h"
#include "src/share/ShareNoteKit.h"
#include "src/share/ShareNotePicture.h"

#include "platform/core/Notification.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Image.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

class BookModel;
class BookNoteItem;

class ShareNoteKitJob : public ShareNoteKit,
                        public KXAttributedTextContentViewDelegate,
                        public std::enable_shared_from_this<ShareNoteKitJob> {
public:
    static constexpr char kNeedLoginText[] = "请先登录Quiva阅读账号";
    static constexpr char kNoMessagingAppText[] = "未安装微信";
    static constexpr char kShareFailedText[] = "分享失败";
    static constexpr char kBookLabelFormat[] = "《%1》";
    static constexpr char kPdfBookLabelFormat[] = "《%1》第%2页";
    static constexpr char kSinaSignatureFormat[] = "@Quiva阅读 %1";
    static constexpr char kWxDescriptionFormat[] = "【笔记】%1\n【原文】%2";
    // The own text of a status: longer than 130 units, its first 100 and "…".
    static constexpr qsizetype kSinaTextLimit = 130;
    static constexpr qsizetype kSinaTextKept = 100;
    // A message description: longer than 400 units, its first 320 and "…".
    static constexpr qsizetype kWxDescriptionLimit = 400;
    static constexpr qsizetype kWxDescriptionKept = 320;
    static constexpr double kThumbQuality = 0.8;
    static constexpr double kNeedLoginSeconds = 1;
    // The longest wait for the note's server id.
    static constexpr qint64 kServerIDWaitMs = 60000;
    // The passage view.
    static constexpr qreal kDigestWidth = 320;
    static constexpr qreal kDigestSideInset = 30;
    static constexpr qreal kDigestBottomInset = 15;
    static constexpr qreal kDigestTopInsetUnderText = 15;
    static constexpr qreal kDigestTopInsetAlone = 3;
    static constexpr qreal kDigestBottomMargin = 30;
    static constexpr qreal kDigestScale = 2;

    // `initWithNote:ebook:`: the job, already following the note sync.
    static std::shared_ptr<ShareNoteKitJob> initWithNote(std::shared_ptr<BookNoteItem> note,
                                                         std::shared_ptr<BookModel> ebook);
    // Makes the reading screen's note shares jobs of this class.
    static void install();

    ~ShareNoteKitJob() override;
    ShareNoteKitJob(const ShareNoteKitJob&) = delete;
    ShareNoteKitJob& operator=(const ShareNoteKitJob&) = delete;

    // ---- ShareNoteKit ----
    const std::shared_ptr<BookNoteItem>& note() const override { return note_; }
    qint64 channel() const override { return channel_; }
    void setChannel(qint64 channel) override { channel_ = channel; }
    void share() override;

    const std::shared_ptr<BookModel>& ebook() const { return ebook_; }
    void setEbook(std::shared_ptr<BookModel> ebook) { ebook_ = std::move(ebook); }
    bool waitServerID() const { return waitServerID_; }
    const platform::Image& coverImg() const { return coverImg_; }
    void setCoverImg(const platform::Image& cover) { coverImg_ = cover; }
    const platform::Image& digestImg() const { return digestImg_; }
    // The passage view; only while the pictures are made.
    KXAttributedTextContentView* digestView() const { return digestView_.get(); }

    // ---- The steps of a share ----
    // Whether the channel can be shared to now.
    bool checkThirdPartyValid();
    // Looks the cover up, makes the pictures and sends, or waits for the server id.
    void startToShareContent();
    // Draws the passage (asked of the delegate) and the final picture with the cover found;
    // answers the final picture.
    platform::Image makePictures();
    // The passage drawn by the passage view.
    platform::Image generateDigestImg();
    // What the final picture shows: the passage picture, the own text, the book and its cover.
    ShareNotePicture::Content pictureContent() const;
    platform::Image generateFinaNotelImg();
    void shareToSina(const platform::Image& img);
    void shareToWx(const platform::Image& img);

    // ---- The note sync's notifications ----
    void didSyncNotes(const platform::Notification& notification);
    void failedToSyncNotes(const platform::Notification& notification);
    void removeObservser();

    // ---- Texts ----
    // "《title》", or "《title》第N页" for a PDF note without a passage text.
    static QString bookLabel(const BookNoteItem& note, const QString& title);
    // The status: the own text (shortened) followed by "@Quiva阅读 " and the book label.
    static QString sinaStatus(const BookNoteItem& note, const QString& title);
    // The message description: the own text and the passage, or the passage alone, shortened.
    static QString wxDescription(const BookNoteItem& note);

    // ---- KXAttributedTextContentViewDelegate ----
    unsigned answeredCalls() const override;
    // Text-block backgrounds of the passage are drawn.
    std::optional<bool> attributedTextContentViewShouldDrawBackgroundForTextBlock(
        KXAttributedTextContentView* view, const std::shared_ptr<KXTextBlock>& textBlock,
        const QRectF& frame, QPainter* context, KXCoreTextLayoutFrame& layoutFrame) override;

private:
    ShareNoteKitJob(std::shared_ptr<BookNoteItem> note, std::shared_ptr<BookModel> ebook);
    void observeNoteSync();
    // The cover cache's key of the book's cover; empty when it has none.
    QString coverKey() const;
    // Makes the pictures once the cover lookup has answered, then sends or waits.
    void continueWithCover(const platform::Image& cover);
    void startWaiting();
    void stopWaiting();
    // Stops waiting and shows "分享失败".
    void failWaiting();
    // Takes the progress HUD of the share away, when it shows.
    void dismissProgress();
    // The sync's notification is about this note's book.
    bool isAboutOwnBook(const platform::Notification& notification) const;
    void finish();
    bool microblogAuthorised() const;
    void startMicroblogLogin() const;

    std::shared_ptr<BookNoteItem> note_;
    std::shared_ptr<BookModel> ebook_;
    qint64 channel_ = 0;
    bool waitServerID_ = false;
    // The progress HUD of this share shows.
    bool showsProgress_ = false;
    // Bumped at each wait and at its end: a deadline of an earlier wait does nothing.
    quint64 waitGeneration_ = 0;
    platform::Image coverImg_;
    platform::Image digestImg_;
    platform::Image finalImg_;
    std::unique_ptr<KXAttributedTextContentView> digestView_;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> didSyncObserver_;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> failedSyncObserver_;
};
