#pragma once
// The empty-state block preset for a failed network load: the failure picture, the error's
// text and a "重新加载" button that asks the delegate to load again. The button stays disabled
// from a tap until the next error text is shown.

#include "platform/views/WeakDelegate.h"
#include "ui/ResultSectionView.h"

class ErrorView;

class ErrorViewDelegate {
public:
    virtual ~ErrorViewDelegate() = default;
    // Asked to load again; answers whether it does. The default, for delegates that do not
    // reload, answers false and the button stays enabled.
    virtual bool onErrorViewWillReload(ErrorView* errorView);
};

class ErrorView : public ResultSectionView {
    Q_OBJECT

public:
    static constexpr const char* kImageName = "Network_Failure";
    static constexpr const char* kReloadTitle = "重新加载";

    explicit ErrorView(const QRectF& frame = QRectF());

    // Shows the text as the description (the title hidden), and enables and shows the button.
    void setErrorDesc(const QString& text);
    ErrorViewDelegate* delegate() const { return delegate_.get(); }
    // Not owned; a QObject delegate is forgotten when it is destroyed.
    void setDelegate(ErrorViewDelegate* delegate) { delegate_.reset(delegate); }
    // The reload button's action.
    void onTapReloadBtn(platform::Button* button);

private:
    platform::WeakDelegate<ErrorViewDelegate> delegate_;
};
