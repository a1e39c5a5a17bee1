// The graph window's page: its controls, commands, menus, settings and the rearrangement
// through the layout engine.
#include "graph/options.h"
#include "graph/seams.h"
#include "graph/window.h"

#include "platform/archive/archive.h"
#include "platform/archive/file.h"
#include "platform/ui/message_service.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"
#include "shared/utility/regkey.h"
#include "shared/utility/utility.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QWheelEvent>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace rerero {

namespace {

/// Tells the page which item of its menu the mouse is over, greyed or separator included
/// (a menu signals only the items that can be chosen).
class MenuPointer : public QObject {
 public:
  MenuPointer(QMenu* menu, std::function<void(QAction*)> pointed) : QObject(menu), m_pointed(std::move(pointed)) {}

 protected:
  // Returns false so that the menu still handles its mouse moves. An open popup also receives
  // moves made outside it, hence the test on its rectangle. actionAt returns null where there is
  // no item, and the callback must accept that.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) {
      auto* menu = static_cast<QMenu*>(watched);
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      if (menu->rect().contains(at)) m_pointed(menu->actionAt(at));
    }
    return false;
  }

 private:
  std::function<void(QAction*)> m_pointed;
};

}  // namespace

// An id without a text gives an empty string, so callers may pass 0 for no command. The map is
// built at the first call and kept.
QString Text(int id) {
  static const std::map<int, const char*> texts = {
      {2006, " Touche droite de la souris = menus contextuels"},
      {2007, " Touche droite de la souris = menus contextuels"},
      {2008, "Impossible de créer le fichier"},
      {2009, "Réorganisation impossible ou trop complexe"},
      {2011, "Rerero de Structure..."},
      {2012, "Sortie du rerero de liaisons"},
      {2013, "Aide..."},
      {40004, "Affichage du rerero dans sa position d'origine"},
      {40007, "Informations concernant l'effort sélectionné"},
      {40009, "Modifier l'effort sélectionné (en développement)"},
      {40010, "Informations concernant la liaison sélectionnée"},
      {40011, "Supprimer la liaison sélectionnée (en développement)"},
      {40012, "Modifier la liaison sélectionnée (en développement)"},
      {40013, "Informations concernant la pièce sélectionnée"},
      {40014, "Supprimer la pièce sélectionnée (en développement)"},
      {40015, "Modifier la pièce sélectionnée (en développement)"},
      {40016, "Active la fonction zoom"},
      {40017, "Active la fonction panoramique"},
      {40025, "Choix des options"},
      {40026, "Réorganisation automatique des éléments du rerero"},
      {40029, "Copier le rerero dans le presse-papier"},
      {32798, "Impression du rerero"},
      {32786, "Sortie du rerero de structure"}};
  const auto it = texts.find(id);
  return it == texts.end() ? QString() : QString::fromUtf8(it->second);
}

