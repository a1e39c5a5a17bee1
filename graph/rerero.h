// Rerero, the structure graph window: the records the add-in hands it and its entry points.
// The add-in owns every record and keeps it alive until the next InitMecanisme or the
// destruction of the window; the window reads names and writes the arrangement back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CTvkMatrix3x3;
class CTvkPoint3d;
class QWidget;

#define RERERO_EXPORT __attribute__((visibility("default")))

/// One part: placed once the window has given it a centre (x, y in drawing coordinates).
/// The fields after the name are the add-in's own; the window never reads them.
class RERERO_EXPORT CPartGraf {
 public:
  virtual ~CPartGraf();
  std::int32_t placed = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::wstring name;
  CTvkPoint3d* centre = nullptr;
  CTvkMatrix3x3* inertiaAxes = nullptr;
  CTvkPoint3d* framePoint = nullptr;
  CTvkMatrix3x3* frameMatrix = nullptr;
  std::wstring material;
  double mass = 0.0;
  CTvkMatrix3x3* inertia = nullptr;
  std::int32_t index = 0;
};

/// One link: placed once the user has dragged its label to (x, y), the knee point. The
/// window joins it to the parts named part1 and part2; index is its position in the add-in's
/// link collection, which its notices carry.
class RERERO_EXPORT CLinkGraf {
 public:
  virtual ~CLinkGraf();
  std::int32_t placed = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::wstring name;
  std::wstring part1;
  std::wstring part2;
  std::int32_t kind = 0;
  CTvkPoint3d* point = nullptr;
  CTvkMatrix3x3* orientation = nullptr;
  std::int32_t index = 0;
};

/// One load: placed once the user has turned its arrow; angle in radians (0: the arrow comes
/// from the right). It is drawn on the parts named object1 and object2; loads of one name
/// share a number. index is the load's position in the add-in's load collection, which its
/// notices carry.
class RERERO_EXPORT CLoadGraf {
 public:
  virtual ~CLoadGraf();
  std::int32_t placed = 0;
  double angle = 0.0;
  std::wstring name;
  std::int32_t kind = 0;
  std::wstring object1;
  std::wstring object2;
  std::int32_t index = 0;
};

namespace rerero {
/// The owner's end of the notices (the WM_COMMAND identifier and its value):
/// 43001 an element was pressed (object code), 43002 the press or a context menu ended (0),
/// 43003 "Modifier", 43004 "Supprimer", 43005 "Informations" (object code),
/// 43006 the user asks to close (0). The object code is (position + 1) x 4 + kind, kind 0 part
/// (position in AddPart order), 1 link, 2 load (the record's index).
using Notify = std::function<void(int command, std::intptr_t value)>;
enum : int {
  kNotifyPressed = 43001,
  kNotifyReleased = 43002,
  kNotifyModify = 43003,
  kNotifyDelete = 43004,
  kNotifyInformation = 43005,
  kNotifyClose = 43006
};
}  // namespace rerero

/// Creates the window (caption; text unused) owned by parent and shows it centred; the
/// handle, or null when it cannot be created. Notices go to notify.
RERERO_EXPORT void* CreateRereroPropFrame(QWidget* parent, const wchar_t* text, const wchar_t* caption,
                                          rerero::Notify notify = {});
/// Each of the following does nothing with a null handle.
RERERO_EXPORT void DestroyRereroPropFrame(void* handle);
RERERO_EXPORT void InitMecanisme(void* handle);
RERERO_EXPORT void AddPart(void* handle, CPartGraf* record);
RERERO_EXPORT void AddLink(void* handle, CLinkGraf* record);
RERERO_EXPORT void AddLoad(void* handle, CLoadGraf* record);
RERERO_EXPORT void EvalueMecanisme(void* handle);
