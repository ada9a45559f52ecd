#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TRapport;

// A printable text list: a title and lines, laid out on pages with the title at the top and the date,
// time and page number at the bottom; a line "#SDP" starts a new page. The macro report, the error
// list and the hint window print through it.
class TQRTexte
{
public:
    const QStringList &Donnees() const { return FDonnees; }
    void SetDonnees(const QStringList &Valeur) { FDonnees = Valeur; }
    bool Apercu() const { return FApercu; }
    void SetApercu(bool Valeur) { FApercu = Valeur; }
    const QString &Titre() const { return FTitre; }
    void SetTitre(const QString &Valeur) { FTitre = Valeur; }
    // The two frame texts of the printout, kept for the callers that set them.
    const QString &Encadre1() const { return FEncadre1; }
    void SetEncadre1(const QString &Valeur) { FEncadre1 = Valeur; }
    const QString &Encadre2() const { return FEncadre2; }
    void SetEncadre2(const QString &Valeur) { FEncadre2 = Valeur; }

    // Previews the list in a preview window of its own (freed when closed) with Apercu, else prints it
    // on the default printer. The preview is non-modal, unless a modal window is open: then it is
    // modal above that window, which would otherwise block it. The call never waits for it.
    void Imprimer() const;
    // Writes the list as a PDF file with the process-wide PDF settings, without password or sealing.
    void ExportPDF(const QString &Fichier) const;

    // Replaces the printing on the default printer (tests print to a PDF file instead).
    using TImpressionDirecte = std::function<void(TRapport &Rapport)>;
    static void DefinirImpressionDirecte(TImpressionDirecte Impression);

private:
    QStringList FDonnees;
    bool FApercu = true;
    QString FTitre;
    QString FEncadre1;
    QString FEncadre2;
};
