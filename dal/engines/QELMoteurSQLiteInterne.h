#pragma once

// What the SQLite engine's source files share and nothing outside them uses: its trace and how
// the catalogue's statements and names are read.

#include "base/QELLog.h"

#include <QString>

namespace QELMoteurSQLiteInterne {

using namespace Qt::StringLiterals;

inline const QString Classe = u"TQELMoteurSQLite"_s;

inline void Tracer(const QString &operation, const QString &texte = QString())
{
    QELLog::Ecrire(Classe + u"."_s + operation, texte);
}

// Line breaks become blanks and tabs go, as the catalogue's statements are compared.
inline QString Nettoyer(const QString &sql)
{
    QString t = sql;
    t.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ').remove(u'\t');
    return t.trimmed();
}

inline QString SansCrochets(const QString &nom)
{
    QString n = nom.trimmed();
    if (n.size() >= 2 && ((n.front() == u'[' && n.back() == u']') ||
                          (n.front() == u'"' && n.back() == u'"') || (n.front() == u'`' && n.back() == u'`')))
        n = n.mid(1, n.size() - 2);
    return n;
}

} // namespace QELMoteurSQLiteInterne
