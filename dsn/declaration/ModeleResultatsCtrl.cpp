/*
 * Turns a list of control results into the cells of a five-column table. data() fetches the row's
 * result and, for the label and the pictures, has it located again in the cache through Localiser,
 * which fills a TInfosResultatCtrl made for that one call. The block number found there then
 * selects the entity to name or the picture index to give. A result that cannot be located keeps
 * its raw code and gets no picture. Since the model stores no computed text or picture, Rafraichir
 * only has to tell the views to ask again.
 */
#include "dsn/declaration/ModeleResultatsCtrl.h"

#include "base/theme/QELUtilsStyle.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cache/ResultatCtrl.h"
#include "dsn/declaration/ImagesDsn.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace {

// The blocks of an organism's membership, shown by the organism declared.
bool BlocCaisse(int Bloc)
{
    // Block 71 is left out on purpose: it can concern an employee or an organism, so TexteCode and
    // ImageBloc decide it case by case.
    return Bloc == 15 || Bloc == 20 || Bloc == 22 || Bloc == 23 || Bloc == 55 || Bloc == 82;
}

// The blocks of the fees' beneficiaries.
bool BlocHonoraires(int Bloc)
{
    return Bloc == 32 || Bloc == 33 || Bloc == 35 || Bloc == 43;
}

} // namespace

TModeleResultatsCtrl::TModeleResultatsCtrl(QObject *Parent)
    : QAbstractTableModel(Parent)
{}

void TModeleResultatsCtrl::Definir(TCacheQelPaie *Cache, TDsnDossier *Dsn,
                                   const QList<TResultatCtrl *> &Resultats)
{
    // The reset encloses all three assignments, so no view reads new rows against the old cache or
    // declaration. The results are kept as bare pointers and must stay alive until the next call.
    beginResetModel();
    FCache = Cache;
    FDsn = Dsn;
    FResultats = Resultats;
    endResetModel();
}

TResultatCtrl *TModeleResultatsCtrl::Resultat(int Ligne) const
{
    // An invalid index has row -1, so it ends up here as nullptr and data() needs no validity test
    // of its own.
    return Ligne >= 0 && Ligne < FResultats.size() ? FResultats.at(Ligne) : nullptr;
}

void TModeleResultatsCtrl::Rafraichir()
{
    // With no rows the last index would be built from row -1. The signal names no roles, so views
    // refresh text, colour and picture alike; a change in the number of rows has to go through
    // Definir.
    if (!FResultats.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(FResultats.size()) - 1, columnCount() - 1));
}

int TModeleResultatsCtrl::rowCount(const QModelIndex &Parent) const
{
    // A table has no children: only the invisible root, an invalid parent, has rows and columns.
    return Parent.isValid() ? 0 : int(FResultats.size());
}

int TModeleResultatsCtrl::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : 5;
}

bool TModeleResultatsCtrl::Localiser(const TResultatCtrl &Resultat, TInfosResultatCtrl &Infos) const
{
    // The lookup needs a cache and a code; one made only of spaces counts as missing.
    if (!FCache || Resultat.SegmentCdc().trimmed().isEmpty())
        return false;
    try {
        Infos.TrouverEntiteSegment(Resultat.SegmentCdc(), Resultat.CibleId(), FDsn);
    } catch (const std::exception &) {
        // A code the norm does not know: shown as it stands.
        return false;
    }
    // A lookup can end without an exception and still find no block, so a true result also
    // promises callers a block number of 0 or more.
    return Infos.BlocInt() >= 0;
}

QString TModeleResultatsCtrl::TexteCode(const TResultatCtrl &Resultat) const
{
    TInfosResultatCtrl infos(FCache);
    // Past this test FCache is known to be set, which the company case below relies on when it
    // dereferences it.
    if (!Localiser(Resultat, infos))
        return Resultat.SegmentCdc();
    // Shared by the organism blocks and by block 71 without an employee. A label "ABC" with a
    // contract reference "42" gives "ABC - 42"; without a contract the label stands alone, and
    // without an organism the text is empty.
    auto caisse = [&]() -> QString {
        if (!infos.DeclarationCaisse())
            return {};
        QString texte = infos.DeclarationCaisse()->Libelle();
        if (infos.DeclarationContratCaisse())
            texte += u" - "_s + infos.DeclarationContratCaisse()->Reference();
        return texte;
    };
    QString texte;
    const int bloc = infos.BlocInt();
    if (BlocCaisse(bloc))
        texte = caisse();
    else if (BlocHonoraires(bloc)) {
        if (infos.BeneficiaireHonoraire())
            texte = infos.BeneficiaireHonoraire()->LibAffichage();
    } else
        switch (bloc) {
        // The company is named through the establishment whose identifier it holds; if either is
        // missing the text stays empty.
        case 6:
            if (TEntreprise *ent = FCache->Entreprise())
                if (TEtablissement *siege = FCache->Etablissements()->Trouver(ent->EtablissementId()))
                    texte = siege->Rs();
            break;
        case 7:
            if (infos.Contact())
                texte = infos.Contact()->Nom();
            break;
        case 11:
            if (infos.Etab())
                texte = infos.Etab()->LibAffichage();
            break;
        case 71:
            // The employee comes first; the organism is named only when the result has no
            // employee.
            texte = infos.Sal() ? infos.Sal()->LibAffichage() : caisse();
            break;
        default:
            if (infos.Sal())
                texte = infos.Sal()->LibAffichage();
            break;
        }
    // Every branch leaves the text empty when its entity is missing, so this one test restores the
    // code for all of them.
    return texte.isEmpty() ? Resultat.SegmentCdc() : texte;
}

