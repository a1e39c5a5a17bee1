// What the load data pages share: the thresholds of typed values and the controls they place
// (their checks and the length unit's factor are the link pages' too).
#pragma once

#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/linksloads/linkdata.h"
#include "addin/services/model_context.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/page_checks.h"
#include "numeric_controls/double_edit.h"
#include "platform/texts/encoding.h"

#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <filesystem>
#include <string>
#include <system_error>

namespace torvik_10102006::load_pages {

// Below this magnitude a typed value counts as null.
inline constexpr double kTiny = 1e-20;
// Below this length the mechanism has no symbols to preview.
inline constexpr double kMinimumSymbol = 1e-6;
// The torsion bar's page shows degrees; the data keeps radians.
inline constexpr double kPi = 3.1415926535897;

inline constexpr int kPageWidth = 420;

inline bool FileExists(const std::wstring& path)
{
  std::error_code ignored;
  return !path.empty() && std::filesystem::is_regular_file(tvk::WidePath(path), ignored);
}

inline CDoubleEdit* MakeEdit(QWidget* parent, int id, int x, int y, int width = 90)
{
  auto* edit = Named(new CDoubleEdit(parent), id);
  edit->setGeometry(x, y, width, 22);
  return edit;
}

inline QLabel* MakeLabel(QWidget* parent, int id, const char* text, int x, int y, int width)
{
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  if (id != 0) label->setObjectName(QString::number(id));
  label->setGeometry(x, y, width, 22);
  return label;
}

inline CSymbolList* MakeList(QWidget* parent, int id, const char* title, int x, int y, int width, int height)
{
  auto* group = new QGroupBox(QString::fromUtf8(title), parent);
  group->setGeometry(x, y, width, height);
  auto* list = Named(new CSymbolList(group), id);
  list->setGeometry(8, 20, width - 16, height - 28);
  list->ShowIcons(true);
  return list;
}

inline CMechanism* Mechanism() { return CurrentModelContext().mechanism; }

inline CLink* FindLink(const std::wstring& name)
{
  CMechanism* mechanism = Mechanism();
  return mechanism != nullptr ? dynamic_cast<CLink*>(mechanism->GetLinks().FindByName(name, TRUE)) : nullptr;
}

}  // namespace torvik_10102006::load_pages
