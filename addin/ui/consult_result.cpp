// The result consultation dialog: pages, quantities offered by study kind, the component
// controls, the name checks and the hand-over to Curvano.
#include "addin/ui/consult_result.h"

#include "addin/results/curvano_bridge.h"
#include "addin/services/model_context.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/host/utility.h"
#include "addin/model/mechanism.h"
#include "addin/results/curve_items.h"
#include "addin/results/result_node.h"
#include "addin/results/resutilit.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/mechanism_dialogs.h"
#include "shared/controls/smallcontrols.h"
#include "shared/tables/tvktable.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QTabBar>
#include <QVBoxLayout>

#include <memory>

namespace torvik_10102006 {

namespace {

// The components' box: its title is greyed while the rotation buttons are. Disabled, a Qt
// group box would disable its check boxes with it, which stay usable with the rotation
// buttons greyed (a part's position).
class CComponentsBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent*) override
  {
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // Arrange sets this property. Only the drawing option is changed: the box and its children
    // remain enabled, which a call to setEnabled(false) would not allow.
    if (property(CConsultResult::kTitleGreyedProperty).toBool()) {
      option.state &= ~QStyle::State_Enabled;
      option.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
  }
};

CTvkCollection* PageCollection(CMechanism* mechanism, int page)
{
  // The page number is the tab's index. The default case takes page 3, but also any number out of
  // range, and the mechanism must not be null.
  switch (page) {
    case 0: return &mechanism->GetParts();
    case 1: return &mechanism->GetLinks();
    case 2: return &mechanism->GetLoads();
    default: return &mechanism->GetTrajectories();
  }
}

// Null entries are skipped; an empty collection gives an empty name.
std::wstring FirstName(CTvkCollection& collection)
{
  for (int i = 0; i < collection.GetCount(); ++i)
    if (CTvkObject* o = collection.GetAt(i)) return o->GetName();
  return {};
}

}  // namespace

