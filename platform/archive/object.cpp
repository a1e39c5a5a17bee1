// Run-time class registry and the object base: classes register themselves by name at load
// time so that the archive can create an object from the class name it reads.
#include "platform/archive/object.h"

#include <map>
#include <mutex>

namespace {

struct ClassRegistry {
    std::mutex mutex;
    std::map<std::string, const CRuntimeClass*> byName;
};

ClassRegistry& registry()
{
    static ClassRegistry instance;
    return instance;
}

}  // namespace

const CRuntimeClass CObject::classCObject{"CObject", 0xFFFF, nullptr, nullptr};

std::unique_ptr<CObject> CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass& base) const
{
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
        if (c == &base) {
            return true;
        }
    }
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const std::string& name)
{
    ClassRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass& runtimeClass)
{
    ClassRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.byName[runtimeClass.m_lpszClassName] = &runtimeClass;
}

const CRuntimeClass& CObject::GetRuntimeClass() const { return classCObject; }

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass& runtimeClass) const
{
    return GetRuntimeClass().IsDerivedFrom(runtimeClass);
}
