#pragma once

#include "platform/richtext/FormatRTF.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <QTextCursor>
#include <QTextEdit>

// The editing surface of the rich-text editor: a text edit whose content reads from and writes to
// RTF (lengths at 96 pixels per inch), with the document's page set-up, named bookmarks over its text
// (their markers shown or hidden) and a zoom kept in percent.
class TEditeurTexteRTF : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr double kDpi = FormatRTF::kDpiFormats;

    explicit TEditeurTexteRTF(QWidget *Parent = nullptr);

    QByteArray TexteRTF() const;
    // Raises ERTFInvalide; the editor is then empty.
    void SetTexteRTF(const QByteArray &Texte);
    // Raises EFOpenError or ERTFInvalide.
    void Charger(const QString &Fichier);
    // Through a temporary file renamed at the end; raises EFCreateError.
    void Enregistrer(const QString &Fichier) const;
    const TMiseEnPageRTF &MiseEnPage() const { return FMiseEnPage; }
    void SetMiseEnPage(const TMiseEnPageRTF &Valeur) { FMiseEnPage = Valeur; }

    // Bookmarks: the names in the order of the text, each once.
    QStringList Signets() const;
    bool ExisteSignet(const QString &Nom) const;
    // A cursor selecting the bookmark's text; null when there is none.
    QTextCursor CurseurSignet(const QString &Nom) const;
    // Inserts Texte at the caret as the bookmark Nom; the caret then stands after it, outside.
    void InsererSignet(const QString &Nom, const QString &Texte);
    // The caret at the bookmark's start, shown.
    void AllerAuSignet(const QString &Nom);
    // The bookmark's markers go, its text stays.
    void SupprimerSignet(const QString &Nom);
    bool SignetsVisibles() const { return FSignetsVisibles; }
    void SetSignetsVisibles(bool Valeur);

    // The zoom in percent (100 after creation); above 1000 it comes back to 100. The view lays the text
    // out at that scale; paragraph indents and tab stops keep their size (Qt's layout leaves them).
    int Zoom() const { return FZoom; }
    void SetZoom(int Valeur);
    // The zoom that fits the page's width, the whole page or two pages side by side in the view.
    enum TAjustementZoom { azLargeurPage, azPageEntiere, azDeuxPages };
    int ZoomAjuste(TAjustementZoom Ajustement) const;

    // Inserts a page-number (FormatRTF::kChampPage) or page-count field at the caret; the caret
    // stands after it, outside.
    void InsererChamp(const QString &Champ);

    // Puts the paragraphs of the selection in a list of that style (a QTextListFormat::Style: bullets,
    // numbers, letters, roman numbers), or out of their list with 0.
    void SetListe(int Style);

    // The borders of the table at the caret: every cell framed by a line that wide in twips, none with
    // 0. False outside a table.
    bool SetBordureTable(int Twips);

    // The shading of the selected cells (the caret's cell) inside a table, else of the selected
    // paragraphs; an invalid colour takes it away.
    void SetTrame(const QColor &Couleur);
    // The shading at the caret: its cell's inside a table, else its paragraph's; invalid when none.
    QColor Trame() const;

    bool DansTable() const { return textCursor().currentTable() != nullptr; }

Q_SIGNALS:
    void ZoomChange(int Zoom);

protected:
    void wheelEvent(QWheelEvent *Event) override;

private:
    void MajMarqueurs();
    // Lays the document out at the zoom's resolution.
    void AppliquerZoom();
    // Text typed at a bookmark's edge stays outside it; inside, it belongs to it.
    void AjusterFormatSaisie();

    TMiseEnPageRTF FMiseEnPage;
    bool FSignetsVisibles = false;
    int FZoom = 100;
    QImage FPeripheriqueZoom; // the layout's device beyond 100 %
};
