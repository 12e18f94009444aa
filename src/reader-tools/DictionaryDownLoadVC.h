#pragma once
// The dictionary download screen: one row for the whole offline dictionary set with its size
// and a download button that reads "下载", "等待", the progress in percent, or "完成". While it
// is on screen it is the dictionary manager's download listener; a run goes on when it closes.
// The reading screen presents it as a form sheet in the app's navigation controller. Main
// thread only.

#include "reader-tools/DictionaryDownloadDelegate.h"

#include "platform/views/TableView.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

class FakeSectionTitleView;
class RXSimpleDownloadCell;
class ReaderDownloadCell;
namespace platform {
struct StyledText;
}

class DictionaryDownLoadVC : public platform::ViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public DictionaryDownloadDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "字典下载";
    static constexpr char kSectionTitle[] = "离线字典";
    static constexpr char kCellIdentifier[] = "dicDownloadCell";
    static constexpr char kRowTextFormat[] = "汉英·英汉·汉汉词典（%.2fM）";
    static constexpr int kRowTextLeadLength = 8;
    static constexpr char kWaitingTitle[] = "等待";
    static constexpr char kDoneTitle[] = "完成";
    static constexpr char kNoNetworkMessage[] = "网络链接异常，请检查网络";
    static constexpr char kBarBackgroundImage[] = "BG_Bar_Top";
    // Colour types of the row's button: the accent colour, and the inactive colour.
    static constexpr int kActiveType = 0;
    static constexpr int kInactiveType = 2;

    // `initWithStyle:`: whatever style is asked, the table is grouped.
    explicit DictionaryDownLoadVC(
        platform::TableView::Style style = platform::TableView::Style::Grouped,
        QObject* parent = nullptr);
    ~DictionaryDownLoadVC() override;

    // What the reading screen's `needStartDownload:` does: presents the screen from
    // `presenting` in the app's navigation controller as a form sheet (closing a popover it
    // shows) and, with `start`, starts the download unless one is running. The screen, or nullptr
    // when it could not be shown.
    static DictionaryDownLoadVC* presentFrom(platform::ViewController* presenting, bool start,
                                             bool animated = true);

    // The screen's view; nullptr until it is loaded.
    platform::TableView* tableView() const;

    // The back item's action.
    void dismiss();
    // The row's download button.
    void onTapDownload(RXSimpleDownloadCell* cell);
    // "汉英·英汉·汉汉词典（7.68M）", its first eight characters larger and darker.
    static platform::StyledText setCellAttributedText();
    // The row while it is on screen, else nullptr.
    ReaderDownloadCell* cellNeedRefrsh() const;

    // ---- The dictionary manager's listener ----
    void requestDictionaryProgress(const DictionaryDownloadRequest* request,
                                   double progressUpdated) override;
    void dictionaryDownloadFinish(
        WordDictionaryManager* manager,
        const std::vector<std::shared_ptr<WordDictionaryModel>>& succeeedDictionarys,
        const std::vector<std::shared_ptr<WordDictionaryModel>>& failedDictionarys) override;

    // ---- The table ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // The button as the manager's state has it: "等待" while a run goes, "完成" once nothing is
    // missing, else left as it is.
    static void showManagerState(ReaderDownloadCell* cell);
    void styleNavigationBar();
    void stopListening();

    QPointer<platform::TableView> table_;
    QPointer<ReaderDownloadCell> cell_;
    QPointer<FakeSectionTitleView> header_;
};
