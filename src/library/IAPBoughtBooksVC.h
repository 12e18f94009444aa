#pragma once
// "苹果已购": the books bought through the device store's in-app purchase that this device
// recorded, with their store information and a download button on every row. Reloaded on
// every appearance, on a pull and after a restore of earlier purchases ("找回已购"). While it is
// visible its rows follow the download events of their books. Main thread.

#include "src/download/DownloadMessageHandlerDelegate.h"
#include "src/library/BoughtBookOneColCellDelegate.h"
#include "src/library/LibraryRowActions.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"

#include "platform/views/WeakDelegate.h"

#include <memory>

class DownloadMessageHandler;
class IAPBooksInfoDAO;
class TweetCellActionDelegate;

class IAPBoughtBooksVC : public WithRXRequestTableViewController,
                         public DAODelegate,
                         public BoughtBookOneColCellDelegate,
                         public DownloadMessageHandlerDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "苹果已购";
    static constexpr char kRestoreTitle[] = "找回已购";
    static constexpr char kCellIdentifier[] = "bookOneColCell";
    static constexpr char kNoBooksPrompt[] = "暂无图书";
    static constexpr char kPageViewName[] = "苹果已购列表_iOS";

    using Books = LibraryRowActions::Books;

    explicit IAPBoughtBooksVC(QObject* parent = nullptr);
    ~IAPBoughtBooksVC() override;

    IAPBooksInfoDAO* iapBooksDAO() const { return iapBooksDAO_.get(); }
    const Books& allBooks() const { return allBooks_; }
    const LibraryRowActions::CellInfos& buyedDownloadDic() const { return buyedDownloadDic_; }
    DownloadMessageHandler* downloadMsgHandler() const { return downloadMsgHandler_.get(); }
    TweetCellActionDelegate* cellDelegate() const { return cellDelegate_.get(); }
    // Hears of a selected row on a phone; not owned.
    void setCellDelegate(TweetCellActionDelegate* delegate);

    // Asks again for the information of every purchase this device recorded.
    void loadList();
    void updateDownloadMsgForCellInfo(const PCDownloadCellInfo& info, bool rereshState);

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    void OnTabDownload(DownloadBtn* button, const std::shared_ptr<BookModel>& bookMolel,
                       unsigned event) override;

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

    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void refreshRowsOfBook(qint64 bookID);
    void stopRefreshing();

    std::unique_ptr<IAPBooksInfoDAO> iapBooksDAO_;
    Books allBooks_;
    LibraryRowActions::CellInfos buyedDownloadDic_;
    std::unique_ptr<DownloadMessageHandler> downloadMsgHandler_;
    platform::WeakDelegate<TweetCellActionDelegate> cellDelegate_;
};