CConsultResult::CConsultResult(QWidget* parent)
    : CHelpDialog(17793, parent), m_pMechanism(CurrentModelContext().mechanism)
{
  m_strHelpTopic = L"hlp_dlg_resultat";
  setWindowTitle(QString::fromUtf8("Consultation de résultats"));
  auto* layout = new QVBoxLayout(this);
  m_tab = Named(new QTabBar(this), kTab);
  for (const char* page : {"Pièces", "Liaisons", "Efforts", "Trajectoires"}) m_tab->addTab(QString::fromUtf8(page));
  layout->addWidget(m_tab);
  auto* grid = new QGridLayout;
  m_objectLabel = Named(new QLabel(this), kObjectLabel);
  m_objectEdit = Named(new CColorEdit(this), kObjectEdit);
  grid->addWidget(m_objectLabel, 0, 0);
  grid->addWidget(m_objectEdit, 0, 1);
  layout->addLayout(grid);
  auto* quantityBox = Named(new QGroupBox(QString::fromUtf8("Type de résultat"), this), kQuantityBox);
  auto* quantityLayout = new QVBoxLayout(quantityBox);
  for (int i = 0; i < 7; ++i) {
    // Button i has the id 1077 + i, so the ids run from 1077 to 1083. The whole dialog converts
    // between id and index with this offset.
    m_quantities[i] = Named(new QRadioButton(quantityBox), 1077 + i);
    quantityLayout->addWidget(m_quantities[i]);
    // The signal is clicked, which setChecked does not emit. SetUpPage can therefore check a
    // button without entering Arrange through here, and it calls Arrange itself.
    connect(m_quantities[i], &QRadioButton::clicked, this, InContext(m_registration.CommandContext(), [this, i] { Arrange(1077 + i); }));
  }
  layout->addWidget(quantityBox);
  m_componentsBox = Named(new CComponentsBox(QString::fromUtf8("Composantes"), this), kComponentsBox);
  auto* componentLayout = new QGridLayout(m_componentsBox);
  const char* labels[] = {"X", "Y", "Z", "Norme"};
  for (int i = 0; i < 4; ++i) {
    m_components[i] = Named(new QCheckBox(QString::fromUtf8(labels[i]), m_componentsBox), kX + i);
    m_components[i]->setChecked(true);
    componentLayout->addWidget(m_components[i], 0, i);
  }
  // Qt makes radio buttons with the same parent exclusive. This pair sits in the components' box
  // and the quantities in their own, so choosing one does not uncheck the other group.
  m_rotation = Named(new QRadioButton(m_componentsBox), kRotation);
  m_translation = Named(new QRadioButton(m_componentsBox), kTranslation);
  componentLayout->addWidget(m_rotation, 1, 0, 1, 2);
  componentLayout->addWidget(m_translation, 1, 2, 1, 2);
  // The norm is not offered for the rotation of a link's position (page 1, quantity 1077). Arrange
  // applies the same rule when the quantity changes; keep the two in step.
  auto rotationClicked = [this] {
    m_nRotation = GetRotation();
    m_components[3]->setEnabled(!(m_nPage == 1 && CheckedQuantity() == 1077 && m_nRotation == 1));
  };
  connect(m_rotation, &QRadioButton::clicked, this, rotationClicked);
  connect(m_translation, &QRadioButton::clicked, this, rotationClicked);
  layout->addWidget(m_componentsBox);
  auto* referenceRow = new QGridLayout;
  m_referenceLabel = Named(new QLabel(QString::fromUtf8("Projection dans le référentiel de"), this), kReferenceLabel);
  m_referenceEdit = Named(new CColorEdit(this), kReferenceEdit);
  m_referenceEdit->SetActive(false);
  referenceRow->addWidget(m_referenceLabel, 0, 0);
  referenceRow->addWidget(m_referenceEdit, 0, 1);
  layout->addLayout(referenceRow);
  auto* buttons = new QHBoxLayout;
  auto* consult = Named(new QPushButton(QString::fromUtf8("Consulter..."), this), kConsult);
  auto* ok = m_okButton = Named(new QPushButton(QString::fromUtf8("Ajout"), this), kOk);
  ok->hide();  // shown when a curve is bound to the dialog
  auto* exit = Named(new QPushButton(QString::fromUtf8("Sortie"), this), kExit);
  auto* help = Named(new QPushButton(QString::fromUtf8("Aide..."), this), kHelp);
  for (QPushButton* b : {consult, ok, exit, help}) buttons->addWidget(b);
  layout->addLayout(buttons);
  for (auto [button, id] : {std::pair{consult, int(kConsult)}, std::pair{ok, int(kOk)}, std::pair{exit, int(kExit)},
                            std::pair{help, int(kHelp)}})
    connect(button, &QPushButton::clicked, this, InContext(m_registration.CommandContext(), [this, id = id] { OnCommand(id); }));
  // The edit that takes the focus takes the picks of the mechanism tree.
  m_objectEdit->installEventFilter(this);
  m_referenceEdit->installEventFilter(this);
  // Handles the user's tab changes, which load the quantity remembered for the page. The methods
  // that move the tab themselves block this signal and call SelectPage with their own arguments.
  connect(m_tab, &QTabBar::currentChanged, this, InContext(m_registration.CommandContext(), [this](int index) {
    if (index != m_nPage) SelectPage(index, 0);
  }));

  // The open dialog while it lives, with the application's rule: the add-in's commands greyed.
  Register(this, m_registration);
  HoldModel();

  m_rotation->setChecked(m_nRotation == 1);
  m_translation->setChecked(m_nRotation != 1);
  if (m_pMechanism != nullptr) {
    *m_referenceEdit = FirstName(m_pMechanism->GetParts()).c_str();
    // Each page starts with the name of its first object, so a page opened for the first time
    // already has something to consult.
    for (int page = 0; page < 4; ++page) m_pageNames[page] = FirstName(*PageCollection(m_pMechanism, page));
  }
  SelectPage(0, 0);
}

