// The acceleration of gravity of one mechanism: a vector in a reference frame that CAD
// entities may define; embedded in the load collection.
#pragma once

#include "addin/model/tvkobject.h"
#include "shared/geometry/tvkgeometry.h"

#include <string>
#include <vector>

namespace torvik_10102006 {

class CGravity : public CTvkObject {
  DECLARE_SERIAL(CGravity)

 public:
  /// Error flags: a defining entity is missing; the frame could not be computed.
  static constexpr std::uint16_t kEntityMissing = 4;
  static constexpr std::uint16_t kFrameFailed = 8;

  CGravity();

  /// Vector, frame and entity names (no object header). Names read from an archive of
  /// version 6 or less are converted from the older component/entity form.
  void Serialize(CArchive& ar) override;
  BOOL RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName) override;
  std::wstring& GetErrorText(std::wstring& text) override;
  void CollectEntityNames(CNameMap& names) override;
  /// Its frame's entities join what the CAD model selects.
  void Highlight() override;
  /// Recomputes the frame from the entities through the assembly's frame finder; always TRUE.
  BOOL Verify() override;
  std::wstring& GetProperties(std::wstring& text) override;

  virtual void Reset();
  virtual void SetFrame(const CTvkMatrix3x3& frame);
  virtual BOOL CopyFrom(const CGravity& other);
  using CTvkObject::CopyFrom;

  BOOL IsNull() const { return m_vector.IsNull(); }
  const CTvkVector3d& GetVector() const { return m_vector; }
  void SetVector(const CTvkVector3d& v) { m_vector = v; }
  /// The vector in the global frame (x row X + y row Y + z row Z).
  void GetVectorInFrame(CTvkVector3d& v) const;
  void GetFrame(CTvkMatrix3x3& frame) const { frame = m_frame; }
  const std::vector<std::wstring>& GetEntityNames() const { return m_names; }
  /// Copies the names, one flag 0 per name, error flags cleared.
  void SetEntityNames(const std::vector<std::wstring>& names);
  const std::vector<std::uint16_t>& GetEntityFlags() const { return m_flags; }

 private:
  CTvkVector3d m_vector;
  CTvkMatrix3x3 m_frame;
  std::vector<std::wstring> m_names;
  std::vector<std::uint16_t> m_flags;
};

}  // namespace torvik_10102006
