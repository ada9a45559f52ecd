/*
 * Keeps partial-activity lines as editable texts, checks them and turns them into the XML
 * statement. Numbers become texts in the constructor and stay texts from then on, so what a user
 * types is kept as typed and judged later by the validity methods. Xml() and EcrireFichier() write
 * what they are given without checking it, so the caller has to run ErreursNombres() and Erreurs()
 * first. The code=label lists supply the codes that lines store and the labels that a window
 * shows.
 */
#include "dsn/activite/ActivitePartielle.h"

#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "base/PrivateTemp.h"
#include "base/QELChaine.h"

#include <QBuffer>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace ActivitePartielle {

TLigneSalarie::TLigneSalarie(const QString &Nir, const QString &Nom, const QString &Prenom,
                             const QString &Csp, double TxHoraire, double NbHeure, double Duree, double Quot,
                             const QString &Amenagement)
    : SalCodeNir(Nir)
    , SalNom(Nom)
    , SalPrenom(Prenom)
    , SalCsp(Csp)
    , DisTxHoraire(FormaterNombre(TxHoraire))
    , DisNbheuresAvantMes(FormaterNombre(NbHeure))
    , DisDureeContract(FormaterNombre(Duree))
    , Quotite(FormaterNombre(Quot))
    , DisFormeAmenagement(Amenagement)
{}

QString TLigneSalarie::FormaterNombre(double Valeur)
{
    // With a comma as separator 12.5 gives "12,50"; -1 gives an empty text, which ErreursNombres()
    // later passes over as not filled in.
    if (Valeur < 0)
        return {};
    return QString::number(Valeur, 'f', 2).replace(u'.', FormatSettings().DecimalSeparator);
}

bool TLigneSalarie::NombreValide(const QString &Texte)
{
    // Plain, no-break and narrow no-break spaces are dropped, so a grouped "1 234,50" is converted
    // as "1234,50"; a text of blanks alone ends up empty and is refused.
    QString t = Texte;
    t.remove(u' ');
    t.remove(QChar(0xA0));
    t.remove(QChar(0x202F));
    if (t.isEmpty())
        return false;
    try {
        // Hours, rates, durations and quotas are never below zero: the portal refuses such a file.
        return QELChaine::ConvertirChaineEnCurr(t) >= Currency();
    } catch (const Exception &) {
        return false;
    }
}

QStringList TLigneSalarie::ErreursNombres() const
{
    const struct
    {
        const QString &Valeur;
        QStringView Fin;
    } nombres[] = {
        {DisTxHoraire, u" n'est pas un taux horaire valide."},
        {DisNbheuresAvantMes, u" n'est pas un nombre d'heures valide."},
        {DisDureeContract, u" n'est pas une durée contractuelle valide."},
        {Quotite, u" n'est pas une quotité de travail valide."},
    };
    QStringList e;
    // Empty numbers are skipped before the test because NombreValide() refuses an empty text: a
    // value left blank is not an error here.
    for (const auto &n : nombres)
        if (!n.Valeur.isEmpty() && !NombreValide(n.Valeur))
            e << u'"' + n.Valeur + u'"' + n.Fin.toString();
    return e;
}

QString TLigneSalarie::Erreurs() const
{
    QStringList e;
    if (SalCodeNir.isEmpty())
        e << u"Le NIR ou NTT est obligatoire."_s;
    if (SalNom.isEmpty())
        e << u"Le nom est obligatoire."_s;
    if (SalPrenom.isEmpty())
        e << u"Le prénom est obigatoire."_s;
    if (SalCsp.isEmpty())
        e << u"La catégorie socio-professionnelle est obligatoire."_s;
    if (DisFormeAmenagement.isEmpty())
        e << u"La forme d'aménagement est obligatoire."_s;
    // The five texts above are errors when empty, the numbers only when filled in wrongly. The
    // joined result is empty when nothing is wrong, which callers use as their test.
    e << ErreursNombres();
    return e.join(u"\r\n"_s);
}

const QStringList &FormesAmenagement()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The part before "=" is what a line stores and the XML carries.
    static const QStringList liste = {
        u"HORSAM=Hors aménagement"_s,
        u"DEQ=equivalence"_s,
        u"FHEBD=Forfait horaire Hebdo"_s,
        u"FMENS=Forfait Heure Mensuelle"_s,
        u"FHJOURS=Forfait jour annuel"_s,
        u"FHANNUEL=Forfait heure annuel"_s,
        u"CYCL=Cycle"_s,
        u"MODULATION=Modulation"_s,
        u"PN=Personnel Navigant"_s,
    };
    return liste;
}

const QStringList &CategoriesSocioPro()
{
    static const QStringList liste = {u"01=Ouvrier"_s, u"02=ETAM"_s, u"03=Cadre"_s, u"04=Apprenti"_s,
                                      u"05=Contrat pro"_s};
    return liste;
}

QByteArray Xml(const QList<TLigneSalarie> &Lignes)
{
    QByteArray texte;
    QBuffer tampon(&texte);
    tampon.open(QIODevice::WriteOnly);
    // Version 1.0 only, as the portal expects; the text is UTF-8, XML's default.
    tampon.write("<?xml version=\"1.0\"?>\n");
    // The writer goes straight to the open buffer, after the header written by hand, and escapes
    // characters such as "&" in names. An empty list still gives FICHIER with an empty
    // LISTESALARIE.
    QXmlStreamWriter w(&tampon);
    w.setAutoFormatting(true);
    w.writeStartElement(u"FICHIER"_s);
    w.writeStartElement(u"LISTESALARIE"_s);
    for (const TLigneSalarie &l : Lignes) {
        w.writeStartElement(u"SALARIE"_s);
        w.writeTextElement(u"SALCODENIR"_s, l.SalCodeNir);
        w.writeTextElement(u"SALNOM"_s, l.SalNom);
        w.writeTextElement(u"SALPRENOM"_s, l.SalPrenom);
        w.writeTextElement(u"SALCSP"_s, l.SalCsp);
        w.writeTextElement(u"DISTXHORAIRE"_s, l.DisTxHoraire);
        w.writeTextElement(u"DISNBHEURESAVANTMES"_s, l.DisNbheuresAvantMes);
        w.writeTextElement(u"DISDUREECONTRACT"_s, l.DisDureeContract);
        if (!l.Quotite.isEmpty())
            w.writeTextElement(u"QUOTITE"_s, l.Quotite);
        w.writeTextElement(u"DISFORMEAMENAGEMENT"_s, l.DisFormeAmenagement);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return texte;
}

void EcrireFichier(const QString &Fichier, const QList<TLigneSalarie> &Lignes)
{
    // The file lists employees by social security number: private to the user.
    QString erreur;
    // Both values go into the message in a single arg() call, so a "%2" inside the file name is
    // not taken for a place marker.
    if (!PrivateTemp::WritePrivateFile(Fichier, Xml(Lignes), &erreur))
        throw EFCreateError(u"Impossible de créer le fichier %1 : %2"_s.arg(Fichier, erreur));
}

} // namespace ActivitePartielle