// The add-in's commands come back.
CConsultResult::~CConsultResult() { Unregister(this, m_registration); }

// Without a mechanism the kind is 0, for which SetUpPage offers no velocities and SelectPage
// refuses the load page.
int CConsultResult::StudyKind() const { return m_pMechanism != nullptr ? m_pMechanism->GetResultStudyKind() : 0; }

QRadioButton* CConsultResult::QuantityButton(int id) const { return m_quantities[id - 1077]; }

// When no button is checked yet, the stored quantity is the answer, so the result can be used as a
// button id without a test.
int CConsultResult::CheckedQuantity() const
{
  for (int i = 0; i < 7; ++i)
    if (m_quantities[i]->isChecked()) return 1077 + i;
  return m_nQuantity;
}

int CConsultResult::GetRotation() const
{
  // In both modes 1 means the angular part. For forces the buttons read "Résultante" and "Moment",
  // so the second gives 1; otherwise they read "Rotation" and "Translation", and the first gives
  // 1.
  return m_nLinkFrame != 0 ? (m_translation->isChecked() ? 1 : 0) : (m_rotation->isChecked() ? 1 : 0);
}

void CConsultResult::SetObject(CTvkObject* object, int keepQuantity)
{
  int page = 0;
  if (object != nullptr) {
    switch (object->GetType()) {
      case 6: page = 0; break;
      case 7: page = 1; break;
      case 8: page = 2; break;
      case 34: page = 3; break;
      default: CurrentModelContext().ShowMessage(L"ARGHHHH !!!", tvk::ui::MessageIcon::Error); break;
    }
  }
  // A load in a study without loads: the part page.
  if (page == 2 && StudyKind() <= 1) page = 0;
  // With -1, SelectPage does not save the edit's old text on leaving the page. Otherwise, when the
  // object's page is already shown, that text would overwrite the name stored just below.
  m_nPage = -1;
  // A load sent to the part page must not leave its name there, as it names no part; that page
  // then keeps its own name.
  if (object != nullptr && (object->GetType() != 8 || page == 2)) m_pageNames[page] = object->GetName();
  // Without the block, moving the tab would run SelectPage through the signal first, with
  // keepQuantity 0, and then again here.
  const QSignalBlocker block(m_tab);
  m_tab->setCurrentIndex(page);
  SelectPage(page, keepQuantity);
}

void CConsultResult::SelectPage(int index, int keepQuantity)
{
  const int previous = m_nPage;
  // The page being left keeps its quantity and name, so coming back to it finds both again.
  if (m_nPage >= 0) {
    m_pageQuantities[m_nPage] = CheckedQuantity();
    m_pageNames[m_nPage] = m_objectEdit->GetText();
  }
  // No loads are computed in geometric and kinematic studies: back to the page before.
  if (index == 2 && StudyKind() <= 1) {
    // The tab bar has already moved when this runs, so it is put back with its signal blocked. The
    // method then goes on and sets up the page before, or page 0 when there was none.
    const QSignalBlocker block(m_tab);
    m_tab->setCurrentIndex(previous >= 0 ? previous : 0);
    index = previous >= 0 ? previous : 0;
  }
  m_nPage = index;
  *m_objectEdit = m_pageNames[index].c_str();
  // The remembered quantity is also loaded when the page was reset to -1, whatever keepQuantity
  // says. A caller that wants a given quantity shown must first put it in m_pageQuantities.
  if (!keepQuantity || previous == -1) m_nQuantity = m_pageQuantities[index];
  SetUpPage();
}

