#pragma once

// What the data service engine's source files share and nothing outside them uses: its trace, the
// reply values as text and the main thread's test.

#include "base/QELLog.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QString>
#include <QThread>

namespace QELMoteurWebServiceInterne {

using namespace Qt::StringLiterals;

inline const QString Classe = u"TQELMoteurWebService"_s;

inline void Tracer(const QString &operation, const QString &texte = QString())
{
    QELLog::Ecrire(Classe + u"."_s + operation, texte);
}

// The adapted text is traced again only when the adaptation changed it.
inline void TracerAdaptee(const QString &operation, const QString &avant, const QString &apres)
{
    if (apres.trimmed() != avant.trimmed())
        Tracer(operation + u" (adaptée au moteur)"_s, apres);
}

// A reply value as the text the dataset's fields take.
inline QString TexteValeur(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return QString();
}

inline bool SurThreadPrincipal()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace QELMoteurWebServiceInterne
