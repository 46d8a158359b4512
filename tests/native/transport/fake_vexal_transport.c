/*
 * A stand-in for the native transport library, scripted by the tests through
 * the fake_transport_* functions: it plays back queued poll events and
 * records every call it receives.
 */
#include "fake_vexal_transport.h"

#include <stdlib.h>
#include <string.h>

/* Events pushed beyond this number are dropped silently. */
#define FAKE_MAX_EVENTS 64
#define FAKE_LOG_SIZE 4096

/* One queued poll result. The queue owns data until the event is cleared or the fake is reset, and
   pointers handed out by the getters are good only that long. */
typedef struct FakeEvent {
    int32_t kind;
    /* Read as the state for a state event and as the error code for an error event. */
    int32_t code;
    uint8_t *data; /* NULL stands for a NULL pointer handed out */
    uint32_t length;
} FakeEvent;

/* The front of the queue is events[0]. Entries from eventCount on may hold stale pointers after a
   clear and must not be freed. */
static FakeEvent events[FAKE_MAX_EVENTS];
static int eventCount;
static char callLog[FAKE_LOG_SIZE];
static FakeConfigCopy lastConfig;
static int32_t connectResult;
static int createFails;
static uint8_t *lastSent;
static uint32_t lastSentLength;
static int lastSentWasNull;
/* Only the address matters: it is the non-null handle that create gives out. Successive handles
   are therefore equal and share all the state above. */
static int handleToken;
static char lastError[256];
static char resolvedHost[256];

/* Appends a name and skips it whole if it does not fit. After "create" (6 characters), "connect"
   needs 8 with its comma, and the check adds one more byte for the final NUL. */
static void logCall(const char *name) {
    size_t used = strlen(callLog);
    size_t needed = strlen(name) + 1;
    if (used + needed + 1 >= FAKE_LOG_SIZE)
        return;
    if (used > 0)
        strcat(callLog, ",");
    strcat(callLog, name);
}

/* Keeps NULL apart from an empty text, which becomes a one-byte buffer. The added NUL lets the
   tests compare the copy as a C string. */
static char *copyText(const uint8_t *data, uint32_t length) {
    if (data == NULL)
        return NULL;
    char *copy = (char *)malloc((size_t)length + 1);
    memcpy(copy, data, length);
    copy[length] = '\0';
    return copy;
}

/* Clearing the record leaves its pointers NULL, so dropping it twice in a row, by a reset and then
   a create, frees nothing twice. */
static void dropConfig(void) {
    free(lastConfig.host);
    free(lastConfig.serviceDomain);
    free(lastConfig.secondName);
    free(lastConfig.webSocketPath);
    memset(&lastConfig, 0, sizeof lastConfig);
}

/* The state is static and lives as long as the loaded library, so without this call one test's
   events, log and scripted results would leak into the next. */
void fake_transport_reset(void) {
    for (int i = 0; i < eventCount; ++i)
        free(events[i].data);
    eventCount = 0;
    callLog[0] = '\0';
    dropConfig();
    connectResult = 0;
    createFails = 0;
    free(lastSent);
    lastSent = NULL;
    lastSentLength = 0;
    lastSentWasNull = 0;
    lastError[0] = '\0';
    resolvedHost[0] = '\0';
}

void fake_transport_push_event(int32_t kind, int32_t code, const char *data, int32_t length) {
    if (eventCount == FAKE_MAX_EVENTS)
        return;
    FakeEvent *event = &events[eventCount++];
    event->kind = kind;
    event->code = code;
    event->data = NULL;
    event->length = 0;
    if (data != NULL) {
        /* An explicit length may be shorter than the text: "<a/>" with length 0 gives a valid
           pointer with length 0. */
        event->length = length < 0 ? (uint32_t)strlen(data) : (uint32_t)length;
        event->data = (uint8_t *)malloc(event->length + 1);
        memcpy(event->data, data, event->length);
        event->data[event->length] = '\0';
    } else if (length > 0) {
        event->length = (uint32_t)length; /* a NULL pointer with a length */
    }
}

void fake_transport_set_connect_result(int32_t result) { connectResult = result; }
void fake_transport_set_create_fails(int fails) { createFails = fails; }

void fake_transport_set_texts(const char *error, const char *host) {
    /* At most 255 bytes are written, so the last byte of the static buffer keeps its initial zero
       and a longer text is cut but still terminated. */
    strncpy(lastError, error ? error : "", sizeof lastError - 1);
    strncpy(resolvedHost, host ? host : "", sizeof resolvedHost - 1);
}

const char *fake_transport_call_log(void) { return callLog; }
const FakeConfigCopy *fake_transport_last_config(void) { return &lastConfig; }
int fake_transport_pending_events(void) { return eventCount; }

