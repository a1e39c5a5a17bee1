// What the definition sheets share to take objects the user picks: model objects picked in
// the tree one after the other into an object list, and the CAD entities picked in the model
// shown in a list by their display names.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace torvik_10102006 {

class CSymbolList;
class CTvkObject;

/// The last object of the tree's selection into the objects and their list (one row per
/// object, its name): in place of the list's selected rows, or appended while the list holds
/// fewer than maxRows. The object taken, or null when it is not usable, of no allowed kind or
/// already listed (the list is then left as it was).
CTvkObject* PickObjectIntoList(const std::vector<CTvkObject*>& selection, std::vector<CTvkObject*>& objects,
                               const std::vector<unsigned>& allowedKinds, unsigned maxRows, CSymbolList& list);

/// Calls `become` whenever the control is pressed (a list on a row or on its empty part) or
/// takes the focus: it becomes the one that picks take, even while a list is empty.
void WatchPickTarget(QWidget& control, std::function<void()> become);

/// Fills the list with the entities' display names (checked), each row keeping its stored
/// name; the entities are named as entities of the components given (none: of any).
void FillEntityList(CSymbolList& list, const std::vector<std::wstring>& names, const std::wstring& component1 = {},
                    const std::wstring& component2 = {});
/// Checks the rows whose stored name is among the held names, unchecks the others.
void CheckEntityRows(CSymbolList& list, const std::vector<std::wstring>& held);
/// The stored names of the rows left in the list, in order.
std::vector<std::wstring> EntityNamesOf(const CSymbolList& list);
/// The stored name of a row (its text when it keeps none).
std::wstring EntityNameOf(const CSymbolList& list, int row);

}  // namespace torvik_10102006