void CConsultResult::SetUpPage()
{
  const int kind = StudyKind();
  // Velocities and accelerations need one of these kinds. In kind 2, for example, a link offers
  // position, centre, dissipated power and forces, while its velocity is shown greyed.
  const bool timed = kind == 1 || kind == 3 || kind == 4;
  struct Offer {
    const char* text;
    bool shown;
    bool enabled;
    int fallback;
  } offers[7];
  // Slots a page does not fill stay hidden. The part page sets no slot 3, so button 1080 does not
  // appear there.
  for (auto& o : offers) o = {"", false, false, 1077};
  const char* label = "";
  switch (m_nPage) {
    case 0: {
      label = "Pièce:";
      bool gravity = false;
      // The variation needs both a gravity that is not null and a kind of at least 2; otherwise
      // its button is visible but greyed.
      if (m_pMechanism != nullptr) gravity = !m_pMechanism->GetLoads().GetGravity().IsNull();
      offers[0] = {"Position", true, true, 1077};
      offers[1] = {"Vitesse", true, timed, 1077};
      offers[2] = {"Accélération", true, timed, 1077};
      offers[4] = {"Energie cinétique", true, timed, 1081};  // greyed, it stays chosen
      offers[5] = {"Variation EPP", true, gravity && kind >= 2, 1077};
      break;
    }
    case 1: {
      label = "Liaison:";
      const bool loads = kind >= 2;
      offers[0] = {"Position", true, true, 1077};
      offers[1] = {"Vitesse", true, timed, 1077};
      offers[2] = {"Accélération", true, timed, 1077};
      offers[3] = {"Centre", true, true, 1077};
      offers[4] = {"Puissance dissipée", true, loads, 1077};
      offers[5] = {"Effort (base pièce référence)", true, loads, 1077};
      offers[6] = {"Effort (base locale)", true, loads, 1077};
      break;
    }
    case 2: {
      label = "Effort:";
      CLoad* load = m_pMechanism != nullptr
                        ? dynamic_cast<CLoad*>(m_pMechanism->GetLoads().FindByName(m_objectEdit->GetText(), TRUE))
                        : nullptr;
      // The load page depends on the load named in the edit: the algebraic value appears for kind
      // 56 only, and the link's base only when the first component of the load's data is a link. A
      // name that matches no load shows neither.
      const bool spring = load != nullptr && load->GetKind() == 56;
      const bool inLink = load != nullptr && load->GetData() != nullptr &&
                          dynamic_cast<CLink*>(load->GetData()->GetComponent(0)) != nullptr;
      offers[0] = {"Valeur algébrique", spring, spring, 1082};
      offers[4] = {"Puissance galiléenne", true, true, 1082};
      offers[5] = {"Composantes base générale", true, true, 1082};
      offers[6] = {"Composantes base liaison", inLink, inLink, 1082};
      break;
    }
    default:
      label = "Trajectoire";
      // The same id means different things from page to page: here 1081 is the acceleration, which
      // is 1079 on the part and link pages. A quantity is therefore meaningful only together with
      // its page.
      offers[0] = {"Position", true, true, 1077};
      offers[1] = {"Vitesse", true, timed, 1077};
      offers[4] = {"Accélération", true, timed, 1077};
      offers[5] = {"Accélération normale", true, timed, 1077};
      offers[6] = {"Accélération tangente", true, timed, 1077};
      break;
  }
  m_objectLabel->setText(QString::fromUtf8(label));
  for (int i = 0; i < 7; ++i) {
    m_quantities[i]->setText(QString::fromUtf8(offers[i].text));
    m_quantities[i]->setVisible(offers[i].shown);
    m_quantities[i]->setEnabled(offers[i].enabled);
  }
  // A quantity not offered falls back (on the load page, anything not offered).
  const Offer& current = offers[m_nQuantity - 1077];
  // A velocity (1078) kept on the link page in kind 2 is shown but greyed, so it falls back to
  // 1077. On the load page the fallback 1082 is offered for any load.
  if (!current.shown || !current.enabled) m_nQuantity = m_nPage == 2 ? 1082 : current.fallback;
  QuantityButton(m_nQuantity)->setChecked(true);
  // Called even when the quantity has not changed, since the same id may need other controls on
  // the new page.
  Arrange(m_nQuantity);
}

