#pragma once
// The delete zone of a drag: a clear square showing a trash can, which lights up while a
// dragged item hovers over it.

#include "platform/views/View.h"

#include <QtCore/QPointer>

namespace platform {
class ImageView;
} // namespace platform

class CollectionDeleteView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kTrashImageName[] = "Icon_Bookshelf_Trash";
    static constexpr char kTrashHoverImageName[] = "Icon_Bookshelf_Trash_Hover";

    enum DeleteState : unsigned { DeleteStateNormal = 0, DeleteStateHover = 1 };

    explicit CollectionDeleteView(const QRectF& frame = QRectF());

    // 0 shows the trash can, 1 the lit one; any other value is kept and changes no picture.
    unsigned deleteState() const { return deleteState_; }
    void setDeleteState(unsigned state);
    // Fills the view.
    platform::ImageView* imageView() const;

private:
    unsigned deleteState_ = DeleteStateNormal;
    QPointer<platform::ImageView> imageView_;
};
