#pragma once

#include <cstddef>
#include <cstdio>

#include <unistd.h>

// The resident memory of the process, from /proc/self/statm: what the system handed over, the
// dataset's own blocks of huge pages included (malloc's counters would miss those).
inline size_t Resident()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}
