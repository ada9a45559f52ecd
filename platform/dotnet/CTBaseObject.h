#pragma once

#include "base/Exception.h"
#include "platform/dotnet/Composant.h"

#include <QVarLengthArray>
#include <memory>

// The program side of the object bridge: the base of every proxy, the boxes that carry a property's
// value, the argument streams and the call records whose result reader holds what a call gave.
//
// Ownership: a proxy is held by std::shared_ptr. A proxy made by a constructor (its Create) belongs to
// its creator; a proxy returned by a call belongs to the caller, and when the returned object is already
// linked to a live proxy that same proxy is shared, never a second one. Streams, boxes and call records
// travel as std::unique_ptr: a stream or a box handed to the bridge is consumed by the call, whether it
// succeeds or fails.

// Every failure of the bridge or of a component member: the message holds the component's messages,
// one line per exception of its chain.
QEL_DECLARE_EXCEPTION(ECTRightException, Exception);

class TCTStreamReader;

// Streams, boxes and call records are made and freed on every call: blocks of their exact size are
// kept per thread for reuse (a derived class of another size goes to the general allocator).
template<class T>
class TReserveBlocs
{
public:
    static void *Prendre(std::size_t Taille)
    {
        TListe &liste = Liste();
        if (Taille == sizeof(T) && liste.Nombre > 0)
            return liste.Blocs[--liste.Nombre];
        return ::operator new(Taille);
    }
    static void Rendre(void *Bloc, std::size_t Taille)
    {
        TListe &liste = Liste();
        if (Taille == sizeof(T) && liste.Nombre < TListe::Capacite) {
            liste.Blocs[liste.Nombre++] = Bloc;
            return;
        }
        ::operator delete(Bloc);
    }

private:
    struct TListe
    {
        static constexpr int Capacite = 16;
        void *Blocs[Capacite];
        int Nombre = 0;
        ~TListe()
        {
            while (Nombre > 0)
                ::operator delete(Blocs[--Nombre]);
        }
    };
    static TListe &Liste()
    {
        thread_local TListe liste;
        return liste;
    }
};

#define QEL_BLOCS_REUTILISES(Classe)                                                                         \
    static void *operator new(std::size_t Taille)                                                            \
    {                                                                                                        \
        return TReserveBlocs<Classe>::Prendre(Taille);                                                       \
    }                                                                                                        \
    static void operator delete(void *Bloc, std::size_t Taille)                                              \
    {                                                                                                        \
        TReserveBlocs<Classe>::Rendre(Bloc, Taille);                                                         \
    }

class TCTBaseObject : public std::enable_shared_from_this<TCTBaseObject>
{
public:
    // An unlinked proxy; the classes' Create functions link it to a new component object.
    TCTBaseObject() = default;
    // Releases the component object when construction had completed.
    virtual ~TCTBaseObject();
    TCTBaseObject(const TCTBaseObject &) = delete;
    TCTBaseObject &operator=(const TCTBaseObject &) = delete;

    // The component type name of the class; the base has none.
    static QString NetTypeName() { return {}; }
    // Delivery of a component event; nothing subscribes to one.
    virtual void CTFireEvent(qint32 aEventID, TCTStreamReader &aParams);

    bool CtorDone() const { return mCtorDone; }

protected:
    void Release();
    bool mCtorDone = false;

private:
    friend class TPontNet;
    TRefNet FLien;
};

// A property's value boxed by its kind.
class TBox
{
public:
    virtual ~TBox() = default;
    QEL_BLOCS_REUTILISES(TBox)
    TValeurNet &Valeur() { return FValeur; }

protected:
    explicit TBox(TValeurNet Valeur)
        : FValeur(std::move(Valeur))
    {}

private:
    TValeurNet FValeur;
};

