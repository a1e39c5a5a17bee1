// The gravity dialog: its edits and frame list, the frame analysed from the picked entities,
// and OK applying vector, frame and entity names to the load collection's gravity.
#include "addin/ui/load_gravity_dialog.h"

#include "addin/linksloads/linkdata.h"
#include "addin/model/collections.h"
#include "addin/model/gravity.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/services/commands.h"
#include "addin/services/displaylist.h"
#include "addin/services/model_context.h"
#include "addin/services/utility.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/field_messages.h"
#include "addin/ui/load_data_pages.h"
#include "numeric_controls/double_edit.h"
#include "shared/controls/buttonst.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <array>

namespace torvik_10102006 {

namespace {

// The constructor's last statement sets this pointer and the destructor clears it. GetOpen returns
// null outside that span.
CDlgGravity* g_gravityDialog = nullptr;

// Below this length the mechanism has no symbols to draw.
constexpr double kMinimumSymbol = 1e-6;

}  // namespace

CDlgGravity* CDlgGravity::GetOpen() { return g_gravityDialog; }

// The model context current at construction is kept, because the handlers run later, when another
// one may be current; they reinstate this one through ModelContextScope. The load collection is
// held by reference, so it must outlive the dialog.
CDlgGravity::CDlgGravity(CColLoad& loads, QWidget* parent)
    : CHelpDialog(kTemplate, parent), m_loads(loads), m_context(&CurrentModelContext())
{
  setWindowTitle(QString::fromUtf8("Pesanteur"));
  m_strHelpTopic = L"hlp_dlg_acceleration_pesanteur";
  setFixedSize(420, 250);
  auto* group = Named(new QGroupBox(QString::fromUtf8("Accélération ( m/s² )"), this), kIdGroup);
  group->setGeometry(8, 8, 190, 120);
  const char* axes[3] = {"X :", "Y :", "Z :"};
  const int ids[3] = {kIdX, kIdY, kIdZ};
  for (int i = 0; i < 3; ++i) {
    (new QLabel(QString::fromUtf8(axes[i]), group))->setGeometry(8, 22 + 30 * i, 30, 22);
    m_edits[i] = Named(new CDoubleEdit(group), ids[i]);
    m_edits[i]->setGeometry(40, 22 + 30 * i, 140, 22);
    m_edits[i]->SetUnit(L"m/s²");
  }
  auto* frame = new QGroupBox(QString::fromUtf8("Repère de référence"), this);
  frame->setGeometry(206, 8, 206, 190);
  m_list = Named(new CSymbolList(frame), kIdFrame);
  m_list->setGeometry(8, 22, 190, 160);
  m_list->ShowIcons(true);
  m_list->EnableDeleteKey(true);
  // A row deletion arrives as a signal, not through OnCommand, so it sets up the context scope
  // itself; PlaceSymbol reads its mechanism from the current context.
  connect(m_list, &CSymbolList::deleted, this, [this](int, CSymbolList*) {
    ModelContextScope scope(*m_context);
    OnRowsDeleted();
  });
  AddButton(kIdOk, QString::fromUtf8("OK"))->setGeometry(8, 214, 90, 26);
  AddButton(kIdCancel, QString::fromUtf8("Annuler"))->setGeometry(106, 214, 90, 26);
  AddButton(kIdHelp, QString::fromUtf8("Aide..."))->setGeometry(322, 214, 90, 26);
  g_gravityDialog = this;
}

CDlgGravity::~CDlgGravity()
{
  // The test keeps an older dialog, destroyed late, from clearing the pointer of one opened after
  // it.
  if (g_gravityDialog == this) g_gravityDialog = nullptr;
}

bool CDlgGravity::Create()
{
  setModal(false);
  // Qt deletes the dialog once it closes, so it must be created with new and its owner must not
  // delete it again.
  setAttribute(Qt::WA_DeleteOnClose);
  show();
  m_registration.Register(this);
  return true;
}

bool CDlgGravity::OnInitDialog()
{
  CHelpDialog::OnInitDialog();
  ModelContextScope scope(*m_context);
  CGravity& gravity = m_loads.GetGravity();
  // OnOk stores m_names, not every pick, so a reopened dialog lists only the names that were kept.
  m_entities = gravity.GetEntityNames();
  AnalyseFrame();
  const CTvkVector3d& v = gravity.GetVector();
  *m_edits[0] = v.x;
  *m_edits[1] = v.y;
  *m_edits[2] = v.z;
  // Read back from the fields rather than copied from v: were a field to round 9.80665 to 9.807,
  // comparing with v would report a change nobody typed.
  m_shownVector = GetTypedVector();
  m_list->SetHighlight(true);
  FillList();
  PlaceSymbol();
  return true;
}

// Turns m_entities into axes, origin and m_names. The identity frame is set first, so each early
// return leaves the assembly's frame. Callers refresh the row checks and the symbol afterwards,
// since both depend on the result.
void CDlgGravity::AnalyseFrame()
{
  m_axes.SetToIdentity();
  m_origin = CTvkPoint3d();
  ICadAssembly* assembly = ActiveAssembly();
  if (assembly == nullptr) {
    // With no assembly to search, the names are carried over as they stand, so they are not lost
    // from the list.
    m_names = m_entities;
    return;
  }
  // Only the entity the frame stands on is held: picks that make no frame hold none and
  // leave the assembly's frame.
  m_names.clear();
  if (m_entities.empty()) return;
  std::vector<std::uint16_t> flags(m_entities.size(), 1);
  std::array<double, 12> frame{};
  if (!assembly->FindFrame(m_entities, flags, frame)) return;
  m_names = KeptNames(*assembly, m_entities);
  m_axes.SetValue(frame.data());
  // The origin sits in elements 9 to 11 of the twelve, after the nine axis values.
  m_origin.SetCoord(frame[9], frame[10], frame[11]);
}

void CDlgGravity::FillList()
{
  FillEntityList(*m_list, m_entities);
  CheckEntityRows(*m_list, m_names);
}

// The symbol is drawn once, on first use; afterwards only its matrix changes, so this must run
// again after every AnalyseFrame.
void CDlgGravity::PlaceSymbol()
{
  if (!m_symbol) {
    m_symbol = std::make_unique<CDisplayList>();
    CTvkModelUtility::DrawFrame(*m_symbol);
  }
  CMechanism* mechanism = CurrentModelContext().mechanism;
  const double length = mechanism != nullptr ? mechanism->GetSymbolLength() : 0.0;
  if (length < kMinimumSymbol) return;
  Matrix16 matrix{};
  for (int c = 0; c < 3; ++c) {
    // Each axis fills one group of four, scaled to the symbol length: c = 1, r = 2 lands in
    // element 6. Elements 3, 7 and 11 stay zero from the initialiser, and the origin below is not
    // scaled.
    for (int r = 0; r < 3; ++r) matrix[static_cast<std::size_t>(c * 4 + r)] = m_axes(c, r) * length;
  }
  matrix[12] = m_origin.x;
  matrix[13] = m_origin.y;
  matrix[14] = m_origin.z;
  matrix[15] = 1.0;
  m_symbol->SetMatrix(matrix);
}

void CDlgGravity::DrawOverlay()
{
  if (!m_names.empty() && m_symbol) m_symbol->DrawPacked(COptions::GetTemporaryColour(), true);
}

CTvkVector3d CDlgGravity::GetTypedVector() const { return CTvkVector3d(*m_edits[0], *m_edits[1], *m_edits[2]); }

void CDlgGravity::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection)
{
  (void)selection;
  if (code != kCmdCadSelection) return;
  ModelContextScope scope(*m_context);
  ICadAssembly* assembly = ActiveAssembly();
  if (assembly == nullptr) return;
  std::vector<std::wstring> picked;
  assembly->MarkSelectedEntities(L"", L"", picked);
  // The new picks replace the former ones instead of adding to them.
  m_entities = picked;
  AnalyseFrame();
  FillList();
  PlaceSymbol();
  RedrawView();
}

