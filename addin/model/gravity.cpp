// The gravity: stored form, frame verification through the assembly, texts.
#include "addin/model/gravity.h"

#include "addin/cad/assembly.h"
#include "addin/cad/entity_names.h"
#include "addin/services/model_context.h"
#include "addin/model/namelists.h"

#include <algorithm>

namespace torvik_10102006 {

// Holds an acceleration together with the frame it is expressed in, and derives that frame from
// named CAD entities. SetEntityNames stores the names, Verify asks the assembly for their frame,
// and GetVectorInFrame applies whatever frame is held at that moment. The flags run parallel to
// the names, 1 standing for an entity not found.
IMPLEMENT_SERIAL(CGravity, CTvkObject, 1)

CGravity::CGravity() = default;

void CGravity::Serialize(CArchive& ar)
{
  m_vector.Serialize(ar);
  m_frame.Serialize(ar);
  SerializeStringArray(ar, m_names);
  if (ar.IsLoading()) {
    // The flags are not in the archive, so each name gets a 0 here; they tell nothing about the
    // entities until Verify has run.
    m_flags.assign(m_names.size(), 0);
    if (CurrentArchiveVersion() <= 6) CEntityMarker::ConvertLegacyNames(m_names);
  }
}

BOOL CGravity::RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName)
{
  BOOL changed = 0;
  for (std::wstring& name : m_names) {
    changed |= CEntityMarker::RenameComponent(name, CEntityMarker::kMarkerName, kind, oldName, newName) ? 1 : 0;
  }
  return changed;
}

std::wstring& CGravity::GetErrorText(std::wstring& text)
{
  // A missing entity hides the failed frame: when both bits are set, only this first text appears.
  if (m_wErrors & kEntityMissing) {
    text += L"\n\n  Des objets effacés ou appartenant à d'autres composants";
  } else if (m_wErrors & kFrameFailed) {
    text += L"\n\n  Calcul du repère de référence a échoué";
  }
  return text;
}

void CGravity::CollectEntityNames(CNameMap& names)
{
  for (const std::wstring& name : m_names) names[name] = CTvkRef();
}

void CGravity::Highlight()
{
  if (ICadAssembly* assembly = CurrentModelContext().assembly) assembly->AddMarkedEntitiesToHighlight(m_names);
  CTvkObject::Highlight();
}

BOOL CGravity::Verify()
{
  // Without entities the frame is the global one, so a frame given by SetFrame is replaced here.
  if (m_names.empty()) {
    m_frame.SetToIdentity();
    m_wErrors = 0;
    return TRUE;
  }
  // Everything starts as failed and the search has to clear it. Without an assembly nothing is
  // cleared, and m_wErrors ends as 8 | 4 = 12.
  m_flags.assign(m_names.size(), 1);
  m_wErrors = kFrameFailed;
  std::array<double, 12> result{};
  ICadAssembly* assembly = CurrentModelContext().assembly;
  if (assembly != nullptr && assembly->FindFrame(m_names, m_flags, result)) {
    m_frame.SetValue(result.data());
    m_wErrors = 0;
  }
  if (std::find(m_flags.begin(), m_flags.end(), 1) != m_flags.end()) m_wErrors |= kEntityMissing;
  return TRUE;
}

std::wstring& CGravity::GetProperties(std::wstring& text)
{
  text += L"\n\nAccélération de la pesanteur :\n  " + CTvkModelUtility::Number(m_vector.x) + L" " +
          CTvkModelUtility::Number(m_vector.y) + L" " + CTvkModelUtility::Number(m_vector.z) + L" ( m/s²)";
  text += L"\n\nRepère de référence :";
  CTvkModelUtility::AppendFrameText(m_frame, text);
  ICadAssembly* assembly = CurrentModelContext().assembly;
  if (!m_names.empty() && assembly != nullptr) {
    text += L"\n\n  Défini par:";
    for (std::size_t i = 0; i < m_names.size(); ++i) {
      std::wstring display;
      if (assembly->GetEntityDisplayText(m_names[i], display)) {
        text += L"\n  " + display;
        if (i < m_flags.size() && m_flags[i] == 1) text += L" (  Effacée ! )";
      } else {
        text += L"\n  Objet effacé ou appartenant à d'autres composants!";
      }
    }
  }
  return text;
}

void CGravity::Reset()
{
  m_vector = CTvkVector3d();
  m_frame.SetToIdentity();
  m_names.clear();
  m_flags.clear();
}

void CGravity::SetFrame(const CTvkMatrix3x3& frame)
{
  m_frame = frame;
}

BOOL CGravity::CopyFrom(const CGravity& other)
{
  CTvkObject::CopyFrom(other);
  m_vector = other.m_vector;
  m_frame = other.m_frame;
  m_names = other.m_names;
  m_flags = other.m_flags;
  return 1;
}

void CGravity::GetVectorInFrame(CTvkVector3d& v) const
{
  // The frame's rows weight the components: with row Z = (0, 1, 0), the vector (0, 0, -9.81)
  // becomes (0, -9.81, 0).
  v = m_vector;
  m_frame.Transform(v);
}

void CGravity::SetEntityNames(const std::vector<std::wstring>& names)
{
  m_names = names;
  m_flags.assign(names.size(), 0);
  m_wErrors = 0;
}

}  // namespace torvik_10102006
