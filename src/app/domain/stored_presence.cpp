/*
 * Copies the own presence to and from its stored form, field by field.
 */
#include "domain/stored_presence.h"

namespace ostrel {

StoredPresence OwnPresence::snapshot() const {
    // Initialised by position, so the order must match StoredPresence's declaration.
    return StoredPresence{standardId, xStatus, birthday, xstatusId, xstatusDesc};
}

void OwnPresence::loadFrom(const StoredPresence &stored) {
    standardId = stored.standardId;
    xStatus = stored.xStatus;
    birthday = stored.birthday;
    xstatusId = stored.xstatusId;
    xstatusDesc = stored.xstatusDesc;
}

} // namespace ostrel