// Builds the controls at the creation size, records their anchors, then loads the settings.
// AddControl measures against the page's present size, so the page's size and the controls'
// geometries must be set before it; LoadSettings writes into m_view, so the view must exist by
// then.
CGrfliaPage::CGrfliaPage(CModelessGrafPropSheet* sheet) : m_sheet(sheet) {
  // Dialog 530 at its creation size, 400 x 294 dialog units (600 x 478 pixels): the drawing
  // area over the status line and two buttons.
  resize(600, 478);
  m_view = new CGrfliaView(this);
  m_view->setGeometry(0, 0, 600, 438);
  m_status = new QLabel(this);
  m_status->setObjectName(QString::number(kIdStatus));
  m_status->setAlignment(Qt::AlignCenter);
  // The two buttons wide enough for their icon and their text.
  m_status->setGeometry(0, 442, 398, 32);
  m_exit = new CButtonST(this);
  m_exit->setObjectName(QString::number(kIdExit));
  m_exit->setText(QStringLiteral("&Sortie"));
  m_exit->setGeometry(402, 442, 96, 32);
  pictures::SetButtonPicture(m_exit, pictures::PictureOwner::Rerero, 108);
  m_exit->SetTooltipText(Text(2012).toStdWString());
  m_exit->DrawBorder(true);
  m_exit->SetBtnCursor(pictures::HandCursor(pictures::PictureOwner::Rerero));
  m_about = new CButtonST(this);
  m_about->setObjectName(QString::number(kIdAbout));
  m_about->setText(QStringLiteral("Aide"));
  m_about->setGeometry(502, 442, 96, 32);
  pictures::SetButtonPicture(m_about, pictures::PictureOwner::Rerero, 114);
  m_about->SetTooltipText(Text(2013).toStdWString());
  m_about->DrawBorder(true);
  m_about->SetBtnCursor(pictures::HandCursor(pictures::PictureOwner::Rerero));
  connect(m_exit, &QPushButton::clicked, this, [this] { OnCommand(kIdExit); });
  connect(m_about, &QPushButton::clicked, this, [this] { OnCommand(kIdAbout); });
  // "Aide" shows the about box; F1 the window's help page.
  auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
  helpKey->setContext(Qt::WindowShortcut);
  connect(helpKey, &QShortcut::activated, this, &CGrfliaPage::ShowHelp);
  SetStatus(Text(2006));
  // The view grows with the page in both directions, the status line stretches along the bottom,
  // and the two buttons keep their size in the bottom right corner.
  AddControl(m_view, QPoint(0, 0), QPoint(100, 100));
  AddControl(m_status, QPoint(0, 100), QPoint(100, 100));
  AddControl(m_exit, QPoint(100, 100));
  AddControl(m_about, QPoint(100, 100));
  LoadSettings();
}

// Reports a command to the owner; without a sheet or an owner it is dropped.
void CGrfliaPage::Notify(int command, std::intptr_t value) {
  if (m_sheet && m_owner) m_owner(command, value);
}

void CGrfliaPage::SetStatus(const QString& text) { m_status->setText(text); }
QString CGrfliaPage::Status() const { return m_status->text(); }

QFont CGrfliaPage::DrawingFont() const {
  QFont font(m_fontName);
  // Qt needs a point size above 0, and a stored setting may hold 0 or less.
  font.setPointSize(std::max(1, m_fontSize));
  return font;
}

void CGrfliaPage::ZoomIn(bool fine) {
  // The limit is tested before the step, so the zoom can pass it: 490 with a step of 20 gives 510,
  // and the next call does nothing.
  if (m_view->m_zoom >= 500) return;
  const int step = fine ? 10 : 20;
  m_view->m_zoom += step;
  // The origin moves by half the step, 10 for a step of 20. ZoomOut takes back the same amount, so
  // a step in and an equal step out cancel.
  m_view->m_origin += QPoint(step / 2, step / 2);
  m_view->update();
}

void CGrfliaPage::ZoomOut(bool fine) {
  if (m_view->m_zoom <= -150) return;
  const int step = fine ? 10 : 20;
  m_view->m_zoom -= step;
  m_view->m_origin -= QPoint(step / 2, step / 2);
  m_view->update();
}

void CGrfliaPage::Pan(int dx, int dy) {
  m_view->m_origin += QPoint(dx, dy);
  m_view->update();
}

bool CGrfliaPage::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) SetStatus(Text(2007));
  return CResizablePropertyPage::event(event);
}

void CGrfliaPage::wheelEvent(QWheelEvent* event) {
  // The sign alone counts: a fast turn is one step of 20, like a slow one. A purely horizontal
  // turn has a delta of 0 and changes nothing.
  const int delta = event->angleDelta().y();
  if (delta > 0) ZoomIn(false);
  if (delta < 0) ZoomOut(false);
  event->accept();
}

