// Tests of the headless services: string tables and resource libraries, the scripted
// message service and the framework's message-box codes, and the help service.
#include "platform/desktop/desktop_service.h"
#include "platform/help/help_service.h"
#include "platform/texts/string_table.h"
#include "platform/ui/message_service.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace tvk;
using namespace tvk::ui;

// The tests call the services through their free functions, and several of those reach one
// process-wide object: the resource handle or the current message, help or desktop service. Such a
// test installs its own object, keeps the previous one and puts it back, so that later tests in
// the same process are not affected. The Messages fixture does this in SetUp and TearDown, the
// other tests by hand. A failed ASSERT leaves the test at once while a failed EXPECT carries on,
// which matters for any clean-up placed after it.
TEST(StringTable, LooksUpByIdentifier)
{
    // The narrow literals are UTF-8 and the constructor widens them, so the lookup below must give
    // one wide character for the accented letter.
    const ResourceModule module("m", {{1, "un"}, {2, "Définition"}});
    ASSERT_NE(module.String(2), nullptr);
    EXPECT_EQ(*module.String(2), L"D\u00E9finition");
    EXPECT_EQ(module.String(3), nullptr);
}

TEST(StringTable, ResourceHandleIsProcessWide)
{
    const ResourceModule module("m", {});
    const ResourceModule* previous = GetResourceHandle();
    SetResourceHandle(&module);
    EXPECT_EQ(GetResourceHandle(), &module);
    // The handle is a plain pointer to the local module, so it must be put back before that module
    // is destroyed.
    SetResourceHandle(previous);
}

TEST(StringTable, LoadsResourceLibrary)
{
    const ResourceLibrary library(std::string(TORVIK_BINARY_DIR) + "/lib/libtvk_test_resources.so");
    // Stops here on a null module, because the next line dereferences it.
    ASSERT_NE(library.Module(), nullptr);
    EXPECT_EQ(*library.Module()->String(7), L"sept");
    // When the library cannot be opened the constructor returns early without throwing, and the
    // destructor then has nothing to close.
    const ResourceLibrary missing("no/such/library.so");
    EXPECT_EQ(missing.Module(), nullptr);
}

// Restores the previous message service when a test ends.
class Messages : public testing::Test {
protected:
    // The fixture is built anew for each test, so a test starts with its own scripted service, and
    // answers left by another test cannot reach it.
    void SetUp() override { m_previous = SetMessageService(m_scripted); }
    void TearDown() override { SetMessageService(m_previous); }
    std::shared_ptr<ScriptedMessageService> m_scripted = std::make_shared<ScriptedMessageService>();
    std::shared_ptr<MessageService> m_previous;
};

TEST_F(Messages, ScriptedServiceRecordsAndAnswersFromQueue)
{
    m_scripted->QueueAnswer(ButtonNo);
    m_scripted->QueueAnswer(ButtonRetry);  // not offered by the second box: default answer
    const Message question{L"Continuer ?", L"Torvik", MessageIcon::Question, ButtonYes | ButtonNo};
    EXPECT_EQ(ShowMessage(question), ButtonNo);
    // The queued Retry is not among Yes and No, so it is used up and the default for this box,
    // Yes, is returned.
    EXPECT_EQ(ShowMessage(question), ButtonYes);
    // The queue is empty by now and the box names no button, so the answer falls back to Ok.
    EXPECT_EQ(ShowMessage(Message{L"fin", L"", MessageIcon::None, ButtonNone}), ButtonOk);
    const auto shown = m_scripted->Messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, L"Continuer ?");
    EXPECT_EQ(shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(shown[1].buttons, ButtonYes | ButtonNo);
    // Zero shows that the refused Retry was taken off the queue instead of waiting for a later
    // box.
    EXPECT_EQ(m_scripted->PendingAnswers(), 0u);
}

// A mask of offered buttons and the answer expected when nothing else decides.
struct DefaultCase {
    std::uint32_t buttons;
    MessageButton answer;
};

// The rows fix the precedence: Ok, Yes and Retry each win over Cancel, Abort wins over Retry and
// Ignore, and an empty mask counts as a lone Ok.
const DefaultCase kDefaultAnswers[] = {
    {ButtonNone, ButtonOk},
    {ButtonOk | ButtonCancel, ButtonOk},
    {ButtonYes | ButtonNo | ButtonCancel, ButtonYes},
    {ButtonAbort | ButtonRetry | ButtonIgnore, ButtonAbort},
    {ButtonRetry | ButtonCancel, ButtonRetry},
    {ButtonCancel, ButtonCancel},
};

TEST(MessageService, DefaultAnswers)
{
    for (const DefaultCase& c : kDefaultAnswers) {
        // The mask is printed on failure, since it is what tells the rows of the table apart.
        EXPECT_EQ(DefaultAnswer(c.buttons), c.answer) << c.buttons;
    }
}

struct WindowsTypeCase {
    std::uint32_t type;
    std::uint32_t buttons;
    MessageIcon icon;
};

