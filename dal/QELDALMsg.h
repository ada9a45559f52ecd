#pragma once

#include <QString>
#include <QStringList>

// The data access layer's message table: every refusal and failure of the layer is raised with one of
// these texts, looked up by its number so that translations never touch the code.
namespace QELDALMsg {

// The text of message `id` (translated when a translation is installed); empty for an unknown id.
QString Texte(int id);

// The text of message `id` with its "%s" and "%d" placeholders filled in order by `arguments`.
QString Formater(int id, const QStringList &arguments = {});

// Fills the "%s" and "%d" placeholders of `format` in order ("%%" gives "%"); missing arguments give
// empty text, so a message never fails to build.
QString FormaterTexte(const QString &format, const QStringList &arguments);

// Every id of the table, in increasing order.
QList<int> Identifiants();

} // namespace QELDALMsg
