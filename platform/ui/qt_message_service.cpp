// QMessageBox behind the message service: the message's buttons and icon become Qt's, and
// the button clicked comes back as the answer.
#include "platform/ui/qt_message_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QString>

#include <array>

namespace tvk::ui {
namespace {

// Shows a message as a QMessageBox and blocks until it ends. One table of button pairs serves both
// directions: it builds Qt's button set from the message's flags, then turns the result of exec
// back into a flag. DefaultAnswer picks both the preselected button and the answer when the result
// matches no pair.
struct ButtonPair {
    MessageButton ours;
    QMessageBox::StandardButton qt;
};

constexpr std::array<ButtonPair, 11> kButtons = {{
    {ButtonOk, QMessageBox::Ok},
    {ButtonYes, QMessageBox::Yes},
    {ButtonYesToAll, QMessageBox::YesToAll},
    {ButtonNo, QMessageBox::No},
    {ButtonNoToAll, QMessageBox::NoToAll},
    {ButtonAbort, QMessageBox::Abort},
    {ButtonRetry, QMessageBox::Retry},
    {ButtonIgnore, QMessageBox::Ignore},
    {ButtonCancel, QMessageBox::Cancel},
    {ButtonClose, QMessageBox::Close},
    {ButtonHelp, QMessageBox::Help},
}};

// The switch has no default label, so a compiler that checks enum switches can point out a new
// icon left unhandled here.
QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

MessageButton QtMessageService::Show(const Message& message)
{
    const std::uint32_t buttons = message.buttons == ButtonNone ? ButtonOk : message.buttons;
    QMessageBox::StandardButtons qtButtons;
    for (const ButtonPair& pair : kButtons) {
        if ((buttons & pair.ours) != 0) {
            qtButtons |= pair.qt;
        }
    }
    QMessageBox box(qtIcon(message.icon), QString::fromStdWString(message.caption),
                    QString::fromStdWString(message.text), qtButtons, QApplication::activeWindow());
    // The preselected button follows DefaultAnswer, not this table's order, so it agrees with the
    // headless service: Yes for Yes, No and Cancel.
    for (const ButtonPair& pair : kButtons) {
        if (pair.ours == DefaultAnswer(buttons)) {
            box.setDefaultButton(pair.qt);
        }
    }
    if (message.help && (buttons & ButtonHelp) != 0) {
        // Help opens the message's page and leaves the box open, as a help button does.
        QAbstractButton* help = box.button(QMessageBox::Help);
        // Drops the connections through which a click on Help would end the box. It has to come
        // before the connect below, which it would otherwise undo as well.
        QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
        // Capturing the message by reference holds because exec returns before this call does.
        QObject::connect(help, &QAbstractButton::clicked, &box,
                         [&message] { help::CurrentHelpService()->Show(*message.help); });
    }
    // With the box as context, the timer does nothing once the box is gone. Its reject makes exec
    // return 0, which equals no Qt button in the table, so the last line answers.
    if (message.closeAfterMs > 0) QTimer::singleShot(message.closeAfterMs, &box, &QDialog::reject);
    const int clicked = box.exec();
    for (const ButtonPair& pair : kButtons) {
        if ((buttons & pair.ours) != 0 && clicked == pair.qt) {
            return pair.ours;
        }
    }
    return DefaultAnswer(buttons);
}

// The service that was current before is not kept here; a caller wanting it back must fetch it
// first.
void InstallQtMessageService() { SetMessageService(std::make_shared<QtMessageService>()); }

}  // namespace tvk::ui
