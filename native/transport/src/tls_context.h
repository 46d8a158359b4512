#pragma once

#include <boost/asio/ssl/context.hpp>

namespace vexal_transport {

// TLS 1.2 or later, peer verification on, trusting the system store and, when
// SSL_CERT_FILE names one, that file as well.
boost::asio::ssl::context makeClientTlsContext();

} // namespace vexal_transport