// Builds the context menu of a part, a link or a load; any other id gives the main menu. The
// caller owns the result. An action's object name holds its command number, which the pointer
// callback reads back to find the status text.
std::unique_ptr<QMenu> CGrfliaPage::BuildMenu(int id) {
  auto menu = std::make_unique<QMenu>(this);
  // The status line shows the text of the item pointed at, a blank alone for an item with
  // none (a separator), and a blank once the menu has closed.
  auto pointed = [this](QAction* action) {
    const int command = action != nullptr ? action->objectName().toInt() : 0;
    SetStatus(QStringLiteral(" ") + Text(command));
  };
  menu->installEventFilter(new MenuPointer(menu.get(), pointed));
  connect(menu.get(), &QMenu::aboutToHide, this, [this] { SetStatus(QStringLiteral(" ")); });
  // The menu is captured by reference because item runs within this call; the connected lambdas
  // outlive the call and therefore copy the command. hovered also covers moves by keyboard, which
  // the mouse filter doesn't see.
  auto item = [this, &menu](int command, const char* text, bool enabled = true) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::number(command));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    connect(action, &QAction::hovered, this, [this, command] { SetStatus(QStringLiteral(" ") + Text(command)); });
    return action;
  };
  auto elementMenu = [&](const char* title, int info, int remove, int modify) {
    menu->setTitle(QString::fromUtf8(title));
    item(info, "Informations");
    menu->addSeparator();
    item(remove, "Supprimer", false);
    item(modify, "Modifier", false);
  };
  switch (id) {
    case kMenuPart:
      elementMenu("_PIECE_", kCmdPartInfo, kCmdPartDelete, kCmdPartModify);
      break;
    case kMenuLink:
      elementMenu("_LIAISON_", kCmdLinkInfo, kCmdLinkDelete, kCmdLinkModify);
      break;
    case kMenuLoad:
      elementMenu("_EFFORT_", kCmdLoadInfo, kCmdLoadDelete, kCmdLoadModify);
      break;
    default: {
      menu->setTitle(QStringLiteral("_MAIN_"));
      QAction* zoom = item(kCmdZoom, "Zoom");
      QAction* pan = item(kCmdPan, "Panoramique");
      zoom->setCheckable(true);
      pan->setCheckable(true);
      zoom->setChecked(!m_panMode);
      pan->setChecked(m_panMode);
      menu->addSeparator();
      item(kCmdReset, "Initialiser");
      item(kCmdReorganize, "Réorganiser");
      menu->addSeparator();
      item(kCmdOptions, "Options");
      menu->addSeparator();
      item(kCmdCopy, "Copier");
      item(kCmdPrint, "Imprimer");
      menu->addSeparator();
      item(kCmdClose, "Fermeture");
    }
  }
  return menu;
}

// Carries out the commands of the menus and the two buttons. It uses m_sheet without a test, so
// the page must have a sheet. Part, link and load commands take the element's index from the view
// and go to the owner with that element's code.
void CGrfliaPage::OnCommand(int id) {
  auto& s = *m_sheet;
  const int part = m_view->m_rightPart, link = m_view->m_rightLink, load = m_view->m_rightLoad;
  auto partCommand = [&](int notice) {
    // The index is checked against the present list: a negative one, or one past the end, sends
    // nothing.
    if (part >= 0 && part < static_cast<int>(s.m_parts.size())) Notify(notice, s.PartCode(part));
  };
  auto linkCommand = [&](int notice) {
    if (link >= 0 && link < static_cast<int>(s.m_links.size())) Notify(notice, s.LinkCode(link));
  };
  auto loadCommand = [&](int notice) {
    if (load >= 0 && load < static_cast<int>(s.m_loads.size())) Notify(notice, s.LoadCode(load));
  };
  switch (id) {
    case kCmdZoom: m_panMode = false; break;
    case kCmdPan: m_panMode = true; break;
    case kCmdReset:
      m_view->ResetLayout();
      s.Evaluate();
      m_view->update();
      break;
    case kCmdReorganize: OnReorganize(); break;
    case kCmdOptions: options(); break;
    case kCmdCopy: m_view->CopyToClipboard(); break;
    case kCmdPrint: m_view->Print(); break;
    case kCmdPartInfo: partCommand(kNotifyInformation); break;
    case kCmdPartDelete: partCommand(kNotifyDelete); break;
    case kCmdPartModify: partCommand(kNotifyModify); break;
    case kCmdLinkInfo: linkCommand(kNotifyInformation); break;
    case kCmdLinkDelete: linkCommand(kNotifyDelete); break;
    case kCmdLinkModify: linkCommand(kNotifyModify); break;
    case kCmdLoadInfo: loadCommand(kNotifyInformation); break;
    case kCmdLoadDelete: loadCommand(kNotifyDelete); break;
    case kCmdLoadModify: loadCommand(kNotifyModify); break;
    case kCmdClose:
      // From the view's menu: asked once the menu has returned (the owner may destroy us).
      if (m_inMenu) m_closeAsked = true;
      else Notify(kNotifyClose, 0);
      break;
    case kIdExit: Notify(kNotifyClose, 0); break;
    case kIdAbout: about(); break;
    default: break;
  }
}

