/*
 * Walks the lines of a structure file once, in order, and hands each to one of two callbacks
 * according to the last heading met.
 */
#include "base/LectureStructure.h"

#include "base/Rognage.h"

using namespace Qt::StringLiterals;

namespace LectureStructure {

void Parcourir(const QStringList &Lignes, const std::function<void(const QString &)> &Version,
               const std::function<void(TSection, const QString &)> &Ligne)
{
    TSection section = TSection::Champs;
    for (const QString &brute : Lignes) {
        const QString ligne = Rognage::Rogner(brute);
        if (ligne.isEmpty())
            continue;
        // Headings are recognised anywhere in the line. The "#STRUCTURE" line is passed on whole
        // because it carries the version; the other two headings only switch section and reach no
        // callback.
        if (ligne.contains(u"#STRUCTURE"_s)) {
            section = TSection::Champs;
            Version(ligne);
        } else if (ligne.contains(u"#INDEX"_s))
            section = TSection::Index;
        else if (ligne.contains(u"#TABLES"_s))
            section = TSection::Tables;
        else
            Ligne(section, ligne);
    }
}

} // namespace LectureStructure
