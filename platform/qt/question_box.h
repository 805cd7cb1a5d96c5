#pragma once
// Message boxes that the user answers only with one of their buttons.
//
// A question with Yes and No buttons guards a step that may lose work (exit, NEW, Open, a file
// deleted), so it answers only to Yes or No, as the system's own question box does: it has no
// close button, Escape does nothing and a close request from the desktop is refused. Qt's box
// would take Escape and the close button for No. Should the box still go without a button (the
// application quits under it, code hides it, its owner goes), the question was not answered.
//
// Header only, so that the uninstaller's dialog uses the same box without the platform library.
// User-interface thread only.

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QtGlobal>

namespace platform::qt {

class QuestionBox final : public QMessageBox {
  public:
    QuestionBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons, QWidget* owner)
        : QMessageBox(icon, title, text, buttons, owner) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        setOption(Option::DontUseNativeDialog);  // a native box would take Escape itself
#endif
    }

    // The title bar's buttons are settled as the box is shown: a change of modality on the way
    // gives a window its default buttons back.
    void setVisible(bool visible) override {
        if (visible && !isVisible())
            setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                           ~Qt::WindowCloseButtonHint);
        QMessageBox::setVisible(visible);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
    }
};

// Shows `box` (made with new; this call owns it) until it goes and returns the standard button
// that was pressed, or NoButton when it went without one.
inline QMessageBox::StandardButton RunBox(QMessageBox* box) {
    const QPointer<QMessageBox> alive(box);
    box->exec();
    if (!alive) return QMessageBox::NoButton;  // destroyed with its owner
    QAbstractButton* pressed = box->clickedButton();
    const QMessageBox::StandardButton answer = pressed ? box->standardButton(pressed) : QMessageBox::NoButton;
    delete box;
    return answer;
}

}  // namespace platform::qt
