#pragma once
// The desktop widget that shows the screen's scene at one pixel per point (times the desktop's
// own scale). The left mouse button is one finger: press, drag and release become a touch's
// phases through the touch dispatcher. Presses on a text editor's proxy widget also go to the
// editor (cursor, selection); the wheel goes to the scene as usual, and so does the keyboard
// while a text editor has focus; otherwise key presses run the screens' key commands first.

#include <QtWidgets/QGraphicsView>

namespace platform {

class ScreenView : public QGraphicsView {
    Q_OBJECT

public:
    explicit ScreenView(QGraphicsScene* scene);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool pressOnEditor(const QPointF& scenePoint) const;

    int touch_ = -1;
    bool forwarding_ = false;
};

} // namespace platform
