#include "tls_context.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <filesystem>

namespace vexal_transport {
namespace {

bool isReadableFile(const char *path) {
    std::error_code ec;
    return path != nullptr && *path != '\0' && std::filesystem::is_regular_file(path, ec);
}

bool isDirectory(const char *path) {
    std::error_code ec;
    return path != nullptr && *path != '\0' && std::filesystem::is_directory(path, ec);
}

} // namespace

boost::asio::ssl::context makeClientTlsContext() {
    boost::asio::ssl::context context(boost::asio::ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    context.set_verify_mode(boost::asio::ssl::verify_peer);

    // OpenSSL's defaults follow SSL_CERT_FILE / SSL_CERT_DIR when set and then
    // leave the built-in system bundle out; load the built-in ones explicitly
    // so an extra CA file adds to the system store instead of replacing it.
    boost::system::error_code ignored;
    context.set_default_verify_paths(ignored);
    if (const char *file = X509_get_default_cert_file(); isReadableFile(file))
        context.load_verify_file(file, ignored);
    if (const char *directory = X509_get_default_cert_dir(); isDirectory(directory))
        context.add_verify_path(directory, ignored);
    return context;
}

} // namespace vexal_transport
