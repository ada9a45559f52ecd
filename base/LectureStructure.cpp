#include "base/LectureStructure.h"

using namespace Qt::StringLiterals;

namespace LectureStructure {

QString Rogner(const QString &Texte)
{
    qsizetype debut = 0;
    qsizetype fin = Texte.size();
    while (debut < fin && Texte.at(debut).unicode() <= u' ')
        ++debut;
    while (fin > debut && Texte.at(fin - 1).unicode() <= u' ')
        --fin;
    return Texte.mid(debut, fin - debut);
}

void Parcourir(const QStringList &Lignes, const std::function<void(const QString &)> &Version,
               const std::function<void(TSection, const QString &)> &Ligne)
{
    TSection section = TSection::Champs;
    for (const QString &brute : Lignes) {
        const QString ligne = Rogner(brute);
        if (ligne.isEmpty())
            continue;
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
