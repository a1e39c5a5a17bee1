// The message service: the current service, the headless console default, the scripted
// test service and the mapping from the framework's message-box codes.
#include "platform/ui/message_service.h"

#include "platform/common/service_slot.h"
#include "platform/texts/encoding.h"

#include <array>
#include <cstdio>
#include <utility>

namespace tvk::ui {
namespace {

// Holds the process's current message service in one slot and gives the two services here that
// need no window. ShowMessage fetches the service and hands it the message; the answer comes back
// from that service's Show. Both services settle on DefaultAnswer when nothing else decides, so a
// caller gets a usable button even without a user. Two further functions translate framework type
// codes into a Message and the answer back into a result code.
ServiceSlot<MessageService, ConsoleMessageService> g_slot;

// Order in which the default answer is chosen from a button set.
constexpr std::array<MessageButton, 11> kDefaultOrder = {
    ButtonOk, ButtonYes, ButtonAbort, ButtonRetry, ButtonYesToAll, ButtonNo,
    ButtonIgnore, ButtonNoToAll, ButtonCancel, ButtonClose, ButtonHelp,
};

// The framework's button groups (MB_OK ... MB_CANCELTRYCONTINUE, low four bits of the type).
constexpr std::array<std::uint32_t, 7> kWindowsButtonGroups = {
    ButtonOk,                                      // MB_OK
    ButtonOk | ButtonCancel,                       // MB_OKCANCEL
    ButtonAbort | ButtonRetry | ButtonIgnore,      // MB_ABORTRETRYIGNORE
    ButtonYes | ButtonNo | ButtonCancel,           // MB_YESNOCANCEL
    ButtonYes | ButtonNo,                          // MB_YESNO
    ButtonRetry | ButtonCancel,                    // MB_RETRYCANCEL
    ButtonCancel | ButtonRetry | ButtonIgnore,     // MB_CANCELTRYCONTINUE (try = retry, continue = ignore)
};

// Icons by bits 4 to 7 of the type: MB_ICONHAND 0x10, MB_ICONQUESTION 0x20,
// MB_ICONEXCLAMATION 0x30, MB_ICONASTERISK 0x40.
constexpr std::array<MessageIcon, 5> kWindowsIcons = {
    MessageIcon::None, MessageIcon::Error, MessageIcon::Question, MessageIcon::Warning, MessageIcon::Information,
};

constexpr std::uint32_t kWindowsHelpButton = 0x4000;  // MB_HELP

// Pairs an answer with its framework result code; the lookup runs from answer to code only.
struct WindowsResult {
    MessageButton answer;
    int id;
};

// IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4, IDIGNORE 5, IDYES 6, IDNO 7, IDCLOSE 8, IDHELP 9.
constexpr std::array<WindowsResult, 9> kWindowsResults = {{
    {ButtonOk, 1}, {ButtonCancel, 2}, {ButtonAbort, 3}, {ButtonRetry, 4}, {ButtonIgnore, 5},
    {ButtonYes, 6}, {ButtonNo, 7}, {ButtonClose, 8}, {ButtonHelp, 9},
}};

// An empty set counts as OK alone, which keeps the later bit tests from running against zero.
std::uint32_t normalisedButtons(std::uint32_t buttons) { return buttons == ButtonNone ? ButtonOk : buttons; }

}  // namespace

// Walks kDefaultOrder rather than the flag values, so rank does not follow bit position: for Retry
// and Cancel (0x22) the lower bit is Cancel, yet Retry comes first in the table and is returned.
MessageButton DefaultAnswer(std::uint32_t buttons)
{
    buttons = normalisedButtons(buttons);
    for (MessageButton b : kDefaultOrder) {
        if ((buttons & b) != 0) {
            return b;
        }
    }
    // Reached only when the set holds none of the eleven known flags.
    return ButtonOk;
}

std::shared_ptr<MessageService> CurrentMessageService() { return g_slot.Current(); }

std::shared_ptr<MessageService> SetMessageService(std::shared_ptr<MessageService> service)
{
    return g_slot.Exchange(std::move(service));
}

// The returned shared_ptr lives until Show has finished, so replacing the service meanwhile does
// not destroy the one in use.
MessageButton ShowMessage(const Message& message) { return CurrentMessageService()->Show(message); }

MessageButton ConsoleMessageService::Show(const Message& message)
{
    std::fprintf(stderr, "%s: %s\n", WideToUtf8(message.caption).c_str(), WideToUtf8(message.text).c_str());
    return DefaultAnswer(message.buttons);
}

// One lock covers recording, taking the planned answer and storing the result, so entry i of
// m_messages and entry i of m_given belong to the same call even with several threads.
MessageButton ScriptedMessageService::Show(const Message& message)
{
    std::lock_guard lock(m_mutex);
    m_messages.push_back(message);
    const std::uint32_t buttons = normalisedButtons(message.buttons);
    MessageButton answer = DefaultAnswer(buttons);
    if (!m_answers.empty()) {
        const MessageButton planned = m_answers.front();
        // The planned answer is used up even when the message does not offer it: with Yes queued
        // and a box of OK and Cancel, Yes is dropped, OK is given, and the next message gets the
        // next entry.
        m_answers.pop_front();
        if ((buttons & planned) != 0) {
            answer = planned;
        }
    }
    m_given.push_back(answer);
    return answer;
}

void ScriptedMessageService::QueueAnswer(MessageButton answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<Message> ScriptedMessageService::Messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<MessageButton> ScriptedMessageService::Answers() const
{
    std::lock_guard lock(m_mutex);
    return m_given;
}

std::size_t ScriptedMessageService::PendingAnswers() const
{
    std::lock_guard lock(m_mutex);
    return m_answers.size();
}

// Splits the type into independent bit fields. For 0x4034 the low four bits give 4, Yes and No;
// 0x4000 adds Help; bits 4 to 7 give 3, the warning icon.
Message MessageFromWindowsType(const std::wstring& text, const std::wstring& caption, std::uint32_t type)
{
    Message m;
    m.text = text;
    m.caption = caption;
    const std::uint32_t group = type & 0x0F;
    // Four bits reach 15 but the table ends at 6, so the bound check must come before the
    // indexing; larger groups get OK alone.
    m.buttons = group < kWindowsButtonGroups.size() ? kWindowsButtonGroups[group] : ButtonOk;
    if ((type & kWindowsHelpButton) != 0) {
        m.buttons |= ButtonHelp;
    }
    const std::uint32_t icon = (type >> 4) & 0x0F;
    m.icon = icon < kWindowsIcons.size() ? kWindowsIcons[icon] : MessageIcon::None;
    return m;
}

int WindowsResultFromAnswer(MessageButton answer)
{
    for (const WindowsResult& r : kWindowsResults) {
        if (r.answer == answer) {
            return r.id;
        }
    }
    // Answers with no entry in the table, such as ButtonYesToAll, come back as 1, the code of OK.
    return 1;
}

}  // namespace tvk::ui
