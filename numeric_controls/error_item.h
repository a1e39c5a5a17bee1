// One entry of an error list (text, severity 1 error or 0 warning, code or help context),
// header-only so that the add-in's analysis conditions, the curve manager and the calculation
// window share it without linking one another.
#pragma once

#include <string>
#include <utility>

/// The message (may hold a line break), its kind (0 warning, 1 error: the icon shown) and its
/// code or help context identifier (-1: none).
class CErrorItem {
 public:
  CErrorItem(std::wstring message, int kind, int helpContext)
      : m_message(std::move(message)), m_kind(kind), m_helpContext(helpContext) {}
  virtual ~CErrorItem() = default;

  std::wstring m_message;
  int m_kind;
  int m_helpContext;
};
