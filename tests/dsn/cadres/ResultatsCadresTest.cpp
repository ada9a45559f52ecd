// A control result on a rubric leads to a control of the frame that shows the rubric's block: every
// control the rubric table names for the blocks of the organisms, the payments to organisms and the
// slips is one of that frame's.
#include "dsn/cache/ResultatCtrl.h"
#include "dsn/cadres/FrameBordereauCotisation.h"
#include "dsn/cadres/FrameOrganismeProtection.h"
#include "dsn/cadres/FrameVersementOPS.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

TEST(ResultatsCadres, EveryRubricOfABlockNamesAControlOfItsFrame)
{
    struct TCas
    {
        QStringList Blocs;
        std::function<std::unique_ptr<TFrameDsn>()> Frame;
    };
    const QList<TCas> cas = {
        {{u"S21.G00.15"_s}, [] { return std::make_unique<TFrameOrganismeProtection>(); }},
        {{u"S21.G00.20"_s, u"S21.G00.55"_s}, [] { return std::make_unique<TFrameVersementOPS>(); }},
        {{u"S21.G00.22"_s, u"S21.G00.23"_s}, [] { return std::make_unique<TFrameBordereauCotisation>(); }},
    };
    for (const TCas &c : cas) {
        const std::unique_ptr<TFrameDsn> frame = c.Frame();
        for (const QString &bloc : c.Blocs)
            for (int i = 1; i <= 20; ++i) {
                const QString rubrique = bloc + u".%1"_s.arg(i, 3, 10, QChar(u'0'));
                const TComposantRC rc = TrouverComposantRC(rubrique);
                if (rc.Composant.isEmpty())
                    continue;
                EXPECT_NE(frame->TrouverControle(rc.Composant), nullptr)
                    << rubrique.toStdString() << " -> " << rc.Composant.toStdString();
            }
    }
}