// Writes the record that Graph::Load reads: the magic, a 64-bit count, the centres as pairs of
// doubles, then for each part a 32-bit count and the indexes its links lead to. With parts 0, 1, 2
// and links 0-1 and 0-2, part 0 gets a count of 2 with indexes 1 and 2, the others a count of 0.
void CGrfliaPage::WritePositions(CFile& file) const {
  CArchive ar(file, CArchive::store);
  const auto& s = *m_sheet;
  ar << kExchangeMagic << static_cast<std::int64_t>(s.m_parts.size());
  for (const auto& part : s.m_parts)
    ar << static_cast<double>(part->Record()->x) << static_cast<double>(part->Record()->y);
  for (const auto& part : s.m_parts) {
    std::vector<std::int32_t> others;
    for (const auto& link : s.m_links) {
      // A link is listed under its first part alone, so the engine meets it once.
      if (link->m_first != part.get()) continue;
      // The -1 stays when the second part isn't in the sheet; Graph::Load reads it and joins
      // nothing.
      std::int32_t index = -1;
      for (std::size_t k = 0; k < s.m_parts.size(); ++k)
        if (s.m_parts[k].get() == link->m_second) index = static_cast<std::int32_t>(k);
      others.push_back(index);
    }
    ar << static_cast<std::int32_t>(others.size());
    for (std::int32_t index : others) ar << index;
  }
}

// Reads the record of Graph::Save, whose count has 32 bits, and centres the arrangement in client.
// The centres are gathered first and the parts changed afterwards, so a wrong magic, a different
// count or a short file leaves the parts where they were. The edge lists after the centres aren't
// read.
void CGrfliaPage::ReadPositions(CFile& file, const QRect& client) {
  auto& s = *m_sheet;
  std::vector<QPoint> centres;
  try {
    CArchive ar(file, CArchive::load);
    std::uint32_t magic = 0;
    ar >> magic;
    if (magic != kExchangeMagic) return;
    std::int32_t count = 0;
    ar >> count;
    if (count != static_cast<std::int32_t>(s.m_parts.size())) return;
    for (std::int32_t i = 0; i < count; ++i) {
      double x = 0, y = 0;
      ar >> x >> y;
      centres.emplace_back(static_cast<int>(x), static_cast<int>(y));
    }
  } catch (const CArchiveException&) {
    return;
  }
  int minX = 9999, minY = 9999, maxX = -9999, maxY = -9999;
  for (const QPoint& c : centres) {
    minX = std::min(minX, c.x());
    maxX = std::max(maxX, c.x());
    minY = std::min(minY, c.y());
    maxY = std::max(maxY, c.y());
  }
  // QRect::right and bottom give the last pixel, one less than left plus width or top plus height;
  // adding 1 gives the outer edge.
  const int left = client.left(), top = client.top(), right = client.right() + 1, bottom = client.bottom() + 1;
  // Brings the middle of the centres' bounds to the middle of the view: bounds of 100 to 400 in a
  // width of 600 give 300 - 250 = 50, so they become 150 to 450.
  const QPoint shift((left + right) / 2 - (maxX + minX) / 2, (top + bottom) / 2 - (minY + maxY) / 2);
  for (std::size_t i = 0; i < centres.size(); ++i) {
    s.m_parts[i]->Record()->x = centres[i].x() + shift.x();
    s.m_parts[i]->Record()->y = centres[i].y() + shift.y();
  }
}

