#include "instance_profile.h"

#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

namespace ostrel {

QString InstanceProfile::nameFrom(const QStringList &arguments, const std::optional<QString> &environmentValue) {
    static const QString longForm = QStringLiteral("--instance=");
    static const QString shortForm = QStringLiteral("instance=");
    for (const QString &argument : arguments) {
        if (argument.startsWith(longForm))
            return argument.mid(longForm.size());
        if (argument.startsWith(shortForm))
            return argument.mid(shortForm.size());
    }
    return environmentValue.value_or(QString());
}

QString InstanceProfile::dataDirFor(const QString &baseDir, const QString &name) {
    return name.isEmpty() ? baseDir : baseDir + QStringLiteral("/instances/") + name;
}

bool InstanceProfile::isUsableName(const QString &name) {
    // The name becomes a folder name: separators or dot names would put the
    // data of one instance somewhere else entirely.
    return !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u".." && !name.contains(QChar(0));
}

std::optional<InstanceProfile> InstanceProfile::resolve(const QStringList &arguments) {
    const QByteArray environment = qgetenv("OSTREL_INSTANCE");
    const std::optional<QString> environmentValue =
        qEnvironmentVariableIsSet("OSTREL_INSTANCE") ? std::optional<QString>(QString::fromLocal8Bit(environment))
                                                     : std::nullopt;
    InstanceProfile profile;
    profile.name = nameFrom(arguments.mid(1), environmentValue);
    if (!isUsableName(profile.name)) {
        QTextStream(stderr) << "[main] the instance name \"" << profile.name
                            << "\" cannot be a folder name: use letters, digits, '-' or '_'\n";
        return std::nullopt;
    }
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    profile.dataDir = dataDirFor(base, profile.name);
    if (!QDir().mkpath(profile.dataDir)) {
        QTextStream(stderr) << "[main] cannot create the data folder " << profile.dataDir << '\n';
        return std::nullopt;
    }
    return profile;
}

} // namespace ostrel
