/*
 * Copies what the component's dossier, company and bank proxies report into plain records, so that
 * later reads of those fields need no further call on the proxy. The dossier conversion is the
 * widest one: it reads field by field and hands the bank accounts to a helper that builds a new
 * list. Links to other dossiers, to the company and to the financial year are not copied in depth;
 * the record keeps shared pointers to them. The functions hold no state between calls and write
 * straight into the caller's record, so a record used again should be emptied first if nothing of
 * its former content may remain.
 */
#include "bridge/client/wrappers/DialogueVeyClientType.h"

namespace NET::QELVeyClientCOM {

// Each field is written as soon as it is read, with no temporary record: if a read raised halfway,
// the fields above it would hold the new dossier and those below it the old one. The proxy
// parameter has to come first, because the second parameter's name hides the type Dossier from
// that point on, the body included.
void ConvertirDossier(Dossier &Proxy, TypeIDossier &Dossier)
{
    Dossier.Code = Proxy.code();
    Dossier.AdrId = Proxy.adrid();
    Dossier.CodePaie = Proxy.codePaie();
    Dossier.CodeCompta = Proxy.codeCompta();
    Dossier.Morale = Proxy.morale();
    Dossier.CodeGesCom = Proxy.codeGesCom();
    // Kept as the component's own object, so reading the company's fields still goes through its
    // proxy; ConvertirSociete turns it into a plain record.
    Dossier.Societe = Proxy.societe();
    Dossier.CodeTitre = Proxy.codeTitre();
    Dossier.LibTitre = Proxy.libTitre();
    Dossier.Nom = Proxy.nom();
    Dossier.Prenom = Proxy.prenom();
    Dossier.NomPhonique = Proxy.nomPhonique();
    Dossier.CodeGenre = Proxy.codeGenre();
    Dossier.LibGenre = Proxy.libGenre();
    Dossier.Adresse1 = Proxy.adresse1();
    Dossier.Adresse2 = Proxy.adresse2();
    Dossier.Adresse3 = Proxy.adresse3();
    Dossier.Ville = Proxy.ville();
    Dossier.CodePostal = Proxy.codePostal();
    Dossier.CodePays = Proxy.codePays();
    Dossier.CodeA2Pays = Proxy.codeA2Pays();
    Dossier.LibPays = Proxy.libPays();
    Dossier.CodeRegion = Proxy.codeRegion();
    Dossier.LibRegion = Proxy.libRegion();
    // A linked dossier stays a proxy, as do SocieteMere, SIE, Conseil, OGA and
    // DossierAssujettiUnique below. Converting them here would call this function again for each
    // link, and dossiers that refer to one another would never end it.
    Dossier.Prescripteur = Proxy.prescripteur();
    Dossier.Telephone1 = Proxy.telephone1();
    Dossier.Telephone2 = Proxy.telephone2();
    Dossier.Fax = Proxy.fax();
    Dossier.Email = Proxy.email();
    Dossier.Web = Proxy.web();
    Dossier.Memo1 = Proxy.memo1();
    Dossier.Memo2 = Proxy.memo2();
    Dossier.Memo3 = Proxy.memo3();
    Dossier.CodeActivite = Proxy.codeActivite();
    Dossier.LibActivite = Proxy.libActivite();
    Dossier.CodeNAF = Proxy.codeNAF();
    Dossier.CodeJuridique = Proxy.codeJuridique();
    Dossier.SIRET = Proxy.SIRET();
    Dossier.NUMRC = Proxy.NUMRC();
    Dossier.NumeroTVA = Proxy.numeroTVA();
    Dossier.NumeroCompte = Proxy.numeroCompte();
    Dossier.CodeTarif = Proxy.codeTarif();
    Dossier.CodeTVAClient = Proxy.codeTVAClient();
    Dossier.PeriodeReglement = Proxy.periodeReglement();
    Dossier.DelaiReglement = Proxy.delaiReglement();
    Dossier.ReglementFindemois = Proxy.reglementFindemois();
    Dossier.JourFindemois = Proxy.jourFindemois();
    Dossier.NombreEcheanceReglement = Proxy.nombreEcheanceReglement();
    Dossier.ReglementDecadaire = Proxy.reglementDecadaire();
    Dossier.JourFacturationAuto = Proxy.jourFacturationAuto();
    Dossier.CodeReglement = Proxy.codeReglement();
    // Replaces the whole list, so banks from an earlier conversion do not stay behind.
    Dossier.Banques = ConvertirBanques(Proxy);
    Dossier.Collectif = Proxy.collectif();
    // Dates are kept as the texts the component gives, here and in the other date fields; nothing
    // is parsed or checked.
    Dossier.DateEntree = Proxy.dateEntree();
    Dossier.DateSortie = Proxy.dateSortie();
    Dossier.MotifSortie = Proxy.motifSortie();
    Dossier.CodeVentilation = Proxy.codeVentilation();
    Dossier.CodeGroupe = Proxy.codeGroupe();
    Dossier.CodeTitreFact = Proxy.codeTitreFact();
    Dossier.NomFact = Proxy.nomFact();
    Dossier.Adresse1Fact = Proxy.adresse1Fact();
    Dossier.Adresse2Fact = Proxy.adresse2Fact();
    Dossier.Adresse3Fact = Proxy.adresse3Fact();
    Dossier.VilleFact = Proxy.villeFact();
    Dossier.CodePostalFact = Proxy.codePostalFact();
    Dossier.CodePaysFact = Proxy.codePaysFact();
    Dossier.CodeA2PaysFact = Proxy.codeA2PaysFact();
    Dossier.LibPaysFact = Proxy.libPaysFact();
    Dossier.NumeroTVAFact = Proxy.numeroTVAFact();
    Dossier.CollaborateurCreat = Proxy.collaborateurCreat();
    Dossier.CollaborateurModif = Proxy.collaborateurModif();
    Dossier.DateCreat = Proxy.dateCreat();
    Dossier.DateModif = Proxy.dateModif();
    Dossier.RegimeImposition = Proxy.regimeImposition();
    Dossier.RegimeFiscal = Proxy.regimeFiscal();
    Dossier.TypeRegimeFiscal = Proxy.typeRegimeFiscal();
    Dossier.FRP = Proxy.FRP();
    Dossier.CodeCDI = Proxy.codeCDI();
    Dossier.INSP = Proxy.INSP();
    Dossier.TypeIntegrationFiscale = Proxy.typeIntegrationFiscale();
    Dossier.SocieteMere = Proxy.societeMere();
    Dossier.SSF = Proxy.SSF();
    Dossier.SIE = Proxy.SIE();
    Dossier.Conseil = Proxy.Conseil();
    Dossier.OGA = Proxy.OGA();
    Dossier.NumeroAdherentOGA = Proxy.numeroAdherentOGA();
    Dossier.AnneeOGA = Proxy.anneeOGA();
    Dossier.DateOGA = Proxy.dateOGA();
    Dossier.NumeroAgrementOGA = Proxy.numeroAgrementOGA();
    Dossier.RegimeTva = Proxy.regimeTva();
    Dossier.Qualite = Proxy.qualite();
    Dossier.DateHeureModif = Proxy.dateHeureModif();
    Dossier.Profession = Proxy.profession();
    Dossier.NombrePart = Proxy.nombrePart();
    Dossier.CodeINSEE = Proxy.codeINSEE();
    Dossier.NomMarital = Proxy.nomMarital();
    Dossier.DepartementNaissance = Proxy.departementNaissance();
    Dossier.CommuneNaissance = Proxy.communeNaissance();
    Dossier.CodeINSEENaissance = Proxy.codeINSEENaissance();
    Dossier.DateNaissance = Proxy.dateNaissance();
    Dossier.CodePaysNaissance = Proxy.codePaysNaissance();
    Dossier.CodeA2PaysNaissance = Proxy.codeA2PaysNaissance();
    Dossier.LibPaysNaissance = Proxy.libPaysNaissance();
    Dossier.ArretActivite = Proxy.arretActivite();
    Dossier.ExerciceCourant = Proxy.exerciceCourant();
    Dossier.Tenue = Proxy.tenue();
    Dossier.DepenseRecette = Proxy.depenseRecette();
    Dossier.IntegrationFiscale = Proxy.integrationFiscale();
    Dossier.JurCodeInsee = Proxy.jurCodeInsee();
    Dossier.NumTvaIntraAssujettiUnique = Proxy.numTvaIntraAssujettiUnique();
    // The getter's name has no "Intra", unlike the field's and unlike the getter of the number
    // above.
    Dossier.RegimeTvaIntraAssujettiUnique = Proxy.regimeTvaAssujettiUnique();
    Dossier.SortieAssujettiUnique = Proxy.sortieAssujettiUnique();
    Dossier.TypeAssujettiUnique = Proxy.typeAssujettiUnique();
    Dossier.DossierAssujettiUnique = Proxy.dossierAssujettiUnique();
}

// The result holds only texts and no component object, so it does not depend on the proxy
// afterwards.
void ConvertirSociete(Societe &Proxy, TQELSociete &Societe)
{
    Societe.Code = Proxy.code();
    Societe.CodeTitre = Proxy.codeTitre();
    Societe.Nom = Proxy.nom();
    Societe.Adresse1 = Proxy.adresse1();
    Societe.Adresse2 = Proxy.adresse2();
    Societe.Adresse3 = Proxy.adresse3();
    Societe.CodePostal = Proxy.codePostal();
    Societe.Ville = Proxy.ville();
    Societe.Responsable = Proxy.responsable();
    Societe.Telephone1 = Proxy.telephone1();
    Societe.Telephone2 = Proxy.telephone2();
    Societe.Fax = Proxy.fax();
    Societe.Email = Proxy.email();
    Societe.Web = Proxy.web();
    Societe.Memo = Proxy.memo();
    Societe.CodeNAF = Proxy.codeNAF();
    Societe.CodeJuridique = Proxy.codeJuridique();
    Societe.Siret = Proxy.SIRET();
    Societe.NUMRC = Proxy.NUMRC();
    Societe.NumeroTVA = Proxy.NumeroTVA();
}

// Costs two count reads, then one fetch and nineteen field reads per bank: 62 proxy calls for
// three banks.
TArrayOfQelTypeBanque ConvertirBanques(Dossier &Proxy)
{
    TArrayOfQelTypeBanque banques;
    banques.resize(Proxy.nbBanques());
    // The count is asked again for the positions to read; a list that shrank in between keeps no
    // empty element at its end.
    const qint32 nombre = Proxy.nbBanques();
    // With 3 at first and 2 now, the third element is dropped; with 2 and then 4, two default
    // banks are added and the loop fills them. A count of 0 gives an empty list.
    banques.resize(nombre);
    for (qint32 i = 0; i < nombre; ++i) {
        // Fetched once per position, counted from 0, and held for all the reads of this turn.
        const std::shared_ptr<Banque> banque = Proxy.banque(i);
        // A reference into the list, valid because the list is not resized inside the loop.
        TypeBanque &b = banques[i];
        b.Libelle = banque->libelle();
        b.Domiciliation = banque->domiciliation();
        b.RIB = banque->RIB();
        b.IBAN = banque->IBAN();
        b.BIC = banque->BIC();
        b.Ville = banque->ville();
        b.IsDefaut = banque->isDefaut();
        b.IsBanqueClient = banque->isBanqueClient();
        b.Adresse1 = banque->adresse1();
        b.Adresse2 = banque->adresse2();
        b.Adresse3 = banque->adresse3();
        b.CodePostal = banque->codePostal();
        b.RelTypeLibelle = banque->RelTypeLibelle();
        b.RelTypeCode = banque->RelTypeCode();
        b.RUM = banque->RUM();
        b.DDateRum = banque->dDateRum();
        b.DDateFrst = banque->dDateFrst();
        b.Pays = banque->pays();
        b.RelationId = banque->relationId();
    }
    return banques;
}

void LibererTypeIDossier(TypeIDossier &Dossier)
{
    // Assigning a fresh record also resets the fields ConvertirDossier does not write, and will
    // cover fields added to the struct later. Numbers return to 0, flags to false, and the shared
    // pointers are dropped.
    Dossier = TypeIDossier();
}

} // namespace NET::QELVeyClientCOM
