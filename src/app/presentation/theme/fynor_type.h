#pragma once

#include "presentation/theme/text_style.h"

namespace ostrel {

// The named arguments of FynorType's factories, all optional; written with
// designated initializers, e.g. sansStyle({.size = 12, .weight = 600}).
struct SansStyleOptions {
    std::optional<QColor> color;
    std::optional<double> height;
    std::optional<double> letterSpacing;
    double size = 14;
    bool tabular = false;
    int weight = 400;
};
struct MonoStyleOptions {
    std::optional<double> letterSpacing;
    int weight = 400;
};

// The two text style factories: the sans family for all prose and the mono
// family for numeric read-outs (clock times, timers).
class FynorType {
public:
    using SansOptions = SansStyleOptions;
    using MonoOptions = MonoStyleOptions;

    static inline const QString kSansFamily = QStringLiteral("Inter");
    static inline const QStringList kSansFallbacks{QStringLiteral("system-ui"), QStringLiteral("sans-serif")};
    static inline const QString kMonoFamily = QStringLiteral("JetBrains Mono");
    static inline const QStringList kMonoFallbacks{QStringLiteral("Menlo"), QStringLiteral("Consolas"),
                                                   QStringLiteral("Courier New"), QStringLiteral("monospace")};

    // Without a height: 20/14 above size 12, 16/12 at 12 and below.
    static TextStyle sansStyle(const SansOptions &options = {});
    // Line height always 1.2; tabular figures always on.
    static TextStyle monoStyle(std::optional<QColor> color, double size, const MonoOptions &options = {});

    static double defaultSansHeight(double size);
};

} // namespace ostrel
