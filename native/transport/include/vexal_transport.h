/*
 * vexal_transport: XMPP over WebSocket over TLS, in native code, driven by
 * polling. The one contract between the native library and its callers.
 *
 * Threads: every function is safe to call from any thread. The library runs
 * its network I/O on a thread of its own per handle; received data, state
 * changes and errors are queued inside and handed over by
 * vexal_transport_poll, which never blocks.
 *
 * Strings are UTF-8 with explicit byte lengths. Buffers handed out through
 * out-parameters belong to the library: callers only read them, never free
 * them. A NULL pointer or a zero length means "no value".
 */
#ifndef VEXAL_TRANSPORT_H
#define VEXAL_TRANSPORT_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define VEXAL_TRANSPORT_API __declspec(dllexport)
#else
#define VEXAL_TRANSPORT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Transport modes. Only WebSocket over TLS is built; create refuses others. */
#define VEXAL_TRANSPORT_MODE_WEBSOCKET_TLS 4u

/*
 * State codes, as returned by vexal_transport_get_polled_state. Any code not
 * named here stands for "disconnected".
 */
#define VEXAL_TRANSPORT_STATE_DISCONNECTED 0
#define VEXAL_TRANSPORT_STATE_CONNECTING 1
#define VEXAL_TRANSPORT_STATE_CONNECTED 2
#define VEXAL_TRANSPORT_STATE_TLS_SUCCESS 3
#define VEXAL_TRANSPORT_STATE_CLOSED 4 /* not posted by this library; receivers treat it as disconnected */
#define VEXAL_TRANSPORT_STATE_CONNECTION_FAILURE 5
#define VEXAL_TRANSPORT_STATE_RECONNECTING 6

/* Kinds returned by vexal_transport_poll. */
#define VEXAL_TRANSPORT_POLL_NONE 0
#define VEXAL_TRANSPORT_POLL_STATE 1
#define VEXAL_TRANSPORT_POLL_STANZA 2
#define VEXAL_TRANSPORT_POLL_ERROR 3

/* Error codes returned by vexal_transport_connect and carried by error events. */
#define VEXAL_TRANSPORT_OK 0
#define VEXAL_TRANSPORT_ERROR_INVALID_ARGUMENT 1
#define VEXAL_TRANSPORT_ERROR_RESOLVE 2
#define VEXAL_TRANSPORT_ERROR_CONNECT 3
#define VEXAL_TRANSPORT_ERROR_TLS 4       /* includes a certificate that does not verify */
#define VEXAL_TRANSPORT_ERROR_WEBSOCKET 5 /* HTTP upgrade refused or malformed */
#define VEXAL_TRANSPORT_ERROR_TIMEOUT 6
#define VEXAL_TRANSPORT_ERROR_NOT_CONNECTED 7
#define VEXAL_TRANSPORT_ERROR_READ 8 /* includes the peer closing the connection */
#define VEXAL_TRANSPORT_ERROR_WRITE 9
#define VEXAL_TRANSPORT_ERROR_INTERNAL 10
#define VEXAL_TRANSPORT_ERROR_CANCELLED 11 /* attempt ended by disconnect or destroy */
#define VEXAL_TRANSPORT_ERROR_BUSY 12      /* another connect on the same handle is in progress */

/*
 * Configuration of a connection; 72 bytes, C layout. Zero-fill it, set the
 * fields, call vexal_transport_create; the library copies what it keeps, so
 * the record and its strings may be freed as soon as create returns.
 */
typedef struct CTransportConfig {
    const uint8_t *host;       /* 0: host name or IP literal to connect to */
    uint32_t host_length;      /* 8 */
    uint16_t port;             /* 12 */
    uint8_t padding0[2];       /* 14 */
    uint32_t transport_mode;   /* 16: VEXAL_TRANSPORT_MODE_WEBSOCKET_TLS */
    /*
     * 20: time limit in milliseconds for each step of connecting (name
     * resolution, TCP connect, TLS handshake, WebSocket upgrade) and for the
     * closing handshake; 0 means 10000. vexal_transport_connect therefore
     * returns after at most four times this value.
     */
    uint32_t time_value;
    const uint8_t *service_domain;    /* 24: XMPP domain, or NULL; kept for the caller, not used on the wire */
    uint32_t service_domain_length;   /* 32 */
    uint8_t padding1[4];              /* 36 */
    /*
     * 40: optional name the server's certificate must match instead of the
     * host (for a host given as an address), or NULL. Also sent as SNI when
     * it is not an IP literal.
     */
    const uint8_t *second_name;
    uint32_t second_name_length; /* 48 */
    uint32_t flag;               /* 52: reserved, 0 or 1; no effect */
    const uint8_t *websocket_path; /* 56: request target, e.g. "/xmpp-websocket"; NULL means "/" */
    uint32_t websocket_path_length; /* 64 */
    uint8_t padding2[4];            /* 68 */
} CTransportConfig;