// Hands the parts to a Graph through a temporary file and takes the positions back the same way:
// WritePositions, Graph::Load, Arrange, Graph::Save, ReadPositions. The parts change in the last
// step alone, so a failure before it leaves the drawing as it was.
void CGrfliaPage::OnReorganize() {
  // The arrangement places the parts one by one and relaxes all those placed so far, pair by
  // pair, for a number of rounds that grows with the parts: its cost grows with the fourth
  // power of the parts. Past this many it would hold the window for minutes or more; the user
  // is told instead, in a plain box as the arrangement's own messages.
  constexpr std::size_t kMaxArrangedParts = 400;
  if (m_sheet->m_parts.size() > kMaxArrangedParts) {
    tvk::ui::ShowMessage({L"Réorganiser place au plus " + std::to_wstring(kMaxArrangedParts) +
                              L" pièces ; ce graphe en a " + std::to_wstring(m_sheet->m_parts.size()) +
                              L" : rien n'est déplacé.",
                          L"Rerero", tvk::ui::MessageIcon::None});
    return;
  }
  // The temporary folder as named: a TMPDIR that does not exist fails here (2008), where
  // the toolkit's canonical path of it would be empty and put the file at the root.
  const QString named = qEnvironmentVariable("TMPDIR");
  const std::string folder = (named.isEmpty() ? QDir::tempPath() : named).toStdString();
  // mkstemp creates the file and writes its unique name into pattern, so the path is taken from
  // pattern after the call. The descriptor is closed because CFile opens the file by name.
  std::string pattern = folder + "/GRFXXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    tvk::ui::ShowMessage({Text(2008).toStdWString(), L"Rerero", tvk::ui::MessageIcon::None});
    return;
  }
  ::close(fd);
  const std::filesystem::path path(pattern);
  const QRect R = m_view->rect();
  // The temporary file that cannot be opened again is a file failure (2008), not a
  // failed arrangement.
  struct FileFailure {};
  auto open = [](CFile& file, const std::filesystem::path& at, unsigned flags) {
    if (!file.Open(at, flags)) throw FileFailure{};
  };
  int result = 1;
  bool fileFailed = false;
  try {
    {
      CFile out;
      open(out, path, CFile::modeCreate | CFile::modeWrite);
      WritePositions(out);
      out.Close();
    }
    // The area is a fifth larger than the view each way: 600 x 438 gives 720 x 525.6.
    // ReadPositions then centres the result in the view itself.
    Graph graph(1.2 * R.width(), 1.2 * R.height(), m_random);
    {
      CFile in;
      open(in, path, CFile::modeRead);
      graph.Load(in);
    }
    result = graph.Arrange();
    // Results 1 and 2 both end here: nothing is saved and the parts keep their places.
    if (result == 0) {
      {
        CFile out;
        open(out, path, CFile::modeCreate | CFile::modeWrite);
        graph.Save(out);
        out.Close();
      }
      CFile in;
      open(in, path, CFile::modeRead);
      ReadPositions(in, R);
    }
  } catch (const FileFailure&) {
    // FileFailure doesn't derive from std::exception, so the two handlers keep file failures and
    // failed arrangements apart.
    fileFailed = true;
  } catch (const std::exception&) {
    result = 1;
  }
  // Reached after success and after the exceptions caught above, so the temporary file is removed
  // before a message is shown; an error of the removal itself is ignored.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  if (fileFailed) {
    tvk::ui::ShowMessage({Text(2008).toStdWString(), L"Rerero", tvk::ui::MessageIcon::None});
    return;
  }
  if (result != 0) {
    tvk::ui::ShowMessage({Text(2009).toStdWString(), L"Rerero", tvk::ui::MessageIcon::None});
    return;
  }
  m_sheet->Evaluate();
  m_view->update();
}

