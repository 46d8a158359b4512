/* Test controls of the fake native transport (fake_vexal_transport.c). */
#ifndef FAKE_VEXAL_TRANSPORT_H
#define FAKE_VEXAL_TRANSPORT_H

#include "vexal_transport.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What the last create call was given; strings copied, NULL where NULL was passed. */
typedef struct FakeConfigCopy {
    char *host;
    uint32_t hostLength;
    int hostTerminated;
    uint16_t port;
    uint32_t transportMode;
    uint32_t timeValue;
    char *serviceDomain;
    uint32_t serviceDomainLength;
    char *secondName;
    uint32_t secondNameLength;
    uint32_t flag;
    char *webSocketPath;
    uint32_t webSocketPathLength;
    uint8_t padding[10];
} FakeConfigCopy;

VEXAL_TRANSPORT_API void fake_transport_reset(void);
/* Queues one poll result; data NULL hands out a NULL pointer (with `length`,
 * if positive); length -1 takes strlen(data). */
VEXAL_TRANSPORT_API void fake_transport_push_event(int32_t kind, int32_t code, const char *data, int32_t length);
VEXAL_TRANSPORT_API void fake_transport_set_connect_result(int32_t result);
VEXAL_TRANSPORT_API void fake_transport_set_create_fails(int fails);
VEXAL_TRANSPORT_API void fake_transport_set_texts(const char *lastError, const char *resolvedHost);
/* Comma-separated names of the calls received since the reset; polls are
 * logged only when an event is waiting. */
VEXAL_TRANSPORT_API const char *fake_transport_call_log(void);
VEXAL_TRANSPORT_API const FakeConfigCopy *fake_transport_last_config(void);
VEXAL_TRANSPORT_API int fake_transport_pending_events(void);
VEXAL_TRANSPORT_API uint32_t fake_transport_last_sent(const uint8_t **data, int *wasNull);

#ifdef __cplusplus
}
#endif

#endif
