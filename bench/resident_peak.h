#pragma once

namespace bench {

// The peak resident memory of the process while one of these lives, and how
// far it rose above the resident memory at its start. On Linux the freed heap
// goes back first and the kernel's peak is reset (clear_refs), which isolates
// one benchmark run from those before it; where that is refused, the lifetime
// peak (getrusage) stands in.
class ResidentPeak {
public:
    ResidentPeak();

    double peakMB() const;
    double growthMB() const;

private:
    bool isolated_ = false;
    long startKB_ = 0;     // resident at the start
    long startPeakKB_ = 0; // lifetime peak at the start
};

} // namespace bench