/* Either output may be NULL if the caller does not want it. The data pointer holds until the next
   send or reset. */
uint32_t fake_transport_last_sent(const uint8_t **data, int *wasNull) {
    if (data != NULL)
        *data = lastSent;
    if (wasNull != NULL)
        *wasNull = lastSentWasNull;
    return lastSentLength;
}

/* The call is logged and the configuration recorded even when creation is scripted to fail. */
void *vexal_transport_create(const CTransportConfig *config) {
    logCall("create");
    dropConfig();
    lastConfig.host = copyText(config->host, config->host_length);
    lastConfig.hostLength = config->host_length;
    /* Looks at the byte just behind the counted text, so the caller's host buffer must extend at
       least that far. */
    lastConfig.hostTerminated = config->host != NULL && config->host[config->host_length] == '\0';
    lastConfig.port = config->port;
    lastConfig.transportMode = config->transport_mode;
    lastConfig.timeValue = config->time_value;
    lastConfig.serviceDomain = copyText(config->service_domain, config->service_domain_length);
    lastConfig.serviceDomainLength = config->service_domain_length;
    lastConfig.secondName = copyText(config->second_name, config->second_name_length);
    lastConfig.secondNameLength = config->second_name_length;
    lastConfig.flag = config->flag;
    lastConfig.webSocketPath = copyText(config->websocket_path, config->websocket_path_length);
    lastConfig.webSocketPathLength = config->websocket_path_length;
    /* Gathers the three gaps of 2, 4 and 4 bytes into one array of 10, so that a test can check
       them in a single loop. */
    memcpy(lastConfig.padding, config->padding0, 2);
    memcpy(lastConfig.padding + 2, config->padding1, 4);
    memcpy(lastConfig.padding + 6, config->padding2, 4);
    return createFails ? NULL : &handleToken;
}

int32_t vexal_transport_connect(void *handle) {
    (void)handle;
    logCall("connect");
    return connectResult;
}

int32_t vexal_transport_send(void *handle, const uint8_t *data, uint32_t length) {
    (void)handle;
    logCall("send");
    free(lastSent);
    /* Noted separately, since the length alone cannot tell a NULL pointer from an empty text. */
    lastSentWasNull = data == NULL;
    lastSent = data ? (uint8_t *)copyText(data, length) : NULL;
    lastSentLength = length;
    return 0;
}

void vexal_transport_disconnect(void *handle) {
    (void)handle;
    logCall("disconnect");
}

void vexal_transport_destroy(void *handle) {
    (void)handle;
    logCall("destroy");
}

/* Only looks at the front event, so repeated polls report the same one until it is cleared. Idle
   polls stay out of the log, as their number depends on timing. */
int32_t vexal_transport_poll(void *handle) {
    (void)handle;
    if (eventCount == 0)
        return 0;
    logCall("poll");
    return events[0].kind;
}

void vexal_transport_poll_clear(void *handle) {
    (void)handle;
    logCall("clear");
    if (eventCount == 0)
        return;
    /* The text must be freed before the move overwrites its pointer. With three events queued, two
       move down; with one, the move covers zero bytes. */
    free(events[0].data);
    memmove(events, events + 1, sizeof(FakeEvent) * (size_t)(eventCount - 1));
    --eventCount;
}

int32_t vexal_transport_get_polled_state(void *handle) {
    (void)handle;
    return eventCount ? events[0].code : 0;
}

/* With an empty queue the outputs are left untouched, so the caller has to initialise them. */
void vexal_transport_get_polled_stanza(void *handle, const uint8_t **data, uint32_t *length) {
    (void)handle;
    if (eventCount == 0)
        return;
    *data = events[0].data;
    *length = events[0].length;
}

void vexal_transport_get_polled_error(void *handle, int32_t *code, const uint8_t **message, uint32_t *length) {
    (void)handle;
    if (eventCount == 0)
        return;
    *code = events[0].code;
    *message = events[0].data;
    *length = events[0].length;
}

/* An empty text is handed out as a NULL pointer with length 0, never as a pointer to an empty
   string. */
void vexal_transport_get_resolved_host(void *handle, const uint8_t **data, uint32_t *length) {
    (void)handle;
    *data = resolvedHost[0] ? (const uint8_t *)resolvedHost : NULL;
    *length = (uint32_t)strlen(resolvedHost);
}

void vexal_transport_get_last_error(void *handle, const uint8_t **data, uint32_t *length) {
    (void)handle;
    *data = lastError[0] ? (const uint8_t *)lastError : NULL;
    *length = (uint32_t)strlen(lastError);
}
