#pragma once

#include <QString>
#include <QVariantList>

// The data access layer's message table: every refusal and failure of the layer is raised with one of
// these texts, looked up by its number so that translations never touch the code.
namespace QELDALMsg {

// The text of message `id` (translated when a translation is installed); empty for an unknown id.
QString Texte(int id);

// The text of message `id` with its placeholders ("%s" text, "%d" integer) filled by `arguments`.
QString Formater(int id, const QVariantList &arguments = {});

// Every id of the table, in increasing order.
QList<int> Identifiants();

} // namespace QELDALMsg
