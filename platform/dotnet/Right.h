#pragma once

#include "platform/dotnet/CTBaseObject.h"

#include <QStringList>
#include <atomic>
#include <memory>
#include <type_traits>

// The bridge's operations, as the proxies call them. The bridge starts at its first call of any kind
// but the version check and the registration of an assembly: it loads the registered assemblies in the
// order they were added. A start that fails raises, and every later call raises again with the first
// error's text. Calls block until the component has answered; the bridge serialises only its start and
// the loading of assemblies, under its lock.
namespace TRight {

// Raises when aUnitVer is not the bridge's own version (the version the proxy units are generated for).
void CheckVersion(const QString &aUnitName, const QString &aUnitVer);

// Creates an object of aTypeName with the constructor of signature aCtorID and links it to aObj
// (already held by a std::shared_ptr). aParams may be empty.
void ObjectCreate(TCTBaseObject &aObj, const QString &aTypeName, quint32 aCtorID,
                  std::unique_ptr<TCTStreamWriter> aParams);

// Members are instance members: aClassName must be empty. No property is indexed.
std::unique_ptr<TCallRight> GetPropValue(TCTBaseObject &aObj, const QString &aClassName,
                                         const QString &aPropName,
                                         std::unique_ptr<TCTStreamWriter> aParams = {});
void SetPropValue(TCTBaseObject &aObj, const QString &aClassName, const QString &aPropName,
                  std::unique_ptr<TBox> aValue, std::unique_ptr<TCTStreamWriter> aParams);
// A proxy-valued property: the proxy (or nil) stays the caller's.
void SetPropValue(TCTBaseObject &aObj, const QString &aClassName, const QString &aPropName,
                  const TCTBaseObject *aValue, std::unique_ptr<TCTStreamWriter> aParams);
// Several properties of one component type, named once and looked up on the type at their first read:
// read together with GetPropValues, their values in the order of the names. A converter that reads
// every property of every record of a long list then makes one call per record instead of one per
// property.
class TLectureProprietes;
// The values of the properties, in order, as GetPropValue would read them one by one (the same kinds,
// the same errors).
std::unique_ptr<TCallRight> GetPropValues(TCTBaseObject &aObj, const QString &aClassName,
                                          const TLectureProprietes &aProps);
// The same values, read in place: aRead gets a reader of them for the time of its call only, and a
// record's plain properties are read in its slots with no copy in between. A list's conversion then
// copies each value once, straight into its entity.
void ReadPropValues(TCTBaseObject &aObj, const QString &aClassName, const TLectureProprietes &aProps,
                    void (*aRead)(void *aContext, TCTStreamReader &aValues), void *aContext);
template<class F>
void ReadPropValues(TCTBaseObject &aObj, const QString &aClassName, const TLectureProprietes &aProps,
                    F &&aRead)
{
    ReadPropValues(
        aObj, aClassName, aProps,
        [](void *aContext, TCTStreamReader &aValues) {
            (*static_cast<std::remove_reference_t<F> *>(aContext))(aValues);
        },
        const_cast<void *>(static_cast<const void *>(std::addressof(aRead))));
}

class TLectureProprietes
{
public:
    explicit TLectureProprietes(QStringList aPropNames);
    ~TLectureProprietes();
    TLectureProprietes(const TLectureProprietes &) = delete;
    TLectureProprietes &operator=(const TLectureProprietes &) = delete;
    const QStringList &Noms() const { return FNoms; }
    // The members the names give on aObj's type (the last type's, kept): what both reads walk.
    struct TResolution;
    std::shared_ptr<const TResolution> Resoudre(const TObjetNet &aObj) const;

private:
    QStringList FNoms;
    // The members found on the last type read, swapped whole when an object of another type comes.
    mutable std::atomic<std::shared_ptr<const TResolution>> FResolution;
};

std::unique_ptr<TCallRight> GetFieldValue(TCTBaseObject &aObj, const QString &aClassName,
                                          const QString &aPropName);
void SetFieldValue(TCTBaseObject &aObj, const QString &aClassName, const QString &aPropName,
                   std::unique_ptr<TBox> aValue);

// Calls the overload of aMethodName whose signature number is aMethodID. A number of 0 with arguments
// picks the one overload whose parameters fit the arguments.
std::unique_ptr<TCallRight> MethodCall(TCTBaseObject &aObj, const QString &aClassName,
                                       const QString &aMethodName, quint32 aMethodID,
                                       std::unique_ptr<TCTStreamWriter> aParams);

// Releases the proxy's component object and its link; the proxy stays, unlinked.
void ObjectDestroy(TCTBaseObject &aObject);

} // namespace TRight

namespace TMiddle {

// Registers an assembly. Before the start it is only listed; after it, it is loaded at once (a failure
// then raises here and leaves the bridge running). The same file is loaded once.
void AddAssembly(const QString &aAsmPathName);

// The one place where an assembly path of the component world becomes a file here: backslashes become
// slashes and a file "<Name>.dll" becomes "lib<Name>.so" in the same folder, so
// "<install>\VeyClientCOM\QELVeyClientCOM.dll" is "<install>/VeyClientCOM/libQELVeyClientCOM.so". Any
// other name is kept as it stands.
QString CheminLocal(const QString &aAsmPathName);

} // namespace TMiddle