namespace {
// The position in this table is the index that LoadSettings and SaveSettings use, and the texts
// are the names the values are stored under: after a change of name, a value saved earlier is no
// longer found.
const wchar_t* const kValueNames[12] = {L"Font Name",        L"Font Size",        L"Shape Style",
                                        L"Show Link Labels", L"Show Loads",       L"Show Load Labels",
                                        L"Background Color", L"Part Color",       L"Link Color",
                                        L"Load Color",       L"Selection Color",  L"Truncate long labels"};

std::uint32_t toColorRef(const QColor& c) {
  return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
         (static_cast<std::uint32_t>(c.blue()) << 16);
}
QColor fromColorRef(std::uint32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
std::wstring settingsKey() { return CUtility::GetOptionKey() + L"\\Rerero"; }
}  // namespace

// Values are stored as texts. A missing key or value, or an empty number, leaves the member as it
// is; a text that isn't a number reads as 0.
void CGrfliaPage::LoadSettings() {
  CKey key;
  if (!key.Open(HKEY_CURRENT_USER, settingsKey(), false)) return;
  std::wstring text;
  auto integer = [&](int index, auto apply) {
    if (key.GetStringValue(text, kValueNames[index]) && !text.empty())
      apply(static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)));
  };
  // wcstoul stops at the l that SaveSettings appends: "33023l" gives 33023, which is red 255,
  // green 128, blue 0.
  auto colour = [&](int index, QColor& target) {
    if (key.GetStringValue(text, kValueNames[index]) && !text.empty())
      target = fromColorRef(static_cast<std::uint32_t>(std::wcstoul(text.c_str(), nullptr, 10)));
  };
  if (key.GetStringValue(text, kValueNames[0])) m_fontName = QString::fromStdWString(text);
  integer(1, [this](int v) { m_fontSize = v; });
  integer(2, [this](int v) { m_shape = v; });
  integer(3, [this](int v) { m_showLinkLabels = v != 0; });
  integer(4, [this](int v) { m_showLoads = v != 0; });
  integer(5, [this](int v) { m_showLoadLabels = v != 0; });
  colour(6, m_view->m_background);
  colour(7, m_view->m_parts);
  colour(8, m_view->m_links);
  colour(9, m_view->m_loads);
  colour(10, m_view->m_selection);
  integer(11, [this](int v) { m_view->m_truncate = v != 0; });
}

void CGrfliaPage::SaveSettings() const {
  CKey key;
  if (!key.Open(HKEY_CURRENT_USER, settingsKey(), true)) return;
  auto number = [](long v) { return std::to_wstring(v); };
  auto colour = [](const QColor& c) { return std::to_wstring(toColorRef(c)) + L"l"; };
  key.SetStringValue(m_fontName.toStdWString(), kValueNames[0]);
  key.SetStringValue(number(m_fontSize), kValueNames[1]);
  key.SetStringValue(number(m_shape), kValueNames[2]);
  key.SetStringValue(number(m_showLinkLabels), kValueNames[3]);
  key.SetStringValue(number(m_showLoads), kValueNames[4]);
  key.SetStringValue(number(m_showLoadLabels), kValueNames[5]);
  key.SetStringValue(colour(m_view->m_background), kValueNames[6]);
  key.SetStringValue(colour(m_view->m_parts), kValueNames[7]);
  key.SetStringValue(colour(m_view->m_links), kValueNames[8]);
  key.SetStringValue(colour(m_view->m_loads), kValueNames[9]);
  key.SetStringValue(colour(m_view->m_selection), kValueNames[10]);
  key.SetStringValue(number(m_view->m_truncate), kValueNames[11]);
}

