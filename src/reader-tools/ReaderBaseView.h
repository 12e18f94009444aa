#pragma once
// The base view of everything the reader draws around the page: it keeps theming bindings and
// re-applies them on the main thread when the reader theme moves into or out of the night
// theme (or when first shown), and its accent bindings when the edition's theme colour
// changes. It can draw a hairline along its top and bottom edges.

#include "platform/views/View.h"
#include "reader-tools/ReaderThemeChangeableProtocol.h"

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
    // Runs `step` at once on the main thread, else on a later turn there while the view lives.
    void onMainThread(void (ReaderBaseView::*step)());
    void applyAccentBindings();

    qint32 drawLineOption_ = DrawLineNone;
    VNThemeObjList changeableObjs_;
    qint64 curTheme_ = 0;
};
