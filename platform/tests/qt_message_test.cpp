// Test of the QMessageBox message service: the box shows the message's text and buttons
// and answers with the button clicked (clicked by the test, offscreen).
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

}  // namespace
