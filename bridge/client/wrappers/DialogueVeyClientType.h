#pragma once

#include "bridge/client/proxies/QELVeyClientCOM.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The client component's data as the program's own records, so that callers read fields instead of
// making one bridge exchange per property. Record fields that hold a component record (a company, a
// dossier, a financial year) share it with whoever copies the record; it is released with the last copy.
namespace NET::QELVeyClientCOM {

// A bank account of a dossier.
struct TypeBanque
{
    QString Libelle;
    QString Domiciliation;
    QString RIB;
    QString IBAN;
    QString BIC;
    QString Ville;
    bool IsDefaut = false;
    bool IsBanqueClient = false;
    QString Adresse1;
    QString Adresse2;
    QString Adresse3;
    QString CodePostal;
    QString RelTypeLibelle;
    QString RelTypeCode;
    QString RUM;
    QString DDateRum;
    QString DDateFrst;
    QString Pays;
    qint64 RelationId = 0;
};
using TArrayOfQelTypeBanque = QList<TypeBanque>;

// The component's dossier, as every other subsystem reads it.
struct TypeIDossier
{
    QString Code;              // address code of the dossier
    QString AdrId;             // address id (text)
    QString CodePaie;          // payroll code
    QString CodeCompta;        // accounting code
    QStringList OptionCorvane; // options of the online platform (list of texts)
    bool Morale = false;       // legal person
    QString CodeGesCom;        // commercial-management code
    std::shared_ptr<::NET::QELVeyClientCOM::Societe> Societe;          // company (cabinet) of the dossier
    QString CodeTitre;                                                 // title code
    QString LibTitre;                                                  // title label
    QString Nom;                                                       // name
    QString Prenom;                                                    // first name
    QString NomPhonique;                                               // phonetic name
    QString CodeGenre;                                                 // kind code
    QString LibGenre;                                                  // kind label
    QString Adresse1;                                                  // address line 1
    QString Adresse2;                                                  // address line 2
    QString Adresse3;                                                  // address line 3
    QString Ville;                                                     // town
    QString CodePostal;                                                // postcode
    QString CodePays;                                                  // country code
    QString CodeA2Pays;                                                // two-letter country code
    QString LibPays;                                                   // country label
    QString CodeRegion;                                                // region code
    QString LibRegion;                                                 // region label
    std::shared_ptr<::NET::QELVeyClientCOM::Dossier> Prescripteur;     // prescriber
    QString Telephone1;                                                // telephone 1
    QString Telephone2;                                                // telephone 2
    QString Fax;                                                       // fax
    QString Email;                                                     // e-mail address
    QString Web;                                                       // web address
    QString Memo1;                                                     // memo 1
    QString Memo2;                                                     // memo 2
    QString Memo3;                                                     // memo 3
    QString CodeActivite;                                              // activity code
    QString LibActivite;                                               // activity label
    QString CodeNAF;                                                   // NAF activity code
    QString CodeJuridique;                                             // legal-form code
    QString SIRET;                                                     // SIRET number
    QString NUMRC;                                                     // trade-register number
    QString NumeroTVA;                                                 // VAT number
    QString NumeroCompte;                                              // account number
    QString CodeTarif;                                                 // price code
    QString CodeTVAClient;                                             // customer VAT code
    int PeriodeReglement = 0;                                          // payment period
    int DelaiReglement = 0;                                            // payment delay
    bool ReglementFindemois = false;                                   // payment at month end
    QString JourFindemois;                                             // month-end day
    int NombreEcheanceReglement = 0;                                   // number of payment instalments
    bool ReglementDecadaire = false;                                   // ten-day payment
    QString JourFacturationAuto;                                       // automatic invoicing day
    QString CodeReglement;                                             // payment code
    TArrayOfQelTypeBanque Banques;                                     // bank accounts
    QString Collectif;                                                 // collective account
    QString DateEntree;                                                // entry date
    QString DateSortie;                                                // leaving date
    QString MotifSortie;                                               // leaving reason
    QString CodeVentilation;                                           // breakdown code
    QString CodeGroupe;                                                // group code
    QString CodeTitreFact;                                             // invoicing title code
    QString NomFact;                                                   // invoicing name
    QString Adresse1Fact;                                              // invoicing address line 1
    QString Adresse2Fact;                                              // invoicing address line 2
    QString Adresse3Fact;                                              // invoicing address line 3
    QString VilleFact;                                                 // invoicing town
    QString CodePostalFact;                                            // invoicing postcode
    QString CodePaysFact;                                              // invoicing country code
    QString CodeA2PaysFact;                                            // invoicing two-letter country code
    QString LibPaysFact;                                               // invoicing country label
    QString NumeroTVAFact;                                             // invoicing VAT number
    QString CollaborateurCreat;                                        // collaborator who created it
    QString CollaborateurModif;                                        // collaborator who last changed it
    QString DateCreat;                                                 // creation date
    QString DateModif;                                                 // change date
    QString RegimeImposition;                                          // tax regime
    QString RegimeFiscal;                                              // fiscal regime
    QString TypeRegimeFiscal;                                          // fiscal regime kind
    QString FRP;                                                       // FRP code
    QString CodeCDI;                                                   // CDI code
    QString INSP;                                                      // INSP code
    QString TypeIntegrationFiscale;                                    // fiscal integration kind
    std::shared_ptr<::NET::QELVeyClientCOM::Dossier> SocieteMere;      // parent company
    bool SSF = false;                                                  // SSF flag
    std::shared_ptr<::NET::QELVeyClientCOM::Dossier> SIE;              // tax office
    std::shared_ptr<::NET::QELVeyClientCOM::Dossier> Conseil;          // adviser
    std::shared_ptr<::NET::QELVeyClientCOM::Dossier> OGA;              // approved management body
    QString NumeroAdherentOGA;                                         // membership number at the body
    QString AnneeOGA;                                                  // membership year
    QString DateOGA;                                                   // membership date
    QString NumeroAgrementOGA;                                         // approval number of the body
    QString RegimeTva;                                                 // VAT regime
    QString Qualite;                                                   // quality
    QString DateHeureModif;                                            // change date and time
    QString Profession;                                                // profession
    double NombrePart = 0;                                             // number of tax shares
    QString CodeINSEE;                                                 // INSEE code
    QString NomMarital;                                                // married name
    QString DepartementNaissance;                                      // department of birth
    QString CommuneNaissance;                                          // town of birth
    QString CodeINSEENaissance;                                        // INSEE code of the town of birth
    QString DateNaissance;                                             // date of birth
    QString CodePaysNaissance;                                         // country code of birth
    QString CodeA2PaysNaissance;                                       // two-letter country code of birth
    QString LibPaysNaissance;                                          // country label of birth
    int ArretActivite = 0;                                             // activity stop
    std::shared_ptr<::NET::QELVeyClientCOM::Exercice> ExerciceCourant; // current financial year
    QString Tenue;                                                     // bookkeeping kind
    QString DepenseRecette;                                            // receipts-and-expenses bookkeeping
    QString IntegrationFiscale;                                        // fiscal integration
    bool IsTirz = false;                                               // module flag of the component
    QString JurCodeInsee;                                              // INSEE legal code
    QString Nif;                                                       // tax identification number
    QString AssujettiUnique;                                           // single VAT taxable person
    QString NumTvaIntraAssujettiUnique;    // intra-EU VAT number of the single taxable person
    QString RegimeTvaIntraAssujettiUnique; // VAT regime of the single taxable person
    bool SortieAssujettiUnique = false;    // left the single taxable person
    int TypeAssujettiUnique = 0;           // kind of single taxable person
    std::shared_ptr<::NET::QELVeyClientCOM::Dossier>
        DossierAssujettiUnique;            // dossier of the single taxable person
    QString formeJuridiqueAssujettiUnique; // legal form of the single taxable person
};
using TArrayOfIDossier = QList<TypeIDossier>;

// A company or cabinet.
struct TQELSociete
{
    QString Code;
    QString CodeTitre;
    QString Nom;
    QString Adresse1;
    QString Adresse2;
    QString Adresse3;
    QString CodePostal;
    QString Ville;
    QString Responsable;
    QString Telephone1;
    QString Telephone2;
    QString Fax;
    QString Email;
    QString Web;
    QString Memo;
    QString CodeNAF;
    QString CodeJuridique;
    QString Siret;
    QString NUMRC;
    QString NumeroTVA;
    QString CodeProductionCompta; // filled by the cabinet lists, not by ConvertirSociete
};
using TArrayOfQELSociete = QList<TQELSociete>;

// A production environment; the environment reads fill seven fields, the others stay empty.
struct TQELEnvironnement
{
    QString Numero, Libelle, CodeCabCompta, CodeCabPaie, SrvSQLCommuns, SrvSQLDossiers, JsonConfig,
        WinProgramme, WinCommun, WinCompta, WinPaie, WinGestCab, WinEtats, WinImages, WinTransfert,
        WinTemporaire, WinScanBank;
    bool WinConfigMaj = false;
    bool WinRecupParamPerso = false;
    QString DOSProgramme, DOSCommun, DOSCompta, DOSPaie, DOSGestCab, DOSTemporaire, DOSRevAO;
    int ProgrammeGED = 0;
    QString NovaxelDossier, NovaxelUtilMdp, NovaxelRechercheDossier, NovaxelNovaPilote, NovaxelSQL,
        TamvikServeur, TamvikBase;
    bool TamvikForcerCodeCabinet = false;
    QString ImageDeFond;
    bool VerifierMiseAJour = false;
    QString VeyPaieCheminEnv;
    bool EstDeployeDansVeyClient = false;
    QString SrvSQLCommunsPaie, SrvSQLDossiersPaie, SrvSQLICompte;
};

struct TypeActivite
{
    QString Code;
    QString Libelle;
};
using TArrayOfActivite = QList<TypeActivite>;

// The system database account.
struct TQELConnexionSysteme
{
    QString Login;
    QString Password;
    // The installation's server on this host: its socket and the uid it runs as (empty when the
    // installation reaches it otherwise).
    QString Socket;
    QString UtilisateurServeur;
};

// A deciphered connection string.
struct TQELChaineCnxAES128
{
    QString Login;
    QString MotDePasse;
    QString Serveur;
    QString BDD;
    QString CodeDossier;
};

// The dossier filter the filtered dossier list takes.
class TQELFiltreDossier : public QELFiltreDossier
{};

// Fills the record from the component's dossier, one read per field; OptionCorvane, IsTirz, Nif,
// AssujettiUnique and formeJuridiqueAssujettiUnique are left as they were. The proxy stays the caller's.
void ConvertirDossier(Dossier &Proxy, TypeIDossier &Dossier);
// Fills the record from the component's company; CodeProductionCompta is left as it was.
void ConvertirSociete(Societe &Proxy, TQELSociete &Societe);
// The dossier's banks, in the component's order.
TArrayOfQelTypeBanque ConvertirBanques(Dossier &Proxy);
// Releases what the record holds (its component records) and empties it.
void LibererTypeIDossier(TypeIDossier &Dossier);

} // namespace NET::QELVeyClientCOM
