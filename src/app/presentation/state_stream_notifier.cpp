#include "presentation/state_stream_notifier.h"
