#include "base/Demarrage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

long FautesMineures()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Takes Octets in blocks of 64 KB, writes every page, gives them back: the page faults it took.
long FautesPourCharger(size_t Octets)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t bloc = size_t(64) << 10;
    std::vector<volatile char *> blocs;
    const long avant = FautesMineures();
    for (size_t pris = 0; pris < Octets; pris += bloc) {
        auto *b = static_cast<volatile char *>(std::malloc(bloc));
        for (size_t o = 0; o < bloc; o += page)
            b[o] = 1;
        blocs.push_back(b);
    }
    const long fautes = FautesMineures() - avant;
    for (volatile char *b : blocs)
        std::free(const_cast<char *>(b));
    return fautes;
}

} // namespace

// The warm-up returns at once and runs from the event loop; once it has ended, the heap holds its pages
// in place and in use by nothing: a load of most of that size writes them without faulting new pages in.
// A second call in the process does nothing.
TEST(PrechauffageTas, ALoadAfterTheWarmUpFindsItsPagesInPlace)
{
    ReglerAllocateur();
    const size_t octets = size_t(16) << 20;
    const size_t enUsage = mallinfo2().uordblks;

    PrechaufferTas(octets, std::chrono::milliseconds(0));
    EXPECT_TRUE(PrechauffageTasEnCours());
    const QDeadlineTimer limite(60000);
    while (PrechauffageTasEnCours() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(PrechauffageTasEnCours());

    const size_t apres = mallinfo2().uordblks;
    EXPECT_LT(apres > enUsage ? apres - enUsage : 0, size_t(1) << 20) << "the warm-up kept its blocks";
    EXPECT_GE(mallinfo2().fordblks, octets);

    const size_t charge = size_t(12) << 20;
    const long pages = long(charge / size_t(sysconf(_SC_PAGESIZE)));
    EXPECT_LT(FautesPourCharger(charge), pages / 8);

    PrechaufferTas(octets, std::chrono::milliseconds(0));
    EXPECT_FALSE(PrechauffageTasEnCours());
}
