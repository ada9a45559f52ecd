#pragma once

#include "ui/windows/QELForm.h"

class QLabel;

// "A propos": the editor's product label, its version, the maker and the legal notice.
class TFormRTFAProposEditeur : public TQELForm
{
    Q_OBJECT

public:
    TFormRTFAProposEditeur();
    static TFormRTFAProposEditeur *Instance();

    void SetProduit(const QString &Valeur);
    QString Produit() const;

private:
    QLabel *FProduit;
};
