// Feeds arbitrary text to the OpenPGP library's entry points for armoured
// input from outside: a contact's published public key, a received message,
// the signer's key a message is checked against, and the key escrow fetched
// from the server. The first byte picks the entry point, the rest is the text.
// Every call must answer a reply object, whatever the text.
//
// The keys below were generated for this fuzzer alone and protect nothing.

#include "ostrel_pgp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr auto ownPassword = "fuzz-passphrase";

constexpr auto ownPrivateKey = R"(-----BEGIN PGP PRIVATE KEY BLOCK-----

xYYEayDf8BYJKwYBBAHaRw8BAQdAtS6Ovee+KcAw0Fk+vklrAwrMuHDStJKfE4bMech9btX+CQMI
7WeE61ZDZwD/amIcQGb6qj8eQjJ9TS5tuMD9t4KOsbLmen33Lvy4/V7ZslL8X5au5Hq2NidRO2WE
JYrZdqvPKmkrdK9aJ2fNIWRTdmzKWM0VeG1wcDpmdXp6QGV4YW1wbGUub3JnwokEExYIADEWIQRB
NPN/55+rmSqKvknGoAzwbKVbEAUCayDf8AIbAwQLCQgHBRUICQoLBRYCAwEAAAoJEMagDPBspVsQ
1NoBAKIk0COaBFJfHJ9yRgIVXs2rSr269clvOCUMPeKqGlDEAQCdvF4cfDj+7sg117y7SEbikkAI
LsShwnDu8wj/gwXEDceLBGsg3/ASCisGAQQBl1UBBQEBB0ABjTL4keAcpdpB50zqXRgY+z9o5MPL
Sp8dISxpM0h8dQMBCAf+CQMIN7MP7z/+oAn/qM/4rfPPVLx90H9V1OSIOg5XR5RtKlo6EF6rV9e0
CHpCkjVhNPfVbKhTCFTP98aGnt/BblOuyGAmI9iIH3DUjoJdoHdVu8J4BBgWCAAgFiEEQTTzf+ef
q5kqir5JxqAM8GylWxAFAmsg3/ACGwwACgkQxqAM8GylWxCFXAEAiGqNBytpqode5YRBzhLgaIzc
umf5GbMaOdcoqIjqN+YA/1TYTIMDKJF50FWiI+tEO7ZowzgtqquolnB4QsWQ0AUP
=56NV
-----END PGP PRIVATE KEY BLOCK-----)";

constexpr auto peerPublicKey = R"(-----BEGIN PGP PUBLIC KEY BLOCK-----

xjMEayDf8BYJKwYBBAHaRw8BAQdAmHFkQizfb86hB1vK2csZKJIlAdjBT760aq+2km6q/WzNFnht
cHA6cm9tZW9AZXhhbXBsZS5uZXTCiQQTFggAMRYhBLicvvIJnN+UI+nCn9G2thiqHP76BQJrIN/w
AhsDBAsJCAcFFQgJCgsFFgIDAQAACgkQ0ba2GKoc/voEpwD/c3o6GXw0bGZKcxX9X0bS8N+0+g1i
ECKRocCDY+0rN4IBAIxcpapA6wDlLhThlGE0WyEtO11zX8w1vUsVmlaB/TIDzjgEayDf8BIKKwYB
BAGXVQEFAQEHQJnkQaCxKCA3LY8XKXZLOW3bDm4zqWgaQCjSTxBdR8kdAwEIB8J4BBgWCAAgFiEE
uJy+8gmc35Qj6cKf0ba2GKoc/voFAmsg3/ACGwwACgkQ0ba2GKoc/vrlLAD/azRwFt9V2IoqDu4R
O211B0urRqtMzCfQ8iptSHjnyPkBAJk9A6kXI4TN0UbtmcjAbYift1Clq/MgnaSgP/NlxnYC
=oxsR
-----END PGP PUBLIC KEY BLOCK-----)";

// Sent by the peer to the own key, signed.
constexpr auto peerMessage = R"(-----BEGIN PGP MESSAGE-----

wV4Dw7E3En4/G3gSAQdACzkDdJ+wjpL7t4MClGZDnmeQgHY45np+Uu2uc+utI0Uw94RtyLuQixnO
8lUDYYWtGZGnzlMoFtDSiLed2PR11qn/o/NkAXcUGY+wupadh5h/wV4Di3ClCkcS/NwSAQdAu1xL
EdSssutzpvTF8pG2jXPKYcy+JWkCE2FB1S9uuUYwQTBITrNWTwDewGiHxUQgLJigV5Xq5JuC7dUl
8OS1y/HYmwFfDbboAGKk6fcYMJs60sAhARXhEwKwx7OcuToDid9pxLtoYgSMwVjwNrR7WJvOM1Jv
h+6JYZLoC9n8SFwYyiNiUD28ub9X4Q/Ob2qwrfZi/E6AzgcpHZEbdDjqp8nxYdyLZWyDwnEvTVjM
FTmneU5CH0z0HPZfNdMsncUcmiHhshwnjTj40E3Zzjozq10gmy/9tnAVubB4CBoYEYEBNuJzpGuh
6n9odlJ/lkaE2pEPitzRBun/37dnV4VEghgeHQnoFZhNl96itc/7roPqzULAaHu1kIwmIi06jqkv
OdMuHVkv4XQwVG7h5pF2QuvScyMt
=b/la
-----END PGP MESSAGE-----)";

void expectReply(char *reply) {
    const std::size_t length = reply ? std::strlen(reply) : 0;
    if (length < 2 || reply[0] != '{' || reply[length - 1] != '}' || !std::strstr(reply, "\"ok\":")) {
        std::fprintf(stderr, "pgp armor fuzzer: not a reply object: %s\n", reply ? reply : "(null)");
        std::abort();
    }
    ostrel_pgp_free(reply);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    // The entry points take NUL-terminated text.
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0:
        expectReply(ostrel_pgp_fingerprint(text.c_str()));
        break;
    case 1:
        expectReply(ostrel_pgp_decrypt_verify(ownPrivateKey, ownPassword, text.c_str(), peerPublicKey));
        break;
    case 2:
        expectReply(ostrel_pgp_decrypt_verify(ownPrivateKey, ownPassword, peerMessage, text.c_str()));
        break;
    default:
        expectReply(ostrel_pgp_unlock_escrowed_with_password(text.c_str(), ownPassword));
        break;
    }
    return 0;
}