// Gives an index for ImagesDsn::Icone, or -1 for no picture. The fees are tested before the
// organisms here and after them in TexteCode, which changes nothing as the two sets of blocks
// share no number.
int TModeleResultatsCtrl::ImageBloc(const TResultatCtrl &Resultat) const
{
    TInfosResultatCtrl infos(FCache);
    if (!Localiser(Resultat, infos))
        return -1;
    const int bloc = infos.BlocInt();
    if (BlocHonoraires(bloc))
        return 21;
    if (BlocCaisse(bloc)) {
        if (!infos.DeclarationCaisse())
            return -1;
        // Once the block is known to be an organism's, its number no longer counts: blocks 20 and
        // 82 show the same picture for the same kind of organism.
        switch (infos.DeclarationCaisse()->TypeCaisse()) {
        case TCaisse::tcAgircArrco:
            return 7;
        case TCaisse::tcCongesPayes:
            return 13;
        case TCaisse::tcOrganismeComplementaire:
            return 16;
        case TCaisse::tcMsa:
            return 12;
        case TCaisse::tcPoleEmploi:
            return 14;
        case TCaisse::tcUrssaf:
            return 8;
        default:
            return 17;
        }
    }
    switch (bloc) {
    case 6:
        return 0;
    case 11:
        return 1;
    case 30:
        return 2;
    case 40:
    case 41:
    case 62:
    case 65:
    case 70:
        return 4;
    case 60:
        return 5;
    // Block 71 gets picture 4 when CT() is set, otherwise 7 when an organism's contract was found,
    // otherwise none.
    case 71:
        if (infos.CT())
            return 4;
        return infos.DeclarationContratCaisse() ? 7 : -1;
    default:
        return 9;
    }
}

QVariant TModeleResultatsCtrl::data(const QModelIndex &Index, int Role) const
{
    const TResultatCtrl *r = Resultat(Index.row());
    if (!r)
        return {};
    const int colonne = Index.column();
    if (Role == Qt::DisplayRole) {
        // Columns 0 and 3 carry only a picture, so their text is empty.
        switch (colonne) {
        case 1:
            return TexteCode(*r);
        case 2:
            return r->Msg();
        case 4:
            return r->CibleId();
        default:
            return QString();
        }
    }
    if (Role == Qt::ForegroundRole && !r->Msg().isEmpty()) {
        // Pure red and blue vanish on the dark theme's base: keep the hue, reach a readable contrast
        // (3, which the light theme's colours already have, so they stay as they are).
        const QColor fond = QGuiApplication::palette().color(QPalette::Base);
        // The colour depends on the result and not on the column, so the whole row shares it. A
        // result with an empty message never gets here and keeps the view's own colour.
        switch (r->TypeMsgInt()) {
        case 0:
            return QELUtilsStyle::CouleurLisible(QColor(Qt::red), fond, 3.0);
        case 1:
            return QELUtilsStyle::CouleurLisible(QColor(226, 120, 33), fond, 3.0);
        default:
            return QELUtilsStyle::CouleurLisible(QColor(Qt::blue), fond, 3.0);
        }
    }
    // Both roles share one computation: RoleImage returns the bare index, -1 included, while
    // DecorationRole turns it into an icon.
    if (Role == RoleImage || Role == Qt::DecorationRole) {
        int image = -1;
        if (colonne == 0)
            image = ImageBloc(*r);
        else if (colonne == 3) {
            TInfosResultatCtrl infos(FCache);
            // The link picture appears only for a located result, under the same condition that
            // lets TexteCode replace the code.
            image = Localiser(*r, infos) ? 10 : -1;
        }
        if (Role == RoleImage)
            return image;
        return image >= 0 ? QVariant(ImagesDsn::Icone(image)) : QVariant();
    }
    if (Role == Qt::ToolTipRole && colonne == 2)
        return r->Msg();
    // The entity's label, cut short by its fixed width, reads whole in the tip.
    if (Role == Qt::ToolTipRole && colonne == 1)
        return data(Index, Qt::DisplayRole);
    return {};
}

QVariant TModeleResultatsCtrl::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    // The message column is as wide as its longest message, often wider than the view: its title
    // stands at its start, where the view shows it, not in its middle out of sight.
    if (Orientation == Qt::Horizontal && Role == Qt::TextAlignmentRole && Section == 2)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    // The vertical header gets nothing, which suppresses the row numbers the base class would
    // supply.
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    switch (Section) {
    case 1:
        return u"Code"_s;
    case 2:
        return u"Message"_s;
    case 3:
        return u" "_s;
    case 4:
        return u"CibleId"_s;
    default:
        return QString();
    }
}
