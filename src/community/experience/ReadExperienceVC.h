#pragma once
// "我的阅历": the logged-in user's reading experience on one table header (ReadExperienceHeadView):
// the user's header, two rings, the links to the books read and to the notes, four figures and
// the category ring with its legend. The share item, enabled once the figures have come, shares
// a picture of the page to Sina Weibo or WeChat. Main thread.

#include "src/community/experience/ReadChartBtnView.h"
#include "src/community/experience/ReadExperienceHeadView.h"
#include "src/net/WithRXRequestTableViewController.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/UIMenuBar.h"

#include "platform/views/Image.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <optional>

class ReadExperienceVC : public WithRXRequestTableViewController,
                         public UIMenuBarDelegate,
                         public ReadChartBtnViewDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "我的阅历";
    static constexpr char kShareImage[] = "Btn_Bar_Share";
    static constexpr char kPageViewName[] = "我_阅历_iOS";
    static constexpr char kShareToTitle[] = "分享到";
    static constexpr char kSinaTitle[] = "新浪微博";
    static constexpr char kWXSessionTitle[] = "微信好友";
    static constexpr char kWXTimelineTitle[] = "微信朋友圈";
    static constexpr char kShareText[] = "晒晒我的Quiva阅历";
    static constexpr int kSinaChannel = 1;
    static constexpr int kWXSessionScene = 0;
    static constexpr int kWXTimelineScene = 1;
    static constexpr qreal kMenuBarHeight = 200;
    static constexpr qint64 kPadShareDelayMs = 500;
    static constexpr double kWXThumbQuality = 0.8;

    // The picture message handed to the messaging platform's client.
    struct WXShareMessage {
        QString title;
        QByteArray imageData;
        QByteArray thumbData;
        int scene = kWXSessionScene;
    };

    explicit ReadExperienceVC(QObject* parent = nullptr);
    ~ReadExperienceVC() override;

    NaviBarItem* shareItem() const { return shareItem_; }
    ReadExperienceHeadView* headView() const { return headView_; }
    UIMenuBar* shareMenuBar() const { return shareMenuBar_; }
    const platform::Image& shareImg() const { return shareImg_; }
    // The last message made for WeChat; none before the first.
    const std::optional<WXShareMessage>& lastWXMessage() const { return lastWXMessage_; }
    // The share destinations offered now, in order.
    static QStringList shareTitles();

    // Enables the share item.
    void readExperienceRequestSuccess();
    // Takes the picture on the first tap, then offers the destinations.
    void onTapShareBtn();
    void share();
    void shareToSina(const QString& title);
    void shareToWechatCircle(const QVariant& title);
    // The picture to WeChat: `scene` 0 a chat, 1 the moments.
    void shareBookToWx(int scene);
    void onTabBack();

    // ReadChartBtnViewDelegate: the books-read list, the user's notes by book.
    void gotoReadBookList() override;
    void gotoNotesList() override;
    void openUserPublicNoteTweets();

    void menuBarDidSelectAtIndex(UIMenuBar* bar, qint32 index) override;
    void menuBarDidDismissWithIndex(UIMenuBar* bar, qint64 index) override;

    // No rows: the page is the header.
    int numberOfRows(platform::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void dismissShareMenu();
    // Shows `page` in this page's stack, else in the slide parent's.
    void reveal(std::unique_ptr<platform::ViewController> page);

    QPointer<NaviBarItem> shareItem_;
    QPointer<ReadExperienceHeadView> headView_;
    QPointer<UIMenuBar> shareMenuBar_;
    platform::Image shareImg_;
    std::optional<WXShareMessage> lastWXMessage_;
};
