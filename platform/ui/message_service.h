// The message service behind every message box: an abstract interface, the process-wide
// current service, a headless default and a scripted service for tests.
#pragma once

#include "platform/help/help_service.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tvk::ui {

enum class MessageIcon { None, Information, Warning, Error, Question };

// Buttons, as a set of flags in a message and as the single answer.
enum MessageButton : std::uint32_t {
    ButtonNone = 0,
    ButtonOk = 1u << 0,
    ButtonCancel = 1u << 1,
    ButtonYes = 1u << 2,
    ButtonNo = 1u << 3,
    ButtonAbort = 1u << 4,
    ButtonRetry = 1u << 5,
    ButtonIgnore = 1u << 6,
    ButtonYesToAll = 1u << 7,
    ButtonNoToAll = 1u << 8,
    ButtonHelp = 1u << 9,
    ButtonClose = 1u << 10,
};

// One message box: its text, caption, icon and set of buttons (never empty: ButtonOk when
// nothing else is asked).
struct Message {
    std::wstring text;
    std::wstring caption;
    MessageIcon icon = MessageIcon::None;
    std::uint32_t buttons = ButtonOk;
    // What the Help button opens through the help service, the box staying open; without it
    // Help ends the box like any other button.
    std::optional<help::HelpRequest> help;
    // A box shown on screen closes by itself after that many milliseconds, with the default
    // answer; 0: it waits for the user.
    int closeAfterMs = 0;
};

// The first button of the set in the order OK, Yes, Abort, Retry, YesToAll, No, Ignore,
// NoToAll, Cancel, Close, Help: the answer when a box is dismissed without a choice.
MessageButton DefaultAnswer(std::uint32_t buttons);

// Shows message boxes. Show returns the button chosen, always one of the message's set.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MessageButton Show(const Message& message) = 0;
};

// The service every library uses. Until a program installs one, a headless service writes
// each message to standard error and answers DefaultAnswer.
std::shared_ptr<MessageService> CurrentMessageService();
// Installs a service (null restores the headless default); returns the previous one.
std::shared_ptr<MessageService> SetMessageService(std::shared_ptr<MessageService> service);
// Shows a message through the current service.
MessageButton ShowMessage(const Message& message);

// Headless service for programs without windows: standard error, default answers.
class ConsoleMessageService : public MessageService {
public:
    MessageButton Show(const Message& message) override;
};

// Test service: records every message, answers from a queue of planned answers (the
// default answer once the queue is empty, or when the planned answer is not among the
// message's buttons), never blocks.
class ScriptedMessageService : public MessageService {
public:
    MessageButton Show(const Message& message) override;

    // Plans the answer to the next message not yet answered.
    void QueueAnswer(MessageButton answer);
    // Every message shown so far, in order.
    std::vector<Message> Messages() const;
    // The answer given to each message so far, in the same order.
    std::vector<MessageButton> Answers() const;
    // Answers still queued.
    std::size_t PendingAnswers() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
    std::vector<MessageButton> m_given;
    std::deque<MessageButton> m_answers;
};

// Windows message-box types and results (MB_* and ID* codes) as a message and an answer,
// for code that passes the framework's codes along.
Message MessageFromWindowsType(const std::wstring& text, const std::wstring& caption, std::uint32_t type);
int WindowsResultFromAnswer(MessageButton answer);

}  // namespace tvk::ui