// MB_OK, MB_OKCANCEL | MB_ICONHAND, MB_ABORTRETRYIGNORE | MB_ICONQUESTION,
// MB_YESNOCANCEL | MB_ICONEXCLAMATION, MB_YESNO | MB_ICONASTERISK, MB_RETRYCANCEL | MB_HELP.
const WindowsTypeCase kWindowsTypes[] = {
    {0x00, ButtonOk, MessageIcon::None},
    {0x11, ButtonOk | ButtonCancel, MessageIcon::Error},
    {0x22, ButtonAbort | ButtonRetry | ButtonIgnore, MessageIcon::Question},
    {0x33, ButtonYes | ButtonNo | ButtonCancel, MessageIcon::Warning},
    {0x44, ButtonYes | ButtonNo, MessageIcon::Information},
    {0x4005, ButtonRetry | ButtonCancel | ButtonHelp, MessageIcon::None},
};

TEST(MessageService, WindowsTypes)
{
    for (const WindowsTypeCase& c : kWindowsTypes) {
        // The low hexadecimal digit selects the buttons and the next one the icon: 0x33 gives Yes,
        // No and Cancel with the warning icon. In 0x4005 the 0x4000 bit adds Help to Retry and
        // Cancel, and the icon digit is zero, so no icon is expected.
        const Message m = MessageFromWindowsType(L"t", L"c", c.type);
        EXPECT_EQ(m.buttons, c.buttons) << c.type;
        EXPECT_EQ(m.icon, c.icon) << c.type;
    }
}

TEST(MessageService, WindowsResults)
{
    // These numbers are the Win32 results IDOK to IDNO, which callers compare with directly, so
    // they must not change.
    const std::pair<MessageButton, int> results[] = {{ButtonOk, 1}, {ButtonCancel, 2}, {ButtonAbort, 3},
                                                     {ButtonRetry, 4}, {ButtonIgnore, 5}, {ButtonYes, 6},
                                                     {ButtonNo, 7}};
    for (const auto& [answer, id] : results) {
        EXPECT_EQ(WindowsResultFromAnswer(answer), id);
    }
}

TEST(Help, PagesFromTheHelpFolder)
{
    const std::filesystem::path folder = std::filesystem::absolute("help-pages/dorsel");
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of the statement, so the page is on disk before
    // HelpPage looks for it.
    std::ofstream(folder / "context-42.html") << "<html></html>";
    std::ofstream(folder / "Liaisons.html") << "<html></html>";
    // The help file itself is not created; only its name counts, as dorsel.chm leads to the dorsel
    // folder beside it.
    const std::filesystem::path helpFile = folder.parent_path() / "dorsel.chm";
    EXPECT_EQ(help::HelpPage({helpFile, L"", 42u}), folder / "context-42.html");
    EXPECT_EQ(help::HelpPage({helpFile, L"Liaisons", std::nullopt}), folder / "Liaisons.html");
    // There is no page for context 7, so the contents page is named instead, although this test
    // does not write that file either.
    EXPECT_EQ(help::HelpPage({helpFile, L"", 7u}), folder / "index.html");
    // A missing page is not shown (and nothing is started).
    EXPECT_FALSE(help::DesktopHelpService().Show({helpFile, L"", 7u}));
}

TEST(Help, RecordingServiceRecordsTopics)
{
    auto recording = std::make_shared<help::RecordingHelpService>();
    const auto previous = help::SetHelpService(recording);
    EXPECT_TRUE(help::CurrentHelpService()->Show({"tvksolid.hlp", L"Pivot", std::nullopt}));
    // The previous service returns before the ASSERT below, so a failure there cannot leave the
    // recorder installed. The local pointer keeps the recorder alive for reading.
    help::SetHelpService(previous);
    const auto requests = recording->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].topic, L"Pivot");
    EXPECT_EQ(requests[0].helpFile, "tvksolid.hlp");
}

TEST(Desktop, OnlyWebMailAndFileAddressesAreOpened)
{
    struct Case {
        const wchar_t* address;
        bool opened;
    };
    auto recording = std::make_shared<desktop::RecordingDesktopService>();
    const auto previous = desktop::SetDesktopService(recording);
    // The scheme is matched without regard to case, as MAILTO shows. A scheme with nothing after
    // it, an option, a bare path, another scheme and an address holding a line break are refused.
    for (const Case& c : {Case{L"https://www.brano.fr", true}, Case{L"MAILTO:support@brano.fr", true},
                          Case{L"file:///tmp/a.html", true}, Case{L"http://", false}, Case{L"--help", false},
                          Case{L"/etc/passwd", false}, Case{L"javascript:alert(1)", false},
                          Case{L"https://a\nb", false}}) {
        EXPECT_EQ(desktop::CurrentDesktopService()->OpenUrl(c.address), c.opened) << c.address;
    }
    // Refused addresses leave no record, and accepted ones are kept in order with their letter
    // case unchanged.
    EXPECT_EQ(recording->Addresses(),
              (std::vector<std::wstring>{L"https://www.brano.fr", L"MAILTO:support@brano.fr", L"file:///tmp/a.html"}));
    desktop::SetDesktopService(previous);
}

}  // namespace
