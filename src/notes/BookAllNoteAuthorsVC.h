#pragma once
// "导入书友笔记": the other readers who shared notes on one book entity, page by page from the
// community server, each with their note count and a button to import their notes ("导入"),
// or to fetch the notes of an author imported before ("同步"). A tapped row's button goes for
// the life of the page and a copy of the row's avatar flies to the back button. The current
// user is never listed. Pull-to-refresh reloads the first page; scrolling to the bottom asks
// for the next one (there is no end marker). Main thread only.

#include "app/RightSlideTableViewController.h"
#include "notes/ReadBookNoteImportDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <vector>

class BookModel;
class RXUser;

namespace platform {
class ImageView;
struct Notification;
} // namespace platform

class BookAllNoteAuthorsVC : public RightSlideTableViewController,
                             public ReadBookNoteImportDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "导入书友笔记";
    static constexpr char kCellIdentifier[] = "cell";
    // The footer title under which the empty list shows its zero-result view.
    static constexpr char kUsersKey[] = "users";
    static constexpr char kNoUsersText[] = "暂无其他用户分享笔记。";
    static constexpr char kNoBookText[] = "无法定位此书";
    static constexpr char kUsersListPath[] = "/notes/users_list";
    static constexpr char kPageViewName[] = "阅读_导入书友笔记页面_iOS";

    struct Counts {
        qint64 noteCount = 0;
        qint64 wordCount = 0;
    };
    using Users = std::vector<std::shared_ptr<RXUser>>;

    // `initWithEbookID:`: a plain table of the authors of the book entity (store book id, or
    // minus the local document id), page 0.
    explicit BookAllNoteAuthorsVC(qint64 ebookID, QObject* parent = nullptr);
    ~BookAllNoteAuthorsVC() override;

    qint64 ebookID() const { return ebookID_; }
    // A document's content sign on the server (known once the view loaded); empty for a store
    // book.
    const QString& docOPFMD5() const { return docOPFMD5_; }
    // The book entity's model, made on first use: the stored document or store book, or one
    // made from the id when the database holds none.
    std::shared_ptr<BookModel> ebook();

    const Users& allUsers() const { return allUsers_; }
    // The counts the server gave for a user (zeros when it gave none).
    Counts countsOfUser(qint64 userID) const;
    quint64 curPage() const { return curPage_; }
    const QSet<qint64>& clickedUserIDs() const { return clickedUserIDs_; }
    // The flying avatar copy, or nullptr when none flies.
    platform::ImageView* animationAvatarView() const { return animationAvatarView_; }
    // The row whose avatar flies; invalid when none does.
    const platform::IndexPath& animationIndex() const { return animationIndex_; }

    // Asks the server for a page: the current one again or the next; others are ignored, and
    // so is the page the running request already asks for.
    void loadAuthosAtPage(quint64 page);
    // Records that the current user imports the author's notes into the book.
    void importBookNoteWithUser(const std::shared_ptr<RXUser>& user, qint64 ebookID) override;
    void onDidEndSyncNotes(const platform::Notification& notification);
    // Flies `copy` (taken by the navigation controller's view) to the back button.
    void animateCicleAlongPath(std::unique_ptr<platform::ImageView> copy,
                               const std::shared_ptr<RXUser>& user);
    // Takes the flying copy away; nothing when none flies.
    void removeAnimationView();
    void onTapBackItem();

    // ---- The table's questions ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    QString titleForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // A document whose sign is unknown cannot be found on the server.
    bool isUnlocatableDocument() const;
    void applyPage(quint64 page, const QString& reply);
    void stopIndicators();
    // The row of the user with that id, or an invalid path.
    platform::IndexPath indexPathOfUser(qint64 userID) const;

    qint64 ebookID_;
    QString docOPFMD5_;
    Users allUsers_;
    std::map<qint64, Counts> userNoteCountDict_;
    quint64 curPage_ = 0;
    QSet<qint64> clickedUserIDs_;
    QPointer<platform::ImageView> animationAvatarView_;
    platform::IndexPath animationIndex_;
    std::shared_ptr<BookModel> ebook_;
};
