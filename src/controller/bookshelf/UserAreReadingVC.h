#pragma once
// "大家最近都在读": what other readers of the community are reading now, one row per reader and
// book, loaded at once from a community path (pull to load again). A row's button downloads
// the book, stops its download or opens it from the shelf; tapping the row opens the book's
// detail page. The current user's own reading is never listed. While the page is visible it
// follows the download events of its books. Main thread.

#include "src/download/DownloadMessageHandlerDelegate.h"
#include "src/download/PCDownloadCellInfo.h"
#include "src/library/BoughtBookOneColCellDelegate.h"
#include "src/net/WithRXRequestTableViewController.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <map>
#include <memory>
#include <vector>

class BookModel;
class DownloadMessageHandler;
class RXUser;

class UserAreReadingVC : public WithRXRequestTableViewController,
                         public BoughtBookOneColCellDelegate,
                         public DownloadMessageHandlerDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "大家最近都在读";
    // The community path the shelf opens the page with.
    static constexpr char kRecentBooksPath[] = "/books/recent_books";
    static constexpr char kCellIdentifier[] = "UserAreReadingCell";
    static constexpr char kNoBooksText[] = "未知错误！";
    static constexpr char kDownloadFailedFormat[] = "《%1》下载失败%2";
    static constexpr char kFailureMessageFormat[] = "(%1)";
    static constexpr char kPageViewName[] = "书架_大家都在读_iOS";
    // After the shelf dropped a trial copy, the full download starts this much later.
    static constexpr qint64 kDownloadAfterTrialMs = 500;
    static constexpr qreal kBottomInset = 30;

    using Users = std::vector<std::shared_ptr<RXUser>>;
    using Ebooks = std::vector<std::shared_ptr<BookModel>>;

    // `initWithUpdateURI:`: the page of that community path, with empty lists.
    explicit UserAreReadingVC(const QString& updateURI, QObject* parent = nullptr);
    ~UserAreReadingVC() override;

    const QString& updateURI() const { return updateURI_; }
    const Users& users() const { return users_; }
    const Ebooks& ebooks() const { return ebooks_; }
    // Each listed book's rows, by book id.
    const std::map<qint64, PCDownloadCellInfo>& buyedDownloadDic() const {
        return buyedDownloadDic_;
    }
    // Exists while the page is visible.
    DownloadMessageHandler* downloadMsgHandler() const { return downloadMsgHandler_.get(); }

    // Loads the list, unless a load of it is running already.
    void fetchData();
    // A login: the list empties and loads again.
    void onAccountChanged();
    // Something left the shelf: the rows show their books' local state again.
    void afterDeleteFromBookShelf();
    // The readers and books of the reply, skipping the current user's own reading; anything
    // but an array of objects with both counts as empty.
    void parseBooksAndUsers(const QVariant& decoded);
    // Shows the current download state in the visible rows of the record's book.
    void updateDownloadMsgForCellInfo(const PCDownloadCellInfo& info, bool rereshState);

    bool showNetworkErrView() const override { return true; }

    // ---- A row's button ----
    void OnTabDownload(DownloadBtn* button, const std::shared_ptr<BookModel>& bookMolel,
                       unsigned event) override;

    // ---- Download events ----
    void downloadMessageHandlerDownloadWating(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadProgress(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadPaused(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFinished(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFailed(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;

    // ---- The table ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void stopRefreshing();
    void onLoaded(const QString& reply);
    // The rows of the book of a download event, when it is listed.
    void refreshRowsOfEvent(const QVariantMap& userInfo);
    void refreshRowsOfBook(qint64 bookID);
    // What a download tap does for a book the current user may already hold.
    void downloadBook(const std::shared_ptr<BookModel>& book);

    QString updateURI_;
    Users users_;
    Ebooks ebooks_;
    std::map<qint64, PCDownloadCellInfo> buyedDownloadDic_;
    std::unique_ptr<DownloadMessageHandler> downloadMsgHandler_;
};
