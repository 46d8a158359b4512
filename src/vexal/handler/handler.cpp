/*
 * Builds a handler through chained calls that each add a matcher or set the owner, then asks the
 * matchers in turn whether a packet fits. The owner plays no part in that answer; the router
 * compares it first.
 */
#include "vexal/handler/handler.h"

#include "vexal/handler/descendant_matcher.h"
#include "vexal/handler/iq_id_matcher.h"
#include "vexal/handler/name_matcher.h"
#include "vexal/handler/success_and_failure_matcher.h"

namespace vexal {

Handler::Handler(QString name, Callback callback) : name_(std::move(name)), callback_(std::move(callback)) {}

Handler &Handler::packet(const QString &name) {
    matchers_.push_back(std::make_shared<NameMatcher>(name));
    return *this;
}

Handler &Handler::id(const QString &id) {
    matchers_.push_back(std::make_shared<IQIDMatcher>(id));
    return *this;
}

Handler &Handler::sf(const QString &success, const QString &failure) {
    matchers_.push_back(std::make_shared<SuccessAndFailureMatcher>(success, failure));
    return *this;
}

Handler &Handler::descendant() {
    matchers_.push_back(std::make_shared<DescendantMatcher>());
    return *this;
}

Handler &Handler::owner(const PacketTransport *transport) {
    owner_ = transport;
    return *this;
}

// Matchers are alternatives, not joint conditions: after packet("message").id("a"), either a
// message or an IQ with id "a" is taken. Without matchers nothing matches.
bool Handler::matches(const Packet &packet) const {
    for (const auto &matcher : matchers_) {
        if (matcher->matches(packet))
            return true;
    }
    return false;
}

} // namespace vexal