void CDlgGravity::OnRowsDeleted()
{
  // The list is the source here: the remaining rows become the entities, so only their checks are
  // refreshed, without refilling the list.
  m_entities = EntityNamesOf(*m_list);
  AnalyseFrame();
  CheckEntityRows(*m_list, m_names);
  PlaceSymbol();
  RedrawView();
}

std::wstring CDlgGravity::FieldName(int axis)
{
  static const wchar_t* const names[3] = {L"Accélération X", L"Accélération Y", L"Accélération Z"};
  return names[axis];
}

void CDlgGravity::OnOk()
{
  // A component that is no number (a blank one included) or not finite keeps the dialog open,
  // named in a message.
  for (int i = 0; i < 3; ++i) {
    // All three fields are checked before anything is written, so a refusal leaves the gravity
    // untouched.
    const std::wstring refusal = kinomat::FieldRefusal(FieldName(i), *m_edits[i]);
    if (!refusal.empty()) {
      m_context->ShowMessage(refusal, tvk::ui::MessageIcon::Error);
      m_edits[i]->setFocus();
      return;
    }
  }
  // Nothing changed: nothing to apply, and the assembly stays unmodified.
  if (!ChangesGravity()) {
    RedrawView();
    close();
    return;
  }
  CGravity& gravity = m_loads.GetGravity();
  // Names, frame and vector only where there is a document; the weights follow either way.
  if (ActiveAssembly() != nullptr) {
    gravity.SetEntityNames(m_names);
    gravity.SetFrame(m_axes);
    gravity.SetVector(GetTypedVector());
  }
  // Runs after the setters so that the weight loads are updated from the new values.
  m_loads.ApplyGravity();
  RedrawView();
  close();
}

// Comparisons are exact, without tolerance. The origin is left out because OnOk never hands it to
// the gravity; it only places the symbol.
bool CDlgGravity::ChangesGravity() const
{
  const CGravity& gravity = m_loads.GetGravity();
  const CTvkVector3d typed = GetTypedVector();
  if (typed.x != m_shownVector.x || typed.y != m_shownVector.y || typed.z != m_shownVector.z) return true;
  if (ActiveAssembly() != nullptr && m_names != gravity.GetEntityNames()) return true;
  CTvkMatrix3x3 frame;
  gravity.GetFrame(frame);
  std::array<double, 9> held{}, given{};
  frame.GetValue(held.data());
  m_axes.GetValue(given.data());
  // Catches an entity that kept its name but was turned in the assembly since the frame was
  // stored.
  return held != given;
}

bool CDlgGravity::OnCommand(int id)
{
  ModelContextScope scope(*m_context);
  if (id == kIdOk) {
    OnOk();
    return true;
  }
  // Nothing needs restoring on Cancel: picks and typed values live in the dialog until OnOk writes
  // them.
  if (id == kIdCancel) {
    RedrawView();
    close();
    return true;
  }
  return CHelpDialog::OnCommand(id);
}

}  // namespace torvik_10102006
