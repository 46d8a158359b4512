/*
 * Binds each kind of text to its profile name, so callers can't misspell one; the work and the
 * exceptions come from StringPreparation::stringprep.
 */
#include "vexal/jid/string_preparation_profiles.h"

#include "vexal/jid/string_preparation.h"

namespace vexal {

QString StringPreparationProfiles::nodePrep(const QString &text) {
    return StringPreparation::stringprep(u"nodeprep", text);
}

QString StringPreparationProfiles::resourcePrep(const QString &text) {
    return StringPreparation::stringprep(u"resourceprep", text);
}

QString StringPreparationProfiles::saslPrep(const QString &text) {
    return StringPreparation::stringprep(u"saslprep", text);
}

} // namespace vexal
