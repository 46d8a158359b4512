#pragma once

#include "vexal/plugins/mood/mood.h"
#include "vexal/plugins/tune/tune.h"
#include "vexal/stanza/stanza.h"

#include <QString>

#include <optional>

namespace vexal {

// One publish-subscribe item: a tune, a mood, or another recognised payload.
class PubSubItem {
public:
    std::optional<QString> id;
    std::optional<QString> publisher;
    StanzaPtr stanza; // the recognised payload; null when there is none
    std::optional<Tune> tune;
    std::optional<Mood> mood;

    // Children "tune" and "mood" by local name; any other child must be a
    // recognised payload (the last one wins): the dispatch failure propagates.
    static PubSubItem fromXml(const XmlElement &element);

    XmlElement toXml() const;
    // "PubSub Item (id: ..., publisher: ..., stanza: ..., tune: ..., mood: ...) ",
    // with "null" for absent values.
    QString toString() const;
};

} // namespace vexal
