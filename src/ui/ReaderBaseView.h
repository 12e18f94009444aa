#pragma once
// The base view of everything the reader draws around the page: it keeps theming bindings and
// re-applies them on the main thread when the reader theme moves into or out of the night
// theme (or when first shown), and its accent bindings when the edition's theme colour
// changes. It can draw a hairline along its top and bottom edges.

#include "platform/views/View.h"
#include "ui/ReaderThemeChangeableProtocol.h"

#include <memory>

class ReaderBaseView : public platform::View, public ReaderThemeChangeableProtocol {
    Q_OBJECT

public:
    enum DrawLineOption : qint32 { DrawLineNone = 0, DrawLineTop = 1, DrawLineBottom = 2 };

    explicit ReaderBaseView(const QRectF& frame = QRectF());
    ~ReaderBaseView() override;

    qint32 drawLineOption() const { return drawLineOption_; }
    void setDrawLineOption(qint32 option);
    // The bindings; subclasses append theirs in their constructors.
    VNThemeObjList* changeableObjs() override { return &changeableObjs_; }
    void setChangeableObjs(VNThemeObjList objs) override { changeableObjs_ = std::move(objs); }
    qint64 curTheme() const override { return curTheme_; }
    void setCurTheme(qint64 theme) override { curTheme_ = theme; }

    // Whether the bindings are due to be applied now.
    virtual bool needUpdateThemeColor() const;
    // Applies the bindings when due (on the main thread) and records the current theme.
    void changeSubviews();

protected:
    void willMoveToWindow(platform::View* newWindow) override;
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    void onThemeChanged();
    void onGlobalTintColorChanged();
    // What a notification posted on another thread reaches: the view while it lives, read
    // and cleared on the main thread only, so a post racing the view's end never touches it.
    struct MainThreadRelay {
        ReaderBaseView* view = nullptr;
    };
    // Runs `step` at once on the main thread, else on a later turn there while the view lives.
    static void onMainThread(const std::shared_ptr<MainThreadRelay>& relay,
                             void (ReaderBaseView::*step)());

    std::shared_ptr<MainThreadRelay> relay_;
    qint32 drawLineOption_ = DrawLineNone;
    VNThemeObjList changeableObjs_;
    qint64 curTheme_ = 0;
};
