/*
 * Passes rich text between memo fields and an editor known only through IQELRichEdit.
 */
#include "base/QELRichText.h"

#include "base/QELMemo.h"

using namespace Qt::StringLiterals;

namespace QELRichText {

QString Formater(const QString &richText)
{
    // The trailing null goes first, or it would end up before the added CR LF.
    return QELMemo::Formater(richText) + u"\r\n"_s;
}

void ChargerRichEdit(const QString &texte, IQELRichEdit &objetRichEdit)
{
    objetRichEdit.ChargerLignes(Formater(texte));
}

QString DechargerRichEdit(const IQELRichEdit &objetRichEdit)
{
    return objetRichEdit.EnregistrerLignes();
}

bool VerifierTailleRichText(const QString &richTextAVerifier)
{
    // Counts UTF-16 units, not bytes.
    return richTextAVerifier.size() <= 1000000;
}

} // namespace QELRichText
