#pragma once

#include "model/base/ClasseEntite.h"
#include "model/base/EntiteBase.h"
#include "platform/dotnet/CTBaseObject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// The DSN assemblies as their descriptor tables describe them: each record kind with its properties
// and value kinds, each member of the data-access component with its parameters. Read once from the
// tables the proxies are generated from, so that the conversions and the service's calls agree with
// the proxies by construction.
namespace DescripteursDsn {

struct TPropriete
{
    QString Nom;
    TGenreNet Genre;
    bool LectureSeule;
};

struct TGenre
{
    QString Nom;     // the record class, "Activite"
    QString TypeNet; // "QelDsn.Entites.Dossier.Activite"
    QList<TPropriete> Proprietes;
    const TPropriete *Propriete(const QString &Nom) const; // without regard to case
};

struct TMembre
{
    QString Nom;
    QStringList Parametres; // component type names, in order
    QString Resultat;       // a record class, a value kind ("Boolean") or empty
    quint32 Signature = 0;  // the number the proxy sends
};

const TGenre *Genre(const QString &Nom);
// Every record kind, by name.
QList<const TGenre *> Genres();
// The data-access component's members of that name (overloads in declaration order).
QList<const TMembre *> Membres(const QString &Nom);
// The one member of that name with that many parameters; raises when there is none.
const TMembre &Membre(const QString &Nom, qsizetype NbParametres);

} // namespace DescripteursDsn

// The conversions between the payroll entities and the DSN records: one plan per entity class, made
// from the kind's copy list (ConversionsDsn.table: the properties copied, in order, with the names
// each side gives them) and checked against the entity's declared properties and the record's
// descriptor. Only what the list names crosses; dates and entered amounts cross in their stored text
// forms (DSN date texts, amount texts), the others as values.
// The proxy of a record of any kind: the conversions reach its properties by name.
class TEnregistrementCT : public TCTBaseObject
{};

namespace TConvertirClasseCT {

// The record class of an entity class: its name without "T", but for the two pairs that differ.
QString NomGenre(const QString &ClasseEntite);

// A new entity of Classe filled from the record (not modified); null for no record.
std::unique_ptr<TEntiteBase> From(const TClasseEntite &Classe, TCTBaseObject *Proxy);
// A new record filled from the entity; null for no entity.
std::shared_ptr<TCTBaseObject> To(const TEntiteBase *Entite);

template<class T>
std::unique_ptr<T> From(TCTBaseObject *Proxy)
{
    return std::unique_ptr<T>(static_cast<T *>(From(T::ClasseStatique(), Proxy).release()));
}

// The properties that cross for an entity class, as "entity=record" pairs (for checks and tests).
QStringList Correspondances(const TClasseEntite &Classe);

} // namespace TConvertirClasseCT
