// Objects picked in the tree into a sheet's list, and entities picked in the model shown by
// their display names.
#include "addin/ui/object_picking.h"

#include "addin/cad/assembly.h"
#include "addin/host/utility.h"
#include "addin/linksloads/linkdata.h"
#include "addin/model/tvkobject.h"
#include "addin/ui/controls/small_controls.h"

#include <QAbstractScrollArea>
#include <QEvent>

#include <algorithm>
#include <utility>

namespace torvik_10102006 {

namespace {
// The row's stored name, beside the display name it shows.
constexpr int kNameRole = Qt::UserRole + 7;

// Tells its owner of a press on a control (a list's viewport too), or of the control taking
// the focus; the events go on to the control.
class CPickTargetWatcher : public QObject {
 public:
  // The control is made the parent, so Qt deletes the watcher together with it and a caller has
  // nothing to release. A scroll area receives mouse presses on its viewport but takes the focus
  // itself, which is why the filter goes on both; with the control alone, a press on a list's rows
  // would go unseen.
  CPickTargetWatcher(QWidget& control, std::function<void()> become)
      : QObject(&control), m_become(std::move(become))
  {
    control.installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(&control)) area->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // One click can call m_become twice, once for the focus and once for the press, so the
    // callback has to bear being repeated.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) m_become();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_become;
};
}  // namespace

void WatchPickTarget(QWidget& control, std::function<void()> become)
{
  new CPickTargetWatcher(control, std::move(become));
}

CTvkObject* PickObjectIntoList(const std::vector<CTvkObject*>& selection, std::vector<CTvkObject*>& objects,
                               const std::vector<unsigned>& allowedKinds, unsigned maxRows, CSymbolList& list)
{
  CObjectListRows rows;
  for (CTvkObject* object : objects) {
    // An object that is no longer valid still gives a row, with an empty name, so that row i keeps
    // standing for objects[i].
    rows.rows.push_back(CTvkObject::IsValid(object) ? object->GetName() : std::wstring());
  }
  list.GetSelectedIndices(list.count(), rows.selected);
  CTvkObject* picked = CTvkUtility::AddSelectedObjectToList(selection, objects, allowedKinds, maxRows, rows);
  // Nothing was taken, so the list is left before its rows and selection are cleared.
  if (picked == nullptr) return nullptr;
  list.DeleteAllItems();
  for (CTvkObject* object : objects) {
    if (CTvkObject::IsValid(object)) list.AddItem(object->GetName());
  }
  return picked;
}

void FillEntityList(CSymbolList& list, const std::vector<std::wstring>& names, const std::wstring& component1,
                    const std::wstring& component2)
{
  list.DeleteAllItems();
  ICadAssembly* assembly = ActiveAssembly();
  // The components are given to the assembly before the loop asks it for display texts. With no
  // names there is nothing to prepare.
  if (assembly != nullptr && !names.empty()) assembly->PrepareEntitySelection(component1, component2);
  for (const std::wstring& name : names) {
    std::wstring shown;
    // The stored name is shown when there is no assembly, when the lookup fails or when it gives
    // an empty text, so each name gets a visible row.
    if (assembly == nullptr || !assembly->GetEntityDisplayText(name, shown) || shown.empty()) shown = name;
    const int row = list.AddItem(shown);
    list.item(row)->setData(kNameRole, QString::fromStdWString(name));
    list.SetItemChecked(row, true);
  }
}

void CheckEntityRows(CSymbolList& list, const std::vector<std::wstring>& held)
{
  for (int i = 0; i < list.count(); ++i) {
    // The comparison uses the stored name, because the text shown may be a different display name.
    list.SetItemChecked(i, std::find(held.begin(), held.end(), EntityNameOf(list, i)) != held.end());
  }
}

std::wstring EntityNameOf(const CSymbolList& list, int row)
{
  const QListWidgetItem* item = list.item(row);
  // QListWidget gives null for a row out of range, and the answer is then an empty name.
  if (item == nullptr) return {};
  const QVariant stored = item->data(kNameRole);
  return stored.isValid() ? stored.toString().toStdWString() : item->text().toStdWString();
}

std::vector<std::wstring> EntityNamesOf(const CSymbolList& list)
{
  std::vector<std::wstring> names;
  for (int i = 0; i < list.count(); ++i) names.push_back(EntityNameOf(list, i));
  return names;
}

}  // namespace torvik_10102006