#ifdef __cplusplus
static_assert(sizeof(CTransportConfig) == 72, "CTransportConfig is 72 bytes");
static_assert(offsetof(CTransportConfig, host) == 0, "host at 0");
static_assert(offsetof(CTransportConfig, host_length) == 8, "host_length at 8");
static_assert(offsetof(CTransportConfig, port) == 12, "port at 12");
static_assert(offsetof(CTransportConfig, transport_mode) == 16, "transport_mode at 16");
static_assert(offsetof(CTransportConfig, time_value) == 20, "time_value at 20");
static_assert(offsetof(CTransportConfig, service_domain) == 24, "service_domain at 24");
static_assert(offsetof(CTransportConfig, service_domain_length) == 32, "service_domain_length at 32");
static_assert(offsetof(CTransportConfig, second_name) == 40, "second_name at 40");
static_assert(offsetof(CTransportConfig, second_name_length) == 48, "second_name_length at 48");
static_assert(offsetof(CTransportConfig, flag) == 52, "flag at 52");
static_assert(offsetof(CTransportConfig, websocket_path) == 56, "websocket_path at 56");
static_assert(offsetof(CTransportConfig, websocket_path_length) == 64, "websocket_path_length at 64");
#else
_Static_assert(sizeof(CTransportConfig) == 72, "CTransportConfig is 72 bytes");
_Static_assert(offsetof(CTransportConfig, host) == 0, "host at 0");
_Static_assert(offsetof(CTransportConfig, host_length) == 8, "host_length at 8");
_Static_assert(offsetof(CTransportConfig, port) == 12, "port at 12");
_Static_assert(offsetof(CTransportConfig, transport_mode) == 16, "transport_mode at 16");
_Static_assert(offsetof(CTransportConfig, time_value) == 20, "time_value at 20");
_Static_assert(offsetof(CTransportConfig, service_domain) == 24, "service_domain at 24");
_Static_assert(offsetof(CTransportConfig, service_domain_length) == 32, "service_domain_length at 32");
_Static_assert(offsetof(CTransportConfig, second_name) == 40, "second_name at 40");
_Static_assert(offsetof(CTransportConfig, second_name_length) == 48, "second_name_length at 48");
_Static_assert(offsetof(CTransportConfig, flag) == 52, "flag at 52");
_Static_assert(offsetof(CTransportConfig, websocket_path) == 56, "websocket_path at 56");
_Static_assert(offsetof(CTransportConfig, websocket_path_length) == 64, "websocket_path_length at 64");
#endif

/*
 * A new handle, or NULL when the configuration is unusable (no host, a
 * transport mode other than 4, port 0).
 */
VEXAL_TRANSPORT_API void *vexal_transport_create(const CTransportConfig *config);

/*
 * Connects and blocks until the WebSocket is open (returns 0) or has failed
 * (returns an error code; vexal_transport_get_last_error tells why). A
 * certificate that does not verify against the system trust store (plus the
 * file named by SSL_CERT_FILE, when set) is a failure; there is no switch to
 * turn verification off. Calling it while connected returns 0.
 */
VEXAL_TRANSPORT_API int32_t vexal_transport_connect(void *handle);

/* Queues one text frame; 0 when queued, else an error code. */
VEXAL_TRANSPORT_API int32_t vexal_transport_send(void *handle, const uint8_t *data, uint32_t length);

/* Closes the WebSocket cleanly; the handle stays valid. Idempotent. */
VEXAL_TRANSPORT_API void vexal_transport_disconnect(void *handle);

/* Closes, joins the I/O thread and releases the handle. NULL is ignored. */
VEXAL_TRANSPORT_API void vexal_transport_destroy(void *handle);

/*
 * Kind of the pending event (VEXAL_TRANSPORT_POLL_*), or 0 when none. The
 * same event stays pending until vexal_transport_poll_clear. When several
 * frames are waiting they are handed over as one stanza event holding all of
 * their texts, in order.
 */
VEXAL_TRANSPORT_API int32_t vexal_transport_poll(void *handle);

/* Discards the pending event; its buffers become invalid. */
VEXAL_TRANSPORT_API void vexal_transport_poll_clear(void *handle);

VEXAL_TRANSPORT_API int32_t vexal_transport_get_polled_state(void *handle);
VEXAL_TRANSPORT_API void vexal_transport_get_polled_stanza(void *handle, const uint8_t **data, uint32_t *length);
VEXAL_TRANSPORT_API void vexal_transport_get_polled_error(void *handle, int32_t *code, const uint8_t **message,
                                                          uint32_t *length);

/*
 * The name of the server actually connected to (the name its certificate was
 * verified for; empty before the first successful connect), and the text of
 * the last error. The buffers stay valid until the next call of the same
 * function on the handle or until destroy.
 */
VEXAL_TRANSPORT_API void vexal_transport_get_resolved_host(void *handle, const uint8_t **data, uint32_t *length);
VEXAL_TRANSPORT_API void vexal_transport_get_last_error(void *handle, const uint8_t **data, uint32_t *length);

#ifdef __cplusplus
}
#endif

#endif /* VEXAL_TRANSPORT_H */
