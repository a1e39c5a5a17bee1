// What the export of the model to Velkora reads of the objects it does not own: the point of
// a trajectory, the definition of a curve, and the solver records and study record that the
// bridge writes for it.
#pragma once

#include "shared/geometry/tvkgeometry.h"

#include <cstdint>
#include <string>

class CArchive;

namespace torvik_10102006 {

class CTvkObject;
class CPart;
class CLink;
class CLoad;

/// A trajectory as the export sees it; the trajectories of the collection implement it.
class IExportedTrajectory {
 public:
  virtual ~IExportedTrajectory() = default;
  /// The traced point, metres, in the frame of its part.
  virtual CTvkPoint3d GetExportPoint() const = 0;
};

/// A curve as the export sees it; the curves of the collection implement it. Only simple
/// curves (kind 66) drawn relative to the first active part are exported.
class IExportedCurve {
 public:
  /// The kind code of a simple curve.
  static constexpr std::int32_t kSimpleCurveKind = 66;
  /// The first quantity code (its "Position"); the file keeps the code less this one.
  static constexpr std::int32_t kFirstQuantity = 1077;

  virtual ~IExportedCurve() = default;
  /// The part in whose frame the quantity is expressed (null when unbound).
  virtual const CTvkObject* GetReferencePart() const = 0;
  /// The family of the plotted object: 0 part, 1 link, 2 load, 3 trajectory.
  virtual std::int32_t GetObjectFamily() const = 0;
  /// The plotted object (null when unbound).
  virtual const CTvkObject* GetPlottedObject() const = 0;
  /// The curve's flag byte.
  virtual std::uint8_t GetFlagByte() const = 0;
  /// The quantity code, 1077 to 1083.
  virtual std::int32_t GetQuantity() const = 0;
  /// The component of the quantity.
  virtual std::int32_t GetComponent() const = 0;
};

/// What the solver bridge writes into the export: the solver records of parts, links and
/// loads, and the current study of the analysis conditions.
class IExportRecords {
 public:
  virtual ~IExportRecords() = default;
  /// False, with nothing written, when the object cannot be translated.
  virtual bool WritePart(CPart& part, CArchive& archive) = 0;
  virtual bool WriteLink(CLink& link, CArchive& archive) = 0;
  virtual bool WriteLoad(CLoad& load, CArchive& archive) = 0;
  /// The record of the current study of the conditions.
  virtual void WriteStudy(CArchive& archive) = 0;
};

}  // namespace torvik_10102006
