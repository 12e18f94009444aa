#pragma once
// "云盘": the documents the user keeps on the cloud disk, with a search bar over them, paging,
// a row button that downloads a document, cancels its download or opens it, and "上传", which
// opens the upload screen. The whole list and the search results come from two requests of
// their own; the table shows one of them. Each appearance reloads the shown list, and while
// on screen it follows the download events of the listed documents. Main thread.

#include "src/download/DownloadMessageHandlerDelegate.h"
#include "src/download/PCDownloadCellInfo.h"
#include "src/library/BoughtBookOneColCellDelegate.h"
#include "src/library/YunPanDao.h"
#include "src/net/WithRXRequestTableViewController.h"

#include "platform/views/SearchBar.h"

#include <QtCore/QPointer>

#include <map>
#include <memory>

class DownloadMessageHandler;
class ResultSectionView;
class YunPanSearchDao;

class YunPanVC : public WithRXRequestTableViewController,
                 public platform::SearchBarDelegate,
                 public DAODelegate,
                 public BoughtBookOneColCellDelegate,
                 public DownloadMessageHandlerDelegate {
    Q_OBJECT

public:
    using Books = YunPanDao::Books;
    using DownloadDic = std::map<qint64, PCDownloadCellInfo>;

    static constexpr char kTitle[] = "云盘";
    static constexpr char kUploadTitle[] = "上传";
    static constexpr char kPlaceholder[] = "搜索云盘图书";
    static constexpr char kCellIdentifier[] = "bookOneColCell";
    static constexpr char kSearchFieldImage[] = "SearchBar_InputBox.png";
    static constexpr char kSearchBarImage[] = "SearchBar_Bg.png";
    static constexpr char kEmptyImageName[] = "Icon_Empty";
    static constexpr char kEmptyText[] =
        "\n您的云盘暂无书籍，将第三方电子书上传到云盘后，即可多设备同步阅读";
    static constexpr char kNoResultImageName[] = "Bookstore_Icon_Search_Null";
    static constexpr char kNoResultText[] = "\n云盘中暂无您搜索的书籍";
    static constexpr char kPageViewName[] = "书架_云盘图书列表_iOS";
    static constexpr char kSubmoduleEvent[] = "书架_子模块";
    static constexpr char kSearchLabel[] = "云盘_搜索_PV";
    static constexpr char kUploadLabel[] = "云盘_上传_PV";
    static constexpr qreal kSearchBarHeight = 44;
    static constexpr qreal kDimmingAlpha = 0.33;
    static constexpr double kDimmingDuration = 0.25;

    explicit YunPanVC(QObject* parent = nullptr);
    ~YunPanVC() override;

    platform::SearchBar* searchBar() const { return searchBar_; }
    bool searching() const { return searching_; }
    // Stores the mode and shows its list; leaving search mode scrolls the search bar away.
    void setSearching(bool searching);
    // The shown list: the search results while searching, else the whole list.
    const Books& allBooks() const { return searching_ ? filteredBooks_ : allBooks_; }
    const Books& filteredBooks() const { return filteredBooks_; }
    platform::View* searchDimingView() const { return searchDimingView_; }
    YunPanDao* yunDAO() const { return yunDAO_.get(); }
    YunPanSearchDao* searchDAO() const { return searchDAO_.get(); }
    const DownloadDic& yunDownloadDic() const { return yunDownloadDic_; }
    // Exists while the screen is on screen.
    DownloadMessageHandler* downloadMsgHandler() const { return downloadMsgHandler_.get(); }
    bool isShowNull() const { return isShowNull_; }

    // ---- Actions ----
    // "上传": leaves search mode and opens the upload screen.
    void OnTabUpload();
    void onTapSearchDimingView();
    // After a login: both lists empty and the list loads again.
    void onAccountChanged();
    void OnTabDownload(DownloadBtn* button, const std::shared_ptr<BookModel>& bookMolel,
                       unsigned event) override;
    void updateDownloadMsgForCellInfo(const PCDownloadCellInfo& cellInfo, bool rereshState);

    // ---- The search bar ----
    void searchBarTextDidBeginEditing(platform::SearchBar* searchBar) override;
    void searchBarTextDidEndEditing(platform::SearchBar* searchBar) override;
    void searchBarSearchButtonClicked(platform::SearchBar* searchBar) override;
    void searchBarCancelButtonClicked(platform::SearchBar* searchBar) override;

    // ---- DAOs ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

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
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void setupSearchBar();
    void onRefresh();
    void onLoadMore();
    void stopAnimations();
    // The record of a download event's document; nullptr for a store book or an unlisted one.
    PCDownloadCellInfo* recordOf(const QVariantMap& userInfo);
    void refreshRowsOf(const QVariantMap& userInfo, float progress, bool setProgress);

    QPointer<platform::SearchBar> searchBar_;
    bool searching_ = false;
    Books allBooks_;
    Books filteredBooks_;
    QPointer<platform::View> searchDimingView_;
    QPointer<ResultSectionView> nullView_;
    std::unique_ptr<YunPanDao> yunDAO_;
    std::unique_ptr<YunPanSearchDao> searchDAO_;
    DownloadDic yunDownloadDic_;
    std::unique_ptr<DownloadMessageHandler> downloadMsgHandler_;
    bool isShowNull_ = false;
};
