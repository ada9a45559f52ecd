// The parameters of an SQL text (":name" outside quoted texts and brackets), then values given as
// texts read back in each type.
#include "FuzzSupport.h"

#include "platform/dataset/Params.h"

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texte = FuzzSupport::Texte(data, size);
    TParams params;
    Essayer([&] { params.ParseSQL(texte, false); });
    Essayer([&] { params.ParseSQL(texte, true); });
    TParams copie;
    Essayer([&] { copie.ParseSQL(texte.toUpper(), true); });
    copie.AssignValues(params);
    for (int i = 0; i < params.Count(); ++i) {
        TParam &param = params.Items(i);
        param.SetAsString(param.Name());
        Essayer([&] { param.AsInteger(); });
        Essayer([&] { param.AsLargeInt(); });
        Essayer([&] { param.AsFloat(); });
        Essayer([&] { param.AsCurrency(); });
        Essayer([&] { param.AsBoolean(); });
        Essayer([&] { param.AsDateTime(); });
    }
    return 0;
}
