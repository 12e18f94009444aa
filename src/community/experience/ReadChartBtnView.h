#pragma once
// The two links under the reading-experience rings: "我读过的图书 >" and "我写下的笔记 >".

#include "platform/views/Button.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class ReadChartBtnViewDelegate {
public:
    virtual ~ReadChartBtnViewDelegate() = default;
    virtual void gotoReadBookList() {}
    virtual void gotoNotesList() {}
};

class ReadChartBtnView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kBooksTitle[] = "我读过的图书 >";
    static constexpr char kNotesTitle[] = "我写下的笔记 >";
    static constexpr qreal kFontSize = 10;

    explicit ReadChartBtnView(const QRectF& frame);

    platform::Button* myBooksBtn() const { return myBooksBtn_; }
    platform::Button* myNotesBtn() const { return myNotesBtn_; }
    // Not owned; the owner clears it or outlives the view.
    ReadChartBtnViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ReadChartBtnViewDelegate* delegate) { delegate_ = delegate; }
    // Both titles' colour.
    void setTitleColor(const QColor& color);

private:
    void onTapBooks();
    void onTapNotes();

    QPointer<platform::Button> myBooksBtn_;
    QPointer<platform::Button> myNotesBtn_;
    ReadChartBtnViewDelegate* delegate_ = nullptr;
};
