// The help window and its service: a text browser over the help folder's pages, one window a
// program, registered as the default help service when the library is loaded.
#include "platform/ui/help_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tvk::help {
namespace {

QPointer<HelpWindow> g_window;

// The help window becomes the default service of every program that loads this library, and
// stops being it when the library goes.
struct DefaultRegistration {
    DefaultRegistration() { SetDefaultHelpService(std::make_shared<HelpWindowService>()); }
    ~DefaultRegistration() { SetDefaultHelpService(nullptr); }
    DefaultRegistration(const DefaultRegistration&) = delete;
    DefaultRegistration& operator=(const DefaultRegistration&) = delete;
};
const DefaultRegistration g_registration;

QString missingHelpText(const HelpRequest& request)
{
    return QString::fromUtf8("<html><head><title>Aide introuvable</title></head><body>"
                             "<h1>Aide introuvable</h1><p>Les pages d'aide ne sont pas installées : "
                             "ni le dossier « help » à côté de « %1 », ni celui de l'installation "
                             "(« share/torvik/help »).</p></body></html>")
        .arg(QString::fromStdString(request.helpFile.string()).toHtmlEscaped());
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8("Aide de Torvik"));
    m_browser = new QTextBrowser(this);
    m_browser->setOpenLinks(false);
    m_contents = new QPushButton(QString::fromUtf8("Sommaire"), this);
    m_back = new QPushButton(QString::fromUtf8("Précédent"), this);
    m_forward = new QPushButton(QString::fromUtf8("Suivant"), this);
    auto* close = new QPushButton(QString::fromUtf8("Fermer"), this);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_contents);
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    resize(680, 560);

    connect(m_contents, &QPushButton::clicked, this, [this] {
        if (!m_contentsPage.empty()) ShowPage(m_contentsPage);
    });
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QPushButton::setEnabled);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] { pageChanged(); });
    // Only the help's own pages open here; an address elsewhere is not followed.
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.isLocalFile()) ShowPage(url.toLocalFile().toStdString());
    });
}

bool HelpWindow::ShowPage(const std::filesystem::path& page)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(page, ec)) return false;
    const std::filesystem::path absolute = std::filesystem::absolute(page, ec);
    if (ec) return false;
    m_contentsPage = absolute.parent_path() / kHelpContentsPage;
    m_browser->setSource(QUrl::fromLocalFile(QString::fromStdString(absolute.string())));
    pageChanged();
    return true;
}

std::filesystem::path HelpWindow::Page() const { return m_browser->source().toLocalFile().toStdString(); }

QString HelpWindow::PageTitle() const { return m_browser->documentTitle(); }

void HelpWindow::pageChanged()
{
    // A page whose title names the help already ("Aide de Torvik - Sommaire") is not named twice.
    const QString help = QString::fromUtf8("Aide de Torvik");
    const QString title = PageTitle().trimmed();
    if (title.isEmpty()) {
        setWindowTitle(help);
    } else if (title.startsWith(help)) {
        setWindowTitle(title);
    } else {
        setWindowTitle(help + QStringLiteral(" - ") + title);
    }
}

bool HelpWindowService::Show(const HelpRequest& request)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return DesktopHelpService().Show(request);
    }
    // A modal dialog blocks every other window: the help window then belongs to it.
    QWidget* owner = QApplication::activeModalWidget();
    if (g_window && g_window->parentWidget() != owner) {
        g_window->close();
        delete g_window.data();
    }
    if (!g_window) g_window = new HelpWindow(owner);
    const std::filesystem::path page = MappedHelpPage(request);
    if (page.empty() || !g_window->ShowPage(page)) {
        g_window->Browser()->setHtml(missingHelpText(request));
        g_window->setWindowTitle(QString::fromUtf8("Aide de Torvik - Aide introuvable"));
    }
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return true;
}

HelpWindow* OpenHelpWindow() { return g_window.data(); }

}  // namespace tvk::help
