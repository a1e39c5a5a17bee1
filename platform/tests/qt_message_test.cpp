// Test of the QMessageBox message service: the box shows the message's text and buttons
// and answers with the button clicked (clicked by the test, offscreen); its Help button opens
// the message's help and leaves the box open.
#include "platform/help/help_service.h"
#include "platform/ui/qt_message_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace tvk::ui;

// Clicks the given button of the modal message box as soon as it is shown.
void clickWhenShown(QMessageBox::StandardButton button, QString* seenText)
{
    QTimer::singleShot(0, [button, seenText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            clickWhenShown(button, seenText);
            return;
        }
        *seenText = box->text();
        box->button(button)->click();
    });
}

TEST(QtMessageService, AnswersWithTheButtonClicked)
{
    int argc = 1;
    char name[] = "qt_message_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QtMessageService service;
    QString seen;
    clickWhenShown(QMessageBox::No, &seen);
    const Message m{L"Supprimer la liaison ?", L"Torvik", MessageIcon::Question, ButtonYes | ButtonNo | ButtonCancel};
    EXPECT_EQ(service.Show(m), ButtonNo);
    EXPECT_EQ(seen, QString::fromUtf8("Supprimer la liaison ?"));
}

TEST(QtMessageService, ABoxToldToCloseItselfDoesWithTheDefaultAnswer)
{
    int argc = 1;
    char name[] = "qt_message_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QtMessageService service;
    Message m{L"Torvik Melvar a été désactivé automatiquement.", L"Information", MessageIcon::Information, ButtonOk};
    m.closeAfterMs = 1;
    // Nobody clicks: the box goes by itself.
    EXPECT_EQ(service.Show(m), ButtonOk);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(QtMessageService, HelpOpensTheMessagesHelpAndTheBoxStays)
{
    int argc = 1;
    char name[] = "qt_message_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    auto recording = std::make_shared<tvk::help::RecordingHelpService>();
    const auto previous = tvk::help::SetHelpService(recording);
    bool stayed = false;
    QTimer::singleShot(0, [&stayed] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Help)->click();
        stayed = box->isVisible();
        box->button(QMessageBox::Ok)->click();
    });
    Message m{L"Choix des mouvements pilotes incorrect.", L"Information Calcul", MessageIcon::Error,
              ButtonOk | ButtonHelp};
    m.help = tvk::help::HelpRequest{"/opt/torvik/XR_Errors.chm", L"", 701u};
    EXPECT_EQ(QtMessageService().Show(m), ButtonOk);
    tvk::help::SetHelpService(previous);
    EXPECT_TRUE(stayed);
    const auto requests = recording->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].context, 701u);
    EXPECT_EQ(requests[0].helpFile, "/opt/torvik/XR_Errors.chm");
}

}  // namespace