void CConsultResult::Arrange(int quantity)
{
  m_nQuantity = quantity;
  const int page = m_nPage;
  // The shape decides which controls apply. The order of the tests matters: 1082 is a scalar on
  // the part page and must be caught there before the general test that makes 1082 a force. What
  // is left at the end is 1083 on the link and load pages.
  enum { kVector, kMotion, kScalar, kForce, kLocalForce, kTrajectory } shape = kVector;
  if (page == 3) shape = kTrajectory;
  else if ((page == 0 && quantity == 1077) || (page == 1 && quantity == 1080)) shape = kVector;
  else if ((page == 0 && (quantity == 1078 || quantity == 1079)) || (page == 1 && quantity <= 1079)) shape = kMotion;
  else if ((page == 0 && quantity >= 1081) || (page == 1 && quantity == 1081) ||
           (page == 2 && (quantity == 1077 || quantity == 1081)))
    shape = kScalar;
  else if (quantity == 1082) shape = kForce;
  else shape = kLocalForce;

  // The reference part matters only where the result is projected in its frame. The motion of a
  // link, scalars, local forces and trajectories do not use the edit.
  const bool referenceOn = shape == kVector || (shape == kMotion && page != 1) || shape == kForce;
  m_referenceLabel->setEnabled(referenceOn);
  m_referenceEdit->setEnabled(referenceOn);
  // Set before the buttons are checked and before GetRotation is called below, as it decides which
  // of the two buttons means 1.
  m_nLinkFrame = shape == kForce || shape == kLocalForce ? 1 : 0;
  m_rotation->setText(QString::fromUtf8(m_nLinkFrame ? "Résultante" : "Rotation"));
  m_translation->setText(QString::fromUtf8(m_nLinkFrame ? "Moment" : "Translation"));
  for (QCheckBox* c : m_components) c->setEnabled(shape != kScalar);
  // A scalar is carried by the first component. With X checked the mask is not empty, so Consult
  // does not stop with nothing to show.
  if (shape == kScalar) m_components[0]->setChecked(true);
  const bool rotationOn = shape == kMotion || shape == kForce || shape == kLocalForce;
  m_rotation->setEnabled(rotationOn);
  m_translation->setEnabled(rotationOn);
  // With the pair greyed, the second button is checked and GetRotation gives 0. m_nRotation is
  // left alone here. Where the pair applies, the button matching m_nRotation is checked: 1 selects
  // "Moment" for forces and "Rotation" for motions.
  if (!rotationOn) {
    m_translation->setChecked(true);
  } else if (m_nLinkFrame) {
    (m_nRotation == 1 ? m_translation : m_rotation)->setChecked(true);
  } else {
    (m_nRotation == 1 ? m_rotation : m_translation)->setChecked(true);
  }
  m_componentsBox->setEnabled(true);
  m_componentsBox->setProperty(kTitleGreyedProperty, !rotationOn);
  // A change of a dynamic property does not repaint the widget, so the greyed title needs this
  // call.
  m_componentsBox->update();
  // These two exceptions come last because the loop above has just enabled all four boxes. The
  // norm stays checked but disabled, and ComponentMask then leaves it out.
  if (shape == kMotion && page == 1 && quantity == 1077 && GetRotation() == 1) m_components[3]->setEnabled(false);
  if (shape == kTrajectory && quantity == 1077) m_components[3]->setEnabled(false);
}

