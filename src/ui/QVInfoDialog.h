#pragma once
// A timed dark box with a text and an optional spinner, one for the app, shown over the
// application delegate's window (or a given view) for some seconds. While it shows, further
// show requests are ignored.

#include "platform/core/Clock.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class QVInfoDialog : public platform::View {
    Q_OBJECT

public:
    static constexpr qreal kBoxWidth = 260;
    static constexpr qreal kBoxHeight = 100;

    // Made once, with the key window's bounds.
    static QVInfoDialog& sharedInstance();

    void showDialogWithInfoSecondIndicator(const QString& info, float seconds, bool indicator);
    void showDialogWithInfoSecondIndicatorOnView(const QString& info, float seconds, bool indicator,
                                                 platform::View* view);
    // Changes the text (no new layout).
    void setInfo(const QString& info);
    void hide() { hideDialog(); }

    bool isShowing() const { return isShowing_; }
    platform::View* blackView() const { return blackView_; }
    platform::Label* infoLabel() const { return infoLabel_; }
    platform::ActivityIndicator* loadingView() const { return loadingView_; }

private:
    explicit QVInfoDialog(const QRectF& frame);
    ~QVInfoDialog() override;

    void relayoutView();
    void showDialogWithSecondOnView(float seconds, platform::View* view);
    void hideDialog();
    void stopTimer();

    bool isShowing_ = false;
    QPointer<platform::View> blackView_;
    QPointer<platform::Label> infoLabel_;
    QPointer<platform::ActivityIndicator> loadingView_;
    platform::Clock::TimerId timer_ = 0;
};