void CGrfliaPage::ShowHelp() { CUtility::OnHelp(L"hlp_rerero", L"rerero.hlp"); }

void CGrfliaPage::about() {
  CDlgAbout dialog(this);
  RunDialog(dialog);
}

// Copies the settings into the dialog, runs it, and copies them back and stores them when it is
// accepted; a cancelled dialog changes nothing in the page. The order of the colours given to the
// dialog must match the order in which they are read back.
void CGrfliaPage::options() {
  CGraphOptionsDlg dialog(this);
  dialog.m_truncate = m_view->m_truncate;
  dialog.m_colours = {m_view->m_background, m_view->m_parts, m_view->m_links, m_view->m_loads, m_view->m_selection};
  dialog.SetSwitches((m_showLoads ? 1 : 0) | (m_showLinkLabels ? 2 : 0) | (m_showLoadLabels ? 4 : 0));
  dialog.SetShape(m_shape);
  dialog.m_fontName = m_fontName;
  dialog.m_fontSize = m_fontSize;
  dialog.OnInitDialog();
  // 1 is QDialog::Accepted. The dialog object lives until the end of this method, so OnOK can
  // still read its controls after it has closed.
  if (RunDialog(dialog) != 1) return;
  dialog.OnOK();
  m_shape = dialog.GetShape();
  const int switches = dialog.GetSwitches();
  m_showLoads = switches & 1;
  m_showLinkLabels = switches & 2;
  m_showLoadLabels = switches & 4;
  m_fontName = dialog.m_fontName;
  m_fontSize = dialog.m_fontSize;
  m_view->m_truncate = dialog.m_truncate;
  m_view->m_background = dialog.m_colours[0];
  m_view->m_parts = dialog.m_colours[1];
  m_view->m_links = dialog.m_colours[2];
  m_view->m_loads = dialog.m_colours[3];
  m_view->m_selection = dialog.m_colours[4];
  m_view->update();
  SaveSettings();
}

// --- anchored page

void CResizablePropertyPage::AddControl(QWidget* control, QPoint a, QPoint b) {
  // (-1, -1) stands for a second anchor equal to the first, which makes the control move without
  // changing size.
  if (b == QPoint(-1, -1)) b = a;
  const int w = width(), h = height();
  const QRect r = control->geometry();
  // Anchors are percentages of the page, and the offsets are the pixels that remain. The exit
  // button's left edge, 402 in a width of 600 and anchored at 100, gives -198; at a width of 800
  // Relayout puts it at 602.
  const QPoint topLeft(r.left() - a.x() * w / 100, r.top() - a.y() * h / 100);
  const QPoint bottomRight(r.right() + 1 - b.x() * w / 100, r.bottom() + 1 - b.y() * h / 100);
  m_controls.push_back({control, a, b, topLeft, bottomRight});
}

// Works from the stored offsets and not from the present geometry, so the rounding of the integer
// divisions doesn't build up over many resizes.
void CResizablePropertyPage::Relayout(int w, int h) {
  CDeferPos batch(static_cast<int>(m_controls.size()));
  for (const Anchor& c : m_controls) {
    const int left = c.a.x() * w / 100 + c.topLeft.x(), top = c.a.y() * h / 100 + c.topLeft.y();
    const int right = c.b.x() * w / 100 + c.bottomRight.x(), bottom = c.b.y() * h / 100 + c.bottomRight.y();
    const QRect target(left, top, right - left, bottom - top);
    if (target != c.control->geometry()) batch.MoveWindow(c.control, target);
  }
}

void CResizablePropertyPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout(width(), height());
}

}  // namespace rerero