class TBoxString : public TBox
{
public:
    explicit TBoxString(const QString &Valeur)
        : TBox(Valeur)
    {}
};
class TBoxBoolean : public TBox
{
public:
    explicit TBoxBoolean(bool Valeur)
        : TBox(Valeur)
    {}
};
class TBoxInt32 : public TBox
{
public:
    explicit TBoxInt32(qint32 Valeur)
        : TBox(Valeur)
    {}
};
class TBoxInt64 : public TBox
{
public:
    explicit TBoxInt64(qint64 Valeur)
        : TBox(Valeur)
    {}
};
class TBoxDouble : public TBox
{
public:
    explicit TBoxDouble(double Valeur)
        : TBox(Valeur)
    {}
};
class TBoxDecimal : public TBox
{
public:
    explicit TBoxDecimal(long double Valeur)
        : TBox(Valeur)
    {}
};

using TValeursFlux = QVarLengthArray<TValeurNet, 4>;

// An argument stream: values appended in parameter order.
class TCTStreamWriter
{
public:
    // Written out rather than defaulted: make_unique would otherwise zero the inline values first
    // (some 240 bytes) on every call.
    TCTStreamWriter() {}
    virtual ~TCTStreamWriter() = default;
    QEL_BLOCS_REUTILISES(TCTStreamWriter)
    void WriteString(const QString &Valeur) { FValeurs.append(TValeurNet(Valeur)); }
    void WriteBoolean(bool Valeur) { FValeurs.append(TValeurNet(Valeur)); }
    void WriteInt32(qint32 Valeur) { FValeurs.append(TValeurNet(Valeur)); }
    void WriteInt64(qint64 Valeur) { FValeurs.append(TValeurNet(Valeur)); }
    void WriteDouble(double Valeur) { FValeurs.append(TValeurNet(Valeur)); }
    void WriteDecimal(long double Valeur) { FValeurs.append(TValeurNet(Valeur)); }
    // A nil proxy goes as a null reference; a proxy not linked to an object raises.
    void WriteObject(const TCTBaseObject *Valeur);
    qsizetype Count() const { return FValeurs.size(); }

private:
    friend class TPontNet;
    TValeursFlux FValeurs;
};

// The result reader of a call: each read takes the next value and checks its kind.
class TCTStreamReader
{
public:
    TCTStreamReader() {}  // not defaulted: see TCTStreamWriter
    QString ReadString(); // a null text reads as the empty text
    // The same text, taken out of the result instead of copied (the result is read once): a list's
    // conversion then hands each text on without touching its shared data again. A reader of lent
    // values (TRight::ReadPropValues) copies it, as ReadString does.
    QString TakeString();
    bool ReadBoolean();
    qint32 ReadInt32();
    qint64 ReadInt64();
    double ReadDouble();
    long double ReadDecimal();
    // No object for a null reference; the live proxy already linked to the object when there is one,
    // else a new proxy of class T linked to it.
    template<class T>
    std::shared_ptr<T> ReadObject()
    {
        return std::static_pointer_cast<T>(
            LireObjet([] { return std::shared_ptr<TCTBaseObject>(std::make_shared<T>()); },
                      [](const TCTBaseObject &Proxy) { return dynamic_cast<const T *>(&Proxy) != nullptr; }));
    }

private:
    friend class TPontNet;
    const TValeurNet &Suivante(TGenreNet Attendu);
    std::shared_ptr<TCTBaseObject> LireObjet(std::shared_ptr<TCTBaseObject> (*Fabrique)(),
                                             bool (*EstDeLaClasse)(const TCTBaseObject &));
    TValeursFlux FValeurs;
    // Values lent by their owner for the time of one read (FValeurs then stays empty).
    std::span<const TValeurNet *const> FPretees;
    qsizetype FPosition = 0;
};

// The record of one read or call; its owner frees it after reading the result.
class TCallRight
{
public:
    TCallRight() {} // not defaulted: see TCTStreamWriter
    QEL_BLOCS_REUTILISES(TCallRight)
    TCTStreamReader Results;
};
