#include "resident_peak.h"

#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace bench {

namespace {

constexpr double kKBPerMB = 1024.0;

// A "Name:   1234 kB" line of /proc/self/status, or -1.
long statusKB(const char *name) {
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    long value = -1;
    char line[256];
    const std::size_t nameLength = std::strlen(name);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, name, nameLength) == 0 && line[nameLength] == ':') {
            std::sscanf(line + nameLength + 1, "%ld", &value);
            break;
        }
    }
    std::fclose(status);
    return value;
}

long lifetimePeakKB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kB on Linux
}

// Sets the kernel's peak resident mark back to the current resident size.
bool resetPeak() {
    std::FILE *refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool written = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && written;
}

} // namespace

ResidentPeak::ResidentPeak() {
#if defined(__GLIBC__)
    // Hands memory freed by earlier runs back to the system; otherwise this
    // run could reuse it unseen.
    malloc_trim(0);
#endif
    startPeakKB_ = lifetimePeakKB();
    isolated_ = resetPeak();
    startKB_ = statusKB("VmRSS");
    isolated_ = isolated_ && startKB_ >= 0 && statusKB("VmHWM") >= 0;
}

double ResidentPeak::peakMB() const {
    return double(isolated_ ? statusKB("VmHWM") : lifetimePeakKB()) / kKBPerMB;
}

double ResidentPeak::growthMB() const {
    const long grown = isolated_ ? statusKB("VmHWM") - startKB_ : lifetimePeakKB() - startPeakKB_;
    return double(std::max(0L, grown)) / kKBPerMB;
}

} // namespace bench