bool CConsultResult::CheckNames()
{
  const ModelContext& context = CurrentModelContext();
  if (m_pMechanism == nullptr) return false;
  const std::wstring reference = m_referenceEdit->GetText();
  const std::wstring name = m_objectEdit->GetText();
  // Shows the message and returns false, so that each failed check is a single return statement.
  auto error = [&](const wchar_t* text) {
    context.ShowMessage(text, tvk::ui::MessageIcon::Error);
    return false;
  };
  // The reference is checked for every quantity, including those for which Arrange greys its edit.
  if (m_pMechanism->GetParts().FindByName(reference, FALSE) == nullptr)
    return error(L"Le nom de la pièce de référence n'est pas correct !");
  static const wchar_t* kWrong[] = {L"Le nom de la pièce n'est pas correct !", L"Le nom de la liaison n'est pas correct !",
                                    L"Le nom de l'effort n'est pas correct !",
                                    L"Le nom de la trajectoire n'est pas correct !"};
  // Only active objects have results.
  if (PageCollection(m_pMechanism, m_nPage)->FindByName(name, FALSE) == nullptr) return error(kWrong[m_nPage]);
  // Concerns the part page only, where the object and the reference are both parts and can be the
  // same one.
  if (m_nPage == 0 && name == reference) return error(L"Les deux pièces se confondent !");
  return true;
}

void CConsultResult::Consult()
{
  // The controls are read back first: both members are used for the table below and may lag behind
  // the buttons.
  m_nQuantity = CheckedQuantity();
  m_nRotation = GetRotation();
  if (!CheckNames()) return;
  std::unique_ptr<CTvkTable> table(CResUtilit::GetObjectResultTable(
      m_pMechanism, m_objectEdit->GetText(), m_referenceEdit->GetText(), m_nRotation, m_nQuantity, m_nPage));
  if (table == nullptr) return;
  unsigned mask = ComponentMask();
  // Bit 0 is set in each mask, so 1 means that no component is chosen.
  if (mask == 1) {
    CurrentModelContext().ShowMessage(L"Rien à afficher !!", tvk::ui::MessageIcon::Information);
    return;
  }
  // A scalar table has one value: only its first column.
  if (table->GetFieldNumber() <= 2) mask = 3;
  CCrbDataStruct* block = table->CreateDataStruct(static_cast<unsigned char>(mask));
  // Only the block is used from here on, so the table is freed before the graph is shown.
  table.reset();
  std::wstring folder, base;
  if (m_pMechanism->GetStudyFolder(folder, base)) {
    block->m_subtitle = folder;
    block->m_title = base;
  }
  block->m_sourceNames.push_back(CResUtilit::StudyLabel(m_pMechanism));
  CCurvano(block).ShowGraph(0);
}

unsigned CConsultResult::ComponentMask() const
{
  // Bit 0 is fixed, bits 1 to 3 are X, Y and Z, bit 4 is the norm: X, Z and the norm give 1 + 2 +
  // 8 + 16 = 27. The norm counts only while enabled, but X, Y and Z count even when greyed, since
  // a scalar relies on a greyed X.
  unsigned mask = 1;
  for (int i = 0; i < 3; ++i)
    if (m_components[i]->isChecked()) mask |= 1u << (i + 1);
  if (m_components[3]->isChecked() && m_components[3]->isEnabled()) mask |= 1u << 4;
  return mask;
}

bool CConsultResult::OnCommand(int id)
{
  // A button's click comes outside the tab's commands: the tab's context holds for its time.
  ModelContextScope scope(m_registration.CommandContext());
  // True means the command was handled. Ids not listed here, such as the help button's, go to the
  // base class.
  switch (id) {
    case kConsult: Consult(); return true;
    case kOk: OnOK(); return true;
    case kExit: reject(); return true;
    default: return CHelpDialog::OnCommand(id);
  }
}

void CConsultResult::SetActiveEdit(int id)
{
  // Any id other than the reference edit's selects the object edit, so exactly one of the two
  // takes the picks.
  m_nActiveEdit = id == kReferenceEdit ? kReferenceEdit : kObjectEdit;
  m_objectEdit->SetActive(m_nActiveEdit == kObjectEdit);
  m_referenceEdit->SetActive(m_nActiveEdit == kReferenceEdit);
}

