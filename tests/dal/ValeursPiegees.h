#pragma once

#include <QString>
#include <QStringList>

// Texts that break out of a badly built literal or get mangled on the way: every engine must store
// and give them back exactly, through inserts, updates, key searches and parameters.
inline QStringList ValeursPiegees()
{
    using namespace Qt::StringLiterals;
    return {
        u"O'Brien"_s,
        u"a\\b"_s,
        u"fin\\"_s,
        u"x' OR '1'='1"_s,
        u"\"quoted\""_s,
        u"x\" OR \"1\"=\"1"_s,
        QString(u"nul\0milieu"_s),
        u"ligne1\r\nligne2\nligne3\r"_s,
        u"a\tb"_s,
        u"Hélène Çà ÿ œ €"_s,
        u"Привет 東京 😀"_s,
        u":ID ; -- /* */"_s,
    };
}
