#pragma once
// The team-edition welcome card: a dimmed backdrop over the whole window with a card that
// presents the organisation (square logo and title) and offers "进入团队版", "进入个人版",
// "不再显示" and "了解详情". The app manager owns the one card and fills it from its
// enterprise information (setDataInfo). Main thread only.

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QColor>

class ToBWelcomeScreenView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kEnterTeamTitle[] = "进入团队版";
    static constexpr char kEnterPublicTitle[] = "进入个人版";
    static constexpr char kNoLongerPromptTitle[] = "不再显示";
    static constexpr char kDetailsTitle[] = "了解详情";
    static constexpr char kUnselectedImage[] = "check_box_unselected";
    static constexpr char kSelectedImage[] = "check_box_selected";
    static constexpr char kLogoPlaceholderImage[] = "ToB_Icon_Logo_Default_Round";
    static constexpr char kArrowImage[] = "Reader_Icon_Arrow_Right";
    static constexpr double kFadeDuration = 0.3;
    static constexpr qreal kCardWidth = 250;
    static constexpr qreal kCardHeight = 280;

    // The card's highlight colour, the enterprise edition's blue whichever edition is on.
    static QColor highlightColor();
    // An address the server gave, when it is a web address (http or https); else empty.
    static QUrl webAddress(const QString& text);

    // Built hidden (alpha 0) over `frame` (the window's bounds).
    explicit ToBWelcomeScreenView(const QRectF& frame);
    ~ToBWelcomeScreenView() override;

    // Fills the card from the app manager's teamInfo (none: empty title, the placeholder).
    void setDataInfo();
    // Adds the card on top of the app's window and fades it in.
    void show();
    // Fades it out, unticks the box and takes it out of the window.
    void hide();

    void tapNoLongerPrompt(platform::Button* sender);
    void tapDetailsBtn(platform::Button* sender);
    void tapEnterTeamVersionBtn(platform::Button* sender);
    void tapEnterPublicVersionBtn(platform::Button* sender);

    // Show the card again when the next in-app web page closes.
    bool isNeedShowAgain() const { return isNeedShowAgain_; }
    void setIsNeedShowAgain(bool again) { isNeedShowAgain_ = again; }

    platform::View* viewContainer() const { return viewContainer_; }
    platform::ImageView* iconView() const { return iconView_; }
    platform::Label* introduceLab() const { return introduceLab_; }
    platform::ImageView* arrowImageView() const { return arrowImageView_; }
    platform::Button* detailsBtn() const { return detailsBtn_; }
    platform::Label* detailsLab() const { return detailsLab_; }
    platform::ImageView* checkBoxImageView() const { return checkBoxImageView_; }
    platform::Button* noLongerPromptBtn() const { return noLongerPromptBtn_; }
    platform::Label* noLongerPromptLab() const { return noLongerPromptLab_; }
    platform::Button* enterTeamVersionBtn() const { return enterTeamVersionBtn_; }
    platform::Button* enterPublicVersionBtn() const { return enterPublicVersionBtn_; }

private:
    void buildCard();
    // Hides the card, then switches editions when the current one is not `team`, and stores
    // the current one.
    void enterEdition(bool team);

    QPointer<platform::View> viewContainer_;
    QPointer<platform::ImageView> iconView_;
    QPointer<platform::Label> introduceLab_;
    QPointer<platform::ImageView> arrowImageView_;
    QPointer<platform::Button> detailsBtn_;
    QPointer<platform::Label> detailsLab_;
    QPointer<platform::ImageView> checkBoxImageView_;
    QPointer<platform::Button> noLongerPromptBtn_;
    QPointer<platform::Label> noLongerPromptLab_;
    QPointer<platform::Button> enterTeamVersionBtn_;
    QPointer<platform::Button> enterPublicVersionBtn_;
    bool isNeedShowAgain_ = false;
};
