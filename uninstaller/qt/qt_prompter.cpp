#include "uninstaller/qt/qt_prompter.h"

#include <QMessageBox>

#include "platform/qt/question_box.h"

namespace kwu {
namespace {

QMessageBox::StandardButton show(const Message& message, QWidget* owner,
                                 QMessageBox::StandardButtons buttons) {
    const QMessageBox::Icon icon = message.errorIcon ? QMessageBox::Critical : QMessageBox::NoIcon;
    const QString title = QString::fromStdString(message.caption),
                  text = QString::fromStdString(message.text);
    QWidget* parent = message.ownedByDialog ? owner : nullptr;
    // A question answers only to Yes or No: no close button, and Escape does nothing.
    QMessageBox* box = buttons == QMessageBox::Ok
                           ? new QMessageBox(icon, title, text, buttons, parent)
                           : new platform::qt::QuestionBox(icon, title, text, buttons, parent);
    if (!message.details.empty()) box->setDetailedText(QString::fromStdString(message.details));
    if (message.systemModal) box->setWindowModality(Qt::ApplicationModal);
    return platform::qt::RunBox(box);
}

}  // namespace

void QtPrompter::tell(const Message& message) {
    show(message, owner_, QMessageBox::Ok);
}

bool QtPrompter::ask(const Message& message) {
    // A question the desktop forced shut was not answered: No, which deletes and cancels nothing.
    return show(message, owner_, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace kwu
