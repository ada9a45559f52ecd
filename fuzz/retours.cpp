// Return reports of the declaration portal and the organisms: the bytes read as a report file by
// each of the three file readers (the selector picks one), and as the text of a detailed report.
#include "FuzzSupport.h"

#include "dsn/retours/LectureNE_AA.h"
#include "dsn/retours/LectureNE_DSN.h"
#include "dsn/retours/LectureNE_OC.h"

using namespace Qt::StringLiterals;
using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int choix = FuzzSupport::Selecteur(data, size, 4);
    if (choix == 3) {
        Essayer([&] { (void)TLectureNE_AA_CRE(FuzzSupport::Texte(data, size)).Serialize(); });
        return 0;
    }
    const QString chemin = FuzzSupport::Fichier(data, size, u"retour.xml"_s);
    Essayer([&] {
        if (choix == 0)
            (void)TLectureNE_DSN(chemin).Serialize();
        else if (choix == 1)
            (void)TLectureNE_OC(chemin).Serialize();
        else
            (void)TLectureNE_AA(chemin).Serialize();
    });
    return 0;
}
