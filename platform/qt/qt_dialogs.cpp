/*
 * Shows the program's dialogs with Qt: message boxes, the beep, and the open and save file
 * choosers. messageBox maps the platform's icon and button kinds onto a QMessageBox and runs it
 * through RunBox, which owns and deletes it. It then maps the pressed standard button back, or
 * picks an answer when the box went without one. The file choosers return the first selected path,
 * or nothing when the dialog is cancelled or yields no path.
 */
#include "platform/qt/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

#include "platform/qt/question_box.h"

namespace platform::qt {

namespace {

// The owner arrives as an untyped pointer and is taken to be a QWidget; null gives a box with no
// parent.
QWidget* ownerWidget(const void* owner) {
    return static_cast<QWidget*>(const_cast<void*>(owner));
}

// BoxIcon::None, and any value the switch does not list, gives a box with no icon.
QMessageBox::Icon toQt(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Exclamation:
            return QMessageBox::Warning;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::Stop:
            return QMessageBox::Critical;
        case BoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Ok, and any value the switch does not list, gives a single Ok button.
QMessageBox::StandardButtons toQt(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case BoxButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case BoxButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case BoxButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// An empty path counts as no choice, so callers never receive an empty string.
std::optional<std::string> chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

}  // namespace

BoxAnswer QtDialogs::messageBox(const void* owner, const std::string& text, const std::string& caption,
                                BoxButtons buttons, BoxIcon icon) {
    const QString title = QString::fromStdString(caption), body = QString::fromStdString(text);
    // Only Yes/No questions get the box that refuses Escape and the close button. Ok, OkCancel and
    // YesNoCancel keep Qt's own box.
    QMessageBox* box = buttons == BoxButtons::YesNo
                           ? new QuestionBox(toQt(icon), title, body, toQt(buttons), ownerWidget(owner))
                           : new QMessageBox(toQt(icon), title, body, toQt(buttons), ownerWidget(owner));
    // RunBox has already deleted the box here; a box that went without a press comes back as
    // NoButton and reaches the fallback below.
    switch (RunBox(box)) {
        case QMessageBox::Yes:
            return BoxAnswer::Yes;
        case QMessageBox::No:
            return BoxAnswer::No;
        case QMessageBox::Cancel:
            return BoxAnswer::Cancel;
        case QMessageBox::Ok:
            return BoxAnswer::Ok;
        default:
            break;
    }
    // Gone without a button: a message counts as seen, a box with Cancel as cancelled and a Yes/No
    // question as not answered.
    return buttons == BoxButtons::Ok      ? BoxAnswer::Ok
           : buttons == BoxButtons::YesNo ? BoxAnswer::NotAnswered
                                          : BoxAnswer::Cancel;
}

// The requested sound kind is ignored; every call gives the platform's default beep.
void QtDialogs::beep(BeepSound) {
    QApplication::beep();
}

std::optional<std::string> QtDialogs::openFile(const FileDialogRequest& r) {
    // The dialog has no parent widget, whatever window asked for it.
    QFileDialog dialog(nullptr, QString::fromStdString(r.title), QString::fromStdString(r.initialDir),
                       QString::fromStdString(r.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile lets only a file that already exists be accepted.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!r.fileName.empty()) dialog.selectFile(QString::fromStdString(r.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return chosen(dialog.selectedFiles().front());
}

std::optional<std::string> QtDialogs::saveFile(const FileDialogRequest& r) {
    QFileDialog dialog(nullptr, QString::fromStdString(r.title), QString::fromStdString(r.initialDir),
                       QString::fromStdString(r.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt appends this suffix when the typed name has none; an empty defaultExt appends nothing.
    dialog.setDefaultSuffix(QString::fromStdString(r.defaultExt));
    if (!r.fileName.empty()) dialog.selectFile(QString::fromStdString(r.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return chosen(dialog.selectedFiles().front());
}

}  // namespace platform::qt
