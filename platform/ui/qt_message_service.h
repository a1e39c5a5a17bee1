// The message service of programs with windows: a modal QMessageBox over the active window.
// Part of tvkplatform_ui, the only part of the platform layer that uses Qt.
#pragma once

#include "platform/ui/message_service.h"

namespace tvk::ui {

// Shows each message as a modal QMessageBox (icon, caption, text and the message's
// buttons); a box closed without a choice answers DefaultAnswer. Needs a QApplication.
class QtMessageService : public MessageService {
public:
    MessageButton Show(const Message& message) override;
};

// Installs a QtMessageService as the current message service.
void InstallQtMessageService();

}  // namespace tvk::ui