bool CConsultResult::eventFilter(QObject* watched, QEvent* event)
{
  // The event is only observed: the result comes from the base class, so the edit still receives
  // its focus.
  if (event->type() == QEvent::FocusIn) {
    if (watched == m_objectEdit) SetActiveEdit(kObjectEdit);
    if (watched == m_referenceEdit) SetActiveEdit(kReferenceEdit);
  }
  return CHelpDialog::eventFilter(watched, event);
}

void CConsultResult::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection)
{
  // Before a page is chosen m_nPage is negative and could not index the table of types below.
  if (code != kCmdObjectsPicked || m_nPage < 0) return;
  static const int kPageTypes[] = {kTypePart, kTypeLink, kTypeLoad, kTypeTrajectory};
  // The reference is a part on each page; the object edit takes the type of the current page.
  // Picks of another type are ignored and leave the dialog unchanged.
  const int wanted = m_nActiveEdit == kReferenceEdit ? static_cast<int>(kTypePart) : kPageTypes[m_nPage];
  CTvkObject* object = CTvkUtility::GetLastSelectedObjectOfType(selection, wanted);
  if (object == nullptr) return;
  *(m_nActiveEdit == kReferenceEdit ? m_referenceEdit : m_objectEdit) = object->GetName().c_str();
  // The page's offers follow the object (a load's own quantities).
  m_nQuantity = CheckedQuantity();
  // Runs after the new name is in the edit, because the load page looks the load up by that text.
  // Going from a spring to another kind of load with the algebraic value chosen thus falls back to
  // 1082.
  SetUpPage();
}

namespace {
/// The object of that name among the mechanism's parts, links, loads and trajectories.
CTvkObject* FindObject(CMechanism* mechanism, const std::wstring& name)
{
  if (mechanism == nullptr) return nullptr;
  // Pages are searched in tab order and the first match wins, so a part hides a link of the same
  // name.
  for (int page = 0; page < 4; ++page)
    if (CTvkObject* object = PageCollection(mechanism, page)->FindByName(name, TRUE)) return object;
  return nullptr;
}
}  // namespace

void CConsultResult::HoldModel()
{
  // A new curve is the window's own until it is added: only a curve modified is held. The
  // objects shown are named, and looked up by name when used.
  m_guard.Hold({m_pMechanism, m_bEditMode ? dynamic_cast<CTvkObject*>(m_pCurve) : nullptr});
}

void CConsultResult::ForgetObject(const CTvkObject* object)
{
  // The pointers are cleared instead of closing the dialog. Afterwards StudyKind gives 0 and
  // CheckNames fails, so neither Consult nor OnOK goes on to use a mechanism that is gone.
  if (object == m_pMechanism) m_pMechanism = nullptr;
  // The curve is held through an interface whose address may differ from that of its CTvkObject
  // base, so it is cast before the comparison.
  if (m_pCurve != nullptr && object == dynamic_cast<const CTvkObject*>(m_pCurve)) m_pCurve = nullptr;
}

