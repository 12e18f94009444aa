#pragma once
// One community user's reading journey ("阅历") of one store book or imported document: a
// header row (cover, title, author, the user's stars, reading time, note count) and the user's
// notes grouped into one section per chapter, in the order the server's chapter-ordered pages
// first mention the chapters. On one's own journey a tapped note offers to view, delete, or
// make it public or private; on another user's it opens as a post. At most one request runs.
// Main thread only.

#include "app/RightSlideTableViewController.h"
#include "community/experience/NotesChapterInfo.h"

#include "platform/views/AlertController.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class BookModel;
class BookNoteItem;
class ReadJourneyBriefTopCell;
class RXUser;

namespace platform {
struct Notification;
} // namespace platform

class SingleBookReadJourneyVC : public RightSlideTableViewController {
    Q_OBJECT

public:
    static constexpr char kReadingDataPath[] = "/books/reading_data";
    static constexpr char kNotesPath[] = "/notes/user_book_notes";
    static constexpr char kDeletePathFormat[] = "/notes/%1";
    static constexpr char kUpdatePublicPath[] = "/notes/update_public";
    static constexpr char kPageViewName[] = "笔记_当前用户阅历_iOS";
    static constexpr char kTitleFormat[] = "%1的阅历";
    static constexpr char kDetailFormat[] = "阅读 %1，笔记 %2 条";
    static constexpr char kReadingDataError[] = "加载阅读统计出错%1";
    static constexpr char kNotesError[] = "加载笔记列表出错%1";
    static constexpr char kDeleteError[] = "删除笔记%1";
    static constexpr char kPublicError[] = "修改笔记失败：%1";
    static constexpr char kSheetTitle[] = "操作";
    static constexpr char kCancelText[] = "取消";
    static constexpr char kDeleteText[] = "删除";
    static constexpr char kViewText[] = "查看";
    static constexpr char kMakePrivateText[] = "设为不公开";
    static constexpr char kMakePublicText[] = "设为公开并分享到社区";
    static constexpr char kConfirmTitle[] = "确认删除";
    static constexpr char kConfirmText[] = "是否删除这篇笔记？";
    static constexpr char kTopCellIdentifier[] = "topSummaryCell";
    static constexpr char kNoteCellIdentifier[] = "PublicNoteCell";
    static constexpr char kPlaceholderCover[] = "Placeholder_BookCover_Medium";
    static constexpr char kOrderChapter[] = "chapter";
    static constexpr char kActionOff[] = "off";
    static constexpr char kActionOn[] = "on";
    static constexpr double kDeselectSeconds = 0.3;
    // Posted when a note was deleted here (the user's note-book list reloads).
    static constexpr char kNeedRefreshNoteMineNotification[] = "QV_MSG_LIST_NEED_REFRESH_NOTE_MINE";
    // Observed: a post was deleted.
    static constexpr char kDidDeleteSingleTweetNotification[] =
        "Did delete single tweet notification";

    // `initWithBookID:userID:`: the book is a model holding only the id until the reply.
    SingleBookReadJourneyVC(qint64 bookID, qint64 userID, QObject* parent = nullptr);
    // `initWithDocumentID:userID:`: no book until the reply brings one.
    static std::unique_ptr<SingleBookReadJourneyVC> initWithDocumentID(qint64 docID, qint64 userID);
    ~SingleBookReadJourneyVC() override;

    const std::shared_ptr<RXUser>& author() const { return author_; }
    qint64 userID() const { return userID_; }
    qint64 docID() const { return docID_; }
    qint64 bookID() const { return bookID_; }
    const QString& docName() const { return docName_; }
    const QString& docAuthorName() const { return docAuthorName_; }
    const std::shared_ptr<BookModel>& book() const { return book_; }
    const std::optional<QVariantMap>& commentDict() const { return commentDict_; }
    double totalReadSec() const { return totalReadSec_; }
    qint64 noteCount() const { return noteCount_; }
    const QHash<QString, QList<std::shared_ptr<BookNoteItem>>>& notesChapterInPlayOrders() const {
        return notesChapterInPlayOrders_;
    }
    const QList<NotesChapterInfo>& chaptersInOrder() const { return chaptersInOrder_; }
    quint64 curPageInNotes() const { return curPageInNotes_; }
    const std::shared_ptr<BookNoteItem>& currentSelectedNote() const {
        return currentSelectedNote_;
    }
    const platform::IndexPath& currentSelectedIndexPath() const {
        return currentSelectedIndexPath_;
    }
    // The note of a row of a chapter section (null outside).
    std::shared_ptr<BookNoteItem> noteAt(const platform::IndexPath& indexPath) const;
    // The action sheet shown for one's own note, while it is up.
    platform::AlertController* actionSheet() const { return actionSheet_; }

    void updateInfo();
    void loadNotesPage(quint64 page);
    // The index of the chapter in `chaptersInOrder`, or -1.
    qsizetype idxOfChapter(const QString& key) const;
    void deleteNote();
    void changeNotePublic();
    static QString stringFromTimeInterval(double seconds);
    void onDidDeleteSingleTweet(const platform::Notification& notification);
    // The sheet's choice: 0 "查看", 1 "删除" (asks first), 2 the visibility; -1 cancels.
    void actionSheetDidDismissWithButtonIndex(int index);

    // ---- The table's questions ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    QString titleForHeader(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void commonInit();
    // "user_id" and the book or document of every request.
    QVariantMap sourceParams() const;
    void applyReadingData(const QString& reply);
    void applyNotesPage(quint64 page, const QString& reply);
    void configureTopCell(ReadJourneyBriefTopCell& cell);
    void showActionSheet();
    void openNote(const std::shared_ptr<BookNoteItem>& note, bool forDocument);
    void forgetSelection();
    void stopInfiniteScroll();

    std::shared_ptr<RXUser> author_;
    qint64 userID_ = 0;
    qint64 docID_ = 0;
    qint64 bookID_ = 0;
    QString docName_;
    QString docAuthorName_;
    std::shared_ptr<BookModel> book_;
    std::optional<QVariantMap> commentDict_;
    double totalReadSec_ = 0;
    qint64 noteCount_ = 0;
    QHash<QString, QList<std::shared_ptr<BookNoteItem>>> notesChapterInPlayOrders_;
    QList<NotesChapterInfo> chaptersInOrder_;
    quint64 curPageInNotes_ = 1;
    std::shared_ptr<BookNoteItem> currentSelectedNote_;
    platform::IndexPath currentSelectedIndexPath_;
    QPointer<platform::AlertController> actionSheet_;
};
