#pragma once
// The public store: a paged container whose segments the server's store frame describes. The
// first top module becomes the home page, one whose first module is the category marker the
// category browser, every other a module page. While no segments exist it shows a loading
// indicator (first load only) or, after a failure, the error view with its retry. It carries the
// store's bar items (search, cart) and turns push payloads into a segment selection. Main thread.

#include "src/app/StorePushTarget.h"
#include "src/net/QVBaseDAO.h"
#include "src/ui/ErrorView.h"
#include "src/ui/QVSegmentedViewController.h"

#include "platform/views/ActivityIndicator.h"
#include "platform/views/BarButtonItem.h"

#include <QtCore/QPointer>

#include <memory>

class BSFrameDAO;

class BookStoreSegmentedViewController : public QVSegmentedViewController,
                                         public StorePushTarget,
                                         public DAODelegate {
    Q_OBJECT

public:
    static constexpr char kTabTitle[] = "书城";
    static constexpr char kTabImage[] = "TabBar_Bookstore";
    static constexpr char kModuleTitle[] = "类别";
    static constexpr char kCategoryTitle[] = "分类";
    static constexpr char kFailedTitle[] = "加载失败";
    static constexpr char kReloadTitle[] = "重新加载";
    static constexpr char kSearchImage[] = "Btn_Bar_Search";
    static constexpr char kEventCategory[] = "书城_子模块";
    static constexpr char kSearchEvent[] = "搜索_PV";
    static constexpr char kPageName[] = "书城_首页";
    // A push waits this long once for the segments when there are too few.
    static constexpr qint64 kPushRetryMs = 1000;
    // A push selects at once only with more segments than this.
    static constexpr std::size_t kPushMinimumSegments = 3;

    explicit BookStoreSegmentedViewController(const Controllers& rootViewControllers,
                                              QObject* parent = nullptr);
    ~BookStoreSegmentedViewController() override;

    // Loads the store frame; without `force` only when there are no segments yet. Nothing
    // while a load runs.
    void loadFrameData(bool force);

    // ---- Push routing ----
    void selectSegmentActionWithUserInfo(const QVariantMap& payload) override;
    std::vector<platform::ViewController*> rootViewControllers() const override;
    // Shows segment "area" (modulo the count) and lets the push manager open the item in it.
    void selectSegmentWithUserInfo(const QVariantMap& payload);

    // Opens the store search: a slide-in page on a tablet, a form sheet on a phone.
    void onSearchBtnPressed();

    // ---- The frame request ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // For tests and tools.
    BSFrameDAO* frameDao() const { return frameDao_.get(); }
    ErrorView* errorView() const { return errorView_; }
    platform::ActivityIndicator* loadingIndicator() const { return loadingIndicator_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void updateNavibarItems();
    void removeLoadingIndicator();
    platform::BarButtonItem* backItem();
    platform::BarButtonItem* cartItem();
    platform::BarButtonItem* blankItem();
    platform::BarButtonItem* searchItem();

    std::unique_ptr<BSFrameDAO> frameDao_;
    QPointer<platform::ActivityIndicator> loadingIndicator_;
    QPointer<ErrorView> errorView_;
    bool madeIndicator_ = false;
    QPointer<platform::BarButtonItem> backItem_;
    QPointer<platform::BarButtonItem> cartItem_;
    QPointer<platform::BarButtonItem> blankItem_;
    QPointer<platform::BarButtonItem> searchItem_;
};
