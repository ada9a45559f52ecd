#pragma once

#include <QString>

// A rich-text edit as the base library sees it: its lines loaded from and saved to text, rich-text
// markup included. The editor of the user interface implements it.
class IQELRichEdit
{
public:
    virtual ~IQELRichEdit() = default;
    virtual void ChargerLignes(const QString &texte) = 0;
    virtual QString EnregistrerLignes() const = 0;
};

// Rich-text contents as stored in memo fields.
namespace QELRichText {

// QELMemo::Formater followed by CR LF.
QString Formater(const QString &richText);
void ChargerRichEdit(const QString &texte, IQELRichEdit &objetRichEdit);
QString DechargerRichEdit(const IQELRichEdit &objetRichEdit);
// Whether the text fits the storage: at most 1,000,000 characters.
bool VerifierTailleRichText(const QString &richTextAVerifier);

} // namespace QELRichText
