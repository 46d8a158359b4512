#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// Which profile this process runs as and where its data lives. Several
// profiles run side by side with separate data folders; a profile never
// touches the stored credentials, so each instance signs in by hand.
struct InstanceProfile {
    // "" for the default instance.
    QString name;
    QString dataDir;

    bool isDefault() const { return name.isEmpty(); }

    // The profile named by the first argument that begins with "--instance="
    // or "instance=" (the long form is tested first for each argument), else
    // by `environmentValue` (OSTREL_INSTANCE), else "". "--instance=" with
    // nothing behind it selects no profile.
    static QString nameFrom(const QStringList &arguments, const std::optional<QString> &environmentValue);

    // `baseDir` for the default instance, else baseDir + "/instances/" + name.
    static QString dataDirFor(const QString &baseDir, const QString &name);

    // Resolves both for this process (the application's data location) and
    // creates the data folder with its parents. Returns none, after logging
    // why, when the folder cannot be created or the name would leave the
    // instances folder.
    static std::optional<InstanceProfile> resolve(const QStringList &arguments);

    // Whether a profile name stays one plain folder name below "instances".
    static bool isUsableName(const QString &name);
};

} // namespace ostrel
