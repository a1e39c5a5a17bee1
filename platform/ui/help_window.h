// The program's own help window: the project's HTML help pages in a text browser, and the
// help service that opens it on the page a help call maps to. A program with widgets has it
// as its default help service as soon as this library is loaded.
#pragma once

#include "platform/help/help_service.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace tvk::help {

// "Aide de Torvik": the page's title in the window's title, the page below, and the buttons
// "Sommaire" (the contents page), "Précédent", "Suivant" and "Fermer". Links between pages
// follow inside the window; links to other addresses are not followed.
class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page (a file of the help folder); false when it cannot be read.
    bool ShowPage(const std::filesystem::path& page);
    // The page shown and its title (the HTML title).
    std::filesystem::path Page() const;
    QString PageTitle() const;
    QTextBrowser* Browser() const { return m_browser; }

private:
    void pageChanged();

    QTextBrowser* m_browser;
    QPushButton* m_contents;
    QPushButton* m_back;
    QPushButton* m_forward;
    std::filesystem::path m_contentsPage;
};

// Opens the help window on the project's page of each request (the contents page when the
// table maps the call to none). The window is one per program: a later call shows its page
// in the same window. While a modal dialog runs the window belongs to it, so that it can be
// read and closed. Without an application with widgets it leaves the call to the desktop
// service.
class HelpWindowService : public HelpService {
public:
    bool Show(const HelpRequest& request) override;
};

// The open help window, or null.
HelpWindow* OpenHelpWindow();

}  // namespace tvk::help
