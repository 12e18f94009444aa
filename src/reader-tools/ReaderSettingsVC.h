#pragma once
// The advanced reading settings: the reading font (the system font, the four
// built-in fonts downloaded on demand and the user's own fonts received over
// Wi-Fi), and the page-turn mode. A font chosen here reaches the reader only
// when the screen closes; the page-turn mode at once. The reading screen
// presents it as a form sheet in the app's drag-back navigation controller.
// Main thread only.

#include "controller/bookshelf/read/ReaderManager+FontDownload.h"
#include "data/ReaderFont.h"
#include "library/WifiDocumentDelegate.h"
#include "platform/views/TableView.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <optional>
#include <vector>

class RXSectionHeader;
class RXSimpleDownloadCell;
class ReaderDownloadCell;

class ReaderSettingsVC : public platform::ViewController,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate,
                         public ReaderFontDownloadDelegate,
                         public WifiDocumentDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "高级阅读设置";
    static constexpr char kFontSectionTitle[] = "字体";
    static constexpr char kAnimationSectionTitle[] = "翻页动画";
    static constexpr char kWifiUploadTitle[] = "通过 Wi-Fi 上传字体";
    static constexpr char kSystemFontName[] = "系统字体";
    static constexpr char kContinuousTitle[] = "连续";
    static constexpr char kSlideTitle[] = "滑动";
    static constexpr char kCurlTitle[] = "仿真";
    static constexpr char kNoAnimationTitle[] = "无";
    static constexpr char kNoNetworkMessage[] = "您的网络未连接，请连通网络后再试。";
    static constexpr char kNoWifiDownloadQuestion[] = "您的Wi-Fi未连接，是否继续下载？";
    static constexpr char kNoWifiDownloadNo[] = "否";
    static constexpr char kNoWifiDownloadYes[] = "是";
    static constexpr char kNoWifiUploadMessage[] = "您没有连接Wi-Fi网络，无法开启传书服务。";
    static constexpr double kNoWifiUploadMessageSeconds = 1.0;
    static constexpr char kDeleteFailedMessage[] = "文件删除失败";
    static constexpr char kPageViewName[] = "阅读_更多设置页面_iOS";
    static constexpr char kBarBackgroundImage[] = "BG_Bar_Top";

    static constexpr char kFontCellIdentifier[] = "font";
    static constexpr char kWifiCellIdentifier[] = "wifi";
    static constexpr char kAnimationCellIdentifier[] = "animation";
    static constexpr char kHeaderIdentifier[] = "header";

    enum Section { FontSection = 0, WifiSection = 1, AnimationSection = 2, SectionCount = 3 };
    static constexpr int kAnimationRowCount = 4;

    // `initWithStyle:`: whatever style is asked, the table is grouped.
    explicit ReaderSettingsVC(
        platform::TableView::Style style = platform::TableView::Style::Grouped,
        QObject* parent = nullptr);
    ~ReaderSettingsVC() override;

    // The screen's view; nullptr until it is loaded.
    platform::TableView* tableView() const;

    // The system font first, then the fonts of the database that are not deleted,
    // in its order.
    const std::vector<ReaderFont>& fonts() const { return fonts_; }
    void reloadFonts();
    // The entry at `index`, or none outside the list.
    std::optional<ReaderFont> fontAtIndex(qint64 index) const;
    // The font marked as chosen here; the reader gets it when the screen closes.
    qint64 selectedFontID() const { return selectedFontID_; }

    // Presents the Wi-Fi upload page in font mode, with this screen as its
    // delegate; without Wi-Fi only a message.
    void openWIFIUpload();
    // Hands the chosen font to the reader when it changed, then closes the
    // screen.
    void dismiss();
    // The row's download button: after the network checks, asks for the row's
    // font.
    void onTapDownload(RXSimpleDownloadCell* cell);
    // The font's row while it is on screen, else nullptr.
    ReaderDownloadCell* cellNeedRefrsh(const ReaderFont& font) const;
    // "字体" for the fonts, "翻页动画" for the page-turn modes, none otherwise.
    static QString titleForSection(int section);

    // ---- Font downloads (on the main thread) ----
    void readerFontDownloadFinished(const ReaderFont& font) override;
    void readerFontDownloadFailed(const ReaderFont& font) override;
    void readerFont(const ReaderFont& font, double progressUpdated) override;

    // ---- The Wi-Fi upload page ----
    // Takes the received file into the fonts folder under its base name (a free
    // one when the name is taken) and records it; false for a file that is no
    // font, a name that is no file name, or a file that cannot be moved or
    // recorded.
    bool didAddFont(const QString& path, const QString& name) override;
    void willDeleteFont(const ReaderFont& font) override;

    // ---- The table ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    bool canEditRow(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void commitEditingStyle(platform::TableView* tableView,
                            platform::TableViewCell::EditingStyle style,
                            const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    void willDisplayCell(platform::TableView* tableView, platform::TableViewCell* cell,
                         const platform::IndexPath& indexPath) override;
    platform::IndexPath willSelectRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    platform::IndexPath willDeselectRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;

    unsigned supportedInterfaceOrientations() const override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Whether the row of section 0 or 2 is the chosen one.
    bool isLockedRow(const platform::IndexPath& indexPath) const;
    // Marks the chosen rows of a section among the visible ones and keeps the
    // table's selection to exactly those rows.
    void remarkSection(int section);
    // The row of the font with that id, or -1.
    int rowOfFont(qint64 fontId) const;
    void startDownloadOfRow(const platform::IndexPath& indexPath);
    void deleteFontAtRow(int row);
    void reloadTable();
    // The bar in the reader's colours.
    void styleNavigationBar();
    static RXSectionHeader* sectionHeader(platform::TableView* tableView, const QString& title);

    QPointer<platform::TableView> table_;
    std::vector<ReaderFont> fonts_;
    qint64 selectedFontID_ = 0;
};
