#pragma once
// The edit mode the reader's bookmark and note lists share: entering puts the table into
// editing, titles the panel's segmented controller and hides its segments, turns the edit
// button into "取消" and the close button into a grey delete button; the delete button turns
// to the accent colour while rows are selected; deleting asks first. An empty list shows a
// guide instead of the edit button. Main thread only.

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class BaseReadSideVC;

class ReaderListEditing {
public:
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kConfirmTitle[] = "确认删除？";
    // It begins with a line break.
    static constexpr char kConfirmSubtitle[] = "\n删除后将不可恢复";

    // Enters edit mode with the segmented controller titled `editingTitle`, or leaves it.
    static void setEditing(BaseReadSideVC& list, bool editing, const QString& editingTitle);
    // The delete button's title in the accent colour while rows are selected, else grey.
    static void colourDeleteButton(BaseReadSideVC& list);
    // The delete button in edit mode: nothing without a selected row, else the two-button
    // question, whose "取消" runs `cancel` and "删除" runs `confirm`. False outside edit mode,
    // where the button closes the panel.
    static bool askToDeleteSelection(BaseReadSideVC& list, std::function<void()> cancel,
                                     std::function<void()> confirm);
    // The same for a list whose "取消" leaves edit mode (its onTapEdit) and whose "删除" runs
    // `deleteSelection` on it, while the list lives.
    template <class List, class Delete>
    static bool askToDeleteSelection(List& list, Delete deleteSelection) {
        const QPointer<List> self(&list);
        return askToDeleteSelection(
            list,
            [self] {
                if (self) {
                    self->onTapEdit();
                }
            },
            [self, deleteSelection] {
                if (self) {
                    deleteSelection(*self);
                }
            });
    }
    // With `empty`, the guide (the reader theme's picture `imageName`, the two texts) as the
    // table's footer, made when there is none, and no edit button; else the edit button and
    // no footer.
    static void showGuide(BaseReadSideVC& list, bool empty, const char* imageName,
                          const QString& title, const QString& littleTitle);
};
