#pragma once

#include "base/theme/Couleurs.h"
#include "dsn/retours/LectureNE.h"

#include <QFrame>

class QLineEdit;
class QPlainTextEdit;
class QPdfDocument;
class QPdfView;

// The frames that show one return report below the report list: a top panel with the acceptance
// levels, then the report's text or the PDF itself.
class TFrameCRM : public QFrame
{
    Q_OBJECT

public:
    explicit TFrameCRM(QWidget *Owner);

    // (0.299 red + 0.587 green + 0.114 blue) / 255, red in the low byte.
    static double CalculerLuminance(TColor Couleur);
    // Black on light colours (luminance above one half), white otherwise.
    static TColor ContrasterCouleur(TColor Couleur);
    // The frame fills AComponent; nullptr raises EQELException.
    void Attacher(QWidget *AComponent);

    // Shows a state in an acceptance edit: hidden when its label is empty.
    static void AfficherEtat(QLineEdit *Edit, const TEtatEnvoiDeclaration &Etat);

    QWidget *PanelTop() const { return FPanelTop; }
    QLineEdit *AdvEditNivAcceptEnvoi() const { return FNivAcceptEnvoi; }

protected:
    QWidget *FPanelTop;
    QLineEdit *FNivAcceptEnvoi;
};

class TFrameCRM_XML : public TFrameCRM
{
    Q_OBJECT

public:
    explicit TFrameCRM_XML(QWidget *Owner);
    QPlainTextEdit *MemoCR() const { return FMemo; }
    // The report's text in the memo; an empty text leaves it as it is.
    void AfficherTexte(const QString &Texte);

protected:
    QPlainTextEdit *FMemo;
};

class TFrameCRM_XML_Dsn : public TFrameCRM_XML
{
    Q_OBJECT

public:
    explicit TFrameCRM_XML_Dsn(QWidget *Owner);
    QLineEdit *AdvEditNivAcceptDecl() const { return FNivAcceptDecl; }

private:
    QLineEdit *FNivAcceptDecl;
};

class TFrameCRM_XML_OC : public TFrameCRM_XML
{
    Q_OBJECT

public:
    using TFrameCRM_XML::TFrameCRM_XML;
};

class TFrameCRM_XML_AA : public TFrameCRM_XML
{
    Q_OBJECT

public:
    using TFrameCRM_XML::TFrameCRM_XML;
};

class TFrameCRM_PDF : public TFrameCRM
{
    Q_OBJECT

public:
    explicit TFrameCRM_PDF(QWidget *Owner);
    QPdfView *WPViewPDF() const { return FVue; }
    QPdfDocument *Document() const { return FDocument; }
    // Loads the PDF file; false when it cannot be read.
    bool Charger(const QString &Fichier);

private:
    QPdfDocument *FDocument;
    QPdfView *FVue;
};