void CConsultResult::SetCurve(ISimpleCurveDefinition* curve, bool edit)
{
  m_pCurve = curve;
  m_bEditMode = curve != nullptr && edit;
  // Comes after the two assignments, since HoldModel reads both the curve and the edit mode.
  HoldModel();
  m_okButton->setVisible(curve != nullptr);
  m_okButton->setText(QString::fromUtf8(m_bEditMode ? "Modifier" : "Ajout"));
  // A new curve takes whatever the dialog shows; only a curve being modified fills the controls
  // from its definition.
  if (!m_bEditMode) return;
  *m_referenceEdit = curve->GetReferenceName().c_str();
  // Set before the page is set up, so that Arrange checks the button that matches the curve.
  m_nRotation = curve->GetRotation();
  const int mask = curve->GetComponentMask();
  // The reverse of ComponentMask: a stored mask of 27 checks X, Z and the norm and clears Y.
  for (int i = 0; i < 4; ++i) m_components[i]->setChecked((mask & (1 << (i + 1))) != 0);
  const int quantity = curve->GetQuantity();
  const int page = curve->GetPage();
  // A quantity out of this range is ignored, as it would index past the seven buttons.
  if (quantity >= 1077 && quantity <= 1083) m_nQuantity = quantity;
  // Both paths below reset the page to -1, and SelectPage then loads the quantity from this array.
  // Without this line the curve's own quantity would be lost.
  if (page >= 0 && page < 4) m_pageQuantities[page] = m_nQuantity;
  CTvkObject* object = FindObject(m_pMechanism, curve->GetObjectName());
  if (object != nullptr) {
    SetObject(object, 1);
  } else if (page >= 0 && page < 4) {
    // The object is gone: its page with the stored name, for the user to mend.
    m_pageNames[page] = curve->GetObjectName();
    // Keeps SelectPage from saving the edit's present text over the name just stored when this
    // page is already shown.
    m_nPage = -1;
    const QSignalBlocker block(m_tab);
    m_tab->setCurrentIndex(page);
    SelectPage(page, 1);
  }
}

void CConsultResult::OnOK()
{
  m_nQuantity = CheckedQuantity();
  m_nRotation = GetRotation();
  // With no curve bound, or a name that fails its check, the dialog stays open and the curve is
  // untouched.
  if (m_pCurve == nullptr || !CheckNames()) return;
  const unsigned mask = ComponentMask();
  if (mask == 1) return;
  m_pCurve->SetDefinition(m_pMechanism, m_objectEdit->GetText(), m_referenceEdit->GetText(), m_nRotation,
                          static_cast<int>(mask), m_nQuantity, m_nPage);
  // An existing curve is told that it was modified, a new one is refreshed; both happen after the
  // definition is complete.
  if (m_bEditMode) {
    m_pCurve->OnModified();
  } else {
    m_pCurve->Refresh();
  }
  // Dropped before the dialog closes, so a second OnOK returns at its first test and does not
  // define the curve again.
  m_pCurve = nullptr;
  accept();
}

CConsultResult* CConsultResult::ShowResults(CTvkObject* object, QWidget* parent)
{
  if (object == nullptr) return nullptr;
  const std::uint32_t type = object->GetType();
  // Trajectories are refused here, although the dialog has a page for them and SetObject accepts
  // them. A null object is refused too, whereas Open takes one.
  if (type != kTypePart && type != kTypeLink && type != kTypeLoad) return nullptr;
  return Open(object, parent);
}

CConsultResult* CConsultResult::Open(CTvkObject* object, QWidget* parent)
{
  const ModelContext& context = CurrentModelContext();
  // Null is the answer when another dialog is open, when there is no mechanism or when its results
  // are not valid, so callers must test the pointer.
  if (context.dialogOpen || context.mechanism == nullptr || !context.mechanism->AreResultsValid()) return nullptr;
  auto* dialog = new CConsultResult(parent != nullptr ? parent : COpenDialog::GetTabWindow());
  // Qt deletes the dialog when it closes: the caller must not delete it, nor keep the returned
  // pointer beyond that time.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  // The constructor has already shown the part page with the first part; a null object leaves it
  // so.
  if (object != nullptr) dialog->SetObject(object, 0);
  return dialog;
}

namespace {
// The results node opens the dialog over the tab when no dialog service is installed.
[[maybe_unused]] const bool kConsultationOpenerInstalled = (CResult::SetConsultationOpener([] {
                                                               // The result tells whether a dialog came up, and is
                                                               // false when Open refuses. The opener is installed
                                                               // while this namespace's constant is initialised;
                                                               // the comma operator then gives the constant its
                                                               // value, true.
                                                               return CConsultResult::Open(nullptr, nullptr) != nullptr;
                                                             }),
                                                             true);
}  // namespace

}  // namespace torvik_10102006
