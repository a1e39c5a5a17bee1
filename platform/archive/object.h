// Run-time classes and the serialisable object base: the class registry (name, schema,
// factory) that the archive uses to write class tags and to create objects when reading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CArchive;
class CObject;

// Schema flag: a class declared with it accepts any stored schema; the object's Serialize
// then asks the archive for it with CArchive::GetObjectSchema.
inline constexpr std::uint32_t VERSIONABLE_SCHEMA = 0x80000000u;

// What the archive knows of a class: its name as stored (at most 63 8-bit characters), its
// schema number, its base class (for IsKindOf) and a factory (null for abstract classes).
struct CRuntimeClass {
    using Factory = std::unique_ptr<CObject> (*)();

    const char* m_lpszClassName;
    std::uint32_t m_wSchema;
    const CRuntimeClass* m_pBaseClass;
    Factory m_pfnCreateObject;

    // A new object of the class, or null when the class has no factory.
    std::unique_ptr<CObject> CreateObject() const;
    // True when this class is base or derives from it.
    bool IsDerivedFrom(const CRuntimeClass& base) const;
    // The registered class with the given name, or null.
    static const CRuntimeClass* FromName(const std::string& name);
};

// Adds a class to the registry for the lifetime of the program (one static object per class).
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(const CRuntimeClass& runtimeClass);
};

// Base of every object that the archive writes with WriteObject and creates with ReadObject.
class CObject {
public:
    virtual ~CObject() = default;
    // The object's run-time class; classes declared with DECLARE_SERIAL override it.
    virtual const CRuntimeClass& GetRuntimeClass() const;
    // Writes or reads the object's own fields (CArchive::IsStoring tells which).
    virtual void Serialize(CArchive& ar);
    bool IsKindOf(const CRuntimeClass& runtimeClass) const;

    static const CRuntimeClass classCObject;
};

// The run-time class of a class declared with DECLARE_SERIAL.
#define RUNTIME_CLASS(class_name) (class_name::class##class_name)

// In the class body: the class's run-time class and its override of GetRuntimeClass.
#define DECLARE_SERIAL(class_name)                                   \
public:                                                              \
    static const CRuntimeClass class##class_name;                    \
    const CRuntimeClass& GetRuntimeClass() const override;           \
    static std::unique_ptr<CObject> CreateObject();

// In one source file: defines the run-time class with its schema and registers it.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                          \
    std::unique_ptr<CObject> class_name::CreateObject()                                 \
    {                                                                                   \
        return std::make_unique<class_name>();                                          \
    }                                                                                   \
    const CRuntimeClass class_name::class##class_name{                                  \
        #class_name, (wSchema), &RUNTIME_CLASS(base_class_name), &class_name::CreateObject}; \
    const CRuntimeClass& class_name::GetRuntimeClass() const                            \
    {                                                                                   \
        return RUNTIME_CLASS(class_name);                                               \
    }                                                                                   \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));
